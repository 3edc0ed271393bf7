#include "list_reader.h"

#include <cstddef>
#include <expected>
#include <optional>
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

// Appends to `field` the text of a quoted field that `text` begins with (its opening quote
// already read), a doubled quote as one, and gives the offset of its closing quote in `text`;
// npos when `text` ends before that quote, all of it appended.
std::size_t readQuotedText(std::string_view text, std::string &field) {
  for (std::size_t at = 0;;) {
    const std::size_t quote = text.find('"', at);
    if (quote == std::string_view::npos) {
      field += text.substr(at);
      return quote;
    }
    field += text.substr(at, quote - at);
    if (quote + 1 == text.size() || text[quote + 1] != '"') {
      return quote;
    }
    field += '"';
    at = quote + 2;
  }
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
  if (line.empty()) {
    return fields;
  }
  std::size_t column = 1;
  while (true) {
    if (line.empty() || line.front() != '"') {
      const std::size_t comma = line.find(',');
      const std::string_view field =
          comma == std::string_view::npos ? withoutLineEnd(line) : line.substr(0, comma);
      if (const std::size_t quote = field.find('"'); quote != std::string_view::npos) {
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
      const std::size_t close = readQuotedText(line, field);
      if (close == std::string_view::npos) {
        if (line.empty()) {
          return listReaderError(lines.currentLine(), column, kBadQuotedField);
        }
        column += line.size();
        line = lines.next();
        if (!line.empty()) {
          column = 1;
        }
        continue;
      }
      line.remove_prefix(close + 1);
      column += close + 1;
      if (line.starts_with(',')) {
        line.remove_prefix(1);
        column += 1;
        break;
      }
      if (isLineEnd(line)) {
        fields.push_back(std::move(field));
        return fields;
      }
      return listReaderError(lines.currentLine(), column - 1, kBadQuotedField);
    }
    fields.push_back(std::move(field));
  }
}

std::optional<TypedLastField> readTypedLastField(std::string_view typed) {
  for (std::size_t start = 0;;) {
    const std::string_view rest = typed.substr(start);
    if (!rest.starts_with('"')) {
      const std::size_t comma = rest.find(',');
      if (comma == std::string_view::npos) {
        return TypedLastField{start, false, std::string(rest)};
      }
      start += comma + 1;
      continue;
    }
    TypedLastField field{start, true, ""};
    const std::size_t close = readQuotedText(rest.substr(1), field.text);
    if (close == std::string_view::npos) {
      return field; // still open
    }
    // What follows the closing quote, rest[close + 1].
    const std::string_view after = rest.substr(close + 2);
    if (after.empty()) {
      return field;
    }
    if (!after.starts_with(',')) {
      return std::nullopt;
    }
    start += close + 3;
  }
}
