#pragma once

#include <string_view>

// One installed item as one source reported it. The fields are views: into the listing
// program's output while its source is being read, and into the member table for `Source`.
// Every field is raw bytes and may hold anything, invalid UTF-8 included.
struct Software {
  std::string_view Source;
  std::string_view Name;
  std::string_view Version;
  std::string_view InstallDate;
};
