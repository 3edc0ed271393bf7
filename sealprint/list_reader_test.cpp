#include "list_reader.h"

#include <expected>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "error_quoting.h"

namespace {

struct ListCase {
  std::string value;
  std::vector<std::string> fields;
  std::string error; // empty when the record is well formed
};

TEST(ListReader, ReadsTheFirstRecord) {
  const ListCase cases[] = {
      {"", {}, ""},
      {"a", {"a"}, ""},
      {"a,b", {"a", "b"}, ""},
      {"a,,b,", {"a", "", "b", ""}, ""},
      {" a , b ", {" a ", " b "}, ""},
      {R"("a,b","c""d",,"")", {"a,b", "c\"d", "", ""}, ""},
      {"\"multi\nline\",x\r\n", {"multi\nline", "x"}, ""},
      {"\"a\r\nb\"", {"a\nb"}, ""},
      {"a\r", {"a"}, ""},
      {"a\r\n", {"a"}, ""},
      // Empty lines before the record are skipped, and nothing after it is read.
      {"\n\r\n", {}, ""},
      {"\n\nx", {"x"}, ""},
      {"a,b\nc\"d", {"a", "b"}, ""},
      {"\"a\"\nb\"", {"a"}, ""},
      {"a\"b", {}, "parse error on line 1, column 2: bare \" in non-quoted-field"},
      {"x,y\"", {}, "parse error on line 1, column 4: bare \" in non-quoted-field"},
      {"\n\na\"b", {}, "parse error on line 3, column 2: bare \" in non-quoted-field"},
      {"\"a\"b", {}, "parse error on line 1, column 3: extraneous or missing \" in quoted-field"},
      {"x,\"a", {}, "parse error on line 1, column 5: extraneous or missing \" in quoted-field"},
      {"\"a\nb\"c",
       {},
       "parse error on line 2, column 2: extraneous or missing \" in quoted-field"},
      {"\"a\" ,b", {}, "parse error on line 1, column 3: extraneous or missing \" in quoted-field"},
  };
  for (const ListCase &testCase : cases) {
    SCOPED_TRACE("value: " + quoteText(testCase.value));
    const std::expected<std::vector<std::string>, std::string> reading =
        readListValue(testCase.value);
    EXPECT_EQ(reading ? "" : reading.error(), testCase.error);
    EXPECT_EQ(reading.value_or(std::vector<std::string>{}), testCase.fields);
  }
}

} // namespace
