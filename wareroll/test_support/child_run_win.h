#pragma once

// A program run to its end with both output streams captured whole, for the tests that check
// what the program writes on each. Windows only.

#include <cstdint>
#include <expected>
#include <string>

struct ChildRun {
  std::uint32_t exitCode = 0;
  std::string standardOutput;
  std::string standardError;
};

// Starts `program` (a full path) with `commandLine`, standard input from NUL, this process's
// environment and current folder, both output streams on pipes of the program's size
// (pipe_win.h) read in its chunks, and waits for its end; the error names the call that failed
// when it cannot be started.
[[nodiscard]] std::expected<ChildRun, std::string> runChild(const std::wstring &program,
                                                            const std::wstring &commandLine);
