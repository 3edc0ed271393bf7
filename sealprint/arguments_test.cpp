/*
 * Feeds argument lists to parseCommandLine and checks the Outcome for its four results: a run, an
 * error, the help text and a reserved command. The larger groups are tables of cases, looped over
 * with a trace that names the words of the failing case. These loops check both output texts and
 * the exit status along with the result itself, so stray output is caught too. The usage text and
 * the list of reserved words have tests of their own.
 */
#include "arguments.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_texts.h"
#include "options.h"
#include "outcome.h"
#include "test_support/typed_words.h"

namespace {

using Arguments = std::vector<std::string>;

// The help test further down compares with kExpectedHelp as well, so a changed help text fails in
// both places.
TEST(UsageText, IsTheExpectedTextAndHelpAddsTheDescription) {
  EXPECT_EQ(usageText(), kExpectedUsage);
  EXPECT_EQ(helpText(), kExpectedHelp);
}

struct RunCase {
  Arguments args;
  std::string filePath;
};

TEST(CommandLine, RunsTheChecksumWithTheOnePositionalArgument) {
  // Each list must leave exactly one positional. In -e -h data.tar the -h is exclude's value, so
  // no help is shown. In -he x -h=false data.tar help is set first and cleared by the later word.
  // The words help and ./completion are not reserved and so name files, and completion does too
  // after --. An empty word and a lone dash also count as file paths.
  const RunCase cases[] = {
      {{"data.tar"}, "data.tar"},
      {{"data.tar", "--sorted"}, "data.tar"},
      {{"--sorted", "data.tar"}, "data.tar"},
      {{"--sorted=false", "data.tar"}, "data.tar"},
      {{"--sorted=T", "--sorted=0", "data.tar"}, "data.tar"},
      {{"--", "-x.tar"}, "-x.tar"},
      {{"--sorted", "--", "--sorted"}, "--sorted"},
      {{"-test.v", "data.tar"}, "data.tar"},
      {{"-test.run=X", "--sorted", "data.tar"}, "data.tar"},
      {{""}, ""},
      {{"-"}, "-"},
      {{"help"}, "help"},
      {{"./completion"}, "./completion"},
      {{"--", "completion"}, "completion"},
      {{"--exclude", "completion", "data.tar"}, "data.tar"},
      {{"--exclude", "--sorted", "data.tar"}, "data.tar"},
      {{"-e", "--", "data.tar"}, "data.tar"},
      {{"-e", "-h", "data.tar"}, "data.tar"},
      {{"-e", "a,b", "--exclude", "c", "data.tar"}, "data.tar"},
      {{"-ea,b", "data.tar"}, "data.tar"},
      {{"-e=a,b", "data.tar"}, "data.tar"},
      {{"-e=", "data.tar"}, "data.tar"},
      {{"--exclude=", "data.tar"}, "data.tar"},
      {{"-he", "x", "-h=false", "data.tar"}, "data.tar"},
      {{"--help=false", "data.tar"}, "data.tar"},
      // Well-formed records: quoted commas, doubled quotes, line ends inside quotes, and
      // whatever follows the first record is never read.
      {{"-e", R"("a,b","c""d",,"")", "data.tar"}, "data.tar"},
      {{"-e", "\"multi\nline\",x\r\n", "data.tar"}, "data.tar"},
      {{"-e", "a,b\nc\"d", "data.tar"}, "data.tar"},
      {{"-e", "\n\r\n", "data.tar"}, "data.tar"},
  };
  for (const RunCase &testCase : cases) {
    SCOPED_TRACE("args:" + typedWords(testCase.args));
    const Outcome outcome = parseCommandLine(testCase.args);
    // Ends the whole test, later cases included, when no run came back, as the next line reads
    // through the optional. The error text is printed as the reason.
    ASSERT_TRUE(outcome.run.has_value()) << outcome.standardError;
    EXPECT_EQ(outcome.run->filePath, testCase.filePath);
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(outcome.exitStatus, 0);
  }
}

// The value asks nothing of the run (the digest is that of the bytes as they are), but it is
// checked: a word that is no boolean is an error.
TEST(CommandLine, EveryBooleanWordIsAcceptedAndOthersAreRejected) {
  for (const char *word :
       {"1", "t", "T", "TRUE", "true", "True", "0", "f", "F", "FALSE", "false", "False"}) {
    // The bare --sorted gives the option a value first, so each word is read as a second one that
    // replaces it. True and false words come to a run alike.
    const Outcome outcome = parseCommandLine({"--sorted", std::string("--sorted=") + word, "x"});
    EXPECT_TRUE(outcome.run.has_value()) << word << ": " << outcome.standardError;
  }
  // Spelling is exact and nothing is trimmed: tRUE mixes case, and a leading blank or a trailing
  // line feed is enough to fail.
  for (const char *word : {"yes", "tRUE", "2", " true", "true\n"}) {
    EXPECT_EQ(parseCommandLine({std::string("--sorted=") + word, "x"}).exitStatus, 1) << word;
  }
}

// The error member holds the bare message; expectedParserError builds the full expected output
// from it.
struct ErrorCase {
  Arguments args;
  std::string error;
};

TEST(CommandLine, ReportsTheFirstErrorWithTheUsageText) {
  // --sorted takes no separate value, so false counts as a second positional; -e does, so data.tar
  // is used up and none is left. A second -- is itself positional, which makes three. A shorthand
  // error quotes the group from the failing letter on: -hxy gives -xy. Letters are single bytes:
  // of C3 A9 only C3 is named, as the character U+00C3, in UTF-8 C3 83, while the group keeps its
  // raw bytes. Columns count from 1: the unclosed quote in x,"a is reported at 5, one past the
  // end.
  const ErrorCase cases[] = {
      {{}, "accepts 1 arg(s), received 0"},
      {{"a", "b"}, "accepts 1 arg(s), received 2"},
      {{"--sorted", "false", "data.tar"}, "accepts 1 arg(s), received 2"},
      {{"-e", "data.tar"}, "accepts 1 arg(s), received 0"},
      {{"--", "a", "--", "b"}, "accepts 1 arg(s), received 3"},
      {{"data.tar", "-e"}, "flag needs an argument: 'e' in -e"},
      {{"data.tar", "-he"}, "flag needs an argument: 'e' in -e"},
      {{"data.tar", "--exclude"}, "flag needs an argument: --exclude"},
      {{"-x", "data.tar"}, "unknown shorthand flag: 'x' in -x"},
      {{"-hxy", "data.tar"}, "unknown shorthand flag: 'x' in -xy"},
      {{"-h=", "data.tar"}, "unknown shorthand flag: '=' in -="},
      {{"-=e", "data.tar"}, "unknown shorthand flag: '=' in -=e"},
      {{"-htest.v", "data.tar"}, "unknown shorthand flag: 't' in -test.v"},
      {{"-'", "x"}, R"(unknown shorthand flag: '\'' in -')"},
      {{"-\x01", "x"}, "unknown shorthand flag: '\\x01' in -\x01"},
      {{"-\xc3\xa9", "x"}, "unknown shorthand flag: '\xc3\x83' in -\xc3\xa9"},
      {{"--sort", "data.tar"}, "unknown flag: --sort"},
      {{"--Sorted", "data.tar"}, "unknown flag: --Sorted"},
      {{"--bogus=1=2", "data.tar"}, "unknown flag: --bogus"},
      {{"---sorted", "data.tar"}, "bad flag syntax: ---sorted"},
      {{"--=x", "data.tar"}, "bad flag syntax: --=x"},
      {{"--sorted=maybe", "data.tar"},
       R"(invalid argument "maybe" for "--sorted" flag: parsing "maybe": invalid syntax)"},
      {{"--sorted=", "data.tar"},
       R"(invalid argument "" for "--sorted" flag: parsing "": invalid syntax)"},
      {{"-h=yes", "data.tar"},
       R"(invalid argument "yes" for "-h, --help" flag: parsing "yes": invalid syntax)"},
      {{"--exclude=a\"b", "data.tar"},
       R"(invalid argument "a\"b" for "-e, --exclude" flag: parse error on line 1, column 2: bare " in non-quoted-field)"},
      {{"-e", "x,y\"", "data.tar"},
       R"(invalid argument "x,y\"" for "-e, --exclude" flag: parse error on line 1, column 4: bare " in non-quoted-field)"},
      {{"-e", "\n\na\"b", "data.tar"},
       R"(invalid argument "\n\na\"b" for "-e, --exclude" flag: parse error on line 3, column 2: bare " in non-quoted-field)"},
      {{"-e\"a\"b", "data.tar"},
       R"(invalid argument "\"a\"b" for "-e, --exclude" flag: parse error on line 1, column 3: extraneous or missing " in quoted-field)"},
      {{"-e=x,\"a", "data.tar"},
       R"(invalid argument "x,\"a" for "-e, --exclude" flag: parse error on line 1, column 5: extraneous or missing " in quoted-field)"},
      {{"-e", "\"a\nb\"c", "data.tar"},
       R"(invalid argument "\"a\nb\"c" for "-e, --exclude" flag: parse error on line 2, column 2: extraneous or missing " in quoted-field)"},
      // The first error ends the parsing; help neither before nor after it wins.
      {{"--help", "--bogus", "data.tar"}, "unknown flag: --bogus"},
      {{"--bogus", "--help"}, "unknown flag: --bogus"},
      {{"--sorted=maybe", "-x"},
       R"(invalid argument "maybe" for "--sorted" flag: parsing "maybe": invalid syntax)"},
  };
  for (const ErrorCase &testCase : cases) {
    SCOPED_TRACE("args:" + typedWords(testCase.args));
    const Outcome outcome = parseCommandLine(testCase.args);
    EXPECT_FALSE(outcome.run.has_value());
    EXPECT_FALSE(outcome.reserved.has_value());
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.standardError, expectedParserError(testCase.error));
    EXPECT_EQ(outcome.exitStatus, 1);
  }
}

TEST(CommandLine, HelpWinsOverTheArgumentCount) {
  // The positional counts here are 0, 2, 2, 0 and 0, so without help each list would end in the
  // count error.
  const Arguments cases[] = {
      {"-h"},          {"--help", "a", "b"}, {"--sorted", "-h", "--", "x", "y"}, {"-hh", "-e", "a"},
      {"--help=true"},
  };
  for (const Arguments &args : cases) {
    SCOPED_TRACE("args:" + typedWords(args));
    const Outcome outcome = parseCommandLine(args);
    EXPECT_FALSE(outcome.run.has_value());
    EXPECT_FALSE(outcome.reserved.has_value());
    EXPECT_EQ(outcome.standardOutput, kExpectedHelp);
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(outcome.exitStatus, 0);
  }
}

struct ReservedCase {
  Arguments args;
  std::string word;
  Arguments rest;
};

TEST(CommandLine, TheFirstWordSelectsAReservedCommand) {
  // In -hexy the h is boolean and e takes xy, so __complete is the first positional. In the case
  // after it v is the value that -he asks for. The rest keeps what follows the reserved word as
  // typed, -- included, and the options before the word are dropped.
  const ReservedCase cases[] = {
      {{"completion"}, "completion", {}},
      {{"completion", "bash", "--no-descriptions"}, "completion", {"bash", "--no-descriptions"}},
      {{"--sorted", "-e", "x", "completion", "zsh"}, "completion", {"zsh"}},
      {{"-hexy", "__complete", "--so"}, "__complete", {"--so"}},
      {{"--exclude=a", "-he", "v", "__completeNoDesc", "a", "--", "b"},
       "__completeNoDesc",
       {"a", "--", "b"}},
      // Parse errors do not hide the word: the reserved command is chosen instead of the parser's
      // error.
      {{"--bogus", "completion"}, "completion", {}},
  };
  for (const ReservedCase &testCase : cases) {
    SCOPED_TRACE("args:" + typedWords(testCase.args));
    const Outcome outcome = parseCommandLine(testCase.args);
    // Must hold before the word and the rest are read through the optional below.
    ASSERT_TRUE(outcome.reserved.has_value());
    EXPECT_EQ(outcome.reserved->word, testCase.word);
    EXPECT_EQ(outcome.reserved->rest, testCase.rest);
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_FALSE(outcome.run.has_value());
  }
}

} // namespace

TEST(ReservedWords, AreExactlyTheThree) {
  for (const char *word : {"completion", "__complete", "__completeNoDesc"}) {
    EXPECT_TRUE(isReservedWord(word)) << word;
  }
  // Near misses: a path, another case, one letter more or less, an empty word and words the
  // scanner treats as syntax. As ./completion is not reserved, a file named completion can still
  // be given by that path.
  for (const char *word :
       {"help", "./completion", "Completion", "completions", "__completeNoDes", "", "--", "-h"}) {
    EXPECT_FALSE(isReservedWord(word)) << word;
  }
}
