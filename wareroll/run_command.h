#pragma once

#include <optional>
#include <string>

// What a listing program gave back: its complete standard output on success,
// or the error text (and no output) on failure. `runCommand` (platform.h)
// makes it in the program, a fake in tests.
struct CommandResult {
  std::string output;
  std::optional<std::string> error;
};
