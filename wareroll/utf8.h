#pragma once

#include <cstddef>
#include <string_view>

// Length (2 to 4) of the complete, valid UTF-8 sequence that begins the text, or 0 when none
// does: a stray continuation byte, a truncated sequence, an overlong form, a surrogate or a
// value above U+10FFFF all give 0. `codePoint` receives the decoded value on success. Only
// meaningful for a first byte of 0x80 or more; ASCII is the caller's fast path.
inline std::size_t decodeUtf8Sequence(std::string_view text, char32_t &codePoint) {
  const auto first = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t value = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (first < 0xC2) {
    return 0;
  } else if (first < 0xE0) {
    length = 2;
    value = first & 0x1F;
  } else if (first < 0xF0) {
    length = 3;
    value = first & 0x0F;
    if (first == 0xE0) {
      secondLow = 0xA0; // overlong below U+0800
    } else if (first == 0xED) {
      secondHigh = 0x9F; // surrogates U+D800..U+DFFF
    }
  } else if (first < 0xF5) {
    length = 4;
    value = first & 0x07;
    if (first == 0xF0) {
      secondLow = 0x90; // overlong below U+10000
    } else if (first == 0xF4) {
      secondHigh = 0x8F; // above U+10FFFF
    }
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  const auto second = static_cast<unsigned char>(text[1]);
  if (second < secondLow || second > secondHigh) {
    return 0;
  }
  value = (value << 6) | (second & 0x3F);
  for (std::size_t index = 2; index < length; ++index) {
    const auto next = static_cast<unsigned char>(text[index]);
    if ((next & 0xC0) != 0x80) {
      return 0;
    }
    value = (value << 6) | (next & 0x3F);
  }
  codePoint = value;
  return length;
}

inline bool isContinuationByte(char unit) {
  return (static_cast<unsigned char>(unit) & 0xC0) == 0x80;
}

// Where to cut `text` so that the first piece ends at `limit` or just before it and no UTF-8
// sequence is split: `limit` itself, or the start of the sequence that `limit` falls inside of.
// Whether a byte begins a valid sequence depends on the bytes after it, so a piece cut here can
// be read on its own. Where no lead byte is close enough (stray continuation bytes), or the
// sequence would start the text, the cut stays at `limit`, so a piece is never empty.
inline std::size_t utf8CutBefore(std::string_view text, std::size_t limit) {
  constexpr std::size_t kLongestSequence = 4;
  if (limit >= text.size() || !isContinuationByte(text[limit])) {
    return limit;
  }
  for (std::size_t back = 1; back < kLongestSequence && back < limit; ++back) {
    if (!isContinuationByte(text[limit - back])) {
      return limit - back;
    }
  }
  return limit;
}
