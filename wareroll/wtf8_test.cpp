/*
 * Tests the two converters against fixed tables, in both directions for what the writer produces
 * and reading only for broken bytes, then round-trips every code unit value.
 */
#include "wtf8.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(Wtf8, WritesUtf8AndLoneSurrogatesAsTheirValues) {
  struct Case {
    std::u16string utf16;
    std::string wtf8;
  };
  // The s suffix keeps the length, so the text after an embedded nul is compared too.
  const Case cases[] = {
      {u"", ""},
      {u"plain\0nul"s, "plain\0nul"s},
      {u"\xE9\x65\x301", "\xC3\xA9\x65\xCC\x81"},
      {u"\x65E5\xFFFD", "\xE6\x97\xA5\xEF\xBF\xBD"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {u"\xD800", "\xED\xA0\x80"},
      {u"a\xDFFFz", "a\xED\xBF\xBFz"},
      {u"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD"}, // a pair in the wrong order is two lone halves
      {u"\xD83D\xD83D\xDE00", "\xED\xA0\xBD\xF0\x9F\x98\x80"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(wtf8FromUtf16(c.utf16), c.wtf8);
    EXPECT_EQ(utf16FromWtf8(c.wtf8), c.utf16);
  }
}

TEST(Wtf8, ReadsABrokenByteAsTheReplacementCharacter) {
  struct Case {
    std::string bytes;
    std::u16string utf16;
  };
  // Each byte that begins no sequence costs one U+FFFD: E2 82 gives two, and reading resumes at A.
  // That literal is split because \x82A would be read as one escape.
  const Case cases[] = {
      {"\xE9", u"\xFFFD"},
      {"a\x80z", u"a\xFFFDz"},
      {"\xE2\x82"
       "A",
       u"\xFFFD\xFFFD"
       u"A"},
      {"\xC0\xAF", u"\xFFFD\xFFFD"},                     // overlong
      {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"}, // above U+10FFFF
      {"\xED\xA0", u"\xFFFD\xFFFD"},                     // a surrogate cut short
  };
  for (const Case &c : cases) {
    EXPECT_EQ(utf16FromWtf8(c.bytes), c.utf16) << c.bytes;
  }
}

TEST(Wtf8, EveryCodeUnitComesBack) {
  std::u16string all;
  // A char16_t counter would wrap at 0xFFFF and never end the loop. In ascending order only DBFF
  // DC00 forms a pair, U+10FC00; the other surrogates stay lone.
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
    all += static_cast<char16_t>(unit);
  }
  EXPECT_EQ(utf16FromWtf8(wtf8FromUtf16(all)), all);
}

} // namespace
