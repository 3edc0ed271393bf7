#include "environment_block.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(EnvironmentBlockTest, AddsAnEmptySystemRootOnlyWhenMissing) {
  struct Case {
    std::u16string inherited;
    std::u16string block;
  };
  const Case cases[] = {
      {u""s, u"SYSTEMROOT=\0\0"s},
      {u"\0"s, u"SYSTEMROOT=\0\0"s},
      {u"\0\0"s, u"SYSTEMROOT=\0\0"s},
      {u"=C:=C:\\\0PATH=C:\\x\0A=b=c\0\0"s, u"=C:=C:\\\0PATH=C:\\x\0A=b=c\0SYSTEMROOT=\0\0"s},
      {u"SystemRoot=C:\\windows\0X=1\0\0"s, u"SystemRoot=C:\\windows\0X=1\0\0"s},
      {u"systemroot=\0\0"s, u"systemroot=\0\0"s},
      {u"SYSTEMROOTX=1\0=SYSTEMROOT=x\0\0"s, u"SYSTEMROOTX=1\0=SYSTEMROOT=x\0SYSTEMROOT=\0\0"s},
      // What follows the terminating empty entry is no longer the environment.
      {u"Y=2\0\0Z=3\0\0"s, u"Y=2\0SYSTEMROOT=\0\0"s},
      {u"Y=2"s, u"Y=2\0SYSTEMROOT=\0\0"s},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(buildEnvironmentBlock(c.inherited), c.block);
    // The wide form that the program hands the system, on the same code units.
    EXPECT_EQ(buildEnvironmentBlock(std::wstring(c.inherited.begin(), c.inherited.end())),
              std::wstring(c.block.begin(), c.block.end()));
  }
}

TEST(EnvironmentBlockTest, PassesEveryCodeUnitOnUnchanged) {
  // Lone surrogates of both halves, a pair, U+FFFD and a name outside ASCII.
  const std::u16string inherited = u"LONE=a\xD800z\0TAIL=\xDFFF\0PAIR=\xD83D\xDE00\0"
                                   u"\xE9T\xE9=\xFFFD\0SystemRoot=C:\\w\0\0"s;
  EXPECT_EQ(buildEnvironmentBlock(inherited), inherited);
}

} // namespace
