/*
 * Checks errnoText in two ways: through a table of constants and plain numbers on every system,
 * and, on macOS alone, through a sweep over the numbers themselves.
 */
#include "errno_text.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

TEST(ErrnoText, DescribesByConstantAndNumbersTheRest) {
  struct Case {
    int errorNumber;
    std::string text;
  };
  // EWOULDBLOCK has no row of its own in kReasons; it gets EAGAIN's text because the two share a
  // number. The last three numbers match no row and take the fallback, sign included.
  const Case cases[] = {
      {EPERM, "operation not permitted"},
      {ENXIO, "device not configured"},
      {EAGAIN, "resource temporarily unavailable"},
      {EWOULDBLOCK, "resource temporarily unavailable"},
      {ENOTSUP, "operation not supported"},
      {ELOOP, "too many levels of symbolic links"},
      {ENAMETOOLONG, "file name too long"},
      {ESTALE, "stale NFS file handle"},
      {EILSEQ, "illegal byte sequence"},
      {ENOTCONN, "socket is not connected"},
      {0, "errno 0"},
      {1000, "errno 1000"},
      {-3, "errno -3"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(errnoText(c.errorNumber), c.text) << "error number " << c.errorNumber;
  }
}

#ifdef __APPLE__
TEST(ErrnoText, CoversExactlyOneToOneHundredSix) {
  for (int errorNumber = 1; errorNumber <= 106; ++errorNumber) {
    EXPECT_NE(errnoText(errorNumber), "errno " + std::to_string(errorNumber));
  }
  EXPECT_EQ(errnoText(72), "RPC struct is bad");
  // On macOS EOPNOTSUPP has a number apart from ENOTSUP's, so its later row is reached here.
  EXPECT_EQ(errnoText(102), "operation not supported on socket");
  EXPECT_EQ(errnoText(106), "interface output queue is full");
  EXPECT_EQ(errnoText(107), "errno 107");
}
#endif
