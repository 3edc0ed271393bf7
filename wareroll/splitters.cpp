#include "splitters.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "utf8.h"

namespace {

enum class ByteClass : unsigned char {
  part,       // always belongs to a part
  asciiSpace, // white space to every splitter that reads it
  highByte,   // 0x80 or more: only its UTF-8 sequence tells
};

// White space of the field split: 0x09-0x0D and blank.
constexpr std::array<ByteClass, 256> kFieldClass = [] {
  std::array<ByteClass, 256> table{};
  for (std::size_t byte = 0x09; byte <= 0x0D; ++byte) {
    table[byte] = ByteClass::asciiSpace;
  }
  table[' '] = ByteClass::asciiSpace;
  for (std::size_t byte = 0x80; byte < 0x100; ++byte) {
    table[byte] = ByteClass::highByte;
  }
  return table;
}();

// The pattern split's class: tab, line feed, form feed, carriage return and blank.
constexpr std::array<bool, 256> kPatternSpace = [] {
  std::array<bool, 256> table{};
  for (char byte : {'\t', '\n', '\f', '\r', ' '}) {
    table[static_cast<unsigned char>(byte)] = true;
  }
  return table;
}();

bool isUnicodeSpace(char32_t codePoint) {
  switch (codePoint) {
  case 0x0085:
  case 0x00A0:
  case 0x1680:
  case 0x2028:
  case 0x2029:
  case 0x202F:
  case 0x205F:
  case 0x3000:
    return true;
  default:
    return codePoint >= 0x2000 && codePoint <= 0x200A;
  }
}

// Length of the Unicode white-space character at the start of `text`, or 0.
std::size_t unicodeSpaceLength(std::string_view text) {
  char32_t codePoint = 0;
  const std::size_t length = decodeUtf8Sequence(text, codePoint);
  return length != 0 && isUnicodeSpace(codePoint) ? length : 0;
}

// Length of the white-space character at `index`, or 0 when none begins there. Only a valid
// UTF-8 sequence can be white space, and a byte that starts none is a continuation byte or
// invalid, so skipping a non-space one byte at a time never lands inside a space.
inline std::size_t fieldSpaceLength(std::string_view line, std::size_t index) {
  switch (kFieldClass[static_cast<unsigned char>(line[index])]) {
  case ByteClass::part:
    return 0;
  case ByteClass::asciiSpace:
    return 1;
  case ByteClass::highByte:
    break;
  }
  return unicodeSpaceLength(line.substr(index));
}

} // namespace

std::size_t splitFields(std::string_view line, std::span<std::string_view> parts) {
  const std::size_t size = line.size();
  std::size_t found = 0;
  std::size_t index = 0;
  while (found < parts.size()) {
    std::size_t spaceLength = 0;
    while (index < size && (spaceLength = fieldSpaceLength(line, index)) != 0) {
      index += spaceLength;
    }
    if (index == size) {
      break;
    }
    const std::size_t fieldStart = index;
    do {
      ++index;
    } while (index < size && fieldSpaceLength(line, index) == 0);
    parts[found++] = line.substr(fieldStart, index - fieldStart);
  }
  return found;
}

std::size_t splitAtSpaceRuns(std::string_view line, std::span<std::string_view> parts) {
  const std::size_t size = line.size();
  std::size_t found = 0;
  std::size_t partStart = 0;
  std::size_t index = 0;
  while (found < parts.size()) {
    while (index < size && !kPatternSpace[static_cast<unsigned char>(line[index])]) {
      ++index;
    }
    parts[found++] = line.substr(partStart, index - partStart);
    if (index == size) {
      break;
    }
    do {
      ++index;
    } while (index < size && kPatternSpace[static_cast<unsigned char>(line[index])]);
    partStart = index;
  }
  return found;
}

std::size_t splitAtBars(std::string_view line, std::span<std::string_view> parts) {
  std::size_t found = 0;
  std::size_t partStart = 0;
  while (found < parts.size()) {
    const std::size_t bar = line.find('|', partStart);
    if (bar == std::string_view::npos) {
      parts[found++] = line.substr(partStart);
      break;
    }
    parts[found++] = line.substr(partStart, bar - partStart);
    partStart = bar + 1;
  }
  return found;
}
