#include "bash_line.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utf8_encode.h"

// Written by hand after bash's and readline's own rules: no library reads a shell line, and
// completion must agree with this one shell byte for byte.

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// readline leaves these word-break characters in the text it replaces.
constexpr std::string_view kSpecialPrefixes = "$@";

bool contains(std::string_view set, char c) {
  return set.find(c) != std::string_view::npos;
}

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The index after the bracket that closes the one at `open`, or kNone when the line ends first.
std::size_t skipNested(std::string_view line, std::size_t open, char opening, char closing) {
  int depth = 0;
  for (std::size_t i = open; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == opening) {
      ++depth;
    } else if (line[i] == closing && --depth == 0) {
      return i + 1;
    }
  }
  return kNone;
}

std::size_t skipBackquoted(std::string_view line, std::size_t open) {
  for (std::size_t i = open + 1; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '`') {
      return i + 1;
    }
  }
  return kNone;
}

// Where an expansion starting at `at` ("$(", "${", "`", "<(") ends; kNone when it is still open.
std::size_t skipExpansion(std::string_view line, std::size_t at) {
  if (line[at] == '`') {
    return skipBackquoted(line, at);
  }
  const char opening = line[at + 1];
  return skipNested(line, at + 1, opening, opening == '(' ? ')' : '}');
}

bool opensExpansion(std::string_view line, std::size_t at) {
  return line[at] == '`' ||
         (at + 1 < line.size() && (line[at] == '$' || line[at] == '<' || line[at] == '>') &&
          (line[at + 1] == '(' || (line[at] == '$' && line[at + 1] == '{')));
}

// bash's answer, for every byte, to whether readline must take it as quoted: inside quotes or
// an expansion, or after a backslash.
std::vector<bool> quotedBytes(std::string_view line) {
  std::vector<bool> quoted(line.size(), false);
  std::size_t i = 0;
  auto markTo = [&](std::size_t end) {
    for (; i < end && i < line.size(); ++i) {
      quoted[i] = true;
    }
  };
  while (i < line.size()) {
    const char c = line[i];
    if (c == '\\') {
      if (i + 1 < line.size()) {
        quoted[i + 1] = true; // the backslash itself is not quoted
      }
      i += 2;
    } else if (c == '\'' || (c == '$' && i + 1 < line.size() && line[i + 1] == '\'')) {
      // In $'...' a backslash takes the next byte, a quote included.
      const bool ansi = c == '$';
      std::size_t end = i + (ansi ? 2 : 1);
      while (end < line.size() && line[end] != '\'') {
        end += ansi && line[end] == '\\' ? 2 : 1;
      }
      markTo(end + 1);
    } else if (c == '"') {
      std::size_t end = i + 1;
      for (; end < line.size() && line[end] != '"'; ++end) {
        end += line[end] == '\\' ? 1 : 0;
      }
      markTo(end + 1);
    } else if (opensExpansion(line, i)) {
      const std::size_t end = skipExpansion(line, i);
      markTo(end == kNone ? line.size() : end);
    } else {
      ++i;
    }
  }
  return quoted;
}

struct ReplacedPart {
  std::size_t start;
  char quote; // the quote readline found open, '\0' when none
};

// readline's search for the text it completes: from an unclosed quote, else from the last
// word-break character that bash does not take as quoted.
ReplacedPart readlineReplacedPart(std::string_view line, std::string_view wordBreaks,
                                  const std::vector<bool> &quoted) {
  const std::size_t end = line.size();
  bool foundQuote = false;
  bool passNext = false;
  char quote = '\0';
  std::size_t point = end;
  for (std::size_t scan = 0; scan < end; ++scan) {
    const char c = line[scan];
    if (passNext) {
      passNext = false;
    } else if (quote != '\'' && c == '\\') {
      passNext = true;
      foundQuote = true;
    } else if (quote != '\0') {
      if (c == quote) {
        quote = '\0';
        point = end;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      point = scan + 1;
      foundQuote = true;
    }
  }
  if (point == end && quote == '\0') {
    while (point > 0 && --point > 0) {
      if (contains(wordBreaks, line[point]) && !(foundQuote && quoted[point])) {
        break;
      }
    }
  }
  if (point < end && contains(wordBreaks, line[point]) && !(foundQuote && quoted[point]) &&
      !contains(kSpecialPrefixes, line[point])) {
    ++point;
  }
  return {point, quote};
}

int digitValue(char c, int base) {
  int value = 99;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < base ? value : -1;
}

// One backslash sequence of $'...' at the start of `at`; returns the bytes it takes, 0 when the
// line ends inside it.
std::size_t decodeAnsiEscape(std::string_view at, std::string &out) {
  if (at.size() < 2) {
    return 0;
  }
  static constexpr std::string_view kLetters = "abefnrtvE\\'\"?";
  static constexpr std::string_view kMeanings = "\a\b\x1B\f\n\r\t\v\x1B\\'\"?";
  const char letter = at[1];
  if (const std::size_t known = kLetters.find(letter); known != kNone) {
    out += kMeanings[known];
    return 2;
  }
  int base = 0;
  std::size_t first = 1;
  std::size_t maxDigits = 0;
  if (digitValue(letter, 8) >= 0) {
    base = 8, maxDigits = 3;
  } else if (letter == 'x') {
    base = 16, first = 2, maxDigits = 2;
  } else if (letter == 'u' || letter == 'U') {
    base = 16, first = 2, maxDigits = letter == 'u' ? 4 : 8;
  } else if (letter == 'c') {
    if (at.size() < 3) {
      return 0;
    }
    out += static_cast<char>(at[2] & 0x1F);
    return 3;
  } else {
    out += at.substr(0, 2);
    return 2;
  }
  std::uint32_t value = 0;
  std::size_t end = first;
  while (end < at.size() && end - first < maxDigits && digitValue(at[end], base) >= 0) {
    value = value * static_cast<std::uint32_t>(base) +
            static_cast<std::uint32_t>(digitValue(at[end], base));
    ++end;
  }
  if (end == at.size() && end - first < maxDigits) {
    return 0; // more digits may follow the cursor
  }
  if (end == first) {
    out += at.substr(0, 2);
    return 2;
  }
  if (letter == 'u' || letter == 'U') {
    appendUtf8(out, value);
  } else {
    out += static_cast<char>(value & 0xFF);
  }
  return end;
}

bool isAssignmentPrefix(std::string_view value) {
  const std::size_t equals = value.find('=');
  if (equals == kNone || equals == 0 || (value[0] >= '0' && value[0] <= '9')) {
    return false;
  }
  for (std::size_t i = 0; i < equals; ++i) {
    if (!isNameChar(value[i])) {
      return false;
    }
  }
  return true;
}

// One word as it is being read.
struct Word {
  std::string value;
  bool started = false;
  bool readable = true;
  bool tilde = false;         // begins with an unquoted "~"
  bool quotedInTilde = false; // something quoted before the tilde prefix's end
  bool slashSeen = false;
  bool braceOpen = false;
  std::size_t rawStart = 0;
};

class LineReader {
public:
  LineReader(std::string_view line, std::size_t replacedStart)
      : line_(line), replacedStart_(replacedStart) {}

  std::optional<BashLine> read();

private:
  void start(std::size_t at) {
    if (!word_.started) {
      word_.started = true;
      word_.rawStart = at;
    }
  }
  void quoting() {
    if (word_.tilde && !word_.slashSeen) {
      word_.quotedInTilde = true;
    }
  }
  void append(char c) {
    word_.value += c;
    word_.slashSeen = word_.slashSeen || c == '/';
  }
  void finishWord();
  void resetCommand() {
    finishWord();
    arguments_.clear();
    commandSeen_ = false;
    redirection_ = false;
  }
  // Reads the unquoted byte at i_; false when the line cannot be completed.
  bool readUnquoted();
  bool readRedirection();

  std::string_view line_;
  std::size_t replacedStart_;
  std::size_t i_ = 0;
  QuoteState state_ = QuoteState::None;
  Word word_;
  std::size_t generation_ = 0;
  std::vector<std::string> arguments_;
  bool commandSeen_ = false;
  bool redirection_ = false;
  // What the word meant where readline's replaced text starts.
  bool snapshotTaken_ = false;
  std::size_t snapshotGeneration_ = 0;
  std::string snapshotValue_;
  QuoteState snapshotState_ = QuoteState::None;
};

void LineReader::finishWord() {
  if (!word_.started) {
    return;
  }
  if (redirection_) {
    redirection_ = false;
  } else if (!commandSeen_) {
    commandSeen_ = !isAssignmentPrefix(word_.value);
  } else {
    arguments_.push_back(word_.value);
  }
  word_ = Word{};
  ++generation_;
}

bool LineReader::readRedirection() {
  const std::string_view rest = line_.substr(i_);
  static constexpr std::string_view kOperators[] = {"&>>", "<<<", "<<-", "&>", "<<", "<>",
                                                    "<&",  ">>",  ">|",  ">&", "<",  ">"};
  for (const std::string_view op : kOperators) {
    if (rest.starts_with(op)) {
      // A file-descriptor number or {name} just before it belongs to the operator. Only a
      // started word is looked at: a line of operators alone stays linear.
      const std::string_view typed =
          word_.started ? line_.substr(word_.rawStart, i_ - word_.rawStart) : std::string_view();
      const bool number =
          !typed.empty() && typed.find_first_not_of("0123456789") == std::string_view::npos;
      const bool named = typed.size() > 2 && typed.front() == '{' && typed.back() == '}';
      if (number || named) {
        word_ = Word{};
        ++generation_;
      } else {
        finishWord();
      }
      redirection_ = true;
      i_ += op.size();
      return true;
    }
  }
  return false;
}

bool LineReader::readUnquoted() {
  const char c = line_[i_];
  const char next = i_ + 1 < line_.size() ? line_[i_ + 1] : '\0';
  if (c == ' ' || c == '\t') {
    finishWord();
    ++i_;
  } else if (c == '\n' || c == ';' || ((c == '|' || c == '&') && next != '>')) {
    resetCommand();
    ++i_;
  } else if (opensExpansion(line_, i_)) {
    start(i_);
    word_.readable = false;
    const std::size_t end = skipExpansion(line_, i_);
    if (end == kNone) {
      return false; // the cursor is inside it
    }
    word_.value += line_.substr(i_, end - i_);
    i_ = end;
  } else if (c == '<' || c == '>' || c == '&') {
    readRedirection();
  } else if (c == '(' || c == ')') {
    if (!word_.started) {
      resetCommand();
      ++i_;
      return true;
    }
    word_.readable = false; // a pattern of extglob, or a syntax error
    const std::size_t end = skipNested(line_, i_, '(', ')');
    if (end == kNone) {
      return false;
    }
    word_.value += line_.substr(i_, end - i_);
    i_ = end;
  } else if (c == '#' && !word_.started) {
    const std::size_t end = line_.find('\n', i_);
    if (end == kNone) {
      return false; // the cursor is in a comment
    }
    i_ = end;
  } else if (c == '\\') {
    start(i_);
    quoting();
    if (next == '\0') {
      return false;
    }
    if (next != '\n') {
      append(next);
    }
    i_ += 2;
  } else if (c == '\'' || c == '"' || (c == '$' && (next == '\'' || next == '"'))) {
    start(i_);
    quoting();
    const char quote = c == '$' ? next : c;
    state_ =
        quote == '"' ? QuoteState::Double : (c == '$' ? QuoteState::AnsiC : QuoteState::Single);
    i_ += c == '$' ? 2 : 1;
  } else {
    start(i_);
    if (c == '$' || c == '*' || c == '?' || c == '[' || c == '!' || c == '`' ||
        (c == '}' && word_.braceOpen) ||
        (c == '~' && !word_.value.empty() && contains("=:", word_.value.back()) &&
         isAssignmentPrefix(word_.value))) {
      word_.readable = false;
    }
    if (c == '~' && word_.value.empty() && i_ == word_.rawStart) {
      word_.tilde = true;
    }
    word_.braceOpen = word_.braceOpen || c == '{';
    append(c);
    ++i_;
  }
  return true;
}

std::optional<BashLine> LineReader::read() {
  while (i_ < line_.size()) {
    if (i_ == replacedStart_) {
      snapshotTaken_ = true;
      snapshotGeneration_ = generation_;
      snapshotValue_ = word_.value;
      snapshotState_ = state_;
    }
    const char c = line_[i_];
    switch (state_) {
    case QuoteState::None:
      if (!readUnquoted()) {
        return std::nullopt;
      }
      break;
    case QuoteState::Single:
      if (c == '\'') {
        state_ = QuoteState::None;
      } else {
        append(c);
      }
      ++i_;
      break;
    case QuoteState::AnsiC:
      if (c == '\'') {
        state_ = QuoteState::None;
        ++i_;
      } else if (c == '\\') {
        std::string decoded;
        const std::size_t taken = decodeAnsiEscape(line_.substr(i_), decoded);
        if (taken == 0) {
          return std::nullopt;
        }
        for (const char byte : decoded) {
          append(byte);
        }
        i_ += taken;
      } else {
        append(c);
        ++i_;
      }
      break;
    case QuoteState::Double:
      if (c == '"') {
        state_ = QuoteState::None;
        ++i_;
      } else if (c == '\\' && i_ + 1 < line_.size() && contains("$`\"\\\n", line_[i_ + 1])) {
        if (line_[i_ + 1] != '\n') {
          append(line_[i_ + 1]);
        }
        i_ += 2;
      } else if (c == '\\' && i_ + 1 == line_.size()) {
        return std::nullopt;
      } else if ((c == '$' || c == '`') && opensExpansion(line_, i_)) {
        // Only "$(", "${" and "`": "<(" is plain text in double quotes.
        word_.readable = false;
        const std::size_t end = skipExpansion(line_, i_);
        if (end == kNone) {
          return std::nullopt;
        }
        word_.value += line_.substr(i_, end - i_);
        i_ = end;
      } else {
        word_.readable = word_.readable && c != '$' && c != '!';
        append(c);
        ++i_;
      }
      break;
    }
  }
  if (replacedStart_ == line_.size()) {
    snapshotTaken_ = true;
    snapshotGeneration_ = generation_;
    snapshotValue_ = word_.value;
    snapshotState_ = state_;
  }
  if (!commandSeen_ || !snapshotTaken_ || snapshotGeneration_ != generation_) {
    return std::nullopt;
  }
  BashLine result;
  result.arguments = std::move(arguments_);
  result.current = word_.value;
  result.currentReadable = word_.readable;
  result.redirectionTarget = redirection_;
  result.tildePrefix = word_.tilde && !word_.quotedInTilde;
  result.replacedStart = replacedStart_;
  result.keptValue = snapshotValue_;
  result.stateAtReplaced = snapshotState_;
  result.stateAtEnd = state_;
  return result;
}

void appendOctal(std::string &out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

} // namespace

std::optional<BashLine> readBashLine(std::string_view line, std::string_view wordBreaks) {
  const std::vector<bool> quoted = quotedBytes(line);
  const ReplacedPart replaced = readlineReplacedPart(line, wordBreaks, quoted);
  std::optional<BashLine> result = LineReader(line, replaced.start).read();
  if (!result) {
    return result;
  }
  // readline closes the quote it found after a single candidate: it must be bash's open one.
  const QuoteState expected = replaced.quote == '"'    ? QuoteState::Double
                              : replaced.quote == '\'' ? QuoteState::Single
                                                       : QuoteState::None;
  QuoteState actual = result->stateAtEnd;
  if (actual == QuoteState::AnsiC) {
    actual = QuoteState::Single;
  }
  if (actual != expected) {
    return std::nullopt;
  }
  return result;
}

std::string quoteForBash(std::string_view text, QuoteState state) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    switch (state) {
    case QuoteState::None:
      if (isControl(byte)) {
        out += "$'";
        appendOctal(out, byte);
        out += '\'';
      } else if (contains(" \t\\'\"`$&;|<>()*?[]{}!#^", c) ||
                 (c == '~' && (i == 0 || contains("=:", text[i - 1])))) {
        out += '\\';
        out += c;
      } else {
        out += c;
      }
      break;
    case QuoteState::Single:
      if (c == '\'') {
        out += "'\\''";
      } else if (isControl(byte)) {
        out += "'$'";
        appendOctal(out, byte);
        out += "''";
      } else {
        out += c;
      }
      break;
    case QuoteState::Double:
      if (contains("$`\"\\", c)) {
        out += '\\';
        out += c;
      } else if (c == '!') {
        out += "\"'!'\"";
      } else if (isControl(byte)) {
        out += "\"$'";
        appendOctal(out, byte);
        out += "'\"";
      } else {
        out += c;
      }
      break;
    case QuoteState::AnsiC:
      if (c == '\\') {
        out += "\\\\";
      } else if (isControl(byte) || c == '!' || c == '\'') {
        // Not \': readline, which knows no $'...', would take that quote as the closing one.
        appendOctal(out, byte);
      } else {
        out += c;
      }
      break;
    }
  }
  return out;
}
