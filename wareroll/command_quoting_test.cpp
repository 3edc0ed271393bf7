/*
 * Checks the quoting functions against tables of exact texts, from single words through whole
 * lines to batch-file command lines and refusals. The batch tests share one interpreter path, and
 * accepted lines are compared whole, so a change of switches, order or quoting shows up.
 */
#include "command_quoting.h"

#include <expected>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_text.h"

namespace {

TEST(CommandQuoting, QuotesEachWordByTheWindowsRules) {
  struct Case {
    std::string word;
    std::string written;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"list", "list"},
      {"Name,Version,InstallDate", "Name,Version,InstallDate"},
      {"|", "|"},
      {"two words", R"("two words")"},
      {"tab\there", "\"tab\there\""},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a"b)", R"(a\"b)"},
      {R"(C:\dir\file)", R"(C:\dir\file)"},
      {R"(C:\dir\)", R"(C:\dir\)"},
      {R"(C:\my dir\)", R"("C:\my dir\\")"},
      {R"(C:\my dir\\)", R"("C:\my dir\\\\")"},
      {R"(a\"b)", R"(a\\\"b)"},
      {R"(a\\"b)", R"(a\\\\\"b)"},
      {R"(x \"y\" z)", R"("x \\\"y\\\" z")"},
      {R"(\)", R"(\)"},
      {"\"", R"(\")"},
      {" ", R"(" ")"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(quoteCommandLineWord(c.word), c.written) << c.word;
  }
}

TEST(CommandQuoting, JoinsTheGivenNameAndTheArgumentsWithBlanks) {
  EXPECT_EQ(buildCommandLine("powershell", {"Get-AppxPackage", "|", "Select-Object",
                                            "Name,PackageFullName,InstallDate"}),
            "powershell Get-AppxPackage | Select-Object Name,PackageFullName,InstallDate");
  EXPECT_EQ(buildCommandLine("scoop", {}), "scoop");
  // The empty argument must appear as a pair of quotes, or the child would get two arguments
  // instead of three.
  EXPECT_EQ(buildCommandLine("my tool", {"", "a b", "c"}), R"("my tool" "" "a b" c)");
}

TEST(CommandQuoting, RecognisesBatchFiles) {
  // ".bat" is the shortest path that counts, and "x.cmd . " loses its trailing dots and blanks
  // before the last four characters are compared.
  for (const char *path :
       {R"(C:\a\scoop.cmd)", R"(C:\a\x.BAT)", "y.Cmd", ".bat", "x.bat.", "x.cmd . "}) {
    EXPECT_TRUE(isBatchFile(path)) << path;
  }
  for (const char *path :
       {R"(C:\a\scoop.exe)", R"(C:\a\x.cmd.exe)", "cmd", "bat", "x.bat.exe", "x.batch"}) {
    EXPECT_FALSE(isBatchFile(path)) << path;
  }
}

const std::string kInterpreter = R"(C:\windows\system32\cmd.exe)";
// Must stay below `kInterpreter`: within one file such constants are initialised in order of
// definition, and this one copies the other.
const std::string kBatchStart = kInterpreter + R"( /d /v:off /s /c ")";

TEST(CommandQuoting, HandsABatchFileItsArgumentsLiterally) {
  struct Case {
    std::string batchFile;
    std::vector<std::string> args;
    std::string command; // between the outer quotes that the interpreter removes
  };
  // Operators and separators such as "&" or "a,b" must come out quoted here, though the plain
  // Windows rules would leave them bare.
  const Case cases[] = {
      {R"(C:\s\scoop.cmd)", {"list"}, R"("C:\s\scoop.cmd" list)"},
      {R"(C:\s\scoop.cmd)", {}, R"("C:\s\scoop.cmd")"},
      {R"(C:\p\powershell.cmd)",
       {"Get-AppxPackage", "|", "Select-Object", "Name,PackageFullName,InstallDate"},
       R"("C:\p\powershell.cmd" Get-AppxPackage "|" Select-Object "Name,PackageFullName,InstallDate")"},
      {R"(C:\Program Files (x86)\a&b\x.bat)",
       {"-Class", "--local-only", "C:\\dir\\", "a\\b"},
       R"("C:\Program Files (x86)\a&b\x.bat" -Class --local-only C:\dir\ a\b)"},
      {R"(C:\x.cmd)",
       {"", "a b", "tab\there", "&", "<in", "out>", "^", "(", ")", "a,b", "a;b", "a=b", "!x!",
        "nb\xC2\xA0sp"},
       "\"C:\\x.cmd\" \"\" \"a b\" \"tab\there\" "
       R"x("&" "<in" "out>" "^" "(" ")" "a,b" "a;b" "a=b" )x"
       "\"!x!\" \"nb\xC2\xA0sp\""},
      // A program that the batch file starts with %* reads back the same words.
      {R"(C:\x.cmd)", {"C:\\my dir\\", "a|b\\\\"}, R"("C:\x.cmd" "C:\my dir\\" "a|b\\\\")"},
      {R"(C:\x.cmd)",
       {"\xC3\xA9\xED\xA0\x80", "*?", "@x", "~$#'`+[]{}"},
       "\"C:\\x.cmd\" \xC3\xA9\xED\xA0\x80 *? @x ~$#'`+[]{}"},
  };
  for (const Case &c : cases) {
    const std::expected<std::string, std::string> built =
        buildBatchCommandLine(kInterpreter, c.batchFile, c.args);
    EXPECT_EQ(errorOf(built), "") << c.command;
    // An error becomes an empty string, so a refused case fails here as a mismatch instead of
    // reading a value that is not there.
    EXPECT_EQ(built.value_or(""), kBatchStart + c.command + "\"");
  }
  // An interpreter path with a blank gets quotes of its own, apart from the outer pair around the
  // command.
  EXPECT_EQ(buildBatchCommandLine(R"(C:\my windows\cmd.exe)", "C:\\x.cmd", {"list"}).value_or(""),
            R"("C:\my windows\cmd.exe" /d /v:off /s /c ""C:\x.cmd" list")");
}

TEST(CommandQuoting, RefusesWhatTheInterpreterCannotPassLiterally) {
  struct Case {
    std::string batchFile;
    std::vector<std::string> args;
    std::string refusal;
  };
  const std::string percent = "a percent sign, which the command interpreter expands";
  const std::string lineEnd = "a line end, which ends the command interpreter's command";
  // Arguments are numbered from one. The length given with "nul\0" keeps the NUL in the string,
  // and a line end has its own reason although it is a control character too.
  const Case cases[] = {
      {"C:\\x.cmd", {"list", "100%"}, "argument 2 holds " + percent},
      {"C:\\x.cmd", {"%PATH%"}, "argument 1 holds " + percent},
      {"C:\\x.cmd", {"a\nb"}, "argument 1 holds " + lineEnd},
      {"C:\\x.cmd", {"ok", "ok", "a\r"}, "argument 3 holds " + lineEnd},
      {"C:\\x.cmd",
       {"say \"hi\""},
       "argument 1 holds a double quote, which the command interpreter cannot take inside an "
       "argument"},
      {"C:\\x.cmd",
       {std::string("nul\0", 4)},
       "argument 1 holds a control character, which the command interpreter may not pass on"},
      {"C:\\x.cmd",
       {"\x1A"},
       "argument 1 holds a control character, which the command interpreter may not pass on"},
      {"C:\\100%\\x.cmd", {"list"}, "the batch file's path holds " + percent},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(errorOf(buildBatchCommandLine(kInterpreter, c.batchFile, c.args)), c.refusal);
  }
}

} // namespace
