#include "platform.h"

#include "utf16_win.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace {

// Small enough for every console host's single-call limit.
constexpr size_t consoleChunkBytes = 8192;

bool isContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Moves a chunk end back to the start of a UTF-8 sequence so that no character
// is split between two conversions. Stray continuation bytes (invalid input)
// can run longer than a sequence; the cut is then made where it falls.
size_t chunkEnd(std::string_view text, size_t start) {
  size_t end = std::min(text.size(), start + consoleChunkBytes);
  if (end == text.size()) {
    return end;
  }
  for (size_t back = 0; back <= 3 && end - back > start; ++back) {
    if (!isContinuationByte(text[end - back])) {
      return end - back;
    }
  }
  return end;
}

void writeConsole(HANDLE console, std::string_view text) {
  for (size_t start = 0; start < text.size();) {
    size_t end = chunkEnd(text, start);
    const std::wstring wide = utf8ToUtf16(text.substr(start, end - start));
    for (const wchar_t *next = wide.data(), *stop = next + wide.size(); next < stop;) {
      DWORD written = 0;
      if (!WriteConsoleW(console, next, static_cast<DWORD>(stop - next), &written, nullptr) ||
          written == 0) {
        return;
      }
      next += written;
    }
    start = end;
  }
}

void writeBytes(HANDLE file, std::string_view text) {
  for (const char *next = text.data(), *stop = next + text.size(); next < stop;) {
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
