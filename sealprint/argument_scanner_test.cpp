/*
 * Drives ArgumentScanner over literal word lists and checks how each word is classified, which
 * values and errors it carries, and what happens when scan is called with no word left. The table
 * of cases is compared through describe, which flattens a whole scan into one string, so a
 * mismatch shows the full reading. The other tests look at single fields, at the kinds alone or at
 * the end of the process.
 */
#include "argument_scanner.h"

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support/typed_words.h"

namespace {

// One letter per word: P positional, p positional after "--", S separator, O option, V an option's
// separate value, T a skipped test group. Settings read "long=value", errors "!text".
std::string describe(const std::vector<std::string> &words) {
  // Each word ends with a bar, which keeps neighbouring words apart and shows where settings and
  // errors belong: -he v gives O help=true|V exclude=v|.
  std::string text;
  ArgumentScanner scanner(words);
  while (!scanner.atEnd()) {
    const ScannedWord word = scanner.scan();
    switch (word.kind) {
    case WordKind::Positional:
      text += word.afterSeparator ? "p" : "P";
      break;
    case WordKind::Separator:
      text += "S";
      break;
    case WordKind::Option:
      text += "O";
      break;
    case WordKind::OptionValue:
      text += "V";
      break;
    case WordKind::SkippedGroup:
      text += "T";
      break;
    }
    for (const OptionSetting &setting : word.settings) {
      text += " " + std::string(setting.option->longName) + "=" + std::string(setting.value);
    }
    if (!word.error.empty()) {
      text += " !" + word.error;
    }
    text += "|";
  }
  return text;
}

struct ScanCase {
  std::vector<std::string> words;
  std::string expected;
};

TEST(ArgumentScanner, ClassifiesEachWord) {
  // The scanner uses its default table here, so renaming an option in kOptions changes the
  // expected strings. In -hea the h is boolean and reading goes on, then e takes the rest, a, as
  // its value.
  const ScanCase cases[] = {
      {{"data.tar", "", "-"}, "P|P|P|"},
      {{"--sorted", "--exclude", "--sorted", "x"}, "O sorted=true|O|V exclude=--sorted|P|"},
      {{"--exclude=a,b", "--sorted=false"}, "O exclude=a,b|O sorted=false|"},
      {{"-e", "--", "x"}, "O|V exclude=--|P|"},
      {{"--", "-e", "--"}, "S|p|p|"},
      {{"-hea", "-he", "v", "-e=x", "-h=false"},
       "O help=true exclude=a|O help=true|V exclude=v|O exclude=x|O help=false|"},
      {{"-test.v", "-htest.v"}, "T|O help=true !unknown shorthand flag: 't' in -test.v|"},
      // An error ends the word; a letter after it takes no value.
      {{"-xe", "v"}, "O !unknown shorthand flag: 'x' in -xe|P|"},
      {{std::string("-\0e", 3), "v"},
       "O !unknown shorthand flag: '\\x00' in -" + std::string("\0e", 2) + "|P|"},
      {{"--bogus=1", "---e", "--=e", "--Sorted"},
       "O !unknown flag: --bogus|O !bad flag syntax: ---e|O !bad flag syntax: --=e|"
       "O !unknown flag: --Sorted|"},
      {{"x", "--exclude"}, "P|O !flag needs an argument: --exclude|"},
      {{"-he"}, "O help=true !flag needs an argument: 'e' in -e|"},
      {{"-h="}, "O help=true !unknown shorthand flag: '=' in -=|"},
  };
  for (const ScanCase &testCase : cases) {
    EXPECT_EQ(describe(testCase.words), testCase.expected)
        << "words:" << typedWords(testCase.words);
  }
}

TEST(ArgumentScanner, MarksTheOptionThatLeavesItsValueToTheNextWord) {
  const std::vector<std::string> words = {"--sorted", "-e"};
  ArgumentScanner scanner(words);
  EXPECT_EQ(scanner.scan().valueFromNext, nullptr);
  const ScannedWord last = scanner.scan();
  // Ends the test on null, as the next line reads through the pointer. The option is named even
  // though -e is the last word and gets no value.
  ASSERT_NE(last.valueFromNext, nullptr);
  EXPECT_EQ(last.valueFromNext->longName, "exclude");
  EXPECT_TRUE(scanner.atEnd());
}

TEST(ArgumentScanner, WithNoOptionsDefinedNoWordIsAValue) {
  const std::vector<std::string> words = {"-e", "x", "--exclude", "y", "--", "-e"};
  ArgumentScanner scanner(words, {});
  std::string kinds;
  while (!scanner.atEnd()) {
    const ScannedWord word = scanner.scan();
    // With an empty table -e and --exclude are unknown, so x and y are positional. A value word
    // would show as S and break the expected string.
    kinds += word.kind == WordKind::Option ? 'O' : word.kind == WordKind::Positional ? 'P' : 'S';
  }
  EXPECT_EQ(kinds, "OPOPSP");
}

TEST(ArgumentScanner, ScanningPastTheLastWordStopsTheProgram) {
  for (const std::vector<std::string> &words : {std::vector<std::string>{}, {"-e", "x"}}) {
    // Two ways to the end are tried: no words at all, and a last word consumed as a pending value.
    ArgumentScanner scanner(words);
    while (!scanner.atEnd()) {
      scanner.scan();
    }
    // By the check's abort, not by whatever reading past the words would do.
    EXPECT_EXIT(scanner.scan(), testing::KilledBySignal(SIGABRT), "") << words.size() << " words";
  }
}

} // namespace
