/*
 * Checks both quoting functions against tables of input and exact expected output. The raw string
 * literals show the escapes as they appear in the result, while characters expected to pass
 * unescaped are spelled as their UTF-8 bytes.
 */
#include "error_quoting.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

TEST(Quoting, TextsAreDoubleQuotedWithEscapes) {
  // The row that starts with \x00 gives its length, because a plain literal would end at that NUL
  // and test an empty text.
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b\\c'd", R"("a\"b\\c'd")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\x00\x01\x1f\x7f", 4), R"("\x00\x01\x1f\x7f")"},
      {"\xff|\xc3|\xc0\xaf|\xed\xa0\x80|\xf4\x90\x80\x80",
       R"("\xff|\xc3|\xc0\xaf|\xed\xa0\x80|\xf4\x90\x80\x80")"},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      {"\xc2\x85\xc2\xa0\xc2\xad\xe2\x80\x8b\xef\xbb\xbf", R"("\u0085\u00a0\u00ad\u200b\ufeff")"},
      {"\xf3\xa0\x80\x81\xf4\x8f\xbf\xbf", R"("\U000e0001\U0010ffff")"},
  };
  for (const auto &[text, quoted] : cases) {
    EXPECT_EQ(quoteText(text), quoted);
  }
}

TEST(Quoting, LettersAreSingleQuotedCodePoints) {
  const std::pair<unsigned char, std::string> cases[] = {
      {'x', "'x'"},          {'\'', R"('\'')"},     {'"', R"('"')"},      {'\\', R"('\\')"},
      {'\n', R"('\n')"},     {0x01, R"('\x01')"},   {0x7f, R"('\x7f')"},  {0x85, R"('\u0085')"},
      {0xa0, R"('\u00a0')"}, {0xad, R"('\u00ad')"}, {0xe9, "'\xc3\xa9'"},
  };
  for (const auto &[letter, quoted] : cases) {
    // The cast makes a failure print the byte's number rather than a possibly unprintable
    // character.
    EXPECT_EQ(quoteLetter(letter), quoted) << int(letter);
  }
}

} // namespace
