/*
 * Compares formatLogLine's whole output, byte for byte, with the expected line for each row of one
 * table.
 */
#include "log_format.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// `message` and `line` are std::string so that a row can hold a NUL byte.
struct LogCase {
  const char *what;
  LocalTime time;
  std::string message;
  std::string line;
};

// The last row gives its lengths because a plain literal would end at the NUL. They must follow
// any edit of the text: 16 bytes of message, plus 20 of stamp and one line feed, make 37.
const LogCase kLogCases[] = {
    {"small fields padded with zeros",
     {2026, 3, 7, 9, 5, 3, 0},
     "Error enumerating Winget packages: exit status 1",
     "2026/03/07 09:05:03 Error enumerating Winget packages: exit status 1\n"},
    {"fractions of a second dropped, never rounded up",
     {1999, 12, 31, 23, 59, 59, 999},
     "m",
     "1999/12/31 23:59:59 m\n"},
    {"midnight", {2024, 1, 1, 0, 0, 0, 0}, "m", "2024/01/01 00:00:00 m\n"},
    {"a message that ends with a line feed gets no second one",
     {2024, 10, 20, 13, 14, 15, 0},
     "done\n",
     "2024/10/20 13:14:15 done\n"},
    {"an inner line feed does not count as the end",
     {2024, 10, 20, 13, 14, 15, 0},
     "one\ntwo",
     "2024/10/20 13:14:15 one\ntwo\n"},
    {"a carriage return is no line end",
     {2024, 10, 20, 13, 14, 15, 0},
     "cr\r",
     "2024/10/20 13:14:15 cr\r\n"},
    {"empty message", {2024, 10, 20, 13, 14, 15, 0}, "", "2024/10/20 13:14:15 \n"},
    {"bytes of any value pass unchanged",
     {2024, 10, 20, 13, 14, 15, 0},
     std::string("exec: \"nuget\xE9\0x\"", 16),
     std::string("2024/10/20 13:14:15 exec: \"nuget\xE9\0x\"\n", 37)},
};

// EXPECT_EQ lets the loop go on after a mismatch, and `what` tells which row failed.
TEST(LogLine, MatchesTheLineFormat) {
  for (const LogCase &c : kLogCases) {
    EXPECT_EQ(formatLogLine(c.time, c.message), c.line) << c.what;
  }
}

} // namespace
