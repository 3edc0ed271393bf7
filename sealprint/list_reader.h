#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The reader of list values: the first record of a text of comma-separated fields with the
// quoting of RFC 4180, and the field that such a text typed so far ends in.

// The fields of the record, or "parse error on line %d, column %d: ..." when it is not well
// formed. Empty lines before the record are skipped; a text with no record at all gives no
// field, like the empty text. Lines and columns count from 1, columns in bytes on the line where
// the fault lies; a quoted field may run over several lines.
//
//   readListValue(R"(a,"b,c",,"d""e")")  // {"a", "b,c", "", "d\"e"}
//   readListValue("\n\nx\ny")             // {"x"}: empty lines skipped, the next record unread
//   readListValue("")                     // {}
//   readListValue("a\"b")                 // parse error on line 1, column 2: bare " in
//                                         // non-quoted-field
[[nodiscard]] std::expected<std::vector<std::string>, std::string>
readListValue(std::string_view value);

// The field that a list value typed so far ends in, for completion, which continues that field.
// Fields end at commas outside quotes; the text is only the part before the cursor, so the last
// field may still be open; and unlike readListValue nothing else ends a field: a line end or a
// bare quote outside quotes is taken as typed, for completion to quote anew.
struct TypedLastField {
  std::size_t start = 0; // where it begins in the typed text
  bool quoted = false;   // begins with a quote, open or closed at the text's end
  std::string text;      // what it holds so far, a doubled quote in quotes as one
};

// nullopt when an earlier quoted field's closing quote is followed by anything but a comma: the
// record is faulty there or ends, and the parser reads no field after it.
//
//   readTypedLastField(R"(a,"b,c",d)")  // {8, false, "d"}
//   readTypedLastField(R"(a,"b""c)")    // {2, true, "b\"c"}: still open
//   readTypedLastField(R"("b"x)")       // nullopt
[[nodiscard]] std::optional<TypedLastField> readTypedLastField(std::string_view typed);
