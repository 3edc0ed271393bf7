#include "environment_block.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(EnvironmentBlock, AddsAnEmptySystemRootOnlyWhenMissing) {
  struct Case {
    std::wstring inherited;
    std::wstring block;
  };
  const Case cases[] = {
      {L""s, L"SYSTEMROOT=\0\0"s},
      {L"\0"s, L"SYSTEMROOT=\0\0"s},
      {L"\0\0"s, L"SYSTEMROOT=\0\0"s},
      {L"=C:=C:\\\0PATH=C:\\x\0A=b=c\0\0"s, L"=C:=C:\\\0PATH=C:\\x\0A=b=c\0SYSTEMROOT=\0\0"s},
      {L"SystemRoot=C:\\windows\0X=1\0\0"s, L"SystemRoot=C:\\windows\0X=1\0\0"s},
      {L"systemroot=\0\0"s, L"systemroot=\0\0"s},
      {L"SYSTEMROOTX=1\0=SYSTEMROOT=x\0\0"s, L"SYSTEMROOTX=1\0=SYSTEMROOT=x\0SYSTEMROOT=\0\0"s},
      // What follows the terminating empty entry is no longer the environment.
      {L"Y=2\0\0Z=3\0\0"s, L"Y=2\0SYSTEMROOT=\0\0"s},
      {L"Y=2"s, L"Y=2\0SYSTEMROOT=\0\0"s},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(buildEnvironmentBlock(c.inherited), c.block);
  }
}

TEST(EnvironmentBlock, PassesEveryCodeUnitOnUnchanged) {
  // Lone surrogates of both halves, a pair, U+FFFD and a name outside ASCII.
  const std::wstring inherited = L"LONE=a\xD800z\0TAIL=\xDFFF\0PAIR=\xD83D\xDE00\0"
                                 L"\xE9T\xE9=\xFFFD\0SystemRoot=C:\\w\0\0"s;
  EXPECT_EQ(buildEnvironmentBlock(inherited), inherited);
}

} // namespace
