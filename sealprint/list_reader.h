#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The reader of list values: the first record of a text of comma-separated fields with the
// quoting of RFC 4180.

struct ListReading {
  std::vector<std::string> fields;
  // "parse error on line %d, column %d: ..." when the record is not well formed.
  std::optional<std::string> error;
};

// Empty lines before the record are skipped; a text with no record at all gives no field, like
// the empty text. Lines and columns count from 1, columns in bytes on the line where the fault
// lies; a quoted field may run over several lines.
ListReading readListValue(std::string_view value);
