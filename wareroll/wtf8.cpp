// Hand-written: no standard facility reads or writes lone surrogates.
#include "wtf8.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "utf8.h"

namespace {

bool isHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Surrogates are not rejected here: a lone 0xD800 takes the three-byte branch and becomes ED A0
// 80, the form encodedSurrogate reads back.
void appendUtf8(std::string &out, char32_t value) {
  const auto byte = [](char32_t bits) {
    return static_cast<char>(static_cast<unsigned char>(bits));
  };
  if (value < 0x80) {
    out += byte(value);
  } else if (value < 0x800) {
    out += byte(0xC0 | (value >> 6));
    out += byte(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += byte(0xE0 | (value >> 12));
    out += byte(0x80 | ((value >> 6) & 0x3F));
    out += byte(0x80 | (value & 0x3F));
  } else {
    out += byte(0xF0 | (value >> 18));
    out += byte(0x80 | ((value >> 12) & 0x3F));
    out += byte(0x80 | ((value >> 6) & 0x3F));
    out += byte(0x80 | (value & 0x3F));
  }
}

// A surrogate written as three bytes, which strict UTF-8 rejects.
bool encodedSurrogate(std::string_view text, char16_t &unit) {
  if (text.size() < 3 || static_cast<unsigned char>(text[0]) != 0xED) {
    return false;
  }
  const auto second = static_cast<unsigned char>(text[1]);
  const auto third = static_cast<unsigned char>(text[2]);
  // After 0xED, a second byte of 0x80 to 0x9F belongs to U+D000..U+D7FF, ordinary characters left
  // to decodeUtf8Sequence.
  if (second < 0xA0 || second > 0xBF || (third & 0xC0) != 0x80) {
    return false;
  }
  unit = static_cast<char16_t>(0xD000 | ((second & 0x3F) << 6) | (third & 0x3F));
  return true;
}

} // namespace

std::string wtf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t value = text[i];
    // A half without its partner, also at the end of the text, fails this test and is encoded by
    // itself.
    if (isHighSurrogate(value) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      value = 0x10000 + ((value - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    appendUtf8(out, value);
  }
  return out;
}

// A high and a low half encoded separately come out as a normal pair, so converting back gives
// four bytes, not six.
std::u16string utf16FromWtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto first = static_cast<unsigned char>(text[i]);
    if (first < 0x80) {
      out += static_cast<char16_t>(first);
      ++i;
      continue;
    }
    char16_t surrogate = 0;
    // Must precede decodeUtf8Sequence, which refuses surrogates; each of the three bytes would
    // then become U+FFFD.
    if (encodedSurrogate(text.substr(i), surrogate)) {
      out += surrogate;
      i += 3;
      continue;
    }
    char32_t value = 0;
    const std::size_t length = decodeUtf8Sequence(text.substr(i), value);
    if (length == 0) {
      // Only one byte is skipped, so decoding resumes at the next possible start; a truncated E6
      // 97 yields two U+FFFD.
      out += u'\xFFFD';
      ++i;
    } else if (value < 0x10000) {
      out += static_cast<char16_t>(value);
      i += length;
    } else {
      // U+1F600 leaves 0xF600 after the subtraction: the top ten bits give D83D, the low ten DE00.
      out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
      i += length;
    }
  }
  return out;
}
