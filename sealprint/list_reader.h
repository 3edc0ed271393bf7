#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

// The reader of list values: the first record of a text of comma-separated fields with the
// quoting of RFC 4180.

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
