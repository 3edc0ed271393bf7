#pragma once

#include <optional>
#include <string>

#include "byte_buffer.h"

// What a listing program gave back: its complete standard output on success,
// or the error text (and no output) on failure. `runCommand` (platform.h)
// makes it in the program, a fake in tests.
struct CommandResult {
  ByteBuffer output;
  std::optional<std::string> error;
};
