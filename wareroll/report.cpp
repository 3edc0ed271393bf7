#include "report.h"

#include <array>
#include <cstring>

#include "utf8.h"

// Hand-written: the layout and escaping are a fixed byte-for-byte form.

namespace {

// Written length of each ASCII byte; 0 marks a byte of 0x80 or more, which only the decoder
// can size.
constexpr std::array<unsigned char, 256> kEscapedLength = [] {
  std::array<unsigned char, 256> table{};
  for (std::size_t byte = 0; byte < 0x20; ++byte) {
    table[byte] = 6; // \u00XX
  }
  for (std::size_t byte = 0x20; byte < 0x80; ++byte) {
    table[byte] = 1;
  }
  for (char byte : {'<', '>', '&'}) {
    table[static_cast<unsigned char>(byte)] = 6;
  }
  for (char byte : {'"', '\\', '\b', '\t', '\n', '\f', '\r'}) {
    table[static_cast<unsigned char>(byte)] = 2;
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

bool isCopiedUnchanged(unsigned char byte) {
  return kEscapedLength[byte] == 1;
}

// Walks `text` once and hands the sink its escaped form as copied runs and short escapes.
template <typename Sink> void escapeInto(std::string_view text, Sink &sink) {
  const std::size_t size = text.size();
  std::size_t runStart = 0;
  std::size_t index = 0;
  while (index < size) {
    const auto byte = static_cast<unsigned char>(text[index]);
    if (isCopiedUnchanged(byte)) {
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
};

std::size_t escapedSize(std::string_view text) {
  std::size_t size = 0;
  bool allAscii = true;
  for (const char character : text) {
    const unsigned char length = kEscapedLength[static_cast<unsigned char>(character)];
    size += length;
    allAscii &= length != 0;
  }
  if (allAscii) {
    return size;
  }
  SizeCounter counter;
  escapeInto(text, counter);
  return counter.size;
}

// Writes into storage that the sizing pass has already made exactly large enough.
struct BufferWriter {
  char *cursor;
  void copy(const char *bytes, std::size_t length) {
    std::memcpy(cursor, bytes, length);
    cursor += length;
  }
  void copy(std::string_view text) { copy(text.data(), text.size()); }
  // Most values need no escape; those are copied in one piece.
  void escaped(std::string_view text) {
    std::size_t index = 0;
    while (index < text.size() && isCopiedUnchanged(static_cast<unsigned char>(text[index]))) {
      ++index;
    }
    if (index == text.size()) {
      copy(text);
    } else {
      escapeInto(text, *this);
    }
  }
};

constexpr std::string_view kOpening = "[\n";
constexpr std::string_view kSourceKey = "  {\n    \"source\": \"";
constexpr std::string_view kNameKey = "\",\n    \"name\": \"";
constexpr std::string_view kVersionKey = "\",\n    \"version\": \"";
constexpr std::string_view kInstallDateKey = "\",\n    \"install_date\": \"";
constexpr std::string_view kRecordEnd = "\"\n  },\n";
constexpr std::string_view kLastRecordEnd = "\"\n  }\n";
constexpr std::string_view kClosing = "]\n";
constexpr std::size_t kRecordFrame = kSourceKey.size() + kNameKey.size() + kVersionKey.size() +
                                     kInstallDateKey.size() + kRecordEnd.size();

} // namespace

std::string formatReport(const std::vector<Software> &softwareList) {
  if (softwareList.empty()) {
    return "null\n";
  }
  // Every record of a source carries the same tag: it is sized once per run of equal tags.
  std::size_t size = kOpening.size() + kClosing.size() - 1 + softwareList.size() * kRecordFrame;
  const std::string *previousSource = nullptr;
  std::size_t sourceSize = 0;
  for (const Software &software : softwareList) {
    if (previousSource == nullptr || software.Source != *previousSource) {
      sourceSize = escapedSize(software.Source);
      previousSource = &software.Source;
    }
    size += sourceSize + escapedSize(software.Name) + escapedSize(software.Version) +
            escapedSize(software.InstallDate);
  }

  std::string text(size, '\0');
  BufferWriter writer{text.data()};
  writer.copy(kOpening);
  previousSource = nullptr;
  std::string_view writtenSource;
  for (const Software &software : softwareList) {
    writer.copy(kSourceKey);
    if (previousSource != nullptr && software.Source == *previousSource) {
      writer.copy(writtenSource); // from the previous record, already in the buffer
    } else {
      char *const start = writer.cursor;
      writer.escaped(software.Source);
      writtenSource = std::string_view(start, static_cast<std::size_t>(writer.cursor - start));
      previousSource = &software.Source;
    }
    writer.copy(kNameKey);
    writer.escaped(software.Name);
    writer.copy(kVersionKey);
    writer.escaped(software.Version);
    writer.copy(kInstallDateKey);
    writer.escaped(software.InstallDate);
    writer.copy(&software == &softwareList.back() ? kLastRecordEnd : kRecordEnd);
  }
  writer.copy(kClosing);
  return text;
}

std::string escapeJsonString(std::string_view text) {
  std::string escaped(escapedSize(text), '\0');
  BufferWriter writer{escaped.data()};
  writer.escaped(text);
  return escaped;
}
