/*
 * Sorts command-line words one at a time into positionals, separators, options and option values,
 * against a table of option definitions. scan takes the next word and hands one that looks like an
 * option to one of two const helpers, which report errors inside the returned word, so that
 * reading can go on after one. Two pieces of state pass from word to word: an option still owed
 * its value, and whether the separator has been seen.
 */
#include "argument_scanner.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <string_view>

#include "error_quoting.h"
#include "options.h"

// Written by hand: the grammar and its error texts are fixed byte for byte.

namespace {

// Groups such as -test.v belong to test harnesses and pass without a word.
constexpr std::string_view kTestGroupPrefix = "test.";

ScannedWord optionWord(std::string_view text) {
  ScannedWord word;
  word.kind = WordKind::Option;
  word.text = text;
  return word;
}

} // namespace

const OptionDefinition *findLongOption(std::span<const OptionDefinition> options,
                                       std::string_view name) {
  const auto found = std::ranges::find(options, name, &OptionDefinition::longName);
  return found == options.end() ? nullptr : &*found;
}

const OptionDefinition *findShorthand(std::span<const OptionDefinition> options, char letter) {
  if (letter == '\0') {
    return nullptr; // the table marks "no shorthand" with NUL
  }
  const auto found = std::ranges::find(options, letter, &OptionDefinition::shorthand);
  return found == options.end() ? nullptr : &*found;
}

ScannedWord ArgumentScanner::scan() {
  if (atEnd()) {
    std::abort();
  }
  const std::string_view text = words_[next_++];
  const bool last = next_ == words_.size();
  ScannedWord word;
  word.text = text;
  // Comes before the separator test, so an owed value is taken whatever it looks like: in -e -- x
  // the -- becomes exclude's value and x stays an ordinary positional.
  if (pendingValue_ != nullptr) {
    word.kind = WordKind::OptionValue;
    word.settings.push_back({pendingValue_, text});
    pendingValue_ = nullptr;
    return word;
  }
  if (afterSeparator_) {
    word.afterSeparator = true;
    return word;
  }
  if (text == "--") {
    word.kind = WordKind::Separator;
    afterSeparator_ = true;
    return word;
  }
  // The empty word and "-" alone are positional, like every word without a leading dash.
  if (text.size() < 2 || text.front() != '-') {
    return word;
  }
  word = text[1] == '-' ? scanLongOption(text, last) : scanLetterGroup(text, last);
  // An unknown option leaves valueFromNext null, so in --bogus x the x is read as a positional.
  if (word.valueFromNext != nullptr && !last) {
    pendingValue_ = word.valueFromNext;
  }
  return word;
}

// `--name`, `--name=value`.
ScannedWord ArgumentScanner::scanLongOption(std::string_view text, bool last) const {
  ScannedWord word = optionWord(text);
  const std::string_view body = text.substr(2);
  // Rejected before the lookup, since ---e would otherwise be looked up as -e, and --=e as an
  // empty name.
  if (body.starts_with('-') || body.starts_with('=')) {
    word.error = "bad flag syntax: " + std::string(text);
    return word;
  }
  const std::size_t equals = body.find('=');
  // Without an equals sign the count is npos and name is the whole body. Only the first sign
  // splits, so --exclude=a=b gives the value a=b.
  const std::string_view name = body.substr(0, equals);
  const OptionDefinition *option = findLongOption(options_, name);
  if (option == nullptr) {
    word.error = "unknown flag: --" + std::string(name);
  } else if (equals != std::string_view::npos) {
    word.settings.push_back({option, body.substr(equals + 1)});
  } else if (option->kind == OptionKind::Boolean) {
    word.settings.push_back({option, "true"});
  } else {
    word.valueFromNext = option;
    if (last) {
      word.error = "flag needs an argument: " + std::string(text);
    }
  }
  return word;
}

// `-abc`, `-e=value`, `-evalue`, `-e value`.
ScannedWord ArgumentScanner::scanLetterGroup(std::string_view text, bool last) const {
  ScannedWord word = optionWord(text);
  std::string_view letters = text.substr(1);
  if (letters.starts_with(kTestGroupPrefix)) {
    word.kind = WordKind::SkippedGroup;
    return word;
  }
  for (; !letters.empty(); letters.remove_prefix(1)) {
    const char letter = letters.front();
    const OptionDefinition *option = findShorthand(options_, letter);
    if (option == nullptr) {
      word.error = "unknown shorthand flag: " + quoteLetter(static_cast<unsigned char>(letter)) +
                   " in -" + std::string(letters);
      return word;
    }
    // A value after the sign needs at least one character. The two letters of -e= go on to the
    // joined-value branch below and give the value =, while -h= sets help and then fails on = as a
    // letter.
    if (letters.size() > 2 && letters[1] == '=') {
      word.settings.push_back({option, letters.substr(2)});
      return word;
    }
    if (option->kind == OptionKind::Boolean) {
      word.settings.push_back({option, "true"});
      continue;
    }
    if (letters.size() > 1) {
      word.settings.push_back({option, letters.substr(1)});
      return word;
    }
    word.valueFromNext = option;
    if (last) {
      word.error = "flag needs an argument: " + quoteLetter(static_cast<unsigned char>(letter)) +
                   " in -" + std::string(letters);
    }
    return word;
  }
  return word;
}
