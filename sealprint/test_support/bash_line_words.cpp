// Prints the words that readBashLine finds in each line of its standard input (lines end in NUL,
// as they may hold line feeds), for a comparison with what bash passes a command. Per line:
// "-" when the reader gives no answer or calls a word unreadable, else "+" and the words, each
// ended by NUL, then the quote that closes the last word (empty when none is open); byte 1 ends
// the record (words may hold line feeds).

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bash_line.h"

namespace {

constexpr std::string_view kWordBreaks = " \t\n\"'@><=;|&(:";

// A redirection's file is no word of the command, and bash expands a tilde prefix and a leading
// variable.
bool readable(const BashLine &read) {
  return read.currentReadable && !read.tildePrefix && !read.redirectionTarget &&
         read.variableSize == 0;
}

// The line's words, each of them readable. The reader judges only the word under the cursor, so
// each word before it is judged in the cuts of the line that end inside it and read the words
// before it as the whole line does; a word that no such cut reads whole is not known readable.
std::optional<BashLine> readableWords(std::string_view line) {
  const std::optional<BashLine> whole = readBashLine(line, kWordBreaks);
  if (!whole || !readable(*whole)) {
    return std::nullopt;
  }
  const std::vector<std::string> &words = whole->arguments;
  std::vector<std::optional<bool>> judged(words.size());
  for (std::size_t end = 0; end < line.size(); ++end) {
    const std::optional<BashLine> cut = readBashLine(line.substr(0, end), kWordBreaks);
    if (!cut) {
      continue;
    }
    const std::size_t k = cut->arguments.size();
    if (k < words.size() && cut->current == words[k] &&
        std::equal(cut->arguments.begin(), cut->arguments.end(), words.begin())) {
      judged[k] = readable(*cut);
    }
  }
  for (const std::optional<bool> &word : judged) {
    if (word != true) {
      return std::nullopt;
    }
  }
  return whole;
}

std::string_view closingQuote(QuoteState state) {
  switch (state) {
  case QuoteState::None:
    return "";
  case QuoteState::Double:
    return "\"";
  case QuoteState::Single:
  case QuoteState::AnsiC:
    return "'";
  }
  return "";
}

} // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line, '\0')) {
    const std::optional<BashLine> read = readableWords(line);
    if (!read) {
      std::cout << "-\1";
      continue;
    }
    std::cout << '+';
    for (const std::string &word : read->arguments) {
      std::cout << word << '\0';
    }
    std::cout << read->current << '\0' << closingQuote(read->stateAtEnd) << '\1';
  }
  return 0;
}
