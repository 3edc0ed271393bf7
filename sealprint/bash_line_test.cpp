#include "bash_line.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr std::string_view kWordBreaks = " \t\n\"'@><=;|&(:";

struct ReadCase {
  std::string line;
  std::vector<std::string> arguments;
  std::string current;
  std::size_t replacedStart;
  std::string keptValue;
  QuoteState stateAtEnd;
};

TEST(BashLine, ReadsWordsAsBashDoes) {
  using enum QuoteState;
  const ReadCase cases[] = {
      {"sp a 'b c' \"d\\\"e\" f\\ g h", {"a", "b c", "d\"e", "f g"}, "h", 23, "", None},
      {"sp $'\\x41\\n\\u00e9' x", {"A\n\xC3\xA9"}, "x", 19, "", None},
      {"sp 'ab", {}, "ab", 4, "", Single},
      {"sp a'b", {}, "ab", 5, "a", Single},
      {"sp \"a b", {}, "a b", 4, "", Double},
      {"sp $'a b", {}, "a b", 5, "", AnsiC},
      // readline's replaced text begins after ":" and "=", at "@".
      {"sp x:y", {}, "x:y", 5, "x:", None},
      {"sp --e=v", {}, "--e=v", 7, "--e=", None},
      {"sp u@h", {}, "u@h", 4, "u", None},
      {"sp x\\:y", {}, "x:y", 3, "", None},
      {"sp \"x:y", {}, "x:y", 4, "", Double},
      // Redirections and what they name are no arguments; a new command starts afresh.
      {"sp > out a 2>>err <in b", {"a"}, "b", 22, "", None},
      {"x | y; A=1 sp a &>f ", {"a"}, "", 20, "", None},
      {"sp a\\\nb c", {"ab"}, "c", 8, "", None},
      // A line continuation is gone before bash splits the line: no word of its own.
      {"sp \\\n a \\\n\\\nb", {"a"}, "b", 8, "", None},
      {"sp \"\" ", {""}, "", 6, "", None},
      // A comment and a pattern are passed over, quotes and escapes that close inside them too.
      {"# costs $5\nsp a", {}, "a", 14, "", None},
      {"# a \"b\"\nsp a", {}, "a", 11, "", None},
      {"sp a(\\)) c", {"a(\\))"}, "c", 9, "", None},
      {"sp a('b') c", {"a('b')"}, "c", 10, "", None},
  };
  for (const ReadCase &testCase : cases) {
    const std::optional<BashLine> line = readBashLine(testCase.line, kWordBreaks);
    ASSERT_TRUE(line.has_value()) << testCase.line;
    EXPECT_EQ(line->arguments, testCase.arguments) << testCase.line;
    EXPECT_EQ(line->current, testCase.current) << testCase.line;
    EXPECT_TRUE(line->currentReadable) << testCase.line;
    EXPECT_EQ(line->replacedStart, testCase.replacedStart) << testCase.line;
    EXPECT_EQ(line->keptValue, testCase.keptValue) << testCase.line;
    EXPECT_EQ(line->stateAtEnd, testCase.stateAtEnd) << testCase.line;
  }
}

TEST(BashLine, ReadsRedirectionsInLinearTime) {
  // A million redirections with their targets, and one operator after another: read in time
  // proportional to the line, as a line that took the square of it would not end here.
  std::string line = "sp";
  for (int i = 0; i < 1'000'000; ++i) {
    line += " >x";
  }
  const std::optional<BashLine> read = readBashLine(line + " a 2>e b", kWordBreaks);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->arguments, std::vector<std::string>{"a"});
  EXPECT_EQ(read->current, "b");
  const std::optional<BashLine> operators =
      readBashLine("sp " + std::string(1'000'000, '>') + " ", kWordBreaks);
  ASSERT_TRUE(operators.has_value());
  EXPECT_TRUE(operators->redirectionTarget);
}

TEST(BashLine, MarksWhatOnlyAnExpansionWouldTell) {
  for (const char *line : {"sp $HOME", "sp \"$x", "sp a*", "sp [ab]", "sp a?", "sp {a,b}",
                           "sp a`b`c", "sp a!b", "sp x=~/a"}) {
    const std::optional<BashLine> read = readBashLine(line, kWordBreaks);
    ASSERT_TRUE(read.has_value()) << line;
    EXPECT_FALSE(read->currentReadable) << line;
  }
  // The cursor inside an expansion, a comment or the command name; an unfinished escape; and
  // readline's open quote where bash has none.
  for (const char *line : {"sp $(echo a", "sp `a", "sp ${a", "sp #a", "sp \\\n#a", "sp", "A=1 s",
                           "sp a\\", "sp $'a\\'b", "sp $'\\x4"}) {
    EXPECT_FALSE(readBashLine(line, kWordBreaks).has_value()) << line;
  }
}

// History expansion would take a "!" in double quotes when the line runs. In readline's
// replaced text the candidate writes it anew, so the word is read; before that text it stays.
TEST(BashLine, ReadsABangInTheReplacedDoubleQuotedText) {
  const std::optional<BashLine> read = readBashLine("sp \"bang!.txt", kWordBreaks);
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->currentReadable);
  EXPECT_EQ(read->current, "bang!.txt");
  EXPECT_FALSE(readBashLine("sp \"a!\"b:c", kWordBreaks)->currentReadable);
}

// readline's quoting reads quotes that run on past a comment or a pattern, and the bytes after
// `\c` in $'...', where bash's parser does not: the two would place the replaced text and the
// words apart, so no answer is given.
TEST(BashLine, LeavesLinesWhereReadlineAndBashQuoteApart) {
  for (const char *line : {"# it's\nsp \\' a", "sp a(')') \\' b", "sp $'\\c\\'x' y",
                           "sp \"${a\"}\" b", "sp a >>(x) b"}) {
    EXPECT_FALSE(readBashLine(line, kWordBreaks).has_value()) << line;
  }
}

TEST(BashLine, TakesOnlyAnUnquotedTildeAsAPrefix) {
  EXPECT_TRUE(readBashLine("sp ~/a", kWordBreaks)->tildePrefix);
  EXPECT_TRUE(readBashLine("sp ~root/a", kWordBreaks)->tildePrefix);
  EXPECT_TRUE(readBashLine("sp \\\n~/a", kWordBreaks)->tildePrefix);
  EXPECT_TRUE(readBashLine("sp \\\n~root/a", kWordBreaks)->tildePrefix);
  EXPECT_FALSE(readBashLine("sp \\~/a", kWordBreaks)->tildePrefix);
  EXPECT_FALSE(readBashLine("sp '~'/a", kWordBreaks)->tildePrefix);
  EXPECT_FALSE(readBashLine("sp ~\"x\"/a", kWordBreaks)->tildePrefix);
  EXPECT_FALSE(readBashLine("sp a~", kWordBreaks)->tildePrefix);
}

// Whatever a name holds, quoted in any state and typed after that state's opening, it reads back
// as the name.
TEST(BashQuoting, ReadsBackAsTheText) {
  struct Opening {
    QuoteState state;
    std::string text;
  };
  const Opening openings[] = {{QuoteState::None, ""},
                              {QuoteState::Single, "'"},
                              {QuoteState::Double, "\""},
                              {QuoteState::AnsiC, "$'"}};
  const std::string names[] = {"plain",    "my data.tar", "it's",      "q\"x",    "a\\b", "$HOME",
                               "`x`",      "line\nfeed",  "tab\there", "~user",   "a=~b", "*?[x]",
                               "{a,b}",    "a!b",         "#x",        "a;b|c&d", "<in>", "(x)",
                               "\x01\x7F", "\xC3\xA9",    "\xFF"};
  for (const Opening &opening : openings) {
    for (const std::string &name : names) {
      const std::string line = "sp " + opening.text + quoteForBash(name, opening.state);
      const std::optional<BashLine> read = readBashLine(line, kWordBreaks);
      ASSERT_TRUE(read.has_value()) << line;
      EXPECT_TRUE(read->currentReadable) << line;
      EXPECT_EQ(read->current, name) << line;
      EXPECT_EQ(read->stateAtEnd, opening.state) << line;
    }
  }
}

} // namespace
