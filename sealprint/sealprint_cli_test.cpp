// Runs the built program in a scratch folder and checks its streams and exit status.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "completion_command.h"
#include "expected_texts.h"
#include "outcome.h"
#include "program_run.h"
#include "test_support/typed_words.h"

namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

// SHA-256 of the fixtures' contents.
const std::string kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n";
// Digest of no bytes at all, which is what `-x.tar` holds: an empty file is ordinary input and
// ends with status 0.
const std::string kEmptyDigest =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n";
// Six bytes go in, the trailing newline included; the fixture named `completion` holds them.
const std::string kHelloDigest =
    "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03\n";
const std::string k448BitDigest =
    "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1\n";
// Fifty-six bytes, and 56 * 8 = 448 bits. With SHA-256's one marker byte and eight length bytes
// that makes 65, one more than a 64-byte block holds, so the padding spills into a second block.
const std::string k448BitMessage = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

class SealprintProgram : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
    // pointer to a literal.
    char folderTemplate[] = "/tmp/sealprint_cli_test.XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    scratch = folderTemplate;
    fs::create_directory(work());
    writeFile(work() / "data.tar", "abc");
    // The leading dash would make the parser read this name as flags, so the case that digests it
    // puts `--` in front.
    writeFile(work() / "-x.tar", "");
    // Shares its name with a reserved command: `./completion` and `-- completion` must digest it,
    // while a bare `completion` must not.
    writeFile(work() / "completion", "hello\n");
    writeFile(work() / "help", k448BitMessage);
    fs::create_directory(work() / "backups");
    // The target is relative and resolved from the folder that holds the link, so this leads to
    // `work/data.tar`.
    fs::create_symlink("data.tar", work() / "link.tar");
    // stat follows the link and fails with ENOENT, so the program must report this name as missing
    // although the link itself exists.
    fs::create_symlink("no-such-target", work() / "dangling");
  }

  static void TearDownTestSuite() { fs::remove_all(scratch); }

  static fs::path work() { return scratch / "work"; }

  // Runs the program in the work folder.
  static ProgramRun run(const Arguments &args, RunSettings settings = {}) {
    return runProgram(SEALPRINT_PROGRAM, args, work(), scratch, settings);
  }

  // Empty until SetUpTestSuite has filled it; `work` and `run` depend on that.
  static inline fs::path scratch;
};

// The rows below fill these fields by position; swapping the two strings here would still compile
// and exchange the expected streams.
struct ProgramCase {
  Arguments args;
  std::string standardOutput;
  std::string standardError;
  int exitStatus;
};

TEST_F(SealprintProgram, AnswersEachCommandLineOnTheRightStream) {
  const ProgramCase cases[] = {
      // The digest does not depend on --sorted or --exclude.
      {{"data.tar"}, kAbcDigest, "", 0},
      {{"--sorted", "data.tar"}, kAbcDigest, "", 0},
      {{"data.tar", "--sorted=false", "--exclude", "a,b", "-e", "\"c,d\",e"}, kAbcDigest, "", 0},
      {{"-h=false", "data.tar"}, kAbcDigest, "", 0},
      {{"-test.v", "data.tar"}, kAbcDigest, "", 0},
      {{"link.tar"}, kAbcDigest, "", 0},
      {{"--", "-x.tar"}, kEmptyDigest, "", 0},
      {{"./completion"}, kHelloDigest, "", 0},
      {{"--", "completion"}, kHelloDigest, "", 0},
      {{"help"}, k448BitDigest, "", 0},
      // Help goes to standard output whatever the positional arguments.
      {{"--help", "a", "b"}, kExpectedHelp, "", 0},
      {{"-h"}, kExpectedHelp, "", 0},
      // Every kind of parser error, each with the usage text between two error lines.
      {{}, "", expectedParserError("accepts 1 arg(s), received 0"), 1},
      {{"a", "b"}, "", expectedParserError("accepts 1 arg(s), received 2"), 1},
      {{"--sorted", "false", "data.tar"},
       "",
       expectedParserError("accepts 1 arg(s), received 2"),
       1},
      {{"-e", "data.tar"}, "", expectedParserError("accepts 1 arg(s), received 0"), 1},
      {{"data.tar", "-e"}, "", expectedParserError("flag needs an argument: 'e' in -e"), 1},
      {{"data.tar", "--exclude"}, "", expectedParserError("flag needs an argument: --exclude"), 1},
      {{"-x", "data.tar"}, "", expectedParserError("unknown shorthand flag: 'x' in -x"), 1},
      {{"--sort", "data.tar"}, "", expectedParserError("unknown flag: --sort"), 1},
      {{"--help", "--bogus", "data.tar"}, "", expectedParserError("unknown flag: --bogus"), 1},
      {{"---sorted", "data.tar"}, "", expectedParserError("bad flag syntax: ---sorted"), 1},
      {{"--=sorted", "data.tar"}, "", expectedParserError("bad flag syntax: --=sorted"), 1},
      {{"--sorted=maybe", "data.tar"},
       "",
       expectedParserError(R"(invalid argument "maybe" for "--sorted" flag: )"
                           R"(parsing "maybe": invalid syntax)"),
       1},
      {{"-e", "a\"b", "data.tar"},
       "",
       expectedParserError(R"(invalid argument "a\"b" for "-e, --exclude" flag: )"
                           R"(parse error on line 1, column 2: bare " in non-quoted-field)"),
       1},
      {{"--exclude", "\"a\"b", "data.tar"},
       "",
       expectedParserError(
           R"(invalid argument "\"a\"b" for "-e, --exclude" flag: )"
           R"(parse error on line 1, column 3: extraneous or missing " in quoted-field)"),
       1},
      // Only a missing file is reported before the calculation, with one line and no usage.
      {{"missing.tar"}, "", "Error: file missing.tar does not exist\n", 1},
      {{""}, "", "Error: file  does not exist\n", 1},
      {{"dangling"}, "", "Error: file dangling does not exist\n", 1},
      {{"data.tar/x"}, "", "Error: failed to open file: open data.tar/x: not a directory\n", 1},
      {{"--sorted", "backups"},
       "",
       "Error: failed to read file: read backups: is a directory\n",
       1},
  };
  for (const ProgramCase &testCase : cases) {
    SCOPED_TRACE("sealprint" + typedWords(testCase.args));
    const ProgramRun result = run(testCase.args);
    EXPECT_EQ(result.standardOutput, testCase.standardOutput);
    EXPECT_EQ(result.standardError, testCase.standardError);
    EXPECT_EQ(result.exitStatus, testCase.exitStatus);
  }
}

TEST_F(SealprintProgram, CompletionListsTheSystemsFolders) {
  // completion_test answers from a stand-in; here the system's own listing and home folders.
  const fs::path listing = scratch / "listing";
  fs::create_directories(listing / "folder");
  writeFile(listing / "folder" / "inner.tar", "");
  writeFile(listing / "plain.tar", "");
  writeFile(listing / ".hidden", "");
  fs::create_directory_symlink("folder", listing / "tofolder");
  fs::create_symlink("no-such-target", listing / "dangling");
  const std::string program = SEALPRINT_PROGRAM;
  const std::string home = listing.string();
  struct ListingCase {
    std::string request; // sh: what the script pipes into the program
    std::string expected;
  };
  const ListingCase cases[] = {
      // A link to a folder is a folder; one to nothing is a name.
      {"printf '%s\\0' '' | " + program + " __complete zsh",
       "completion\twrite a shell-completion "
       "script\ndangling\nfolder/\nplain.tar\ntofolder/\n:0\n"},
      // Names beginning with "." only for a word that does; never "." and "..".
      {"printf '%s\\0' . | " + program + " __complete zsh", ".hidden\n:0\n"},
      {"printf '%s\\0' tofolder/ | " + program + " __complete zsh", "tofolder/inner.tar\n:0\n"},
      {"printf '%s\\0' '~/p' | HOME='" + home + "' " + program + " __complete zsh",
       "~/plain.tar\n:0\n"},
      // HOME set but empty: the shells read "~/x" as "/x".
      {"printf '%s\\0' '~" + home + "/p' | HOME= " + program + " __complete zsh",
       "~" + home + "/plain.tar\n:0\n"},
  };
  for (const ListingCase &testCase : cases) {
    const ProgramRun result = runProgram("/bin/sh", {"-c", testCase.request}, listing, scratch);
    EXPECT_EQ(result.exitStatus, 0) << testCase.request;
    EXPECT_EQ(result.standardOutput, testCase.expected) << testCase.request;
  }
}

TEST_F(SealprintProgram, CompletionOfAnyTildeWordEndsNormally) {
  // The built program, as users get it: its user lookup goes through the system's own sources.
  struct TildeCase {
    std::string request; // sh: what the script pipes into the program
    std::string expected;
  };
  const std::string program = SEALPRINT_PROGRAM;
  const TildeCase cases[] = {
      {"printf '%s\\0' '~nosuchuser/' | " + program + " __complete zsh", ":0\n"},
      {"printf '%s\\0' '~zq' | " + program + " __complete zsh", ":0\n"},
      {"printf '%s\\0' '~~~' | " + program + " __complete zsh", ":0\n"},
      {"printf '%s\\0' / '~nosuchuser/' | " + program + " __complete fish", ""},
      {"printf '%s\\0' 'sealprint ~nosuchuser' '' ' ' 9 '' | " + program + " __complete bash",
       ":0\n"},
      // A known user: root's home, found through the system's password database.
      {"printf '%s\\0' '~root' | " + program + " __complete zsh", "~root/\n:0\n"},
      // HOME unset: the password database's entry for the user id, or none for an id it lacks.
      {"printf '%s\\0' '~/' | env -u HOME " + program + " __complete zsh | tail -n 1", ":0\n"},
  };
  for (const TildeCase &testCase : cases) {
    const ProgramRun result = runProgram("/bin/sh", {"-c", testCase.request}, work(), scratch);
    EXPECT_EQ(result.endingSignal, 0) << testCase.request;
    EXPECT_EQ(result.exitStatus, 0) << testCase.request;
    EXPECT_EQ(result.standardOutput, testCase.expected) << testCase.request;
  }
  if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0) {
    const ProgramRun stranger = runProgram(
        "/bin/sh",
        {"-c", "printf '%s\\0' '~/' | env -u HOME /usr/bin/setpriv --reuid=54321 --regid=54321 "
               "--clear-groups " +
                   program + " __complete zsh"},
        work(), scratch);
    EXPECT_EQ(stranger.endingSignal, 0);
    EXPECT_EQ(stranger.standardOutput, ":0\n");
  }
}

TEST_F(SealprintProgram, CompletionAloneWritesItsHelpAndDigestsNothing) {
  const Outcome expected = completionCommand({});
  const ProgramRun result = run({"completion"});
  EXPECT_NE(result.standardOutput, "");
  EXPECT_EQ(result.standardOutput, expected.standardOutput);
  EXPECT_EQ(result.standardOutput.find(kHelloDigest), std::string::npos);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.exitStatus, 0);
}

// Each kind of text that goes to standard output: the digest line, the help, the completion
// command's help and a script, and a request's candidates.
struct OutputRun {
  Arguments args;
  std::string standardInput;
};

const OutputRun kOutputRuns[] = {
    {{"data.tar"}, ""},
    {{"--help"}, ""},
    {{"completion"}, ""},
    {{"completion", "bash"}, ""},
    {{"__complete", "zsh"}, std::string(1, '\0')},
    {{"__completeNoDesc", "bash"}, std::string("sealprint d\0", 12)},
};

TEST_F(SealprintProgram, ABrokenPipeEndsTheProcessByItsSignal) {
  // The child starts with the signal ignored and blocked, as a parent may leave it.
  for (const OutputRun &outputRun : kOutputRuns) {
    SCOPED_TRACE("sealprint" + typedWords(outputRun.args));
    const ProgramRun result = run(
        outputRun.args, {.output = Output::ClosedPipe, .standardInput = outputRun.standardInput});
    EXPECT_EQ(result.endingSignal, SIGPIPE);
    EXPECT_EQ(result.standardError, "");
  }
}

TEST_F(SealprintProgram, OutputThatCannotBeWrittenIsOneErrorAndStatusOne) {
  const bool fullDevice = access("/dev/full", W_OK) == 0;
  struct Destination {
    std::string redirection; // as a shell writes it
    Output output;
    Output errorOutput;
    std::string standardError; // when captured
  };
  const Destination destinations[] = {
      {"> /dev/full", Output::FullDevice, Output::CapturedFile,
       "Error: write /dev/stdout: no space left on device\n"},
      {">&-", Output::Closed, Output::CapturedFile,
       "Error: write /dev/stdout: bad file descriptor\n"},
      // Where the error line cannot be written either, the status alone tells.
      {"> /dev/full 2> /dev/full", Output::FullDevice, Output::FullDevice, ""},
      {">&- 2>&-", Output::Closed, Output::Closed, ""},
  };
  for (const Destination &destination : destinations) {
    if (!fullDevice && destination.redirection.find("/dev/full") != std::string::npos) {
      continue;
    }
    for (const OutputRun &outputRun : kOutputRuns) {
      SCOPED_TRACE("sealprint" + typedWords(outputRun.args) + " " + destination.redirection);
      const ProgramRun result = run(outputRun.args, {.output = destination.output,
                                                     .errorOutput = destination.errorOutput,
                                                     .standardInput = outputRun.standardInput});
      EXPECT_EQ(result.endingSignal, 0);
      EXPECT_EQ(result.standardError, destination.standardError);
      EXPECT_EQ(result.exitStatus, 1);
    }
  }
  // A run with nothing for standard output loses nothing there: its own error is the one line.
  const ProgramRun missing = run({"missing.tar"}, {.output = Output::Closed});
  EXPECT_EQ(missing.standardError, "Error: file missing.tar does not exist\n");
  EXPECT_EQ(missing.exitStatus, 1);
  if (!fullDevice) {
    GTEST_SKIP() << "no /dev/full on this system: only a closed standard output was tried";
  }
}

} // namespace
