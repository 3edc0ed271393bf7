#include "completion.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "completion_command.h"
#include "expected_texts.h"
#include "file_names.h"
#include "outcome.h"
#include "test_support/typed_words.h"

using namespace std::string_literals;

namespace {

// The working folder as the system's listing would give it, kept in memory, with the rules of
// FileNameQueries: a prefix match byte for byte, names beginning with "." only for a prefix that
// does. Names that collide, and names that each shell carries differently.
class FakeFiles : public FileNameQueries {
public:
  static constexpr std::string_view kWorkingFolder = "/work/here";

  FakeFiles() {
    std::vector<FileName> here;
    for (const char *name : {"data.tar", "my data.tar", "my.tar", "-dash.tar", "completion",
                             "q\"x.tar", "a,b.tar", "user@host.tar", "x:sub", "C++(notes).txt",
                             "line\nfeed.tar", "it's.tar", ".hidden", "cr\r\nlf.tar", "~tilde"}) {
      here.push_back({name, false});
    }
    // A link to a folder is a folder to the listing.
    here.push_back({"sub", true});
    here.push_back({"tosub", true});
    folders[""] = here;
    folders["./"] = here;
    folders[std::string(kWorkingFolder) + "/"] = here;
    folders["sub/"] = {{"deep", true}, {"inner.tar", false}};
    homes[""] = kWorkingFolder;
  }

  // Each folder's entries, by the path completion asks for ("" is the working folder).
  std::map<std::string, std::vector<FileName>> folders;
  // Each user's home folder; "" is the current user's.
  std::map<std::string, std::string> homes;

  std::vector<FileName> listFolder(const std::string &folder, std::string_view prefix,
                                   std::size_t atMost) const override {
    EXPECT_TRUE(folder.empty() || folder.ends_with('/')) << folder;
    std::vector<FileName> names;
    const auto found = folders.find(folder);
    if (found == folders.end()) {
      return names;
    }
    for (const FileName &entry : found->second) {
      if (names.size() < atMost && entry.name.starts_with(prefix) &&
          (!entry.name.starts_with('.') || prefix.starts_with('.'))) {
        names.push_back(entry);
      }
    }
    return names;
  }

  std::optional<std::string> homeFolder(const std::string &user) const override {
    const auto found = homes.find(user);
    return found == homes.end() ? std::nullopt : std::optional(found->second);
  }
};

// The request's bytes as the scripts send them: each field NUL-terminated.
std::string requestBytes(const std::vector<std::string> &fields) {
  std::string bytes;
  for (const std::string &field : fields) {
    bytes += field;
    bytes += '\0';
  }
  return bytes;
}

// A request of `shell` with `fields`, answered from `files`.
Outcome answer(const std::vector<std::string> &fields, const std::string &shell = "zsh",
               std::string_view requestWord = "__complete",
               const FileNameQueries &files = FakeFiles()) {
  const std::string bytes = requestBytes(fields);
  return runReservedCommand(requestWord, {shell}, [&] { return bytes; }, files);
}

struct RequestCase {
  std::vector<std::string> words;
  std::string expected;
};

// Every case of `cases` as a zsh request: its answer, and nothing else.
void expectAnswers(std::span<const RequestCase> cases, const FileNameQueries &files = FakeFiles()) {
  for (const RequestCase &testCase : cases) {
    const Outcome outcome = answer(testCase.words, "zsh", "__complete", files);
    EXPECT_EQ(outcome.standardOutput, testCase.expected) << "words:" << typedWords(testCase.words);
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_FALSE(outcome.run.has_value());
  }
}

const std::string kAllOptions = "--exclude\tExclude paths from checksum calculation\n"
                                "-e\tExclude paths from checksum calculation\n"
                                "--help\thelp for sealprint\n"
                                "-h\thelp for sealprint\n"
                                "--sorted\tSort entries before calculating checksum\n";
const std::string kCompletionCandidate = "completion\twrite a shell-completion script\n";
// Every name of the folder but the hidden one, as a path: "./" before the ones the parser would
// misread, names escaped for the answer's lines.
const std::string kAllPaths = "./-dash.tar\nC++(notes).txt\na,b.tar\n./completion\n"
                              "cr\\r\\nlf.tar\ndata.tar\nit's.tar\nline\\nfeed.tar\nmy data.tar\n"
                              "my.tar\nq\"x.tar\nsub/\ntosub/\nuser@host.tar\nx:sub\n~tilde\n";
const std::string kEnd = ":0\n";
const std::string kShellCandidates =
    "bash\tcompletion script for bash\nzsh\tcompletion script for zsh\n"
    "fish\tcompletion script for fish\npowershell\tcompletion script for PowerShell\n";

TEST(WordsForm, OffersTheNamesThatContinueTheWord) {
  const RequestCase cases[] = {
      {{}, kCompletionCandidate + kAllPaths + kEnd},
      {{""}, kCompletionCandidate + kAllPaths + kEnd},
      {{"co"}, kCompletionCandidate + "./completion\n" + kEnd},
      {{"my"}, "my data.tar\nmy.tar\n" + kEnd},
      {{"da"}, "data.tar\n" + kEnd},
      {{"su"}, "sub/\n" + kEnd},
      {{"sub/"}, "sub/deep/\nsub/inner.tar\n" + kEnd},
      {{"./-"}, "./-dash.tar\n" + kEnd},
      {{"."}, ".hidden\n" + kEnd},
      {{"nothing/"}, kEnd},
  };
  expectAnswers(cases);
}

TEST(WordsForm, TakesPatternCharactersLiterally) {
  const RequestCase cases[] = {
      {{"C++("}, "C++(notes).txt\n" + kEnd},
      {{"*"}, kEnd},
      {{"[d]"}, kEnd},
  };
  expectAnswers(cases);
}

TEST(WordsForm, OffersOptionsOrFilesThatNeedDotSlash) {
  const RequestCase cases[] = {
      {{"-"}, kAllOptions + "./-dash.tar\n" + kEnd},
      {{"--so"}, "--sorted\tSort entries before calculating checksum\n" + kEnd},
      {{"-d"}, "./-dash.tar\n" + kEnd},
      // A boolean's joined value, and an option that does not exist, get nothing.
      {{"--sorted="}, kEnd},
      {{"--exclud=da"}, kEnd},
  };
  expectAnswers(cases);
}

TEST(WordsForm, QuotesTheLastFieldOfAFileList) {
  const RequestCase cases[] = {
      {{"-e", "q"}, "\"q\"\"x.tar\"\n" + kEnd},
      {{"-e", "a"}, "\"a,b.tar\"\n" + kEnd},
      {{"-e", "\"a"}, "\"a,b.tar\"\n" + kEnd},
      {{"-e", "\"my d"}, "\"my data.tar\"\n" + kEnd},
      {{"-e", "x,my"}, "x,my data.tar\nx,my.tar\n" + kEnd},
      {{"-e", "\"x,y\",da"}, "\"x,y\",data.tar\n" + kEnd},
      {{"-e", "li"}, "\"line\\nfeed.tar\"\n" + kEnd},
      {{"-e", "su"}, "sub/\n" + kEnd},
      {{"-e", "\"su"}, "\"sub/\n" + kEnd},
      {{"-e", "-d"}, "-dash.tar\n" + kEnd},
      {{"-e", "comp"}, "completion\n" + kEnd},
      // No list value holds "\r\n", and a bare quote ends the reading.
      {{"-e", "cr"}, kEnd},
      {{"-e", "x\"y,da"}, kEnd},
  };
  expectAnswers(cases);
}

TEST(WordsForm, KeepsTheOptionPartOfAJoinedFileList) {
  const RequestCase cases[] = {
      {{"--exclude=q"}, "--exclude=\"q\"\"x.tar\"\n" + kEnd},
      {{"--exclude=x,da"}, "--exclude=x,data.tar\n" + kEnd},
      {{"-eda"}, "-edata.tar\n" + kEnd},
      {{"-e=da"}, "-e=data.tar\n" + kEnd},
      // "-h" takes no value, so "da" is more letters of options.
      {{"-hda"}, kEnd},
  };
  expectAnswers(cases);
}

TEST(WordsForm, ReadsTheWordsBeforeAsTheParserDoes) {
  const RequestCase cases[] = {
      // The value of --exclude, whatever it looks like.
      {{"--exclude", "--exclude=da"}, kEnd},
      {{"-e", "x", "da"}, "data.tar\n" + kEnd},
      // Only one path is taken; options may still follow it.
      {{"data.tar", ""}, kEnd},
      {{"data.tar", "--so"}, "--sorted\tSort entries before calculating checksum\n" + kEnd},
      // After "--" every word is a path.
      {{"--", "-d"}, "-dash.tar\n" + kEnd},
      {{"--", "com"}, "completion\n" + kEnd},
      {{"--", "completion", ""}, kEnd},
  };
  expectAnswers(cases);
}

TEST(WordsForm, OffersTheCompletionCommandsShellsNeverFiles) {
  const RequestCase cases[] = {
      {{"completion", ""}, kShellCandidates + kEnd},
      {{"completion", "s"}, kEnd},
      {{"--sorted", "completion", "--no-descriptions", "f"},
       "fish\tcompletion script for fish\n" + kEnd},
      {{"completion", "-"},
       "--help\thelp for completion\n-h\thelp for completion\n"
       "--no-descriptions\tleave the candidates' descriptions out of the script\n" +
           kEnd},
      {{"completion", "bash", ""}, kEnd},
  };
  expectAnswers(cases);
}

TEST(WordsForm, KeepsTheTildePrefixAsTyped) {
  FakeFiles files;
  files.homes["me"] = "/work/here";
  const std::string home(FakeFiles::kWorkingFolder);
  const RequestCase cases[] = {
      {{"~"}, "~/\n" + kEnd},
      {{"~/my"}, "~/my data.tar\n~/my.tar\n" + kEnd},
      {{"~me/my"}, "~me/my data.tar\n~me/my.tar\n" + kEnd},
      // The list reader's quotes keep the shell from expanding "~": the home folder is written out.
      {{"-e", "~/a"}, "\"" + home + "/a,b.tar\"\n" + kEnd},
      // A "~" inside a word is no prefix; nor is "~tilde" a user.
      {{"--exclude=~t"}, "--exclude=~tilde\n" + kEnd},
      {{"~ti"}, kEnd},
      // A user that no source knows gets nothing, whatever follows the "~".
      {{"~nosuchuser/"}, kEnd},
      {{"~nosuchuser"}, kEnd},
      {{"~zq"}, kEnd},
      {{"~~~"}, kEnd},
      {{"~nosuchuser/x"}, kEnd},
  };
  expectAnswers(cases, files);
}

TEST(WordsForm, ReadsAnEmptyHomeAsTheShellsDo) {
  // HOME set but empty: the shells read "~/x" as "/x".
  FakeFiles files;
  files.homes[""] = "";
  const std::string home(FakeFiles::kWorkingFolder);
  const RequestCase cases[] = {
      {{"~" + home + "/da"}, "~" + home + "/data.tar\n" + kEnd},
      {{"~"}, "~/\n" + kEnd},
  };
  expectAnswers(cases, files);
}

TEST(WordsForm, NoDescLeavesDescriptionsOut) {
  EXPECT_EQ(answer({"--"}, "zsh", "__completeNoDesc").standardOutput,
            "--exclude\n--help\n--sorted\n" + kEnd);
  EXPECT_EQ(answer({"completion", ""}, "zsh", "__completeNoDesc").standardOutput,
            "bash\nzsh\nfish\npowershell\n" + kEnd);
}

// The line form, with bash's default word breaks (hostname completion on).
struct LineCase {
  std::string line;
  std::string expected;
  std::string type = "9";
  std::string point = ""; // bash 3.2's cursor, in bytes
};

constexpr const char *kWordBreaks = " \t\n\"'@><=;|&(:";

std::string lineAnswer(const LineCase &testCase, bool withDescriptions = true) {
  return answer({testCase.line, testCase.point, kWordBreaks, testCase.type, ""}, "bash",
                withDescriptions ? "__complete" : "__completeNoDesc")
      .standardOutput;
}

TEST(LineForm, AnswersWhatReadlineReplaces) {
  const LineCase cases[] = {
      {"sealprint da", "data.tar\n:0\n"},
      {"sealprint my", "my\\ data.tar\nmy.tar\n:0\n"},
      {"sealprint my\\ d", "my\\ data.tar\n:0\n"},
      // In an open quote readline replaces what follows it and closes it itself.
      {"sealprint 'my d", "my data.tar\n:0\n"},
      {"sealprint \"my d", "my data.tar\n:0\n"},
      {"sealprint $'my d", "my data.tar\n:0\n"},
      {"sealprint \"it", "it's.tar\n:0\n"},
      {"sealprint it", "it\\'s.tar\n:0\n"},
      {"sealprint li", "line$'\\012'feed.tar\n:0\n"},
      {"sealprint 'li", "line'$'\\012''feed.tar\n:0\n"},
      // "@" stays in readline's replaced text; ":" and "=" end it.
      {"sealprint user@h", "@host.tar\n:0\n"},
      {"sealprint x:s", "sub\n:0\n"},
      {"sealprint --exclude=q", "\\\"q\\\"\\\"x.tar\\\"\n:0\n"},
      {"sealprint -e q", "\\\"q\\\"\\\"x.tar\\\"\n:0\n"},
      {"sealprint -e 'q", "\"q\"\"x.tar\"\n:0\n"},
      // The typed text stays; "./" rewrites the word from its start.
      {"sealprint -da", "./-dash.tar\n:0\n"},
      {"sealprint 'comp", "completion\n./completion\n:0\n"},
      {"sealprint C++(", ":0\n"},
      {"sealprint 'C++(", "C++(notes).txt\n:0\n"},
      // A single folder: no space after it.
      {"sealprint su", "sub/\n:1\n"},
      // Nothing is expanded: a word that needs it gets nothing.
      {"sealprint $HOME/", ":0\n"},
      {"sealprint '~/x'/$(touch PWN)/", ":0\n"},
      {"sealprint \"$(touch PWN)", ":0\n"},
      {"sealprint `touch PWN`", ":0\n"},
      {"sealprint d*", ":0\n"},
      {"sealprint d!", ":0\n"},
      // Words that are no arguments.
      {"sealprint > out da", "data.tar\n:0\n"},
      {"sealprint 2>err da", "data.tar\n:0\n"},
      {"sealprint $'-e' q", "\\\"q\\\"\\\"x.tar\\\"\n:0\n"},
      {"echo x; sealprint da", "data.tar\n:0\n"},
      {"FOO=1 sealprint da", "data.tar\n:0\n"},
      {"sealprint > my", "my\\ data.tar\nmy.tar\n:0\n"},
      {"sealpri", ":0\n"},
      {"sealprint #da", ":0\n"},
      // readline's quote and bash's disagree: nothing rather than a broken line.
      {"sealprint $'a\\'b", ":0\n"},
  };
  for (const LineCase &testCase : cases) {
    EXPECT_EQ(lineAnswer(testCase), testCase.expected) << "line: [" << testCase.line << "]";
  }
}

TEST(LineForm, WritesABangOutsideDoubleQuotes) {
  // History expansion would take a "!" left inside double quotes, a typed one too, when the line
  // runs: the candidate puts each in single quotes.
  FakeFiles files;
  files.folders[""] = {{"bang!.tar", false}};
  for (const char *line : {"sealprint \"ban", "sealprint \"bang!", "sealprint \"bang!.t"}) {
    EXPECT_EQ(answer({line, "", kWordBreaks, "9", ""}, "bash", "__complete", files).standardOutput,
              "bang\"'!'\".tar\n:0\n")
        << line;
  }
}

TEST(LineForm, DescribesOnlyWhereBashLists) {
  EXPECT_EQ(lineAnswer({"sealprint --", "", "63"}),
            "--exclude  (Exclude paths from checksum calculation)\n"
            "--help     (help for sealprint)\n"
            "--sorted   (Sort entries before calculating checksum)\n:0\n");
  struct TypeCase {
    std::string type;
    bool describes;
  };
  // "?", "!" and "@" list; Tab, menu-complete ("%"), insert-completions ("*") and bash 3.2
  // (no COMP_TYPE) insert.
  const TypeCase types[] = {{"63", true},  {"33", true},  {"64", true}, {"9", false},
                            {"37", false}, {"42", false}, {"", false}};
  for (const TypeCase &type : types) {
    const std::string answer = lineAnswer({"sealprint --", "", type.type});
    EXPECT_EQ(answer.find("(Sort entries") != std::string::npos, type.describes)
        << type.type << ": " << answer;
    EXPECT_EQ(answer.find("(help for sealprint)") != std::string::npos, type.describes);
  }
  // One candidate is inserted whatever the type; no descriptions without being asked for.
  EXPECT_EQ(lineAnswer({"sealprint --so", "", "63"}), "--sorted\n:0\n");
  EXPECT_EQ(lineAnswer({"sealprint --", "", "63"}, false), "--exclude\n--help\n--sorted\n:0\n");
}

TEST(LineForm, HandsReadlineOnlyWhatItsOwnFileNamesGiveAlike) {
  struct HandOverCase {
    std::string line;
    bool handsOver;
  };
  const HandOverCase cases[] = {
      // The one file position, as one plain readline word, or in single quotes opened at its
      // start.
      {"sealprint da", true},
      {"sealprint 'da", true},
      {"sealprint 'my d", true},
      {"sealprint 'it", true},
      {"sealprint m'y d", false},
      {"sealprint '$HOME/", false},
      {"sealprint '\xC3\xA9", false},
      {"sealprint sub/in", true},
      {"sealprint --sorted da", true},
      {"sealprint -e x da", true},
      {"sealprint > out da", true},
      {"echo x; sealprint da", true},
      // After "--" no option, reserved word or "./" is offered.
      {"sealprint -- da", true},
      {"sealprint -- comp", true},
      // Hidden names, "." and "..": readline's rules are not the listing's.
      {"sealprint ", false},
      {"sealprint sub/", false},
      {"sealprint .hi", false},
      {"sealprint -- .hi", false},
      // Options, and names the parser would misread, which get "./".
      {"sealprint -da", false},
      {"sealprint -- -da", false},
      {"sealprint sub/-x", true},
      // A prefix of a reserved word: the word itself is offered, a file of its name gets "./".
      {"sealprint c", false},
      {"sealprint comp", false},
      {"sealprint __c", false},
      {"sealprint completion ba", false},
      // Option values: list fields, quoted for the list reader.
      {"sealprint -e da", false},
      {"sealprint --exclude=da", false},
      {"sealprint -eda", false},
      // No second file position.
      {"sealprint data.tar da", false},
      // Tilde, quotes, escapes, word breaks and bytes readline may write its own way.
      {"sealprint ~", false},
      {"sealprint ~/da", false},
      {"sealprint \"da", false},
      {"sealprint d\\a", false},
      {"sealprint my\\ d", false},
      {"sealprint x:s", false},
      {"sealprint user@h", false},
      {"sealprint \xC3\xA9", false},
      {"sealprint d*", false},
      {"sealprint $HOME/", false},
      // A redirection's target: any file, for the shell.
      {"sealprint > da", false},
  };
  for (const HandOverCase &testCase : cases) {
    const std::string listed = lineAnswer({testCase.line, ""});
    const std::string answered =
        answer({testCase.line, "", kWordBreaks, "9", "", "1"}, "bash").standardOutput;
    // Where the program keeps answering, it answers what it always did.
    EXPECT_EQ(answered, testCase.handsOver ? ":2\n" : listed) << "line: [" << testCase.line << "]";
  }
  // A script that cannot ask readline gets the names.
  EXPECT_EQ(answer({"sealprint da", "", kWordBreaks, "9", "", ""}, "bash").standardOutput,
            "data.tar\n:0\n");
}

TEST(LineForm, GivesAScriptRegisteredWithDefaultNoEmptyAnswerOfItsOwn) {
  // bash 3.2 has no compopt: its script is registered with -o default, so an empty COMPREPLY
  // always brings readline's own file names, and readline ends one entry with its space, a
  // folder's too, unless it takes the entry for a file name of its own.
  struct DefaultCase {
    std::string line;
    std::string expected;
  };
  const DefaultCase cases[] = {
      // The plain file position: readline's names, shaped by its own settings, however many.
      {"sealprint my", ":2\n"},
      {"sealprint da", ":2\n"},
      {"sealprint su", ":2\n"},
      {"sealprint sub/in", ":2\n"},
      // In single quotes opened at the word's start too; readline closes them after one name.
      {"sealprint 'my d", ":2\n"},
      {"sealprint 'su", ":2\n"},
      {"sealprint -- 'my", ":2\n"},
      {"sealprint 'it", ":2\n"},
      // No name: readline finds none either, and rings as for its own.
      {"sealprint zz", ":2\n"},
      {"sealprint 'zz", ":2\n"},
      {"sealprint my\\ zz", ":2\n"},
      // The program's names, as without -o default; readline ends the one name with its space.
      {"sealprint \"my d", "my data.tar\n:0\n"},
      {"sealprint 'comp", "completion\n./completion\n:0\n"},
      {"sealprint m'y d", "y data.tar\n:0\n"},
      {"sealprint -e my", "my\\ data.tar\nmy.tar\n:0\n"},
      {"sealprint sub/", "sub/deep/\nsub/inner.tar\n:0\n"},
      // One folder: readline's own names end it without a space where they give the same text.
      {"sealprint \"su", ":2\n"},
      {"sealprint sub/d", ":2\n"},
      {"sealprint -e su", ":2\n"},
      {"sealprint --exclude=su", ":2\n"},
      {"sealprint > su", ":2\n"},
      {"sealprint ~/su", ":2\n"},
      // Not where readline's word is not the path, nor in $'...': a space follows there.
      {"sealprint -e data.tar,su", "data.tar,sub/\n:0\n"},
      {"sealprint -esu", "-esub/\n:0\n"},
      {"sealprint $'su", "sub/\n:0\n"},
      // "~" alone: readline's own names give no "~/", but it ends the entry as a file name.
      {"sealprint ~", "~/\n:8\n"},
      {"sealprint -e ~", "~/\n:8\n"},
      // Nothing to offer: two blank entries, as readline would list files there.
      {"sealprint data.tar ", ":4\n"},
      {"sealprint data.tar 'zz", ":4\n"},
      {"sealprint completion q", ":4\n"},
      {"sealprint --sorted=x", ":4\n"},
      {"sealprint -e data.tar,zz", ":4\n"},
      {"sealprint > zz", ":4\n"},
      {"sealprint ~zz", ":4\n"},
      // A word that bash might expand while readline looks for its folder, and one that cannot
      // be read.
      {"sealprint \"$(touch PWN)/", ":4\n"},
      {"sealprint '~/x'/$(touch PWN)/", ":4\n"},
      {"sealprint `touch PWN`/", ":4\n"},
      {"sealprint '$HOME/", ":4\n"},
      {"sealprint $'a\\'b", ":4\n"},
  };
  for (const DefaultCase &testCase : cases) {
    EXPECT_EQ(answer({testCase.line, "", kWordBreaks, "", "", "2"}, "bash").standardOutput,
              testCase.expected)
        << "line: [" << testCase.line << "]";
  }
}

TEST(LineForm, PutsInTheValueOfALeadingVariableOnly) {
  // The script gives the name and value of the variable whose plain reference begins the word;
  // the typed reference stays, and nothing else is ever expanded.
  struct VariableCase {
    std::string line;
    std::string name;
    std::string value;
    std::string expected;
  };
  const VariableCase cases[] = {
      {"sealprint $D/in", "D", "sub", "$D/inner.tar\n:0\n"},
      {"sealprint ${D}/", "D", "sub", "${D}/deep/\n${D}/inner.tar\n:0\n"},
      {"sealprint \"$D/in", "D", "sub", "$D/inner.tar\n:0\n"},
      {"sealprint -e $D/in", "D", "sub", "$D/inner.tar\n:0\n"},
      {"sealprint $D/sub/r", "D", "", "$D/sub/root\n:0\n"},
      {"sealprint $D/my\\ d", "D", "/work/here", "$D/my\\ data.tar\n:0\n"},
      // Another name than the script's, or none given: nothing, as before.
      {"sealprint $E/in", "D", "sub", ":0\n"},
      {"sealprint $D/in", "", "", ":0\n"},
      // Expansions that could run or assign something are no plain reference.
      {"sealprint ${D:=sub}/in", "D", "sub", ":0\n"},
      {"sealprint ${!D}/in", "D", "sub", ":0\n"},
      {"sealprint $D$(touch PWN)/in", "D", "sub", ":0\n"},
      {"sealprint $D/`touch PWN`", "D", "sub", ":0\n"},
      {"sealprint $D/$((1))", "D", "sub", ":0\n"},
      {"sealprint $1/in", "1", "sub", ":0\n"},
      // Not at the word's start, or not before a "/": as before.
      {"sealprint x$D/in", "D", "sub", ":0\n"},
      {"sealprint $D", "D", "sub", ":0\n"},
      // A value that would make an option of the word.
      {"sealprint $D/in", "D", "-x", ":0\n"},
  };
  FakeFiles files;
  files.folders["/sub/"] = {{"root", false}};
  for (const VariableCase &testCase : cases) {
    EXPECT_EQ(answer({testCase.line, "", kWordBreaks, "9", "", "", testCase.name, testCase.value},
                     "bash", "__complete", files)
                  .standardOutput,
              testCase.expected)
        << "line: [" << testCase.line << "]";
  }
}

TEST(LineForm, CutsAtTheBytePoint) {
  // bash 3.2 counts COMP_POINT in bytes: the cursor after "--so", before " data.tar".
  const std::string line = "sealprint \xC3\xA9t\xC3\xA9 --so";
  EXPECT_EQ(lineAnswer({line + " data.tar", "", "", "20"}), "--sorted\n:0\n");
  EXPECT_EQ(lineAnswer({line + "rted", "", "", "18"}), "--exclude\n--help\n--sorted\n:0\n");
}

TEST(Request, TakesFieldsLongerThanAnArgumentMayBe) {
  // Linux's exec takes no string over 128 KiB; standard input has no such bound.
  const std::string longWord(200'000, 'x');
  EXPECT_EQ(lineAnswer({"sealprint -e " + longWord + " da", ""}), "data.tar\n:0\n");
  EXPECT_EQ(lineAnswer({"sealprint " + std::string(200'000, ' ') + "da", ""}), "data.tar\n:0\n");
  EXPECT_EQ(answer({"-e", longWord, "da"}).standardOutput, "data.tar\n" + kEnd);
}

TEST(WordsForm, GivesEachShellOnlyWhatItCanCarry) {
  FakeFiles files;
  files.folders[""].push_back({"bad\xFF.tar", false});
  files.folders[""].push_back({"tab\there.tar", false});
  const std::string here(FakeFiles::kWorkingFolder);
  struct ShellCase {
    std::string shell;
    std::vector<std::string> fields;
    std::string expected;
  };
  const ShellCase cases[] = {
      // PowerShell reads the output as UTF-8: a name that is not valid UTF-8 is left out.
      {"powershell", {"ba"}, kEnd},
      {"zsh", {"ba"}, "bad\xFF.tar\n" + kEnd},
      {"powershell", {"ta"}, "tab\\there.tar\n" + kEnd},
      // fish: NUL-terminated, unescaped; a tab would end the name, so that name is left out;
      // "./" only for a word beginning with ".", else the working folder as fish names it.
      {"fish", {"/fish/pwd", "ta"}, ""},
      {"fish", {"/fish/pwd", "ba"}, "bad\xFF.tar\0"s},
      {"fish", {"/fish/pwd", "li"}, "line\nfeed.tar\0"s},
      {"fish", {"/fish/pwd", "-d"}, "/fish/pwd/-dash.tar\0"s},
      {"fish", {"/", "-d"}, "/-dash.tar\0"s},
      {"fish", {here, "./-d"}, "./-dash.tar\0"s},
      {"fish", {"/fish/pwd", "--so"}, "--sorted\tSort entries before calculating checksum\0"s},
      // An empty word is a word: all the first word's candidates.
      {"fish",
       {"/fish/pwd", "completion", ""},
       "bash\tcompletion script for bash\0zsh\tcompletion script for zsh\0"
       "fish\tcompletion script for fish\0"
       "powershell\tcompletion script for PowerShell\0"s},
  };
  for (const ShellCase &testCase : cases) {
    EXPECT_EQ(answer(testCase.fields, testCase.shell, "__complete", files).standardOutput,
              testCase.expected)
        << testCase.shell << typedWords(testCase.fields);
  }
}

// An environment variable set for one test and put back as it was after it.
class ScopedVariable {
public:
  ScopedVariable(const char *name, const char *value) : name_(name) {
    if (const char *previous = std::getenv(name)) {
      previous_ = previous;
    }
    ::setenv(name, value, 1);
  }
  ~ScopedVariable() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable &) = delete;
  ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
  const char *name_;
  std::optional<std::string> previous_;
};

TEST(Request, NamesItsShell) {
  {
    // A stray variable of the old environment form changes nothing.
    const ScopedVariable stray("SEALPRINT_COMP_LINE", "sealprint --");
    EXPECT_EQ(answer({"da"}).standardOutput, "data.tar\n" + kEnd);
  }
  const std::vector<std::string> others[] = {{}, {"words"}, {"tcsh"}, {"zsh", "da"}, {""}};
  for (const std::vector<std::string> &rest : others) {
    // Nothing is read for a request that names no shell.
    const Outcome outcome = runReservedCommand(
        "__complete", rest,
        [] {
          ADD_FAILURE() << "the request was read";
          return std::string();
        },
        FakeFiles());
    EXPECT_EQ(outcome.exitStatus, 1) << typedWords(rest);
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.standardError,
              "Error: a completion request names one shell: bash, zsh, fish or powershell\n");
  }
}

struct ScriptCase {
  std::string shell;
  std::string firstLine;
  std::string registration;
};

// The completion command through the reserved-word dispatch: it reads no request.
Outcome completionRun(const std::vector<std::string> &rest) {
  return runReservedCommand(
      "completion", rest,
      [] {
        ADD_FAILURE() << "the completion command read a request";
        return std::string();
      },
      FakeFiles());
}

TEST(CompletionCommand, WritesEachShellsScript) {
  const ScriptCase cases[] = {
      {"bash", "# bash completion for sealprint", " complete -F _sealprint sealprint\n"},
      {"zsh", "#compdef sealprint", "\ncompdef _sealprint sealprint\n"},
      {"fish", "# fish completion for sealprint", "\ncomplete -c sealprint -f -a "},
      {"powershell", "# powershell completion for sealprint",
       "\nRegister-ArgumentCompleter -Native -CommandName sealprint "},
  };
  for (const ScriptCase &testCase : cases) {
    for (const bool descriptions : {true, false}) {
      std::vector<std::string> rest = {testCase.shell};
      if (!descriptions) {
        // Accepted before the shell word as well as after it.
        rest.insert(testCase.shell == "zsh" ? rest.begin() : rest.end(), "--no-descriptions");
      }
      const Outcome outcome = completionRun(rest);
      const std::string &script = outcome.standardOutput;
      SCOPED_TRACE(testCase.shell + (descriptions ? "" : " --no-descriptions"));
      EXPECT_EQ(outcome.exitStatus, 0);
      EXPECT_EQ(outcome.standardError, "");
      EXPECT_EQ(script.substr(0, testCase.firstLine.size() + 1), testCase.firstLine + "\n");
      EXPECT_NE(script.find(testCase.registration), std::string::npos);
      EXPECT_EQ(script.find("@REQUEST@"), std::string::npos);
      // The request word, as the script passes it to the program.
      EXPECT_EQ(std::regex_search(script, std::regex("\\b__completeNoDesc\\b")), !descriptions);
      EXPECT_EQ(std::regex_search(script, std::regex("\\b__complete\\b")), descriptions);
      EXPECT_EQ(script.find('\r'), std::string::npos);
      EXPECT_EQ(script.back(), '\n');
    }
  }
}

TEST(CompletionCommand, OtherwiseWritesItsHelp) {
  const std::string help = completionRun({}).standardOutput;
  EXPECT_EQ(help, kExpectedCompletionHelp);
  const std::vector<std::string> others[] = {
      {"tcsh"},        {"--help"}, {"-h"},  {"bash", "-h"}, {"--no-descriptions"},
      {"bash", "zsh"}, {""},       {"Bash"}};
  for (const std::vector<std::string> &rest : others) {
    const Outcome outcome = completionRun(rest);
    EXPECT_EQ(outcome.standardOutput, help) << rest.front();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardError, "");
  }
}

// The help names each row's shell in the row's order: its choice, its load line (a line feed in
// it going on in the name's column), and in the paragraph on keeping the script its start-up file,
// its place if it has one and its title if a file of it is installed, wrapped at 78 columns
// where 77 or 79 would break it otherwise.
TEST(CompletionCommand, HelpNamesTheShellsOfItsRows) {
  const ShellRow rows[] = {
      {.name = "alpha",
       .title = "Alpha",
       .startup = "~/.alpharc",
       .saved = "alpha/completions/sealprint",
       .load = "source <(sealprint completion alpha)\n"
               "(the old alpha: eval \"$(sealprint completion alpha)\")",
       .installed = true},
      {.name = "beta",
       .title = "BetaShell",
       .startup = "$BETA_PROFILE",
       .load = "sealprint completion beta | run",
       .installed = false},
      {.name = "gamma",
       .title = "Gamma",
       .startup = "~/.config/gamma/a-long-start-up-file.g",
       .saved = "~/.config/gamma/completions/x/x/x/sealprint.g",
       .load = "source ~/.cache/sealprint.g",
       .installed = true},
  };
  const std::string expected =
      "Write the completion script of sealprint for a shell to standard output.\n"
      "\n"
      "Usage:\n"
      "  sealprint completion alpha|beta|gamma [--no-descriptions]\n"
      "\n"
      "Load the script into the running shell:\n"
      "  alpha        source <(sealprint completion alpha)\n"
      "               (the old alpha: eval \"$(sealprint completion alpha)\")\n"
      "  beta         sealprint completion beta | run\n"
      "  gamma        source ~/.cache/sealprint.g\n"
      "\n"
      "For every new shell, add that line to the shell's start-up file (~/.alpharc,\n"
      "$BETA_PROFILE, ~/.config/gamma/a-long-start-up-file.g), or save the script\n"
      "where the shell looks for completion files: alpha/completions/sealprint,\n"
      "~/.config/gamma/completions/x/x/x/sealprint.g. \"cmake --install\" also installs\n"
      "the Alpha and Gamma files, in folders that the build chooses; the FILES\n"
      "section of sealprint(1) says which and when each shell finds its file there.\n"
      "\n"
      "Flags:\n"
      "  -h, --help              help for completion\n"
      "      --no-descriptions   leave the candidates' descriptions out of the script\n";
  EXPECT_EQ(completionHelp(rows), expected);
}

// The system's listing is the shell test's, in real folders; its precondition stops the program
// before any folder is read.
TEST(SystemFileNameQueriesDeathTest, ListsOnlyAFolderThatEndsInASlash) {
  EXPECT_DEATH(SystemFileNameQueries().listFolder("sub", "", kEveryName), "");
  EXPECT_DEATH(SystemFileNameQueries().listFolder("/tmp", "x", kEveryName), "");
}

} // namespace
