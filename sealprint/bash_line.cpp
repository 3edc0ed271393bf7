#include "bash_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utf8.h"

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

// The end of the quotes or the expansion that readline's quoting sees begin at `at` ("'",
// "$'", "\"", "$(", "${", "`", "<(", ">("): `at` when none begins there, kNone when it stays
// open to the end of the line.
std::size_t quotedRunEnd(std::string_view line, std::size_t at) {
  const char c = line[at];
  const bool ansi = c == '$' && at + 1 < line.size() && line[at + 1] == '\'';
  if (c == '\'' || ansi) {
    // In $'...' a backslash takes the next byte, a quote included.
    std::size_t end = at + (ansi ? 2 : 1);
    while (end < line.size() && line[end] != '\'') {
      end += ansi && line[end] == '\\' ? 2 : 1;
    }
    return end < line.size() ? end + 1 : kNone;
  }
  if (c == '"') {
    std::size_t end = at + 1;
    for (; end < line.size() && line[end] != '"'; ++end) {
      end += line[end] == '\\' ? 1 : 0;
    }
    return end < line.size() ? end + 1 : kNone;
  }
  return opensExpansion(line, at) ? skipExpansion(line, at) : at;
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
// line ends inside it or it cannot be completed.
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
    // bash's lexer pairs each backslash with the byte after it, so a quote right after `\c` or
    // `\c\` ends or keeps the quotes where this decoding would not; `\c\\` is decoded
    // differently by bash 3.2 and 5.2. None of them is completed.
    const std::string_view after = at.substr(2);
    if (after.empty() || after.starts_with('\'') || after.starts_with("\\'") ||
        after.starts_with("\\\\")) {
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

// How the reader takes a byte outside quotes. A class names the byte's first meaning; the byte
// after it settles the rest (`$(` against `$'`, `&>` against `&`).
enum class UnquotedByte : unsigned char {
  Plain,      // part of the word
  Blank,      // ends the word
  Separator,  // ends the command
  Pipe,       // `|` and `&` end the command, but `&>` redirects and `|>` is text
  Angle,      // a redirection, or `<(`/`>(`
  Paren,      // a subshell's bracket, or an extglob pattern inside a word
  Hash,       // a comment at a word's start
  Backslash,  // quotes the next byte
  Quote,      // opens single or double quotes
  Dollar,     // `$(`, `${`, `$'`, `$"`, or a parameter
  Backquote,  // a command substitution
  Pattern,    // a glob or history character: the word needs an expansion
  Tilde,      // a tilde prefix at a word's start; after an assignment's `=` or `:`, an expansion
  BraceOpen,  // may begin a brace expansion that a `}` completes
  BraceClose, // completes a brace expansion that a `{` began
};

constexpr std::array<UnquotedByte, 256> kUnquotedBytes = [] {
  std::array<UnquotedByte, 256> table{};
  const auto set = [&table](std::string_view bytes, UnquotedByte meaning) {
    for (const char byte : bytes) {
      table[static_cast<unsigned char>(byte)] = meaning;
    }
  };
  set(" \t", UnquotedByte::Blank);
  set("\n;", UnquotedByte::Separator);
  set("|&", UnquotedByte::Pipe);
  set("<>", UnquotedByte::Angle);
  set("()", UnquotedByte::Paren);
  set("#", UnquotedByte::Hash);
  set("\\", UnquotedByte::Backslash);
  set("'\"", UnquotedByte::Quote);
  set("$", UnquotedByte::Dollar);
  set("`", UnquotedByte::Backquote);
  set("*?[!", UnquotedByte::Pattern);
  set("~", UnquotedByte::Tilde);
  set("{", UnquotedByte::BraceOpen);
  set("}", UnquotedByte::BraceClose);
  return table;
}();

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
  // The size of the plain variable reference that begins the word ("$NAME/", "${NAME}/", in
  // double quotes too), kept as typed for its value to be put in; 0 when none.
  std::size_t variableSize = 0;
  // The first "!" inside double quotes, which history expansion takes when the line runs.
  std::size_t firstBang = std::string_view::npos;
};

// A place in the last word where the reader began a step, and what the word meant before it:
// readline's replaced text must start at one, else bash and readline cut the word apart.
struct StepStart {
  std::size_t at;
  std::size_t valueSize;
  QuoteState state;
};

// bash's reading of the whole line, once: the words, and for every byte whether readline must
// take it as quoted (inside quotes or an expansion, or after a backslash).
struct LineReading {
  std::vector<std::string> arguments;
  Word word;
  QuoteState state;
  bool redirectionTarget;
  std::vector<StepStart> stepsInWord;
  std::vector<bool> quoted;
};

class LineReader {
public:
  explicit LineReader(std::string_view line) : line_(line), quoted_(line.size(), false) {}

  std::optional<LineReading> read() &&;

private:
  void start() {
    if (!word_.started) {
      word_.started = true;
      word_.rawStart = i_;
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
  // Takes `size` bytes into the word as they are typed, all of them quoted to readline.
  void takeQuoted(std::size_t size) {
    word_.value += line_.substr(i_, size);
    markQuoted(i_, i_ + size);
    i_ += size;
  }
  void markQuoted(std::size_t from, std::size_t to) {
    std::fill(quoted_.begin() + static_cast<std::ptrdiff_t>(from),
              quoted_.begin() + static_cast<std::ptrdiff_t>(to), true);
  }
  void newWord() {
    word_ = Word{};
    stepsInWord_.clear();
  }
  void finishWord();
  void resetCommand() {
    finishWord();
    arguments_.clear();
    commandSeen_ = false;
    redirection_ = false;
  }
  char next() const { return i_ + 1 < line_.size() ? line_[i_ + 1] : '\0'; }
  // Each reads the byte at i_ in its quoting; false when the line cannot be completed.
  bool readUnquoted();
  bool readSingle();
  bool readAnsiC();
  bool readDouble();
  bool readExpansion();
  bool readComment();
  // Passes over text up to `end` that bash's parser takes whole and unquoted.
  bool skipText(std::size_t end);
  bool readRedirection();
  void openQuote(std::size_t openingSize, QuoteState state);
  bool readLeadingVariable();

  std::string_view line_;
  std::vector<bool> quoted_;
  std::size_t i_ = 0;
  QuoteState state_ = QuoteState::None;
  Word word_;
  std::vector<StepStart> stepsInWord_;
  std::vector<std::string> arguments_;
  bool commandSeen_ = false;
  bool redirection_ = false;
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
  newWord();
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
        newWord();
      } else {
        finishWord();
      }
      redirection_ = true;
      i_ += op.size();
      // bash takes `(` after an operator as a syntax error, where readline's quoting sees a
      // process substitution begin at the operator's last byte.
      return i_ == line_.size() || line_[i_] != '(';
    }
  }
  return true;
}

// The size of "$NAME" or "${NAME}" at `at` when a "/" follows it: a reference to a variable's
// value alone, which completion may put in. 0 for anything else ("$1", "${x:-y}", "${!x}").
std::size_t plainVariableSize(std::string_view line, std::size_t at) {
  const auto nameStart = [](char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
  };
  const auto nameByte = [&](char c) {
    return nameStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
  };
  const bool braced = at + 1 < line.size() && line[at + 1] == '{';
  std::size_t end = at + (braced ? 2 : 1);
  if (end >= line.size() || !nameStart(line[end])) {
    return 0;
  }
  while (end < line.size() && nameByte(line[end])) {
    ++end;
  }
  if (braced) {
    if (end >= line.size() || line[end] != '}') {
      return 0;
    }
    ++end;
  }
  return end < line.size() && line[end] == '/' ? end - at : 0;
}

// A plain variable reference at i_ that begins the word, taken as typed.
bool LineReader::readLeadingVariable() {
  const bool wordStart =
      state_ == QuoteState::None
          ? !word_.started
          : word_.value.empty() && i_ == word_.rawStart + 1 && line_[word_.rawStart] == '"';
  const std::size_t size = wordStart ? plainVariableSize(line_, i_) : 0;
  if (size == 0) {
    return false;
  }
  start();
  word_.variableSize = size;
  word_.value += line_.substr(i_, size);
  if (state_ != QuoteState::None) {
    markQuoted(i_, i_ + size);
  }
  i_ += size;
  return true;
}

// "$(", "${", "`", "<(" or ">(" at i_, taken whole; false when the cursor is inside it.
bool LineReader::readExpansion() {
  start();
  word_.readable = false;
  const std::size_t end = skipExpansion(line_, i_);
  if (end == kNone) {
    return false;
  }
  takeQuoted(end - i_);
  return true;
}

bool LineReader::readComment() {
  const std::size_t end = line_.find('\n', i_);
  if (end == kNone) {
    return false; // the cursor is in the comment
  }
  return skipText(end);
}

bool LineReader::skipText(std::size_t end) {
  // readline's quoting reads this text as any other: what it takes as quoted here must close
  // inside it, or the two readings part ways from here on.
  while (i_ < end) {
    if (line_[i_] == '\\') {
      if (i_ + 1 < line_.size()) {
        quoted_[i_ + 1] = true;
      }
      i_ += 2;
      continue;
    }
    const std::size_t runEnd = quotedRunEnd(line_, i_);
    if (runEnd == kNone || runEnd > end) {
      return false;
    }
    markQuoted(i_, runEnd);
    i_ = std::max(runEnd, i_ + 1);
  }
  i_ = end;
  return true;
}

void LineReader::openQuote(std::size_t openingSize, QuoteState state) {
  start();
  quoting();
  // readline sees the `$` of `$'` as quoted, but not that of `$"`.
  markQuoted(state == QuoteState::Double ? i_ + openingSize - 1 : i_, i_ + openingSize);
  state_ = state;
  i_ += openingSize;
}

bool LineReader::readUnquoted() {
  const char c = line_[i_];
  switch (kUnquotedBytes[static_cast<unsigned char>(c)]) {
  case UnquotedByte::Blank:
    finishWord();
    ++i_;
    return true;
  case UnquotedByte::Separator:
    resetCommand();
    ++i_;
    return true;
  case UnquotedByte::Pipe:
    if (next() != '>') {
      resetCommand();
      ++i_;
    } else if (c == '&') {
      return readRedirection();
    } else {
      start();
      append(c);
      ++i_;
    }
    return true;
  case UnquotedByte::Angle:
    if (next() == '(') {
      return readExpansion();
    }
    return readRedirection();
  case UnquotedByte::Paren: {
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
    return skipText(end);
  }
  case UnquotedByte::Hash:
    if (!word_.started) {
      return readComment();
    }
    break;
  case UnquotedByte::Backslash:
    if (next() == '\n') {
      // A line continuation, gone before bash splits the line: it starts no word.
      quoted_[i_ + 1] = true;
      i_ += 2;
      return true;
    }
    start();
    quoting();
    if (next() == '\0') {
      return false;
    }
    append(next());
    quoted_[i_ + 1] = true;
    i_ += 2;
    return true;
  case UnquotedByte::Quote:
    openQuote(1, c == '"' ? QuoteState::Double : QuoteState::Single);
    return true;
  case UnquotedByte::Dollar:
    if (readLeadingVariable()) {
      return true;
    }
    if (next() == '(' || next() == '{') {
      return readExpansion();
    }
    if (next() == '\'' || next() == '"') {
      openQuote(2, next() == '"' ? QuoteState::Double : QuoteState::AnsiC);
      return true;
    }
    word_.readable = false;
    break;
  case UnquotedByte::Backquote:
    return readExpansion();
  case UnquotedByte::Pattern:
    word_.readable = false;
    break;
  case UnquotedByte::Tilde:
    if (!word_.started) {
      word_.tilde = true;
    } else if (!word_.value.empty() && contains("=:", word_.value.back()) &&
               isAssignmentPrefix(word_.value)) {
      word_.readable = false;
    }
    break;
  case UnquotedByte::BraceOpen:
    word_.braceOpen = true;
    break;
  case UnquotedByte::BraceClose:
    word_.readable = word_.readable && !word_.braceOpen;
    break;
  case UnquotedByte::Plain:
    break;
  }
  start();
  append(c);
  ++i_;
  return true;
}

bool LineReader::readSingle() {
  const char c = line_[i_];
  if (c == '\'') {
    state_ = QuoteState::None;
  } else {
    append(c);
  }
  quoted_[i_++] = true;
  return true;
}

bool LineReader::readAnsiC() {
  const char c = line_[i_];
  if (c == '\'') {
    state_ = QuoteState::None;
    quoted_[i_++] = true;
    return true;
  }
  if (c != '\\') {
    append(c);
    quoted_[i_++] = true;
    return true;
  }
  std::string decoded;
  const std::size_t taken = decodeAnsiEscape(line_.substr(i_), decoded);
  if (taken == 0) {
    return false;
  }
  for (const char byte : decoded) {
    append(byte);
  }
  markQuoted(i_, i_ + taken);
  i_ += taken;
  return true;
}

bool LineReader::readDouble() {
  const char c = line_[i_];
  if (c == '"') {
    state_ = QuoteState::None;
  } else if (c == '\\' && i_ + 1 == line_.size()) {
    return false;
  } else if (c == '\\' && contains("$`\"\\\n", next())) {
    if (next() != '\n') {
      append(next());
    }
    markQuoted(i_, i_ + 2);
    i_ += 2;
    return true;
  } else if (c == '$' && readLeadingVariable()) {
    return true;
  } else if ((c == '$' || c == '`') && opensExpansion(line_, i_)) {
    // Only "$(", "${" and "`": "<(" is plain text in double quotes. readline's quoting ends the
    // double quotes at the first `"` inside the expansion, where bash's parser reads on; such a
    // line is not completed.
    const std::size_t end = skipExpansion(line_, i_);
    if (end != kNone && line_.substr(i_, end - i_).contains('"')) {
      return false;
    }
    return readExpansion();
  } else {
    word_.readable = word_.readable && c != '$';
    if (c == '!' && word_.firstBang == kNone) {
      word_.firstBang = i_;
    }
    append(c);
  }
  quoted_[i_++] = true;
  return true;
}

std::optional<LineReading> LineReader::read() && {
  while (i_ < line_.size()) {
    stepsInWord_.push_back({i_, word_.value.size(), state_});
    bool readOn = false;
    switch (state_) {
    case QuoteState::None:
      readOn = readUnquoted();
      break;
    case QuoteState::Single:
      readOn = readSingle();
      break;
    case QuoteState::AnsiC:
      readOn = readAnsiC();
      break;
    case QuoteState::Double:
      readOn = readDouble();
      break;
    }
    if (!readOn) {
      return std::nullopt;
    }
  }
  stepsInWord_.push_back({i_, word_.value.size(), state_});
  if (!commandSeen_) {
    return std::nullopt;
  }
  return LineReading{std::move(arguments_), std::move(word_),        state_,
                     redirection_,          std::move(stepsInWord_), std::move(quoted_)};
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

void appendOctal(std::string &out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

} // namespace

std::optional<BashLine> readBashLine(std::string_view line, std::string_view wordBreaks) {
  std::optional<LineReading> read = LineReader(line).read();
  if (!read) {
    return std::nullopt;
  }
  const ReplacedPart replaced = readlineReplacedPart(line, wordBreaks, read->quoted);
  // readline's text must start where the reader began a step in the word under the cursor.
  const auto kept = std::ranges::lower_bound(read->stepsInWord, replaced.start, {}, &StepStart::at);
  if (kept == read->stepsInWord.end() || kept->at != replaced.start) {
    return std::nullopt;
  }
  // readline closes the quote it found after a single candidate: it must be bash's open one.
  const QuoteState expected = replaced.quote == '"'    ? QuoteState::Double
                              : replaced.quote == '\'' ? QuoteState::Single
                                                       : QuoteState::None;
  const QuoteState actual = read->state == QuoteState::AnsiC ? QuoteState::Single : read->state;
  if (actual != expected) {
    return std::nullopt;
  }
  BashLine result;
  result.arguments = std::move(read->arguments);
  result.current = std::move(read->word.value);
  // A "!" in double quotes in the replaced text is written anew by the candidate, outside the
  // quotes; one before that text would still be taken by history expansion.
  const std::size_t bang = read->word.firstBang;
  result.currentReadable = read->word.readable && (bang == kNone || bang >= replaced.start);
  result.typedTextStays = bang == kNone;
  result.redirectionTarget = read->redirectionTarget;
  result.tildePrefix = read->word.tilde && !read->word.quotedInTilde;
  result.variableSize = read->word.variableSize;
  result.replacedStart = replaced.start;
  result.keptValue = result.current.substr(0, kept->valueSize);
  result.stateAtReplaced = kept->state;
  result.stateAtEnd = read->state;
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
