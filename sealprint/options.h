#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <span>
#include <string_view>

// The options as users see them, in the order usage and help list them: by long name.
// --help is the parser's own but listed like the rest.
enum class OptionKind { StringList, Boolean };

// What the value stands for, and so what completion offers for it: file names for a file list
// (each field of the list), nothing for any other value.
enum class ValueKind { Other, FileList };

struct OptionDefinition {
  std::string_view longName;
  char shorthand; // '\0' when the option has none
  OptionKind kind;
  ValueKind value;
  std::string_view help;
};

inline constexpr OptionDefinition kOptions[] = {
    {"exclude", 'e', OptionKind::StringList, ValueKind::FileList,
     "Exclude paths from checksum calculation"},
    {"help", 'h', OptionKind::Boolean, ValueKind::Other, "help for sealprint"},
    {"sorted", '\0', OptionKind::Boolean, ValueKind::Other,
     "Sort entries before calculating checksum"},
};

// Usage lists the table as it stands, and a lookup takes the first match, so a second row of a
// name or letter would never be reached.
consteval bool sortedByNameWithoutRepeats(std::span<const OptionDefinition> options) {
  if (std::ranges::adjacent_find(options, std::ranges::greater_equal{},
                                 &OptionDefinition::longName) != options.end()) {
    return false;
  }
  for (std::size_t index = 0; index < options.size(); ++index) {
    const char letter = options[index].shorthand;
    if (letter != '\0' && std::ranges::count(options, letter, &OptionDefinition::shorthand) > 1) {
      return false;
    }
  }
  return true;
}
static_assert(sortedByNameWithoutRepeats(kOptions),
              "kOptions: sorted by long name, each long name and each letter once");

// Only a list's fields are file names that completion can quote for the list reader.
consteval bool fileListsAreLists(std::span<const OptionDefinition> options) {
  return std::ranges::none_of(options, [](const OptionDefinition &option) {
    return option.value == ValueKind::FileList && option.kind != OptionKind::StringList;
  });
}
static_assert(fileListsAreLists(kOptions), "kOptions: a file list is a StringList option");

// An option that the code names by its long name, found while the code compiles: a misspelt
// name ("sortd") stops the build instead of reaching past the table at run time.
class KnownOption {
public:
  consteval KnownOption(const char *longName) : index_(indexOf(longName)) {}

  // The option's row in kOptions.
  constexpr std::size_t index() const { return index_; }

private:
  static consteval std::size_t indexOf(std::string_view longName) {
    const auto found = std::ranges::find(kOptions, longName, &OptionDefinition::longName);
    if (found == std::end(kOptions)) {
      noOptionHasThisLongName();
    }
    return static_cast<std::size_t>(found - std::begin(kOptions));
  }

  // Left undefined: a lookup that calls it cannot be a constant, so the build stops there.
  static void noOptionHasThisLongName();

  std::size_t index_;
};

// The first words that select the parser's own commands instead of a checksum run: "completion"
// writes a shell's completion script, "__complete" and "__completeNoDesc" answer those scripts'
// requests for candidates (completion.h). A file of one of these names is named after "--".
inline constexpr std::string_view kCompletionWord = "completion";
inline constexpr std::string_view kRequestWord = "__complete";
inline constexpr std::string_view kRequestNoDescWord = "__completeNoDesc";
inline constexpr std::string_view kReservedWords[] = {kCompletionWord, kRequestWord,
                                                      kRequestNoDescWord};

constexpr bool isReservedWord(std::string_view word) {
  return std::ranges::find(kReservedWords, word) != std::end(kReservedWords);
}
