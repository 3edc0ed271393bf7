#include "report.h"

#include <array>
#include <cstring>

#include "utf8.h"

// Hand-written: the layout and escaping are a fixed byte-for-byte form.

namespace {

// Bytes that go out as they are; everything else takes the slow path below.
constexpr std::array<bool, 256> kCopiedUnchanged = [] {
  std::array<bool, 256> table{};
  for (int byte = 0x20; byte < 0x80; ++byte) {
    table[byte] = true;
  }
  for (unsigned char byte : {'"', '\\', '<', '>', '&'}) {
    table[byte] = false;
  }
  return table;
}();

// The letter after the backslash for bytes with a two-character escape, else 0.
constexpr std::array<char, 128> kShortEscape = [] {
  std::array<char, 128> table{};
  table['"'] = '"';
  table['\\'] = '\\';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  return table;
}();

constexpr char kHexDigits[] = "0123456789abcdef";

// Walks `text` once and hands the sink its escaped form as copied runs and short escapes;
// the sizing pass and the writing pass share it, so they can never disagree.
template <typename Sink> void escapeInto(std::string_view text, Sink &sink) {
  const std::size_t size = text.size();
  std::size_t runStart = 0;
  std::size_t index = 0;
  while (index < size) {
    const auto byte = static_cast<unsigned char>(text[index]);
    if (kCopiedUnchanged[byte]) {
      ++index;
      continue;
    }
    std::size_t consumed = 1;
    char escape[6] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
    std::size_t escapeLength = 6;
    if (byte >= 0x80) {
      char32_t codePoint = 0;
      const std::size_t length = decodeUtf8Sequence(text.substr(index), codePoint);
      if (length != 0 && codePoint != 0x2028 && codePoint != 0x2029) {
        index += length;
        continue;
      }
      if (length != 0) {
        consumed = length;
        std::memcpy(escape, codePoint == 0x2028 ? "\\u2028" : "\\u2029", 6);
      } else {
        std::memcpy(escape, "\\ufffd", 6);
      }
    } else if (const char shortForm = kShortEscape[byte]; shortForm != 0) {
      escape[1] = shortForm;
      escapeLength = 2;
    }
    sink.copy(text.data() + runStart, index - runStart);
    sink.copy(escape, escapeLength);
    index += consumed;
    runStart = index;
  }
  sink.copy(text.data() + runStart, size - runStart);
}

struct SizeCounter {
  std::size_t size = 0;
  void copy(const char *, std::size_t length) { size += length; }
  void copy(std::string_view text) { size += text.size(); }
};

// Writes into storage that the sizing pass has already made exactly large enough.
struct BufferWriter {
  char *cursor;
  void copy(const char *bytes, std::size_t length) {
    std::memcpy(cursor, bytes, length);
    cursor += length;
  }
  void copy(std::string_view text) { copy(text.data(), text.size()); }
};

template <typename Sink> void writeReport(const std::vector<Software> &softwareList, Sink &sink) {
  sink.copy("[\n");
  for (std::size_t index = 0; index < softwareList.size(); ++index) {
    const Software &software = softwareList[index];
    sink.copy("  {\n    \"source\": \"");
    escapeInto(software.Source, sink);
    sink.copy("\",\n    \"name\": \"");
    escapeInto(software.Name, sink);
    sink.copy("\",\n    \"version\": \"");
    escapeInto(software.Version, sink);
    sink.copy("\",\n    \"install_date\": \"");
    escapeInto(software.InstallDate, sink);
    sink.copy(index + 1 < softwareList.size() ? "\"\n  },\n" : "\"\n  }\n");
  }
  sink.copy("]\n");
}

template <typename Writer> std::string writeExactlySized(const Writer &write) {
  SizeCounter counter;
  write(counter);
  std::string text(counter.size, '\0');
  BufferWriter writer{text.data()};
  write(writer);
  return text;
}

} // namespace

std::string formatReport(const std::vector<Software> &softwareList) {
  if (softwareList.empty()) {
    return "null\n";
  }
  return writeExactlySized([&](auto &sink) { writeReport(softwareList, sink); });
}

std::string escapeJsonString(std::string_view text) {
  return writeExactlySized([&](auto &sink) { escapeInto(text, sink); });
}
