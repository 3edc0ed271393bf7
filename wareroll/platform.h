#pragma once

// The program's ties to the operating system besides the runner (run_command.h), defined only
// in the Windows build (*_win.cpp). The core takes a log sink as a parameter, so it builds and is
// tested without them.

#include <expected>
#include <string>
#include <string_view>

// Unbuffered standard streams. Each call hands its whole text to the stream:
// on an interactive console as UTF-16 through the console's wide-character
// output, elsewhere as the bytes unchanged. The error is the system's message
// when the stream is closed or missing or a write fails: the text is then lost,
// wholly or in part.
[[nodiscard]] std::expected<void, std::string> writeStandardOutput(std::string_view text);
// The same for the log lines, whose failure has nowhere to be told and is ignored.
void writeStandardError(std::string_view text);

// Writes one time-stamped line to standard error in one write. For the main thread alone.
void logLine(const std::string &message);
