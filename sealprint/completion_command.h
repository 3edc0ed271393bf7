#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"
#include "outcome.h"

// The `completion` command: writes a shell's completion script, or its own help.

struct ShellSpec {
  std::string_view name;
  std::string_view description;
  std::string_view script;
};

// The shells that have a script, in the order the command offers them.
std::span<const ShellSpec> completionShells();

// The command's own options, in the order its help lists them; none takes a value.
inline constexpr OptionDefinition kCompletionOptions[] = {
    {"help", 'h', OptionKind::Boolean, ValueKind::Other, "help for completion"},
    {"no-descriptions", '\0', OptionKind::Boolean, ValueKind::Other,
     "leave the candidates' descriptions out of the script"},
};

// `rest`: the arguments after the command's word, in order.
Outcome completionCommand(const std::vector<std::string> &rest);
