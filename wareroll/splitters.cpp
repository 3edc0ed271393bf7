#include "splitters.h"

#include "utf8.h"

namespace {

bool isAsciiFieldSpace(unsigned char byte) {
  return (byte >= 0x09 && byte <= 0x0D) || byte == ' ';
}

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

// Whether `text` begins with a white-space character; `characterLength` receives the length
// of the character there, one byte for a byte outside any valid UTF-8 sequence. Reading a
// pure-ASCII line as UTF-8 changes nothing, so lines need no separate ASCII-only pass.
bool startsWithFieldSpace(std::string_view text, std::size_t &characterLength) {
  const auto byte = static_cast<unsigned char>(text[0]);
  characterLength = 1;
  if (byte < 0x80) {
    return isAsciiFieldSpace(byte);
  }
  char32_t codePoint = 0;
  const std::size_t length = decodeUtf8Sequence(text, codePoint);
  if (length == 0) {
    return false;
  }
  characterLength = length;
  return isUnicodeSpace(codePoint);
}

bool isPatternSpace(char byte) {
  return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

} // namespace

void splitFieldsInto(std::string_view line, Parts &parts) {
  parts.clear();
  std::size_t fieldStart = std::string_view::npos;
  std::size_t index = 0;
  while (index < line.size()) {
    std::size_t characterLength = 0;
    const bool isSpace = startsWithFieldSpace(line.substr(index), characterLength);
    if (isSpace && fieldStart != std::string_view::npos) {
      parts.push_back(line.substr(fieldStart, index - fieldStart));
      fieldStart = std::string_view::npos;
    } else if (!isSpace && fieldStart == std::string_view::npos) {
      fieldStart = index;
    }
    index += characterLength;
  }
  if (fieldStart != std::string_view::npos) {
    parts.push_back(line.substr(fieldStart));
  }
}

void splitAtSpaceRunsInto(std::string_view line, Parts &parts) {
  parts.clear();
  std::size_t partStart = 0;
  std::size_t index = 0;
  while (index < line.size()) {
    if (!isPatternSpace(line[index])) {
      ++index;
      continue;
    }
    parts.push_back(line.substr(partStart, index - partStart));
    while (index < line.size() && isPatternSpace(line[index])) {
      ++index;
    }
    partStart = index;
  }
  parts.push_back(line.substr(partStart));
}

void splitAtBarsInto(std::string_view line, Parts &parts) {
  parts.clear();
  std::size_t partStart = 0;
  for (;;) {
    const std::size_t bar = line.find('|', partStart);
    if (bar == std::string_view::npos) {
      parts.push_back(line.substr(partStart));
      return;
    }
    parts.push_back(line.substr(partStart, bar - partStart));
    partStart = bar + 1;
  }
}
