/*
 * Turns text or a single byte into a quoted form with backslash escapes. Both public functions put
 * the quotes round the result and pass code points to appendEscaped, which picks the escape;
 * quoteText alone also meets bytes that do not decode, and writes those as hex itself.
 */
#include "error_quoting.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "utf8.h"

// Written by hand: the error texts fix this escaping byte for byte, and no standard facility
// produces it.

namespace {

// Both ends belong to the range, so a range of one code point has first equal to last.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

// kPrintableRanges, written by tables/printable_ranges.py from the Unicode Character Database.
#include "tables/printable_ranges.inc"

// The look-up below halves the table: it needs the ranges in order, none overlapping another.
constexpr bool inOrderWithoutOverlaps(std::span<const CodePointRange> ranges) {
  for (std::size_t index = 0; index < ranges.size(); ++index) {
    if (ranges[index].first > ranges[index].last ||
        (index > 0 && ranges[index - 1].last >= ranges[index].first)) {
      return false;
    }
  }
  return true;
}
static_assert(inOrderWithoutOverlaps(kPrintableRanges),
              "kPrintableRanges: ranges in order, none overlapping another");

bool isPrintable(char32_t codePoint) {
  // Finds the first range that starts beyond the code point; only the range just before it can
  // hold the code point. If there is none before it, the code point lies below the whole table.
  const auto after = std::upper_bound(
      std::begin(kPrintableRanges), std::end(kPrintableRanges), codePoint,
      [](char32_t value, const CodePointRange &range) { return value < range.first; });
  return after != std::begin(kPrintableRanges) && codePoint <= std::prev(after)->last;
}

// Writes exactly `digits` digits, highest first, with leading zeros: 0x85 with 4 digits gives
// 0085. Higher bits are dropped, so the caller must choose enough digits.
void appendHex(std::string &out, std::string_view prefix, std::uint32_t value, int digits) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0xF];
  }
}

void appendEscaped(std::string &out, char32_t codePoint, char quote) {
  // Tested before isPrintable, so the table cannot let a bare quote or backslash through. The
  // other kind of quote is not escaped here.
  if (codePoint == static_cast<char32_t>(quote) || codePoint == U'\\') {
    out += '\\';
    out += static_cast<char>(codePoint);
    return;
  }
  if (isPrintable(codePoint)) {
    appendUtf8(out, codePoint);
    return;
  }
  switch (codePoint) {
  case U'\a':
    out += "\\a";
    return;
  case U'\b':
    out += "\\b";
    return;
  case U'\f':
    out += "\\f";
    return;
  case U'\n':
    out += "\\n";
    return;
  case U'\r':
    out += "\\r";
    return;
  case U'\t':
    out += "\\t";
    return;
  case U'\v':
    out += "\\v";
    return;
  default:
    break;
  }
  if (codePoint < 0x20 || codePoint == 0x7F) {
    appendHex(out, "\\x", codePoint, 2);
  } else if (codePoint < 0x10000) {
    appendHex(out, "\\u", codePoint, 4);
  } else {
    appendHex(out, "\\U", codePoint, 8);
  }
}

} // namespace

std::string quoteText(std::string_view text) {
  std::string quoted = "\"";
  while (!text.empty()) {
    const DecodedUtf8 character = decodeUtf8(text);
    if (character.valid) {
      appendEscaped(quoted, character.codePoint, '"');
    } else {
      appendHex(quoted, "\\x", static_cast<unsigned char>(text[0]), 2);
    }
    // The loop ends only if the width is at least 1, for invalid input too.
    text.remove_prefix(character.width);
  }
  quoted += '"';
  return quoted;
}

std::string quoteLetter(unsigned char letter) {
  std::string quoted = "'";
  appendEscaped(quoted, letter, '\'');
  quoted += '\'';
  return quoted;
}
