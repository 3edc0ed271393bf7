/*
 * Table-driven checks of the three splitters and the line cutter: each case pairs a line with the
 * parts it must give. One-argument wrappers give a splitter room for all its parts, so most suites
 * see whole results, while the last one calls the splitters directly with two slots to pin the
 * early stop. The results are views into the case's own string and are copied only for the
 * comparison.
 */
#include "splitters.h"

#include <array>
#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "printed_bytes.h"

namespace {

using Texts = std::vector<std::string>;
using Parts = std::vector<std::string_view>;

// Copies the views to strings, since a vector of views has no equality with the vector of strings
// a case expects. The viewed line must still be alive here.
Texts texts(const std::vector<std::string_view> &views) {
  return Texts(views.begin(), views.end());
}

using Splitter = std::size_t (*)(std::string_view, std::span<std::string_view>);

// Every part of the line: no splitter finds more than one part per byte, plus one.
Parts allParts(Splitter split, std::string_view line) {
  // A line made only of bars reaches this bound: "||" has 2 bytes and 3 parts. The extra slot also
  // gives an empty line room for the one empty part that two of the splitters return.
  Parts parts(line.size() + 1);
  // Drops the unused slots, which would otherwise compare as trailing empty parts.
  parts.resize(split(line, parts));
  return parts;
}

Parts splitFields(std::string_view line) {
  // The leading :: picks the two-argument splitter; the bare name would find this wrapper.
  return allParts(::splitFields, line);
}
Parts splitAtSpaceRuns(std::string_view line) {
  return allParts(::splitAtSpaceRuns, line);
}
Parts splitAtBars(std::string_view line) {
  return allParts(::splitAtBars, line);
}

Parts splitLines(std::string_view output) {
  Parts lines;
  forEachLine(output, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

struct SplitCase {
  std::string line;
  Texts parts;
};

// Names a case by its line, control bytes escaped, rather than by the object's bytes.
void PrintTo(const SplitCase &splitCase, std::ostream *out) {
  *out << printedBytes(splitCase.line);
}

class FieldSplit : public testing::TestWithParam<SplitCase> {};
TEST_P(FieldSplit, Parts) {
  EXPECT_EQ(texts(splitFields(GetParam().line)), GetParam().parts);
}
// A literal is broken after a hex escape when the next character is a hex digit, or the escape
// would swallow it. In the truncated case E3 80 is followed by a blank, so no sequence decodes:
// both bytes stay in the part and only the blank separates.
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
// Three blanks give two empty parts: the first ends at index 0, the run is skipped to index 3, and
// the second is the empty text there. An empty line is already at its end after the first part, so
// it gives one.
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
// In "git|" the search after the bar starts at index 4, the line's size, finds nothing and adds
// the empty rest. In "a||b" the second search starts on the bar at index 2, so the middle piece
// has length 0.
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
// Only a line feed cuts, so "a\r\nb\r\n" keeps both carriage returns and ends in an empty line.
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
      // A part copied elsewhere would point outside the line's own bytes. The end bound is
      // inclusive, as a part may reach the line's end.
      EXPECT_GE(part.data(), line.data());
      EXPECT_LE(part.data() + part.size(), line.data() + line.size());
    }
  }
}

// The parts a member needs are found without walking, or holding, the rest of the line.
struct LimitCase {
  Splitter split;
  std::string line;
  Texts parts;
};

// splitFields is the fallback name, so a further splitter among the cases needs its own branch or
// it is printed under the wrong name.
void PrintTo(const LimitCase &limitCase, std::ostream *out) {
  const char *name = limitCase.split == ::splitAtBars        ? "splitAtBars"
                     : limitCase.split == ::splitAtSpaceRuns ? "splitAtSpaceRuns"
                                                             : "splitFields";
  *out << name << " " << printedBytes(limitCase.line);
}

class LimitedSplit : public testing::TestWithParam<LimitCase> {};
TEST_P(LimitedSplit, StopsOnceThePartsAreFull) {
  std::array<std::string_view, 2> parts{};
  const std::size_t found = GetParam().split(GetParam().line, parts);
  // Compares only the filled slots: "a" fills one, and the other is still the empty view it
  // started as.
  EXPECT_EQ(texts({parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(found)}),
            GetParam().parts);
}
// A leading blank uses up a slot in the space-run split, so " a b c" gives "" and "a", while the
// field split skips it. In the long row of bars the second search starts on a bar, at index 2, and
// fills the last slot with an empty piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimitedSplit,
    testing::Values(LimitCase{::splitAtBars, "a|b|c|d", {"a", "b"}},
                    LimitCase{::splitAtBars, "a", {"a"}},
                    LimitCase{::splitAtSpaceRuns, " a b c", {"", "a"}},
                    LimitCase{::splitAtSpaceRuns, "a", {"a"}},
                    LimitCase{::splitFields, "a  b c d", {"a", "b"}},
                    LimitCase{::splitFields, " a ", {"a"}},
                    // A line of separators gives its first parts and nothing more.
                    LimitCase{::splitAtBars, "x|" + std::string(1'000'000, '|'), {"x", ""}},
                    LimitCase{::splitAtSpaceRuns, std::string(1'000'000, ' '), {"", ""}}));

} // namespace
