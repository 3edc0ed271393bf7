#pragma once

// Starting one child process and collecting what it writes. Windows only.

#include <cstdint>
#include <expected>
#include <string>

#include "byte_buffer.h"

struct FinishedProcess {
  std::uint32_t exitCode = 0;
  ByteBuffer standardOutput; // every byte, unchanged
  // The output outgrew the memory to be had: `standardOutput` is then empty, the rest having
  // been read and dropped.
  bool outputOutOfMemory = false;
};

// Starts `program` (a full path) with `commandLine` as the child's command
// line, standard input from NUL and both output streams on pipes, and returns
// once the child has ended and both pipes are drained; what the child writes to
// standard error is read and dropped. The child inherits only those three
// handles, the current folder, and `environmentBlock` as buildEnvironmentBlock
// writes it, or the caller's environment when it is empty. The error is the
// system's message, without line end, when the child cannot be started.
// `environmentBlock` is taken by value so that a caller's block can be moved in, not copied.
[[nodiscard]] std::expected<FinishedProcess, std::string>
runProcess(const std::string &program, const std::string &commandLine,
           std::wstring environmentBlock = {});
