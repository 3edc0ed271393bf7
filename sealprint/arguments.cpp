#include "arguments.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

#include "completion.h"
#include "options.h"
#include "quoting.h"

// Written by hand: the grammar, the value readers and every text are fixed byte for byte.

namespace {

constexpr std::string_view kUseLine = "sealprint [file]";
constexpr std::string_view kShortDescription = "Calculate SHA256 checksum of tar files";
constexpr std::size_t kExpectedPositionalCount = 1;
// Groups such as -test.v belong to test harnesses and pass without a word.
constexpr std::string_view kTestGroupPrefix = "test.";

using Arguments = std::vector<std::string>;
// An error text of the parser; empty when the step succeeded.
using ParseError = std::optional<std::string>;

const OptionDefinition *findLongOption(std::string_view name) {
  const auto found =
      std::find_if(std::begin(kOptions), std::end(kOptions),
                   [&](const OptionDefinition &option) { return option.longName == name; });
  return found == std::end(kOptions) ? nullptr : found;
}

const OptionDefinition *findShorthand(char letter) {
  if (letter == '\0') {
    return nullptr; // the table marks "no shorthand" with NUL
  }
  const auto found =
      std::find_if(std::begin(kOptions), std::end(kOptions),
                   [&](const OptionDefinition &option) { return option.shorthand == letter; });
  return found == std::end(kOptions) ? nullptr : found;
}

std::size_t optionIndex(const OptionDefinition &option) {
  return static_cast<std::size_t>(&option - std::begin(kOptions));
}

std::size_t optionIndex(std::string_view longName) {
  return optionIndex(*findLongOption(longName));
}

// --- value readers -------------------------------------------------------------------------

std::optional<bool> readBoolean(std::string_view text) {
  static constexpr std::string_view kTrueWords[] = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::string_view kFalseWords[] = {"0", "f", "F", "FALSE", "false", "False"};
  if (std::find(std::begin(kTrueWords), std::end(kTrueWords), text) != std::end(kTrueWords)) {
    return true;
  }
  if (std::find(std::begin(kFalseWords), std::end(kFalseWords), text) != std::end(kFalseWords)) {
    return false;
  }
  return std::nullopt;
}

std::string booleanReaderMessage(std::string_view text) {
  return "parsing " + quoteText(text) + ": invalid syntax";
}

struct ListReading {
  std::vector<std::string> fields;
  ParseError error;
};

// Hands out the lines of a text one by one, each with its line end as one "\n" (a "\r\n" is
// shortened, a "\r" that ends the text dropped), and counts the lines that hold anything.
class LineSource {
public:
  explicit LineSource(std::string_view text) : rest(text) {}

  // The next line; empty at the end of the text.
  std::string_view next() {
    if (rest.empty()) {
      return {};
    }
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
    rest.remove_prefix(line.size());
    if (line.ends_with("\r\n")) {
      pending = std::string(line.substr(0, line.size() - 2)) + '\n';
      line = pending;
    } else if (line.ends_with('\r') && end == std::string_view::npos) {
      line.remove_suffix(1);
    }
    if (!line.empty()) {
      ++lineNumber;
    }
    return line;
  }

  int currentLine() const { return lineNumber; }

private:
  std::string_view rest;
  std::string pending;
  int lineNumber = 0;
};

bool isLineEnd(std::string_view line) {
  return line.empty() || line == "\n";
}

std::string_view withoutLineEnd(std::string_view line) {
  return line.ends_with('\n') ? line.substr(0, line.size() - 1) : line;
}

ListReading listReaderError(int line, std::size_t column, std::string_view reason) {
  return {{},
          "parse error on line " + std::to_string(line) + ", column " + std::to_string(column) +
              ": " + std::string(reason)};
}

constexpr std::string_view kBareQuote = "bare \" in non-quoted-field";
constexpr std::string_view kBadQuotedField = "extraneous or missing \" in quoted-field";

// Reads the first record of `value` as comma-separated fields with RFC 4180 quoting. Empty lines
// before the record are skipped; a value with no record at all adds no field, like the empty
// value. Columns count bytes from 1 on the line where the fault lies; a quoted field may run
// over several lines.
ListReading readListValue(std::string_view value) {
  LineSource lines(value);
  std::string_view line = lines.next();
  while (line == "\n") {
    line = lines.next();
  }
  ListReading reading;
  if (line.empty()) {
    return reading;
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
      reading.fields.emplace_back(field);
      if (comma == std::string_view::npos) {
        return reading;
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
        if (line.starts_with('"')) {
          field += '"';
          line.remove_prefix(1);
          column += 1;
        } else if (line.starts_with(',')) {
          line.remove_prefix(1);
          column += 1;
          break;
        } else if (isLineEnd(line)) {
          reading.fields.push_back(std::move(field));
          return reading;
        } else {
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
    reading.fields.push_back(std::move(field));
  }
}

// --- the options' storage ------------------------------------------------------------------

struct OptionValue {
  bool given = false; // the first occurrence of a list replaces the default, later ones append
  bool flag = false;
  std::vector<std::string> list;
};

struct ParseState {
  std::array<OptionValue, std::size(kOptions)> values;
  std::vector<std::string> positionals;

  bool flag(std::string_view longName) const { return values[optionIndex(longName)].flag; }
};

// How the invalid-value text names an option: "-e, --exclude" or "--sorted".
std::string displayName(const OptionDefinition &option) {
  std::string name;
  if (option.shorthand != '\0') {
    name = std::string("-") + option.shorthand + ", ";
  }
  return name + "--" + std::string(option.longName);
}

std::string invalidValue(std::string_view value, const OptionDefinition &option,
                         std::string_view message) {
  return "invalid argument " + quoteText(value) + " for " + quoteText(displayName(option)) +
         " flag: " + std::string(message);
}

ParseError setOption(const OptionDefinition &option, std::string_view value, ParseState &state) {
  OptionValue &stored = state.values[optionIndex(option)];
  if (option.kind == OptionKind::Boolean) {
    const std::optional<bool> parsed = readBoolean(value);
    if (!parsed) {
      return invalidValue(value, option, booleanReaderMessage(value));
    }
    stored.flag = *parsed;
  } else {
    ListReading reading = readListValue(value);
    if (reading.error) {
      return invalidValue(value, option, *reading.error);
    }
    if (!stored.given) {
      stored.list.clear();
    }
    stored.list.insert(stored.list.end(), std::make_move_iterator(reading.fields.begin()),
                       std::make_move_iterator(reading.fields.end()));
  }
  stored.given = true;
  return std::nullopt;
}

// --- the grammar ---------------------------------------------------------------------------

Arguments::const_iterator afterIndex(const Arguments &args, std::size_t index) {
  return std::next(args.begin(), static_cast<std::ptrdiff_t>(index + 1));
}

bool isOptionArgument(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-';
}

// `--name`, `--name=value`; `next` indexes the argument and moves past what it used.
ParseError parseLongOption(const Arguments &args, std::size_t &next, ParseState &state) {
  const std::string &argument = args[next++];
  const std::string_view body = std::string_view(argument).substr(2);
  if (body.starts_with('-') || body.starts_with('=')) {
    return "bad flag syntax: " + argument;
  }
  const std::size_t equals = body.find('=');
  const std::string_view name = body.substr(0, equals);
  const OptionDefinition *option = findLongOption(name);
  if (option == nullptr) {
    return "unknown flag: --" + std::string(name);
  }
  if (equals != std::string_view::npos) {
    return setOption(*option, body.substr(equals + 1), state);
  }
  if (option->kind == OptionKind::Boolean) {
    return setOption(*option, "true", state);
  }
  if (next == args.size()) {
    return "flag needs an argument: " + argument;
  }
  return setOption(*option, args[next++], state);
}

// `-abc`, `-e=value`, `-evalue`, `-e value`; `next` as for parseLongOption.
ParseError parseLetterGroup(const Arguments &args, std::size_t &next, ParseState &state) {
  std::string_view letters = std::string_view(args[next++]).substr(1);
  if (letters.starts_with(kTestGroupPrefix)) {
    return std::nullopt;
  }
  while (!letters.empty()) {
    const char letter = letters.front();
    const OptionDefinition *option = findShorthand(letter);
    if (option == nullptr) {
      return "unknown shorthand flag: " + quoteLetter(static_cast<unsigned char>(letter)) +
             " in -" + std::string(letters);
    }
    if (letters.size() > 2 && letters[1] == '=') {
      return setOption(*option, letters.substr(2), state);
    }
    if (option->kind == OptionKind::Boolean) {
      if (ParseError error = setOption(*option, "true", state)) {
        return error;
      }
      letters.remove_prefix(1);
      continue;
    }
    if (letters.size() > 1) {
      return setOption(*option, letters.substr(1), state);
    }
    if (next == args.size()) {
      return "flag needs an argument: " + quoteLetter(static_cast<unsigned char>(letter)) +
             " in -" + std::string(letters);
    }
    return setOption(*option, args[next++], state);
  }
  return std::nullopt;
}

// Takes the arguments left to right; the first error ends the parsing.
ParseError parseArguments(const Arguments &args, ParseState &state) {
  for (std::size_t next = 0; next < args.size();) {
    const std::string &argument = args[next];
    if (argument == "--") {
      state.positionals.insert(state.positionals.end(), afterIndex(args, next), args.end());
      return std::nullopt;
    }
    if (!isOptionArgument(argument)) {
      state.positionals.push_back(argument);
      ++next;
      continue;
    }
    const ParseError error = argument[1] == '-' ? parseLongOption(args, next, state)
                                                : parseLetterGroup(args, next, state);
    if (error) {
      return error;
    }
  }
  return std::nullopt;
}

// Whether the option argument leaves its value to the next argument (`--exclude`, `-e`, `-he`).
bool takesSeparateValue(std::string_view argument) {
  if (argument.starts_with("--")) {
    const OptionDefinition *option = findLongOption(argument.substr(2));
    return option != nullptr && option->kind == OptionKind::StringList;
  }
  std::string_view letters = argument.substr(1);
  if (letters.starts_with(kTestGroupPrefix)) {
    return false;
  }
  for (; !letters.empty(); letters.remove_prefix(1)) {
    const OptionDefinition *option = findShorthand(letters.front());
    if (option == nullptr || (letters.size() > 2 && letters[1] == '=')) {
      return false;
    }
    if (option->kind == OptionKind::StringList) {
      return letters.size() == 1;
    }
  }
  return false;
}

// The first argument that is neither an option nor an option's separate value, before any "--".
std::optional<std::size_t> firstWord(const Arguments &args) {
  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string &argument = args[index];
    if (argument == "--") {
      return std::nullopt;
    }
    if (!isOptionArgument(argument)) {
      return index;
    }
    if (takesSeparateValue(argument)) {
      ++index;
    }
  }
  return std::nullopt;
}

std::string errorOutput(const std::string &text) {
  const std::string line = "Error: " + text + "\n";
  return line + usageText() + "\n" + line;
}

Outcome failure(const std::string &text) {
  return {"", errorOutput(text), 1, std::nullopt};
}

// The left part of an option's usage line: "  -e, --exclude strings", "      --sorted".
std::string usageLeftPart(const OptionDefinition &option) {
  std::string left = option.shorthand != '\0' ? std::string("  -") + option.shorthand + ", --"
                                              : std::string("      --");
  left += option.longName;
  if (option.kind == OptionKind::StringList) {
    left += " strings";
  }
  return left;
}

} // namespace

std::string usageText() {
  std::vector<const OptionDefinition *> options;
  for (const OptionDefinition &option : kOptions) {
    options.push_back(&option);
  }
  std::sort(options.begin(), options.end(),
            [](const OptionDefinition *a, const OptionDefinition *b) {
              return a->longName < b->longName;
            });
  std::size_t leftWidth = 0;
  for (const OptionDefinition *option : options) {
    leftWidth = std::max(leftWidth, usageLeftPart(*option).size());
  }
  // Help texts start three columns after the widest left part.
  std::string lines;
  for (const OptionDefinition *option : options) {
    const std::string left = usageLeftPart(*option);
    lines +=
        left + std::string(leftWidth - left.size() + 3, ' ') + std::string(option->help) + '\n';
  }
  lines.erase(lines.find_last_not_of(" \t\n") + 1);

  std::string useLine(kUseLine);
  if (!options.empty() && useLine.find("[flags]") == std::string::npos) {
    useLine += " [flags]";
  }
  return "Usage:\n  " + useLine + "\n\nFlags:\n" + lines + "\n";
}

std::string helpText() {
  return std::string(kShortDescription) + "\n\n" + usageText();
}

Outcome parseCommandLine(const std::vector<std::string> &args) {
  if (const std::optional<std::size_t> word = firstWord(args);
      word && isReservedWord(args[*word])) {
    return runReservedCommand(args[*word], Arguments(afterIndex(args, *word), args.end()));
  }
  ParseState state;
  if (const ParseError error = parseArguments(args, state)) {
    return failure(*error);
  }
  if (state.flag("help")) {
    return {helpText(), "", 0, std::nullopt};
  }
  if (state.positionals.size() != kExpectedPositionalCount) {
    return failure("accepts " + std::to_string(kExpectedPositionalCount) + " arg(s), received " +
                   std::to_string(state.positionals.size()));
  }
  return {"", "", 0, RunRequest{state.positionals.front(), state.flag("sorted")}};
}
