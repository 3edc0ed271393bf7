/*
 * Turns the argument list into one Outcome: a reserved command, error output, the help text or a
 * run request. The list is first scanned only to find a reserved word, with errors ignored;
 * otherwise parseArguments scans it again and feeds the words through takeWord into a ParseState.
 * Errors travel back as the unexpected side of ParseStep and become printed text in failure. The
 * usage text is built from kOptions, the table that the scanner reads by default, so the options
 * accepted and listed agree.
 */
#include "arguments.h"

#include <algorithm>
#include <cstddef>
#include <expected>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "argument_scanner.h"
#include "arguments_internal.h"
#include "error_quoting.h"
#include "list_reader.h"
#include "options.h"
#include "outcome.h"

// Written by hand: the grammar, the boolean reader and every text are fixed byte for byte.

namespace {

constexpr std::string_view kUseLine = "sealprint [file]";
constexpr std::string_view kShortDescription = "Calculate SHA256 checksum of tar files";
constexpr std::size_t kExpectedPositionalCount = 1;

using Arguments = std::vector<std::string>;
// Nothing, or the error text that ends the parsing.
using ParseStep = std::expected<void, std::string>;

// The position comes from the address, so option must be an element of kOptions itself; a copy or
// an entry of another table has no index here.
std::size_t optionIndex(const OptionDefinition &option) {
  return static_cast<std::size_t>(&option - std::begin(kOptions));
}

// --- the boolean reader ------------------------------------------------------------------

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

// --- the options' storage ------------------------------------------------------------------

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

[[nodiscard]] ParseStep setOption(const OptionDefinition &option, std::string_view value,
                                  ParseState &state) {
  OptionValue &stored = state.values[optionIndex(option)];
  if (option.kind == OptionKind::Boolean) {
    const std::optional<bool> parsed = readBoolean(value);
    if (!parsed) {
      return std::unexpected(invalidValue(value, option, booleanReaderMessage(value)));
    }
    stored.flag = *parsed;
  } else {
    std::expected<std::vector<std::string>, std::string> fields = readListValue(value);
    if (!fields) {
      return std::unexpected(invalidValue(value, option, fields.error()));
    }
    // The first use of a list option drops the default, and later uses append: after -e a,b
    // --exclude c the fields of both are kept in order.
    if (!stored.given) {
      stored.list.clear();
    }
    stored.list.insert(stored.list.end(), std::make_move_iterator(fields->begin()),
                       std::make_move_iterator(fields->end()));
  }
  // Reached only after the value was read without error, so a rejected value leaves the stored one
  // and this mark as they were.
  stored.given = true;
  return {};
}

// --- the grammar ---------------------------------------------------------------------------

Arguments::const_iterator afterIndex(const Arguments &args, std::size_t index) {
  // For the last index this is the end, which gives a reserved command with nothing after it an
  // empty rest.
  return std::next(args.begin(), static_cast<std::ptrdiff_t>(index + 1));
}

// Takes the arguments left to right; the first error ends the parsing.
[[nodiscard]] ParseStep parseArguments(const Arguments &args, ParseState &state) {
  for (ArgumentScanner scanner(args); !scanner.atEnd();) {
    if (ParseStep step = takeWord(scanner.scan(), state); !step) {
      return step;
    }
  }
  return {};
}

std::string errorOutput(const std::string &text) {
  // The error line stands both before and after the usage text. usageText already ends in a line
  // feed, so the one added below makes an empty line between them.
  const std::string line = "Error: " + text + "\n";
  return line + usageText() + "\n" + line;
}

Outcome failure(const std::string &text) {
  return {.standardError = errorOutput(text), .exitStatus = 1};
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

std::string optionLines(std::span<const OptionDefinition> options) {
  std::size_t leftWidth = 0;
  for (const OptionDefinition &option : options) {
    leftWidth = std::max(leftWidth, usageLeftPart(option).size());
  }
  // Help texts start three columns after the widest left part.
  std::string lines;
  for (const OptionDefinition &option : options) {
    const std::string left = usageLeftPart(option);
    // If the widest part is that of --exclude, 23 characters with its indent, the 14 of --sorted
    // get 23 - 14 + 3 = 12 blanks.
    lines += left + std::string(leftWidth - left.size() + 3, ' ') + std::string(option.help) + '\n';
  }
  // For an empty table nothing is found, npos + 1 wraps to 0, and erasing from 0 leaves the string
  // empty.
  lines.erase(lines.find_last_not_of(" \t\n") + 1);
  return lines;
}

// The options in the table's order, which is by long name.
std::string usageText() {
  const std::string lines = optionLines(kOptions);
  std::string useLine(kUseLine);
  if (useLine.find("[flags]") == std::string::npos) {
    useLine += " [flags]";
  }
  return "Usage:\n  " + useLine + "\n\nFlags:\n" + lines + "\n";
}

std::string helpText() {
  return std::string(kShortDescription) + "\n\n" + usageText();
}

bool ParseState::flag(KnownOption option) const {
  return values[option.index()].flag;
}

ParseStep takeWord(const ScannedWord &word, ParseState &state) {
  // Covers words after the separator too, which the scanner also marks Positional. The text is
  // copied, as the scanned word holds only a view.
  if (word.kind == WordKind::Positional) {
    state.positionals.emplace_back(word.text);
  }
  for (const OptionSetting &setting : word.settings) {
    if (ParseStep step = setOption(*setting.option, setting.value, state); !step) {
      return step;
    }
  }
  // Tested after the settings are stored, so -hx has already set help when its error is returned.
  if (!word.error.empty()) {
    return std::unexpected(word.error);
  }
  return {};
}

std::optional<std::size_t> reservedWordIndex(std::span<const std::string> args) {
  for (ArgumentScanner scanner(args); !scanner.atEnd();) {
    const std::size_t index = scanner.position();
    const ScannedWord word = scanner.scan();
    if (word.kind == WordKind::Separator) {
      return std::nullopt;
    }
    // The first positional word decides alone. In data.tar completion the second word is an
    // ordinary argument; in -e completion data.tar the scanner reports completion as a value and
    // it is passed over.
    if (word.kind == WordKind::Positional) {
      return isReservedWord(word.text) ? std::optional(index) : std::nullopt;
    }
  }
  return std::nullopt;
}

Outcome parseCommandLine(const std::vector<std::string> &args) {
  // Has to come before the parsing, which would count the reserved command's own words as
  // positionals and judge its options against kOptions.
  if (const std::optional<std::size_t> word = reservedWordIndex(args)) {
    return {.reserved = ReservedCommand{.word = args[*word],
                                        .rest = Arguments(afterIndex(args, *word), args.end())}};
  }
  ParseState state;
  if (const ParseStep parsed = parseArguments(args, state); !parsed) {
    return failure(parsed.error());
  }
  // Help beats a wrong number of positionals, though not a parse error, which has already
  // returned.
  if (state.flag("help")) {
    return {.standardOutput = helpText()};
  }
  if (state.positionals.size() != kExpectedPositionalCount) {
    return failure("accepts " + std::to_string(kExpectedPositionalCount) + " arg(s), received " +
                   std::to_string(state.positionals.size()));
  }
  return {.run = RunRequest{.filePath = state.positionals.front()}};
}
