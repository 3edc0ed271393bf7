#pragma once

// Starting one child process and collecting what it writes. Windows only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "byte_buffer.h"
#include "utf16_win.h"

// Of standard error only this much of the start and of the end is kept.
inline constexpr std::size_t standardErrorKept = 32 * 1024;

struct ProcessOutcome {
  bool started = false;
  std::string startError; // the system's message, without line end, when not started
  std::uint32_t exitCode = 0;
  ByteBuffer standardOutput; // every byte, unchanged
  // Every byte when there are at most 64 KiB; otherwise the first 32 KiB
  // directly followed by the last 32 KiB.
  std::string standardError;
};

// Starts `program` (a full path) with `commandLine` as the child's command
// line, standard input from NUL and both output streams on pipes, and returns
// once the child has ended and both pipes are drained. The child inherits only
// those three handles, the current folder, and `environmentBlock` as
// buildEnvironmentBlock writes it, or the caller's environment when it is empty.
// `environmentBlock` is taken by value so that a caller's block can be moved in, not copied.
ProcessOutcome runProcess(const std::string &program, const std::string &commandLine,
                          std::wstring environmentBlock = {});
