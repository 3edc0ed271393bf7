#include "list_reader.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <ostream>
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
    // Quoting keeps line feeds and quotes in the value legible in the trace.
    SCOPED_TRACE("value: " + quoteText(testCase.value));
    const std::expected<std::vector<std::string>, std::string> reading =
        readListValue(testCase.value);
    EXPECT_EQ(reading ? "" : reading.error(), testCase.error);
    // A failed reading compares as no fields, so rows with an error leave fields empty.
    EXPECT_EQ(reading.value_or(std::vector<std::string>{}), testCase.fields);
  }
}

// The last field of a value typed so far: where it begins, whether in quotes, what it holds.
struct LastField {
  std::size_t start;
  bool quoted;
  std::string text;
  bool operator==(const LastField &) const = default;
  friend void PrintTo(const LastField &field, std::ostream *out) {
    *out << "{" << field.start << ", " << (field.quoted ? "quoted" : "plain") << ", "
         << quoteText(field.text) << "}";
  }
};

struct TypedCase {
  std::string typed;
  std::optional<LastField> last; // nullopt: the parser reads no field where the text ends
};

TEST(ListReader, FindsTheLastFieldOfATypedValue) {
  const TypedCase cases[] = {
      {"", LastField{0, false, ""}},
      {"a", LastField{0, false, "a"}},
      {"a,b", LastField{2, false, "b"}},
      // Empty fields.
      {"a,", LastField{2, false, ""}},
      {",,", LastField{2, false, ""}},
      {R"("",)", LastField{3, false, ""}},
      {R"("")", LastField{0, true, ""}},
      // An open quote, and commas inside quotes.
      {R"(")", LastField{0, true, ""}},
      {R"(x,"a,b)", LastField{2, true, "a,b"}},
      {R"("a,b",c)", LastField{6, false, "c"}},
      {R"(a,"b,c")", LastField{2, true, "b,c"}},
      // Doubled quotes: a quote in the text, open or closed at its end.
      {R"("a""b)", LastField{0, true, "a\"b"}},
      {R"("a"")", LastField{0, true, "a\""}},
      {R"("a""")", LastField{0, true, "a\""}},
      {R"("a""",b)", LastField{6, false, "b"}},
      {R"("""",")", LastField{5, true, ""}},
      // Line ends inside quotes are the field's, taken as typed.
      {"\"a\nb", LastField{0, true, "a\nb"}},
      {"\"a\r\nb", LastField{0, true, "a\r\nb"}},
      {"\"a\r\nb\",c", LastField{7, false, "c"}},
      // Outside quotes, a line end or a bare quote is taken as typed, for completion to quote.
      {"a\nb,c\nd", LastField{4, false, "c\nd"}},
      {R"(x,a"b)", LastField{2, false, "a\"b"}},
      // A closing quote that no comma follows ends what the parser reads.
      {R"("a"b)", std::nullopt},
      {R"("a" ,b)", std::nullopt},
      {"\"a\"\nb", std::nullopt},
      {R"(x,"a"",b"c,d)", std::nullopt},
  };
  for (const TypedCase &testCase : cases) {
    SCOPED_TRACE("typed: " + quoteText(testCase.typed));
    const std::optional<TypedLastField> reading = readTypedLastField(testCase.typed);
    const std::optional<LastField> last =
        reading ? std::optional(LastField{reading->start, reading->quoted, reading->text})
                : std::nullopt;
    EXPECT_EQ(last, testCase.last);
  }
}

} // namespace
