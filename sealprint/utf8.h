#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 written and read, for the error texts' quoting, bash's $'\u...' and the names PowerShell
// can carry.

// Appends the UTF-8 form of a code point below U+110000 (surrogates included: the callers decide
// what they accept).
inline void appendUtf8(std::string &out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

struct DecodedUtf8 {
  char32_t codePoint = 0;
  std::size_t width = 1;
  bool valid = false;
};

// One well-formed UTF-8 sequence at the front of `text`, which is not empty (no overlong forms,
// no surrogates, nothing above U+10FFFF); anything else is one invalid byte.
inline DecodedUtf8 decodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  std::size_t width = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    width = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    width = 3;
    secondLow = lead == 0xE0 ? 0xA0 : 0x80;
    secondHigh = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    width = 4;
    secondLow = lead == 0xF0 ? 0x90 : 0x80;
    secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return {};
  }
  if (text.size() < width || byte(1) < secondLow || byte(1) > secondHigh) {
    return {};
  }
  char32_t codePoint = lead & (0x7F >> width);
  for (std::size_t index = 1; index < width; ++index) {
    if ((byte(index) & 0xC0) != 0x80) {
      return {};
    }
    codePoint = (codePoint << 6) | (byte(index) & 0x3F);
  }
  return {codePoint, width, true};
}
