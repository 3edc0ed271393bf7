/*
 * Splits one comma-separated record into its fields; a field in double quotes may hold commas,
 * quotes and line ends. LineSource feeds readListValue line by line, and a further line is fetched
 * only past leading blank lines or inside a quoted field. Reading stops at the end of the first
 * record or at the first error, which is reported with its line and its column, counted in bytes
 * from 1.
 */
#include "list_reader.h"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Written by hand: the error messages and the way they count lines and columns are fixed byte for
// byte.

namespace {

// Hands out the lines of a text one by one, each with its line end as one "\n" (a "\r\n" is
// shortened, a "\r" that ends the text dropped), and counts the lines that hold anything.
class LineSource {
public:
  explicit LineSource(std::string_view text) : rest_(text) {}

  // The next line; empty at the end of the text.
  std::string_view next() {
    if (rest_.empty()) {
      return {};
    }
    const std::size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end == std::string_view::npos ? rest_.size() : end + 1);
    rest_.remove_prefix(line.size());
    if (line.ends_with("\r\n")) {
      // The returned view then points into pending_, which the next "\r\n" line overwrites, so a
      // caller must copy what it needs before it calls again.
      pending_ = std::string(line.substr(0, line.size() - 2)) + '\n';
      line = pending_;
    } else if (line.ends_with('\r') && end == std::string_view::npos) {
      line.remove_suffix(1);
    }
    // A last line of just "\r" is empty by now, so it reads as the end of the text and is not
    // counted.
    if (!line.empty()) {
      ++lineNumber_;
    }
    return line;
  }

  int currentLine() const { return lineNumber_; }

private:
  std::string_view rest_;
  std::string pending_;
  int lineNumber_ = 0;
};

bool isLineEnd(std::string_view line) {
  return line.empty() || line == "\n";
}

std::string_view withoutLineEnd(std::string_view line) {
  return line.ends_with('\n') ? line.substr(0, line.size() - 1) : line;
}

std::unexpected<std::string> listReaderError(int line, std::size_t column,
                                             std::string_view reason) {
  return std::unexpected("parse error on line " + std::to_string(line) + ", column " +
                         std::to_string(column) + ": " + std::string(reason));
}

constexpr std::string_view kBareQuote = "bare \" in non-quoted-field";
constexpr std::string_view kBadQuotedField = "extraneous or missing \" in quoted-field";

} // namespace

std::expected<std::vector<std::string>, std::string> readListValue(std::string_view value) {
  LineSource lines(value);
  std::string_view line = lines.next();
  while (line == "\n") {
    line = lines.next();
  }
  std::vector<std::string> fields;
  // Blank lines alone give no fields, whereas a quoted empty field gives one empty string.
  if (line.empty()) {
    return fields;
  }
  std::size_t column = 1;
  while (true) {
    // The line is empty here when a comma ended the text: "a," gives "a" and an empty field.
    // Testing that first also keeps front() off an empty view.
    if (line.empty() || line.front() != '"') {
      const std::size_t comma = line.find(',');
      const std::string_view field =
          comma == std::string_view::npos ? withoutLineEnd(line) : line.substr(0, comma);
      if (const std::size_t quote = field.find('"'); quote != std::string_view::npos) {
        // column is where the field starts: in ab,c"d the second field starts at 4 and the quote
        // lies 1 further, which gives 5.
        return listReaderError(lines.currentLine(), column + quote, kBareQuote);
      }
      fields.emplace_back(field);
      if (comma == std::string_view::npos) {
        return fields;
      }
      line.remove_prefix(comma + 1);
      column += comma + 1;
      continue;
    }
    line.remove_prefix(1);
    column += 1;
    std::string field;
    while (true) {
      const std::size_t quote = line.find('"');
      if (quote != std::string_view::npos) {
        field += line.substr(0, quote);
        line.remove_prefix(quote + 1);
        column += quote + 1;
        // A doubled quote stands for one and the field goes on: "a""b" reads as a"b.
        if (line.starts_with('"')) {
          field += '"';
          line.remove_prefix(1);
          column += 1;
        } else if (line.starts_with(',')) {
          line.remove_prefix(1);
          column += 1;
          break;
        } else if (isLineEnd(line)) {
          fields.push_back(std::move(field));
          return fields;
        } else {
          // column is already past the quote, so 1 less points at the quote itself: 3 for "a"b.
          return listReaderError(lines.currentLine(), column - 1, kBadQuotedField);
        }
      } else if (!line.empty()) {
        field += line;
        column += line.size();
        line = lines.next();
        if (!line.empty()) {
          column = 1;
        }
      } else {
        return listReaderError(lines.currentLine(), column, kBadQuotedField);
      }
    }
    fields.push_back(std::move(field));
  }
}
