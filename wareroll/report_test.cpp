#include "report.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "printed_bytes.h"
#include "report_text.h"

namespace {

std::string repeated(std::string_view text, std::size_t count) {
  std::string result;
  for (std::size_t i = 0; i < count; ++i) {
    result += text;
  }
  return result;
}

TEST(Report, NoRecordIsNull) {
  EXPECT_EQ(formatReport({}), "null\n");
}

TEST(Report, ARecordAfterTheFinishStopsTheProgram) {
  ReportWriter report;
  ASSERT_TRUE(report.add({"winget", "Git", "2.43.0", ""}));
  const std::string finished(report.finish());
  EXPECT_DEATH(static_cast<void>(report.add({"winget", "Late", "1", ""})), "");
  EXPECT_EQ(report.finish(), finished);
}

TEST(Report, OneRecordIsEightLinesWithoutTrailingComma) {
  // An empty field is still written as a member with an empty string, so every object has the same
  // four members in the same order.
  EXPECT_EQ(formatReport({{"winget", "Git", "2.43.0", ""}}), "[\n"
                                                             "  {\n"
                                                             "    \"source\": \"winget\",\n"
                                                             "    \"name\": \"Git\",\n"
                                                             "    \"version\": \"2.43.0\",\n"
                                                             "    \"install_date\": \"\"\n"
                                                             "  }\n"
                                                             "]\n");
}

TEST(Report, RecordsInListOrderSeparatedByCommas) {
  // Structural characters inside values change nothing in the layout.
  EXPECT_EQ(formatReport({{"scoop", "a,b:{c}[d]", "", ""},
                          {"common windows installation", "x", "1", "2024-01-15"}}),
            "[\n"
            "  {\n"
            "    \"source\": \"scoop\",\n"
            "    \"name\": \"a,b:{c}[d]\",\n"
            "    \"version\": \"\",\n"
            "    \"install_date\": \"\"\n"
            "  },\n"
            "  {\n"
            "    \"source\": \"common windows installation\",\n"
            "    \"name\": \"x\",\n"
            "    \"version\": \"1\",\n"
            "    \"install_date\": \"2024-01-15\"\n"
            "  }\n"
            "]\n");
}

TEST(Report, EveryFieldIsEscaped) {
  EXPECT_EQ(formatReport({{"s\"", "n\r", "v<", "d\xE9"}}), "[\n"
                                                           "  {\n"
                                                           "    \"source\": \"s\\\"\",\n"
                                                           "    \"name\": \"n\\r\",\n"
                                                           "    \"version\": \"v\\u003c\",\n"
                                                           "    \"install_date\": \"d\\ufffd\"\n"
                                                           "  }\n"
                                                           "]\n");
}

// Fields far longer than one escaping step, and a record after them.
TEST(Report, HugeFieldsAreEscapedWhole) {
  // Each of these bytes grows to six, so this field alone fills 1,800,000 bytes of the report.
  const std::string controls(300000, '\x1F');
  // The piece is 11 bytes long, which does not divide 64 KiB, so edges at that spacing meet it at
  // different places. The first falls at 65536 = 5957 * 11 + 9, between the second and third byte
  // of E2 80 A8.
  const std::string words = repeated("caf\xC3\xA9 <\xE2\x80\xA8>", 40000);
  const std::string escapedWords = repeated("caf\xC3\xA9 \\u003c\\u2028\\u003e", 40000);
  EXPECT_EQ(formatReport({{"winget", controls, words, "x"}, {"scoop", "b", "", ""}}),
            "[\n  {\n    \"source\": \"winget\",\n    \"name\": \"" + repeated("\\u001f", 300000) +
                "\",\n    \"version\": \"" + escapedWords +
                "\",\n    \"install_date\": \"x\"\n  },\n"
                "  {\n    \"source\": \"scoop\",\n    \"name\": \"b\",\n    \"version\": \"\",\n"
                "    \"install_date\": \"\"\n  }\n]\n");
}

// `escaped` leaves out the surrounding quotes: escapeJsonString gives only the inside of a string,
// as the case with two empty texts shows.
struct EscapeCase {
  std::string text;
  std::string escaped;
};

// Names a case by its text, escaped, rather than by the object's bytes.
void PrintTo(const EscapeCase &escapeCase, std::ostream *out) {
  *out << printedBytes(escapeCase.text);
}

class JsonEscape : public testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscape, WritesTheFixedForm) {
  EXPECT_EQ(escapeJsonString(GetParam().text), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonEscape,
    testing::Values(
        EscapeCase{"", ""}, EscapeCase{"plain text 1.2.3", "plain text 1.2.3"},
        EscapeCase{"say \"hi\"", "say \\\"hi\\\""},
        EscapeCase{"C:\\Program Files\\App", "C:\\\\Program Files\\\\App"},
        EscapeCase{"a/b\x7F", "a/b\x7F"}, EscapeCase{"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
        EscapeCase{std::string("\x00\x01\x0B\x1B\x1F", 5), "\\u0000\\u0001\\u000b\\u001b\\u001f"},
        EscapeCase{"<a & b>", "\\u003ca \\u0026 b\\u003e"},
        EscapeCase{"caf\xC3\xA9", "caf\xC3\xA9"},                                   // é, valid
        EscapeCase{"\xE6\x97\xA5\xF0\x9F\x98\x80", "\xE6\x97\xA5\xF0\x9F\x98\x80"}, // 3 and 4 bytes
        EscapeCase{"\xEF\xBF\xBD", "\xEF\xBF\xBD"},                                 // U+FFFD itself
        EscapeCase{"\xED\x9F\xBF\xF4\x8F\xBF\xBF", "\xED\x9F\xBF\xF4\x8F\xBF\xBF"}, // range edges
        EscapeCase{"caf\xE9", "caf\\ufffd"},        // lone Latin-1 byte
        EscapeCase{"\x80x\xBF", "\\ufffdx\\ufffd"}, // stray continuations
        EscapeCase{"\xE2\x82"
                   "A",
                   "\\ufffd\\ufffdA"},                                  // truncated, then ASCII
        EscapeCase{"a\xC3", "a\\ufffd"},                                // truncated at the end
        EscapeCase{"\xC0\x80", "\\ufffd\\ufffd"},                       // overlong NUL
        EscapeCase{"\xE0\x9F\xBF", "\\ufffd\\ufffd\\ufffd"},            // overlong 3-byte
        EscapeCase{"\xED\xA0\x80", "\\ufffd\\ufffd\\ufffd"},            // surrogate
        EscapeCase{"\xF4\x90\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd"}, // above U+10FFFF
        EscapeCase{"\xF5\xFF", "\\ufffd\\ufffd"},
        EscapeCase{"a\xE2\x80\xA8"
                   "b\xE2\x80\xA9",
                   "a\\u2028b\\u2029"},
        EscapeCase{"\xE2\x80\xA7\xE2\x80\xAA", "\xE2\x80\xA7\xE2\x80\xAA"}, // their neighbours
        // Long text is escaped 64 KiB at a time: sequences across that edge stay whole.
        EscapeCase{std::string(65535, 'a') + "\xC3\xA9", std::string(65535, 'a') + "\xC3\xA9"},
        EscapeCase{std::string(65534, 'a') + "\xF0\x9F\x98\x80" + std::string(65536, 'b'),
                   std::string(65534, 'a') + "\xF0\x9F\x98\x80" + std::string(65536, 'b')},
        EscapeCase{std::string(65535, 'a') + "\xE2\x80\xA8" + "\xE9",
                   std::string(65535, 'a') + "\\u2028\\ufffd"},
        EscapeCase{std::string(65535, 'a') + "\xE2\x80" + "b",
                   std::string(65535, 'a') + "\\ufffd\\ufffdb"},
        EscapeCase{std::string(65532, 'a') + "\xF0\x9F\x98\x80\x80",
                   std::string(65532, 'a') + "\xF0\x9F\x98\x80\\ufffd"}, // a stray one after
        EscapeCase{std::string(70000, '\x80'), repeated("\\ufffd", 70000)},
        EscapeCase{std::string(200000, '\x01'), repeated("\\u0001", 200000)}));

} // namespace
