#include "runner_errors.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

TEST(RunnerErrors, WritesTheErrorTexts) {
  EXPECT_EQ(notFoundError("winget"), R"(exec: "winget": executable file not found in %PATH%)");
  EXPECT_EQ(relativeHitError("nuget"),
            R"(exec: "nuget": cannot run executable found relative to current directory)");
  EXPECT_EQ(startFailureError(R"(C:\t\x.exe)", "Bad EXE format.\r\n"),
            R"(fork/exec C:\t\x.exe: Bad EXE format.)");
  EXPECT_EQ(startFailureError(R"(C:\t\x.exe)", "Access denied."),
            R"(fork/exec C:\t\x.exe: Access denied.)");
  EXPECT_EQ(outputOutOfMemoryError(R"(C:\t\x.exe)"),
            R"(read C:\t\x.exe: not enough memory to hold its output)");
}

TEST(RunnerErrors, WritesTheExitStatus) {
  struct Case {
    std::uint32_t code;
    std::string text;
  };
  // 65535 and 65536 stand on either side of the switch from decimal to hexadecimal; the last row
  // is the largest 32-bit code.
  const Case cases[] = {
      {1, "exit status 1"},
      {255, "exit status 255"},
      {65535, "exit status 65535"},
      {65536, "exit status 0x10000"},
      {0xC0000005u, "exit status 0xc0000005"},
      {0xFFFFFFFFu, "exit status 0xffffffff"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(exitStatusError(c.code), c.text);
  }
}

} // namespace
