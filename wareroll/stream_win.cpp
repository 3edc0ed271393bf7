#include "platform.h"

#include <algorithm>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <windows.h>

#include "system_message_win.h"
#include "utf16_win.h"
#include "utf8.h"

namespace {

// Small enough for every console host's single-call limit.
constexpr size_t kConsoleChunkBytes = 8192;

// No character is split between two conversions.
size_t chunkEnd(std::string_view text, size_t start) {
  const std::string_view rest = text.substr(start);
  return start + utf8CutBefore(rest, std::min(rest.size(), kConsoleChunkBytes));
}

// Each fails with the system's error code once a write fails, the rest of the text unwritten.
std::expected<void, DWORD> writeConsole(HANDLE console, std::string_view text) {
  for (size_t start = 0; start < text.size();) {
    size_t end = chunkEnd(text, start);
    const std::wstring wide = utf8ToUtf16(text.substr(start, end - start));
    for (const wchar_t *next = wide.data(), *stop = next + wide.size(); next < stop;) {
      DWORD written = 0;
      if (!WriteConsoleW(console, next, static_cast<DWORD>(stop - next), &written, nullptr)) {
        return std::unexpected(GetLastError());
      }
      if (written == 0) {
        return std::unexpected(DWORD{ERROR_WRITE_FAULT});
      }
      next += written;
    }
    start = end;
  }
  return {};
}

std::expected<void, DWORD> writeBytes(HANDLE file, std::string_view text) {
  for (const char *next = text.data(), *stop = next + text.size(); next < stop;) {
    DWORD request = static_cast<DWORD>(std::min<size_t>(stop - next, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, next, request, &written, nullptr)) {
      return std::unexpected(GetLastError());
    }
    if (written == 0) {
      return std::unexpected(DWORD{ERROR_WRITE_FAULT});
    }
    next += written;
  }
  return {};
}

std::expected<void, DWORD> writeStandardStream(DWORD which, std::string_view text) {
  HANDLE stream = GetStdHandle(which);
  // A stream closed before the start (">&-") has no handle: the text is lost as surely.
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
    return std::unexpected(DWORD{ERROR_INVALID_HANDLE});
  }
  if (text.empty()) {
    return {};
  }
  DWORD mode = 0;
  if (GetConsoleMode(stream, &mode)) {
    return writeConsole(stream, text);
  }
  return writeBytes(stream, text);
}

} // namespace

std::expected<void, std::string> writeStandardOutput(std::string_view text) {
  const std::expected<void, DWORD> written = writeStandardStream(STD_OUTPUT_HANDLE, text);
  if (!written) {
    return std::unexpected(systemMessage(written.error()));
  }
  return {};
}

void writeStandardError(std::string_view text) {
  // A log line that cannot be written has nowhere else to go.
  static_cast<void>(writeStandardStream(STD_ERROR_HANDLE, text));
}
