#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

// How the grammar reads each argument word. The parser, the look for a reserved first word and
// completion all read words through this one scanner, so they cannot disagree about which words
// are options and which are option values.

enum class WordKind {
  Positional,
  Separator,    // "--", which makes every later word positional
  Option,       // a long option or a group of letters
  OptionValue,  // the word after an option that leaves its value to the next word
  SkippedGroup, // -test.*, which belongs to test harnesses
};

// One value given to an option: the text joined to it or the next word, or "true" for a boolean
// named alone.
struct OptionSetting {
  const OptionDefinition *option;
  std::string_view value;
};

struct ScannedWord {
  WordKind kind = WordKind::Positional;
  std::string_view text;
  bool afterSeparator = false;
  // Option and OptionValue words: the values they give, in order.
  std::vector<OptionSetting> settings;
  // Option words: the option whose value is the next word (null when none is).
  const OptionDefinition *valueFromNext = nullptr;
  // Option words: the syntax error that ends the parsing at this word; empty when there is none.
  std::string error;
};

// Looks up options by name and letter; '\0' names no option, whatever the table holds.
const OptionDefinition *findLongOption(std::span<const OptionDefinition> options,
                                       std::string_view name);
const OptionDefinition *findShorthand(std::span<const OptionDefinition> options, char letter);

// Reads words left to right. The words must outlive the scanner and what it returns.
class ArgumentScanner {
public:
  explicit ArgumentScanner(std::span<const std::string> allWords,
                           std::span<const OptionDefinition> definitions = kOptions)
      : words_(allWords), options_(definitions) {}

  bool atEnd() const { return next_ == words_.size(); }
  // The index of the word that the next call of scan reads.
  std::size_t position() const { return next_; }
  // Reads the next word. Requires a word to be left (not atEnd); checked in every build: the
  // program stops, as reading on would read past the words.
  ScannedWord scan();

private:
  // `last`: no word follows, so an option cannot take the next word as its value.
  ScannedWord scanLongOption(std::string_view word, bool last) const;
  ScannedWord scanLetterGroup(std::string_view word, bool last) const;

  std::span<const std::string> words_;
  std::span<const OptionDefinition> options_;
  std::size_t next_ = 0;
  bool afterSeparator_ = false;
  const OptionDefinition *pendingValue_ = nullptr;
};
