// Runs the built program under ever larger address-space limits: wherever its memory runs out,
// it must end with its one error line and status 1, never with a signal or a silent exit.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ios>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// Runs the program in `folder` with its address space limited to limitBytes (0: no limit).
ProgramRun run(const fs::path &folder, const std::vector<std::string> &args, rlim_t limitBytes) {
  return runProgram(SEALPRINT_PROGRAM, args, folder, folder, {.addressSpaceLimit = limitBytes});
}

} // namespace

TEST(OutOfMemory, EndsWithOneErrorLineWhereverTheMemoryRunsOut) {
  if (const std::string reason = addressSpaceLimitUnavailable(); !reason.empty()) {
    GTEST_SKIP() << reason;
  }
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
      if (!reached && (limited.endingSignal == SIGSEGV || limited.exitStatus == kSetupFailed)) {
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
