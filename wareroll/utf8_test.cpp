#include "utf8.h"

#include <cstddef>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "printed_bytes.h"

namespace {

struct CutCase {
  std::string text;
  std::size_t limit;
  std::size_t cut;
};

// Names a case by its text, escaped, rather than by the object's bytes.
void PrintTo(const CutCase &cutCase, std::ostream *out) {
  *out << printedBytes(cutCase.text) << " cut at most at " << cutCase.limit;
}

class Utf8Cut : public testing::TestWithParam<CutCase> {};

TEST_P(Utf8Cut, NeverSplitsASequenceNorGivesAnEmptyPiece) {
  EXPECT_EQ(utf8CutBefore(GetParam().text, GetParam().limit), GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Cut,
    testing::Values(CutCase{"abc", 3, 3}, CutCase{"abc", 1, 1}, CutCase{"", 0, 0},
                    CutCase{"ab\xC3\xA9", 3, 2},        // inside a 2-byte sequence
                    CutCase{"ab\xC3\xA9z", 4, 4},       // just after it
                    CutCase{"a\xF0\x9F\x98\x80", 2, 1}, // each byte inside a 4-byte one
                    CutCase{"a\xF0\x9F\x98\x80", 3, 1}, CutCase{"a\xF0\x9F\x98\x80", 4, 1},
                    CutCase{"a\xF0\x9F\x98\x80z", 5, 5},
                    CutCase{"a\x80\x80\x80\x80\x80", 5, 5}, // no lead byte close enough
                    CutCase{"\xE6\x97\xA5z", 1, 1},         // the sequence would start the text
                    CutCase{"\xE6\x97\xA5z", 2, 2}, CutCase{"\xE6\x97\xA5z", 3, 3}));

} // namespace
