#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"
#include "outcome.h"

// The `completion` command: writes a shell's completion script, or its own help.

// A row of completions/shells.tsv as the build hands it over (completion_scripts.inc), with the
// columns that the program reads.
struct ShellRow {
  std::string_view name;    // the word of `sealprint completion NAME`
  std::string_view title;   // the shell as prose writes it
  std::string_view startup; // the start-up file where the help says to add the load line
  std::string_view saved;   // where the help says to save the script, empty for none
  std::string_view load;    // the help's line that loads the script; a line feed goes on below it
  bool installed;           // whether `cmake --install` writes a file of the script
  std::string_view script;  // with @REQUEST@ where the request word goes
};

// A shell as completion offers it after `sealprint completion`.
struct ShellSpec {
  std::string_view name;
  std::string description;
};

// The shells that have a script, in the order the command offers them.
std::span<const ShellSpec> completionShells();

// The command's help, naming the shells of `rows` in their order.
std::string completionHelp(std::span<const ShellRow> rows);

// The command's own options, in the order its help lists them; none takes a value.
inline constexpr OptionDefinition kCompletionOptions[] = {
    {"help", 'h', OptionKind::Boolean, ValueKind::Other, "help for completion"},
    {"no-descriptions", '\0', OptionKind::Boolean, ValueKind::Other,
     "leave the candidates' descriptions out of the script"},
};

// `rest`: the arguments after the command's word, in order.
Outcome completionCommand(const std::vector<std::string> &rest);
