#pragma once

#include <expected>
#include <string>
#include <vector>

#include "byte_buffer.h"

// What a listing program gave back: its complete standard output, or the error text.
using CommandResult = std::expected<ByteBuffer, std::string>;

// Finds `cmd` on the search path, runs it with `args` and waits for its end. Defined only in the
// Windows build (run_command_win.cpp); the core takes a runner as a parameter, a fake in tests.
[[nodiscard]] CommandResult runCommand(const std::string &cmd,
                                       const std::vector<std::string> &args);
