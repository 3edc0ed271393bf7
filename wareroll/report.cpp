#include "report.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "byte_buffer.h"
#include "software.h"
#include "utf8.h"

// Hand-written: the layout and escaping are a fixed byte-for-byte form.

namespace {

// Bytes written as they stand; every other byte is escaped or, from 0x80 on, decoded first.
constexpr std::array<bool, 256> kCopiedUnchanged = [] {
  std::array<bool, 256> table{};
  for (std::size_t byte = 0x20; byte < 0x80; ++byte) {
    table[byte] = true;
  }
  for (char byte : {'"', '\\', '<', '>', '&'}) {
    table[static_cast<unsigned char>(byte)] = false;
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
  return kCopiedUnchanged[byte];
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

// The longest escape is six bytes for one byte of text.
constexpr std::size_t kMostEscapedPerByte = 6;
// Text escaped per request for room, so that a huge field never asks for six times its size
// at once: on Windows committed memory counts against the system's limit even untouched.
constexpr std::size_t kEscapeChunk = std::size_t{64} << 10;

// Writes into room already made large enough for the whole text.
struct Cursor {
  char *at;
  void copy(const char *bytes, std::size_t length) {
    if (length != 0) { // an empty view may have no storage at all
      std::memcpy(at, bytes, length);
      at += length;
    }
  }
  void copy(std::string_view text) { copy(text.data(), text.size()); }
  void escaped(std::string_view text) { escapeInto(text, *this); }
};

// Writes at the end of `buffer`, asking it for room before each step, for text too large to
// make room for all at once. Counts what was written as part of the buffer in `finish`. Once
// room cannot be had it writes nothing more and says so in `failed`.
class BufferWriter {
public:
  explicit BufferWriter(ByteBuffer &buffer) : buffer_(buffer) {}
  BufferWriter(const BufferWriter &) = delete;
  BufferWriter &operator=(const BufferWriter &) = delete;

  void copy(std::string_view text) {
    if (room(text.size())) {
      cursor_.copy(text);
    }
  }
  void escaped(std::string_view text) {
    while (!text.empty()) {
      const std::size_t chunk = utf8CutBefore(text, std::min(text.size(), kEscapeChunk));
      if (!room(kMostEscapedPerByte * chunk)) {
        return;
      }
      escapeInto(text.substr(0, chunk), cursor_);
      text.remove_prefix(chunk);
    }
  }
  void finish() {
    buffer_.grow(static_cast<std::size_t>(cursor_.at - start_));
    start_ = cursor_.at;
  }
  bool failed() const { return failed_; }

private:
  bool room(std::size_t count) {
    if (failed_) {
      return false;
    }
    if (static_cast<std::size_t>(end_ - cursor_.at) < count) {
      finish();
      char *const fresh = buffer_.spare(count);
      if (fresh == nullptr) {
        failed_ = true;
        return false;
      }
      start_ = cursor_.at = fresh;
      end_ = fresh + count;
    }
    return true;
  }

  ByteBuffer &buffer_;
  char *start_ = nullptr;
  Cursor cursor_{nullptr};
  char *end_ = nullptr;
  bool failed_ = false;
};

constexpr std::string_view kOpening = "[\n";
constexpr std::string_view kBetweenRecords = ",\n";
constexpr std::string_view kSourceKey = "  {\n    \"source\": \"";
constexpr std::string_view kNameKey = "\",\n    \"name\": \"";
constexpr std::string_view kVersionKey = "\",\n    \"version\": \"";
constexpr std::string_view kInstallDateKey = "\",\n    \"install_date\": \"";
constexpr std::string_view kRecordEnd = "\"\n  }";
constexpr std::string_view kClosing = "\n]\n";
constexpr std::string_view kNoRecord = "null\n";
constexpr std::size_t kRecordFrame = kOpening.size() + kSourceKey.size() + kNameKey.size() +
                                     kVersionKey.size() + kInstallDateKey.size() +
                                     kRecordEnd.size();

template <typename Writer> void writeRecord(bool first, const Software &software, Writer &writer) {
  writer.copy(first ? kOpening : kBetweenRecords);
  writer.copy(kSourceKey);
  writer.escaped(software.source);
  writer.copy(kNameKey);
  writer.escaped(software.name);
  writer.copy(kVersionKey);
  writer.escaped(software.version);
  writer.copy(kInstallDateKey);
  writer.escaped(software.installDate);
  writer.copy(kRecordEnd);
}

} // namespace

void ReportWriter::beginSource() {
  sourceStart_ = text_.size();
}

bool ReportWriter::add(const Software &software) {
  if (finished_) {
    std::abort();
  }
  const std::size_t textBytes = software.source.size() + software.name.size() +
                                software.version.size() + software.installDate.size();
  const bool first = text_.size() == 0;
  bool held = false;
  if (textBytes <= kEscapeChunk) { // room for the worst case and the closing at once
    if (char *const start =
            text_.spare(kRecordFrame + kMostEscapedPerByte * textBytes + kClosing.size())) {
      Cursor cursor{start};
      writeRecord(first, software, cursor);
      text_.grow(static_cast<std::size_t>(cursor.at - start));
      held = true;
    }
  } else {
    BufferWriter writer(text_);
    writeRecord(first, software, writer);
    writer.finish();
    held = !writer.failed() && text_.spare(kClosing.size()) != nullptr;
  }
  if (!held) {
    text_.truncate(sourceStart_);
  }
  return held;
}

std::string_view ReportWriter::finish() {
  if (text_.size() == 0) {
    finished_ = true;
    return kNoRecord;
  }
  if (!finished_) {
    if (!text_.append(kClosing)) {
      std::abort(); // add keeps the room for it
    }
    finished_ = true;
  }
  return text_.view();
}
