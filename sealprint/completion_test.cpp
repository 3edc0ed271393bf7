#include "completion.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outcome.h"

namespace {

struct RequestCase {
  std::vector<std::string> words;
  std::string expected;
};

const std::string kAllOptions = "--exclude\tExclude paths from checksum calculation\n"
                                "-e\tExclude paths from checksum calculation\n"
                                "--help\thelp for sealprint\n"
                                "-h\thelp for sealprint\n"
                                "--sorted\tSort entries before calculating checksum\n"
                                ":0\n";
const std::string kCompletionCandidate = "completion\twrite a shell-completion script\n";
const std::string kFilesOnly = ":1\n";
const std::string kNothing = ":0\n";

TEST(CompletionRequest, AnswersCandidatesAndDirective) {
  const RequestCase cases[] = {
      {{}, kCompletionCandidate + kFilesOnly},
      {{""}, kCompletionCandidate + kFilesOnly},
      {{"co"}, kCompletionCandidate + kFilesOnly},
      {{"da"}, kFilesOnly},
      {{"-"}, kAllOptions},
      {{"--so"}, "--sorted\tSort entries before calculating checksum\n:0\n"},
      {{"--"},
       "--exclude\tExclude paths from checksum calculation\n"
       "--help\thelp for sealprint\n"
       "--sorted\tSort entries before calculating checksum\n:0\n"},
      {{"-e"}, "-e\tExclude paths from checksum calculation\n:0\n"},
      {{"--sorted="}, kNothing},
      {{"--help=t"}, kNothing},
      // A joined value of --exclude is a path too, completed after the "=".
      {{"--exclude="}, ":3\n"},
      {{"data.tar", "--exclude=my=da"}, ":3\n"},
      {{"--exclude", "--exclude=da"}, kFilesOnly},
      {{"--exclud=da"}, kNothing},
      {{"--nothing"}, kNothing},
      // The value of --exclude is a path, whatever it looks like.
      {{"-e", ""}, kFilesOnly},
      {{"-e", "-"}, kFilesOnly},
      {{"--exclude", "da"}, kFilesOnly},
      {{"-he", ""}, kFilesOnly},
      {{"-ea", ""}, kCompletionCandidate + kFilesOnly},
      {{"-e=a", ""}, kCompletionCandidate + kFilesOnly},
      {{"--exclude=a", ""}, kCompletionCandidate + kFilesOnly},
      {{"-e", "x", "co"}, kCompletionCandidate + kFilesOnly},
      {{"--sorted", ""}, kCompletionCandidate + kFilesOnly},
      // A NUL byte names no option, so the e after it is never reached.
      {{std::string("-\0e", 3), ""}, kCompletionCandidate + kFilesOnly},
      // Only one path is taken; options may still follow it.
      {{"data.tar", ""}, kNothing},
      {{"data.tar", "--so"}, "--sorted\tSort entries before calculating checksum\n:0\n"},
      // After "--" everything is a path and "completion" is an ordinary word.
      {{"--", ""}, kFilesOnly},
      {{"--", "-"}, kFilesOnly},
      {{"--", "completion", ""}, kNothing},
      {{"completion", ""},
       "bash\tcompletion script for bash\n"
       "zsh\tcompletion script for zsh\n"
       "fish\tcompletion script for fish\n"
       "powershell\tcompletion script for PowerShell\n:0\n"},
      {{"completion", "ba"}, "bash\tcompletion script for bash\n:0\n"},
      {{"--sorted", "completion", "--no-descriptions", "f"},
       "fish\tcompletion script for fish\n:0\n"},
      {{"completion", "--no"},
       "--no-descriptions\tleave the candidates' descriptions out of the script\n:0\n"},
      {{"completion", "bash", ""}, kNothing},
      {{"completion", "bash", "-"},
       "--help\thelp for completion\n-h\thelp for completion\n"
       "--no-descriptions\tleave the candidates' descriptions out "
       "of the script\n:0\n"},
  };
  for (const RequestCase &testCase : cases) {
    const Outcome outcome = runReservedCommand("__complete", testCase.words);
    std::string typed;
    for (const std::string &word : testCase.words) {
      typed += " [" + word + "]";
    }
    EXPECT_EQ(outcome.standardOutput, testCase.expected) << "words:" << typed;
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_FALSE(outcome.run.has_value());
  }
}

TEST(CompletionRequest, NoDescLeavesDescriptionsOut) {
  EXPECT_EQ(runReservedCommand("__completeNoDesc", {"-"}).standardOutput,
            "--exclude\n-e\n--help\n-h\n--sorted\n:0\n");
  EXPECT_EQ(runReservedCommand("__completeNoDesc", {"completion", ""}).standardOutput,
            "bash\nzsh\nfish\npowershell\n:0\n");
}

struct ScriptCase {
  std::string shell;
  std::string firstLine;
  std::string registration;
};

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
      const Outcome outcome = runReservedCommand("completion", rest);
      const std::string &script = outcome.standardOutput;
      SCOPED_TRACE(testCase.shell + (descriptions ? "" : " --no-descriptions"));
      EXPECT_EQ(outcome.exitStatus, 0);
      EXPECT_EQ(outcome.standardError, "");
      EXPECT_EQ(script.substr(0, testCase.firstLine.size() + 1), testCase.firstLine + "\n");
      EXPECT_NE(script.find(testCase.registration), std::string::npos);
      EXPECT_EQ(script.find("@REQUEST@"), std::string::npos);
      EXPECT_EQ(script.find("sealprint __completeNoDesc ") != std::string::npos, !descriptions);
      EXPECT_EQ(script.find("sealprint __complete ") != std::string::npos, descriptions);
      EXPECT_EQ(script.find('\r'), std::string::npos);
      EXPECT_EQ(script.back(), '\n');
    }
  }
}

TEST(CompletionCommand, OtherwiseWritesItsHelp) {
  const std::string help = runReservedCommand("completion", {}).standardOutput;
  EXPECT_EQ(help.rfind("Write the completion script of sealprint", 0), 0u);
  for (const char *mention : {"bash", "zsh", "fish", "powershell", "--no-descriptions",
                              "source <(sealprint completion bash)", "compinit",
                              "sealprint completion fish | source", "Invoke-Expression"}) {
    EXPECT_NE(help.find(mention), std::string::npos) << mention;
  }
  const std::vector<std::string> others[] = {
      {"tcsh"},        {"--help"}, {"-h"},  {"bash", "-h"}, {"--no-descriptions"},
      {"bash", "zsh"}, {""},       {"Bash"}};
  for (const std::vector<std::string> &rest : others) {
    const Outcome outcome = runReservedCommand("completion", rest);
    EXPECT_EQ(outcome.standardOutput, help) << rest.front();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardError, "");
  }
}

TEST(ReservedWords, AreExactlyTheThree) {
  for (const char *word : {"completion", "__complete", "__completeNoDesc"}) {
    EXPECT_TRUE(isReservedWord(word)) << word;
  }
  for (const char *word :
       {"help", "./completion", "Completion", "completions", "__completeNoDes", "", "--", "-h"}) {
    EXPECT_FALSE(isReservedWord(word)) << word;
  }
}

} // namespace
