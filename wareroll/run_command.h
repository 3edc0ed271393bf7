#pragma once

#include <optional>
#include <string>
#include <vector>

#include "byte_buffer.h"

// What a listing program gave back: its complete standard output on success,
// or the error text (and no output) on failure.
struct CommandResult {
  ByteBuffer output;
  std::optional<std::string> error;
};

// Finds `cmd` on the search path, runs it with `args` and waits for its end.
// Defined only in the Windows build; the core takes a runner as a parameter.
CommandResult runCommand(const std::string &cmd, const std::vector<std::string> &args);
