#pragma once

#include <string_view>

// The options as users see them, in the order usage and help list them
// (sorted by long name). --help is the parser's own but listed like the rest.
enum class OptionKind { StringList, Boolean };

struct OptionDefinition {
  std::string_view longName;
  char shorthand; // '\0' when the option has none
  OptionKind kind;
  std::string_view help;
};

inline constexpr OptionDefinition kOptions[] = {
    {"exclude", 'e', OptionKind::StringList, "Exclude paths from checksum calculation"},
    {"help", 'h', OptionKind::Boolean, "help for sealprint"},
    {"sorted", '\0', OptionKind::Boolean, "Sort entries before calculating checksum"},
};
