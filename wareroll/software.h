#pragma once

#include <string_view>

// One installed item as one source reported it. The fields are views: into the listing
// program's output while its source is being read, and into the member table for `source`.
// Every field is raw bytes and may hold anything, invalid UTF-8 included.
struct Software {
  std::string_view source;
  std::string_view name;
  std::string_view version;
  std::string_view installDate;
};
