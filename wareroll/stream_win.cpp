/*
 * Writes UTF-8 text to a standard stream, choosing the path by what the handle is. A console gets
 * the text converted to UTF-16 chunk by chunk; a file or pipe gets the bytes as they are. Both
 * paths loop over partial writes and give up silently on the first failure.
 */
#include "platform.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include <windows.h>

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

void writeConsole(HANDLE console, std::string_view text) {
  for (size_t start = 0; start < text.size();) {
    size_t end = chunkEnd(text, start);
    const std::wstring wide = utf8ToUtf16(text.substr(start, end - start));
    // One call may take fewer units than offered, so the loop resumes at the first unwritten one.
    for (const wchar_t *next = wide.data(), *stop = next + wide.size(); next < stop;) {
      DWORD written = 0;
      if (!WriteConsoleW(console, next, static_cast<DWORD>(stop - next), &written, nullptr) ||
          written == 0) {
        // Leaves the function, so the later chunks are dropped too.
        return;
      }
      next += written;
    }
    start = end;
  }
}

void writeBytes(HANDLE file, std::string_view text) {
  for (const char *next = text.data(), *stop = next + text.size(); next < stop;) {
    // WriteFile counts in 32 bits; the cap of 1 GiB keeps the cast from truncating a longer text.
    DWORD request = static_cast<DWORD>(std::min<size_t>(stop - next, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, next, request, &written, nullptr) || written == 0) {
      return;
    }
    next += written;
  }
}

void writeStandardStream(DWORD which, std::string_view text) {
  HANDLE stream = GetStdHandle(which);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE || text.empty()) {
    return;
  }
  DWORD mode = 0;
  // GetConsoleMode fails for a handle that is no console, which is how redirected output reaches
  // writeBytes.
  if (GetConsoleMode(stream, &mode)) {
    writeConsole(stream, text);
  } else {
    writeBytes(stream, text);
  }
}

} // namespace

void writeStandardOutput(std::string_view text) {
  writeStandardStream(STD_OUTPUT_HANDLE, text);
}

void writeStandardError(std::string_view text) {
  writeStandardStream(STD_ERROR_HANDLE, text);
}
