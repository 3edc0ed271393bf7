#include "splitters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

Texts texts(const std::vector<std::string_view> &views) {
  return Texts(views.begin(), views.end());
}

struct SplitCase {
  std::string line;
  Texts parts;
};

class FieldSplit : public testing::TestWithParam<SplitCase> {};
TEST_P(FieldSplit, Parts) {
  EXPECT_EQ(texts(splitFields(GetParam().line)), GetParam().parts);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldSplit,
    testing::Values(SplitCase{"", {}}, SplitCase{" \t\r\n\v\f ", {}},
                    SplitCase{"git 2.43.0", {"git", "2.43.0"}},
                    SplitCase{"  git \t\t 2.43.0  main\r", {"git", "2.43.0", "main"}},
                    SplitCase{"a\vb", {"a", "b"}}, // vertical tab separates here
                    SplitCase{"a\xC2\xA0"
                              "b",
                              {"a", "b"}}, // no-break space
                    SplitCase{"a\xA0"
                              "b",
                              {"a\xA0"
                               "b"}}, // a lone 0xA0 is no space
                    SplitCase{"a\xC2\x85"
                              "b",
                              {"a", "b"}}, // U+0085
                    SplitCase{"a\x85"
                              "b c",
                              {"a\x85"
                               "b",
                               "c"}}, // lone 0x85
                    SplitCase{"a\xE1\x9A\x80"
                              "b",
                              {"a", "b"}}, // U+1680
                    SplitCase{"a\xE2\x80\x80"
                              "b\xE2\x80\x8A"
                              "c",
                              {"a", "b", "c"}}, // U+2000, U+200A
                    SplitCase{"a\xE2\x80\x8B"
                              "b",
                              {"a\xE2\x80\x8B"
                               "b"}}, // U+200B is no space
                    SplitCase{"a\xE2\x80\xA8"
                              "b\xE2\x80\xA9"
                              "c",
                              {"a", "b", "c"}},
                    SplitCase{"a\xE2\x80\xAF"
                              "b\xE2\x81\x9F"
                              "c",
                              {"a", "b", "c"}}, // U+202F, U+205F
                    SplitCase{"\xE3\x80\x80\xE6\x97\xA5\xE3\x80\x80"
                              "1\xE3\x80\x80",
                              {"\xE6\x97\xA5", "1"}}, // U+3000 around 日
                    SplitCase{"caf\xC3\xA9 1.0", {"caf\xC3\xA9", "1.0"}},
                    SplitCase{"a\xE3\x80 b", {"a\xE3\x80", "b"}}, // truncated U+3000
                    SplitCase{"\xC2\xA0", {}}));

class SpaceRunSplit : public testing::TestWithParam<SplitCase> {};
TEST_P(SpaceRunSplit, Parts) {
  EXPECT_EQ(texts(splitAtSpaceRuns(GetParam().line)), GetParam().parts);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, SpaceRunSplit,
    testing::Values(SplitCase{"", {""}}, SplitCase{"abc", {"abc"}},
                    SplitCase{"Git Git.Git 2.43.0", {"Git", "Git.Git", "2.43.0"}},
                    SplitCase{"Git Git.Git 2.43.0\r", {"Git", "Git.Git", "2.43.0", ""}},
                    SplitCase{" Git.Git 2.43.0 winget", {"", "Git.Git", "2.43.0", "winget"}},
                    SplitCase{"   ", {"", ""}}, SplitCase{"\r", {"", ""}},
                    SplitCase{"a \t\r\n\f b", {"a", "b"}},
                    SplitCase{"a\vb", {"a\vb"}}, // vertical tab is no space
                    SplitCase{"a\xC2\xA0"
                              "b",
                              {"a\xC2\xA0"
                               "b"}}, // nor is anything non-ASCII
                    SplitCase{"a\xE3\x80\x80"
                              "b",
                              {"a\xE3\x80\x80"
                               "b"}}));

class BarSplit : public testing::TestWithParam<SplitCase> {};
TEST_P(BarSplit, Parts) {
  EXPECT_EQ(texts(splitAtBars(GetParam().line)), GetParam().parts);
}
INSTANTIATE_TEST_SUITE_P(Cases, BarSplit,
                         testing::Values(SplitCase{"", {""}},
                                         SplitCase{"git 2.43.0", {"git 2.43.0"}},
                                         SplitCase{"git|2.43.0", {"git", "2.43.0"}},
                                         SplitCase{"git|2.43.0\r", {"git", "2.43.0\r"}},
                                         SplitCase{"|", {"", ""}}, SplitCase{"git|", {"git", ""}},
                                         SplitCase{"a||b", {"a", "", "b"}},
                                         SplitCase{" git | 2.43.0 ", {" git ", " 2.43.0 "}}));

class LineCut : public testing::TestWithParam<SplitCase> {};
TEST_P(LineCut, Lines) {
  EXPECT_EQ(texts(splitLines(GetParam().line)), GetParam().parts);
}
INSTANTIATE_TEST_SUITE_P(Cases, LineCut,
                         testing::Values(SplitCase{"", {""}}, SplitCase{"a", {"a"}},
                                         SplitCase{"a\nb", {"a", "b"}},
                                         SplitCase{"a\nb\n", {"a", "b", ""}},
                                         SplitCase{"a\r\nb\r\n", {"a\r", "b\r", ""}},
                                         SplitCase{"\n\n", {"", "", ""}},
                                         SplitCase{"a\rb", {"a\rb"}}));

TEST(Splitters, PartsAreViewsIntoTheLine) {
  const std::string line = "name|1.0 x";
  for (const Parts &parts : {splitFields(line), splitAtSpaceRuns(line), splitAtBars(line)}) {
    for (std::string_view part : parts) {
      EXPECT_GE(part.data(), line.data());
      EXPECT_LE(part.data() + part.size(), line.data() + line.size());
    }
  }
}

TEST(Splitters, IntoFormsReplaceEarlierParts) {
  Parts parts{"stale"};
  splitFieldsInto("a b", parts);
  EXPECT_EQ(texts(parts), (Texts{"a", "b"}));
  splitAtSpaceRunsInto("c", parts);
  EXPECT_EQ(texts(parts), (Texts{"c"}));
  splitAtBarsInto("d|e", parts);
  EXPECT_EQ(texts(parts), (Texts{"d", "e"}));
}

} // namespace
