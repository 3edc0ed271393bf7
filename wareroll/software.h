#pragma once

#include <string>

// One installed item as one source reported it. Every field is raw bytes from
// a listing program's output and may hold anything, invalid UTF-8 included.
struct Software {
  std::string Source;
  std::string Name;
  std::string Version;
  std::string InstallDate;
};
