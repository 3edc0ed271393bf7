// The command runner against real files, folders and processes.
#include "run_command.h"

#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <expected>
#include <filesystem>
#include <fstream>
#include <ios>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "command_quoting.h"
#include "environment_block.h"
#include "environment_win.h"
#include "expected_text.h"
#include "pipe_win.h"
#include "process_win.h"
#include "runner_errors.h"
#include "utf16_win.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The variables runCommand reads for its search. SetUp saves them in this order and TearDown puts
// them back by the same index.
const wchar_t *const kSearchVariables[] = {L"PATH", L"PATHEXT",
                                           L"NoDefaultCurrentDirectoryInExePath"};

// The child program has to lie in the same folder as the test program, wherever the tests are
// started from.
fs::path testChild() {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(std::wstring(self, length)).parent_path() / L"run_command_test_child.exe";
}

// No value removes the variable, whereas an empty string leaves it set and empty. The tests of
// NoDefaultCurrentDirectoryInExePath depend on the difference.
void setVariable(const wchar_t *name, const std::optional<std::wstring> &value) {
  SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
}

std::string utf8(const fs::path &path) {
  return utf16ToUtf8(path.wstring());
}

// Applied to both sides of a path comparison, as Windows may report a path in another case than
// the one it was made with. Bytes outside ASCII stay as they are.
std::string lowerAscii(std::string text) {
  for (char &c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

// Every test gets its own folders, an empty current folder, PATHEXT and
// NoDefaultCurrentDirectoryInExePath unset and PATH pointing at the test child;
// the process's own settings come back afterwards.
class RunCommand : public ::testing::Test {
protected:
  void SetUp() override {
    for (const wchar_t *name : kSearchVariables) {
      saved_.push_back(environmentVariable(name));
    }
    wchar_t directory[MAX_PATH];
    savedDirectory_.assign(directory, GetCurrentDirectoryW(MAX_PATH, directory));

    wchar_t temp[MAX_PATH];
    root_ = fs::path(std::wstring(temp, GetTempPathW(MAX_PATH, temp))) /
            (L"wareroll-run-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(GetTickCount64()));
    current_ = folder(L"current");
    ASSERT_TRUE(SetCurrentDirectoryW(current_.c_str()));
    setVariable(L"PATHEXT", std::nullopt);
    setVariable(L"NoDefaultCurrentDirectoryInExePath", std::nullopt);
    setPath(testChild().parent_path().wstring());
  }

  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      setVariable(kSearchVariables[i], saved_[i]);
    }
    // The process has to leave the test's folder first, because Windows does not remove a folder
    // that is some process's current one.
    SetCurrentDirectoryW(savedDirectory_.c_str());
    // With an error code the removal does not throw, so a file still in use leaves a folder behind
    // rather than failing the test.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path folder(const std::wstring &name) {
    const fs::path created = root_ / name;
    fs::create_directories(created);
    return created;
  }

  // A copy under another name, asked "whoami", prints its own path and so tells which of several
  // candidates ran. An existing target makes the copy throw.
  static void copyChild(const fs::path &to) { fs::copy_file(testChild(), to); }

  static void writeFile(const fs::path &to, const std::string &content) {
    // Binary mode keeps "\r\n" as written. The stream is a temporary and closes at the end of the
    // statement, so the file is complete before anything runs it.
    std::ofstream(to, std::ios::binary) << content;
  }

  static void setPath(const std::wstring &value) { setVariable(L"PATH", value); }

  // The path of the file that ran as "nuget", or the error.
  static std::string whoRuns() {
    // Path and error share one string, so a single comparison covers both outcomes and a mismatch
    // shows what happened instead. Only the path is lower-cased.
    const CommandResult result = runCommand("nuget", {"whoami"});
    return result ? lowerAscii(std::string(result->view())) : result.error();
  }

  static std::string expectedPath(const fs::path &file) { return lowerAscii(utf8(file)); }

  fs::path root_;
  fs::path current_;

private:
  std::vector<std::optional<std::wstring>> saved_;
  std::wstring savedDirectory_;
};

// Both texts come from runner_errors.h, so the tests below settle which error is given and leave
// its wording to that header.
const std::string kNotFound = notFoundError("nuget");
const std::string kRelativeHit = relativeHitError("nuget");

TEST_F(RunCommand, PrefersComToExeWhenPathextIsUnset) {
  const fs::path tools = folder(L"tools");
  copyChild(tools / L"nuget.exe");
  copyChild(tools / L"nuget.com");
  setPath(tools.wstring());
  EXPECT_EQ(whoRuns(), expectedPath(tools / L"nuget.com"));
}

TEST_F(RunCommand, TriesOnlyThePathextExtensionsInTheirOrder) {
  const fs::path tools = folder(L"tools");
  copyChild(tools / L"nuget.com");
  copyChild(tools / L"nuget.exe");
  writeFile(tools / L"nuget.cmd", "@echo shim %1\r\n");
  setPath(tools.wstring());
  // nuget.com is still there but .COM is not listed, so it must be passed over. Once nuget.exe is
  // gone the batch file is next, and its output comes through the command interpreter.
  setVariable(L"PATHEXT", L".EXE;.CMD");
  EXPECT_EQ(whoRuns(), expectedPath(tools / L"nuget.exe"));

  fs::remove(tools / L"nuget.exe");
  const CommandResult shim = runCommand("nuget", {"whoami"});
  ASSERT_TRUE(shim) << shim.error();
  EXPECT_EQ(shim->view(), "shim whoami\r\n");
}

TEST_F(RunCommand, SkipsADirectoryNamedLikeTheProgram) {
  const fs::path first = folder(L"first");
  // A folder with exactly the name sought, ahead of the real program on the path. A search that
  // asked only whether the name exists would stop here.
  fs::create_directory(first / L"nuget.exe");
  const fs::path second = folder(L"second");
  copyChild(second / L"nuget.exe");
  setPath(first.wstring() + L";" + second.wstring());
  EXPECT_EQ(whoRuns(), expectedPath(second / L"nuget.exe"));
}

TEST_F(RunCommand, NeverStartsAProgramFoundOnlyInTheCurrentFolder) {
  copyChild(current_ / L"nuget.exe");
  // The path leads to an empty folder, so the current folder holds the only match. It is reported
  // as such rather than started.
  setPath(folder(L"empty").wstring());
  EXPECT_EQ(whoRuns(), kRelativeHit);

  // An empty value counts as set, because the runner asks only whether the variable exists. The
  // current folder is then not searched at all and the error changes to not found.
  setVariable(L"NoDefaultCurrentDirectoryInExePath", L"");
  EXPECT_EQ(whoRuns(), kNotFound);
}

TEST_F(RunCommand, EmptyPathEntriesDoNotStandForTheCurrentFolder) {
  copyChild(current_ / L"nuget.exe");
  // This takes the current folder out of the search, so the copy there could be reached only
  // through an empty path entry.
  setVariable(L"NoDefaultCurrentDirectoryInExePath", L"1");
  setPath(L";;" + folder(L"empty").wstring() + L";;");
  EXPECT_EQ(whoRuns(), kNotFound);
}

TEST_F(RunCommand, StartsTheCurrentFolderProgramWhenThePathReachesTheSameFile) {
  copyChild(current_ / L"nuget.exe");
  // Another spelling of the same folder: the files are compared, not the names.
  std::wstring upper = current_.wstring();
  for (wchar_t &c : upper) {
    c = static_cast<wchar_t>(towupper(c));
  }
  setPath(upper + L"\\.\\");
  EXPECT_EQ(whoRuns(), expectedPath(current_ / L"nuget.exe"));
}

TEST_F(RunCommand, RefusesWhenTheCurrentFolderHoldsADifferentFileOfTheName) {
  copyChild(current_ / L"nuget.exe");
  const fs::path tools = folder(L"tools");
  // Same content, but a file of its own with its own identity. The two candidates therefore
  // differ, and neither is started, although the one on the path has an absolute folder.
  copyChild(tools / L"nuget.exe");
  setPath(tools.wstring());
  EXPECT_EQ(whoRuns(), kRelativeHit);
}

TEST_F(RunCommand, RelativePathEntriesAreNeverStarted) {
  const fs::path sub = current_ / L"sub";
  fs::create_directory(sub);
  copyChild(sub / L"nuget.exe");
  setPath(L"sub");
  EXPECT_EQ(whoRuns(), kRelativeHit);

  // The relative entry still comes first, but the absolute one reaches the very same file, and
  // that makes it acceptable.
  setPath(L"sub;" + sub.wstring());
  EXPECT_EQ(whoRuns(), expectedPath(sub / L"nuget.exe"));
}

TEST_F(RunCommand, ReportsAMissingProgram) {
  EXPECT_EQ(errorOf(runCommand("wareroll-no-such-program", {})),
            notFoundError("wareroll-no-such-program"));
}

TEST_F(RunCommand, ChildReceivesTheQuotedCommandLine) {
  // Between them the arguments cover an empty one, a space, a tab, inner quotes, a backslash ahead
  // of the closing quote, characters special to the interpreter and text outside ASCII.
  const std::vector<std::string> args = {
      "cmdline",       "",  "a b",          "tab\there",           R"(say "hi")",
      R"(C:\my dir\)", "|", "Name,Version", "\xC3\xA9\xE6\x97\xA5"};
  const CommandResult result = runCommand("run_command_test_child", args);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->view(), buildCommandLine("run_command_test_child", args));
  // The comparison above uses the product's own buildCommandLine, which could be wrong on both
  // sides. These first 40 characters are therefore written out by hand, with the empty argument
  // and the one with a space in quotes.
  EXPECT_EQ(result->view().substr(0, 40), R"(run_command_test_child cmdline "" "a b" )");
}

TEST_F(RunCommand, ReturnsTheOutputByteForByte) {
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  // Line ends must stay "\r\n", and a child that prints nothing is a success with empty output,
  // not an error.
  const Case cases[] = {
      {{"crlf"}, "alpha\r\nbeta\r\n"},
      {{}, ""},
      {{"flood", "50"}, "after flood\n"},
      {{"stdin"}, "end of input"},
  };
  for (const Case &c : cases) {
    const CommandResult result = runCommand("run_command_test_child", c.args);
    ASSERT_TRUE(result) << c.output << ": " << result.error();
    EXPECT_EQ(result->view(), c.output);
  }
}

TEST_F(RunCommand, KeepsAllOfALargeOutput) {
  // An odd number, so a read buffer of any even size is left partly filled by the last read.
  const std::size_t size = 20'000'003;
  const CommandResult result =
      runCommand("run_command_test_child", {"stdout", std::to_string(size)});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->view().size(), size);
  // The length alone would not reveal a block overwritten with something else, so every byte is
  // checked.
  EXPECT_EQ(result->view().find_first_not_of('o'), std::string::npos);
}

TEST_F(RunCommand, DropsTheOutputOfAFailedChild) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Statuses up to 65535 are written in decimal and larger ones in hexadecimal, hence the pair on
  // either side of that limit. 0xC0000005 is the Windows status for an access violation, which a
  // crashing child ends with.
  const Case cases[] = {
      {{"exit", "1"}, "exit status 1"},
      {{"exit", "65535"}, "exit status 65535"},
      {{"exit", "65536"}, "exit status 0x10000"},
      {{"exit", "0xC0000005"}, "exit status 0xc0000005"},
      {{"crash"}, "exit status 0xc0000005"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(errorOf(runCommand("run_command_test_child", c.args)), c.error);
  }
}

TEST_F(RunCommand, ReportsAFileThatCannotBeStarted) {
  const fs::path tools = folder(L"tools");
  // The search accepts this file, since it looks at the name and the attributes and not at the
  // content. The failure comes only when the process is to be created.
  writeFile(tools / L"nuget.exe", "this is no program\r\n");
  setPath(tools.wstring());
  const std::string error = errorOf(runCommand("nuget", {}));
  const std::string prefix = "fork/exec " + utf8(tools / L"nuget.exe") + ": ";
  EXPECT_EQ(error.substr(0, prefix.size()), prefix);
  // The rest is the system's own message, whose wording depends on its language, so only its
  // presence and the lack of a final line break are checked.
  ASSERT_GT(error.size(), prefix.size());
  EXPECT_NE(error.back(), '\n');
  EXPECT_NE(error.back(), '\r');
}

TEST_F(RunCommand, ChildInheritsTheEnvironment) {
  SetEnvironmentVariableW(L"WAREROLL_TEST_VALUE", L"inherited \u00e9");
  const CommandResult result = runCommand("run_command_test_child", {"env", "WAREROLL_TEST_VALUE"});
  // Removed before the assertion, which leaves the test on failure and would let the variable pass
  // on to later tests.
  SetEnvironmentVariableW(L"WAREROLL_TEST_VALUE", nullptr);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->view(), "=inherited \xC3\xA9");
}

TEST_F(RunCommand, ChildInheritsLoneSurrogatesUnchanged) {
  // A high surrogate and a low one that have no partner, then a proper pair. Decoding the block on
  // its way to the child could replace the first two, so the child prints the plain UTF-16 units.
  SetEnvironmentVariableW(L"WAREROLL_LONE", L"a\xD800z\xDFFF\xD83D\xDE00");
  const CommandResult result = runCommand("run_command_test_child", {"envunits", "WAREROLL_LONE"});
  SetEnvironmentVariableW(L"WAREROLL_LONE", nullptr);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->view(), "0061 d800 007a dfff d83d de00");
}

TEST_F(RunCommand, FindsAProgramInAFolderWhoseNameHoldsALoneSurrogate) {
  const fs::path odd = root_ / L"odd\xD800name";
  // Created directly and not through `folder`, so that a refusal skips the test rather than
  // throwing. The runner holds PATH as UTF-8 and turns it back into UTF-16 for its file calls, so
  // the lone surrogate has to survive both conversions.
  if (!CreateDirectoryW(odd.c_str(), nullptr)) {
    GTEST_SKIP() << "the file system takes no such name (Wine's does not), error "
                 << GetLastError();
  }
  copyChild(odd / L"nuget.exe");
  setPath(odd.wstring());
  const CommandResult result = runCommand("nuget", {"crlf"});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->view(), "alpha\r\nbeta\r\n");
}

// A batch file that starts the test child with each of its first nine
// arguments, or with all of them as %* gives them.
class BatchFile : public RunCommand {
protected:
  void SetUp() override {
    // Must come first: it creates the root folder used below and sets a PATH that this fixture
    // then replaces.
    RunCommand::SetUp();
    // The interpreter's operators and separators in the batch file's own path.
    tools_ = folder(L"tools (x86) & a^b;c,d=e!f");
    copyChild(tools_ / L"child.exe");
    // The folder's name contains a semicolon, which would cut the entry in two without the quotes.
    setPath(L"\"" + tools_.wstring() + L"\"");
  }

  void writeBatch(const std::string &name, const std::string &forwarded) {
    // The marker file is written before the child starts, so `started` tells whether any line of
    // the batch file ran. %~dp0 is the batch file's own folder, with its final backslash.
    writeFile(tools_ / name, "@echo started>\"%~dp0started.txt\"\r\n@\"%~dp0child.exe\" args " +
                                 forwarded + "\r\n");
  }

  bool started() const { return fs::exists(tools_ / L"started.txt"); }

  fs::path tools_;
};

TEST_F(BatchFile, HandsEveryArgumentOnLiterally) {
  // The longest list below has nine arguments, one for each placeholder. In shorter lists the
  // remaining placeholders expand to nothing.
  writeBatch("nuget.cmd", "%1 %2 %3 %4 %5 %6 %7 %8 %9");
  const std::vector<std::vector<std::string>> argumentLists = {
      {"Get-AppxPackage", "|", "Select-Object", "Name,PackageFullName,InstallDate"},
      {"a b", "&", "echo", "x^y", "(z)", "a;b=c", "!PATH!", "<in>", "C:\\my dir\\"},
      {"", "tab\there", "\xC3\xA9\xE6\x97\xA5", "-x=1,2", "*?"},
  };
  for (const std::vector<std::string> &args : argumentLists) {
    const CommandResult result = runCommand("nuget", args);
    std::string expected;
    for (const std::string &arg : args) {
      // The child prints one argument per line, so an empty argument must still appear as a bare
      // line feed.
      expected += arg + "\n";
    }
    ASSERT_TRUE(result) << args[0] << ": " << result.error();
    EXPECT_EQ(result->view(), expected);
  }
}

TEST_F(BatchFile, PlainWordsReachTheBatchFileAsBefore) {
  // The square brackets make added quotes visible: a plain word must arrive as [list] and not as
  // ["list"].
  writeFile(tools_ / L"scoop.bat", "@echo [%*] [%1] [%2]\r\n");
  const CommandResult result = runCommand("scoop", {"list", "--local-only"});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->view(), "[list --local-only] [list] [--local-only]\r\n");
}

TEST_F(BatchFile, StartsTheInterpreterOfTheSystemFolder) {
  // Interpreters that a search, or ComSpec, would find first.
  copyChild(tools_ / L"cmd.exe");
  copyChild(current_ / L"cmd.exe");
  const std::optional<std::wstring> comSpec = environmentVariable(L"ComSpec");
  setVariable(L"ComSpec", (tools_ / L"cmd.exe").wstring());
  writeBatch("nuget.cmd", "%*");
  const CommandResult result = runCommand("nuget", {"whoami"});
  setVariable(L"ComSpec", comSpec);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->view(), "whoami\n");
}

TEST_F(BatchFile, RefusesAnArgumentTheInterpreterWouldChange) {
  writeBatch("nuget.cmd", "%*");
  // Arguments are counted from 1, so "list" is the first and the refused one the second.
  const std::string prefix = "fork/exec " + utf8(tools_ / L"nuget.cmd") + ": argument 2 holds ";
  struct Case {
    std::string argument;
    std::string reason;
  };
  const Case cases[] = {
      {"%PATH%", "a percent sign, which the command interpreter expands"},
      {"100%", "a percent sign, which the command interpreter expands"},
      {"two\r\nlines", "a line end, which ends the command interpreter's command"},
      {"say \"hi\"",
       "a double quote, which the command interpreter cannot take inside an argument"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(errorOf(runCommand("nuget", {"list", c.argument})), prefix + c.reason);
  }
  // The refusal has to come before the interpreter is started, so none of the cases may have left
  // the marker file.
  EXPECT_FALSE(started());
}

TEST_F(BatchFile, ReportsTheBatchFilesExitStatus) {
  // The status given to exit /b becomes the interpreter's own and is reported like any program's,
  // while the line already printed is dropped.
  writeFile(tools_ / L"nuget.cmd", "@echo dropped\r\n@exit /b 7\r\n");
  EXPECT_EQ(errorOf(runCommand("nuget", {"list"})), "exit status 7");
}

TEST(RunProcess, ChildGetsOnlyItsOwnHandles) {
  // The event is inheritable, so a child started with plain handle inheritance would receive it
  // under the same number. The child is told that number and must find nothing open there.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE event = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  const std::string value = std::to_string(reinterpret_cast<std::uintptr_t>(event));
  const std::expected<FinishedProcess, std::string> finished =
      runProcess(utf8(testChild()), "child handle " + value);
  // Closed only after the child has ended, so the handle was open in this process for as long as
  // the child looked for it.
  CloseHandle(event);
  ASSERT_TRUE(finished) << finished.error();
  EXPECT_EQ(finished->standardOutput.view(), "closed");
}

// Standard error is read to its end and dropped, however much of it comes and whatever
// standard output does meanwhile: a child never stalls on it, nor does it reach the output.
TEST(RunProcess, DrainsAndDropsStandardError) {
  // A writer blocks once a pipe nobody reads is full, so the cases write amounts that reach this
  // size and go beyond it.
  const std::string pipeFull = std::to_string(kOutputPipeSize);
  struct Case {
    std::string arguments;
    std::string standardOutput;
  };
  const Case cases[] = {
      {"stderr 5 0 0", ""},
      {"stderr " + pipeFull + " 1 " + pipeFull, ""},
      {"stderr 10 3000000 10", ""},
      {"flood 3", "after flood\n"},
  };
  for (const Case &c : cases) {
    const std::expected<FinishedProcess, std::string> finished =
        runProcess(utf8(testChild()), "child " + c.arguments);
    ASSERT_TRUE(finished) << c.arguments << ": " << finished.error();
    EXPECT_EQ(finished->exitCode, 0u) << c.arguments;
    EXPECT_EQ(finished->standardOutput.view(), c.standardOutput) << c.arguments;
  }
}

TEST(RunProcess, PassesTheGivenEnvironmentBlock) {
  // The s suffix keeps the NUL after the entry in the string. Without it the literal would be
  // taken only up to that terminator.
  const std::wstring block = buildEnvironmentBlock(L"ONLY=this\0"s);
  const std::string child = utf8(testChild());
  struct Case {
    std::string commandLine;
    std::string standardOutput;
  };
  const Case cases[] = {
      {"child env ONLY", "=this"},
      {"child env WAREROLL_UNSET", "<missing>"},
  };
  for (const Case &c : cases) {
    const std::expected<FinishedProcess, std::string> finished =
        runProcess(child, c.commandLine, block);
    ASSERT_TRUE(finished) << finished.error();
    EXPECT_EQ(finished->standardOutput.view(), c.standardOutput);
  }
}

TEST(RunProcess, ReportsTheSystemMessageWhenNothingStarts) {
  // Called directly, without a search beforehand, so the error is what the system says about a
  // missing file. Windows ends such messages with a line break, which must be gone.
  const std::string error = errorOf(runProcess("C:\\wareroll\\no\\such\\program.exe", "program"));
  ASSERT_FALSE(error.empty());
  EXPECT_NE(error.back(), '\n');
}

} // namespace
