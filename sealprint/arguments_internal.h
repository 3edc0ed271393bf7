#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "argument_scanner.h"
#include "options.h"

// The parser's own steps, for arguments.cpp and for the checkers that must read words exactly as
// the parser does (the option-values fuzzer); nothing else in the program includes this header.

// The first argument that is neither an option nor an option's separate value, before any "--",
// when it names a reserved command; errors are passed over.
std::optional<std::size_t> reservedWordIndex(std::span<const std::string> args);

// One option's value as the parser has read it.
struct OptionValue {
  bool given = false; // the first occurrence of a list replaces the default, later ones append
  bool flag = false;
  std::vector<std::string> list;
};

// What the parser has read so far: each option's value, in the order of kOptions, and the
// positional words.
struct ParseState {
  std::array<OptionValue, std::size(kOptions)> values;
  std::vector<std::string> positionals;

  bool flag(KnownOption option) const;
};

// The parser's step over one scanned word: stores what the word gives, or returns the error that
// ends the parsing at it. A checker that must read words as the parser does calls it too.
[[nodiscard]] std::expected<void, std::string> takeWord(const ScannedWord &word, ParseState &state);
