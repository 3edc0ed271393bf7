// Runs the built program under ever larger address-space limits: wherever its memory runs out,
// it must end with its one error line and status 1, never with a signal or a silent exit.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  std::string standardOutput;
  std::string standardError;
  int exitStatus = -1;  // when it exited
  int endingSignal = 0; // when a signal ended it
};

std::string readFile(const fs::path &path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs the program with args, its address space limited to limitBytes (0: no limit).
ProgramRun run(const fs::path &folder, const std::vector<std::string> &args, rlim_t limitBytes) {
  std::vector<char *> argv{const_cast<char *>(SEALPRINT_PROGRAM)};
  for (const std::string &argument : args) {
    argv.push_back(const_cast<char *>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const fs::path outputPath = folder / "stdout";
  const fs::path errorPath = folder / "stderr";
  const pid_t child = fork();
  if (child == 0) {
    const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output < 0 || error < 0 || dup2(output, 1) < 0 || dup2(error, 2) < 0 ||
        chdir(folder.c_str()) != 0) {
      _exit(126);
    }
    const rlimit limit{limitBytes, limitBytes};
    if (limitBytes != 0 && setrlimit(RLIMIT_AS, &limit) != 0) {
      _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(126);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) {
    ADD_FAILURE() << "could not run the program";
    return {};
  }
  ProgramRun result{readFile(outputPath), readFile(errorPath)};
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.endingSignal = WTERMSIG(status);
  }
  return result;
}

} // namespace

TEST(OutOfMemory, EndsWithOneErrorLineWhereverTheMemoryRunsOut) {
  char folderTemplate[] = "/tmp/out_of_memory_test.XXXXXX";
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  const fs::path folder = folderTemplate;
  {
    // Large enough for the read-ahead ring and its thread.
    std::ofstream file(folder / "data.bin", std::ios::binary);
    for (int index = 0; index < 3 * 1024 * 1024; ++index) {
      file.put(static_cast<char>(index * 7 + index / 4096));
    }
  }
  struct Case {
    std::vector<std::string> args;
    // Whether some limit must let the program start and then fail: a long option value needs
    // memory after the start, while the others may need no more than the system's start-up.
    bool mustRunShort;
  };
  const Case cases[] = {
      {{"data.bin"}, false},
      {{"--sorted", "-e", std::string(100'000, 'a'), "data.bin"}, true},
      {{"--help"}, false},
  };
  constexpr rlim_t kKiB = 1024;
  for (const Case &c : cases) {
    const std::vector<std::string> &args = c.args;
    const std::string name = args.front() + " ... (" + std::to_string(args.size()) + " words)";
    const ProgramRun unlimited = run(folder, args, 0);
    ASSERT_EQ(unlimited.exitStatus, 0) << name << ": " << unlimited.standardError;
    bool reached = false;   // the program itself ran
    bool completed = false; // and did its whole work
    int errorLines = 0;
    // Fine steps until the first full run, then coarse ones through the sizes where the ring
    // or the reading thread cannot be had and the program must read on alone.
    for (rlim_t limit = 256 * kKiB; limit <= 24 * 1024 * kKiB;
         limit += completed ? 64 * kKiB : 8 * kKiB) {
      const ProgramRun limited = run(folder, args, limit);
      const std::string at = name + " within " + std::to_string(limit / kKiB) + " KiB";
      if (!reached && (limited.endingSignal == SIGSEGV || limited.exitStatus == 127)) {
        continue; // too little for the system's start-up to reach the program
      }
      reached = true;
      ASSERT_EQ(limited.endingSignal, 0) << at << ": " << limited.standardError;
      if (limited.exitStatus == 1) {
        EXPECT_EQ(limited.standardError, "Error: cannot allocate memory\n") << at;
        EXPECT_EQ(limited.standardOutput, "") << at;
        ++errorLines;
        continue;
      }
      ASSERT_EQ(limited.exitStatus, 0) << at << ": " << limited.standardError;
      EXPECT_EQ(limited.standardOutput, unlimited.standardOutput) << at;
      EXPECT_EQ(limited.standardError, "") << at;
      completed = true;
    }
    EXPECT_TRUE(completed) << name;
    if (c.mustRunShort) {
      EXPECT_GT(errorLines, 0) << name << ": no limit met the program short of memory";
    }
  }
  fs::remove_all(folder);
}
