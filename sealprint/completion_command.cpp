#include "completion_command.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "options.h"
#include "outcome.h"

namespace {

constexpr std::string_view kRequestPlaceholder = "@REQUEST@";

// A script constant for each shell in completions/shells.tsv, the rows of kShells, and the help's
// parts that name the shells.
#include "completion_scripts.inc"

// The help text above its Flags lines, which come from kCompletionOptions.
constexpr std::string_view kCompletionHelpIntro =
    "Write the completion script of sealprint for a shell to standard output.\n"
    "\n"
    "Usage:\n"
    "  sealprint completion " SEALPRINT_HELP_SHELL_CHOICES " [--no-descriptions]\n"
    "\n"
    "Load the script into the running shell:\n" SEALPRINT_HELP_LOAD_LINES
    "\n" SEALPRINT_HELP_KEEPING_THE_SCRIPT "\n";

constexpr ShellSpec kShells[] = {SEALPRINT_SHELL_ROWS};

std::string scriptFor(const ShellSpec &shell, bool withDescriptions) {
  std::string script(shell.script);
  const std::string_view requestWord = withDescriptions ? kRequestWord : kRequestNoDescWord;
  for (std::size_t at = script.find(kRequestPlaceholder); at != std::string::npos;
       at = script.find(kRequestPlaceholder, at)) {
    script.replace(at, kRequestPlaceholder.size(), requestWord);
  }
  return script;
}

std::string completionHelp() {
  return std::string(kCompletionHelpIntro) + "Flags:\n" + optionLines(kCompletionOptions) + "\n";
}

// The option that `word` names whole, "--name" or "-x"; the command reads no joined values.
const OptionDefinition *completionOption(std::string_view word) {
  const auto names = [&](const OptionDefinition &option) {
    return (word.starts_with("--") && word.substr(2) == option.longName) ||
           (option.shorthand != '\0' && word == std::string{'-', option.shorthand});
  };
  const auto found = std::ranges::find_if(kCompletionOptions, names);
  return found == std::end(kCompletionOptions) ? nullptr : found;
}

} // namespace

std::span<const ShellSpec> completionShells() {
  return kShells;
}

// Exactly one shell word makes a script; anything else gets the help text.
Outcome completionCommand(const std::vector<std::string> &rest) {
  bool withDescriptions = true;
  bool helpWanted = false;
  std::vector<std::string_view> shellWords;
  for (const std::string &word : rest) {
    const OptionDefinition *option = completionOption(word);
    if (option == nullptr) {
      shellWords.push_back(word);
    } else if (option->longName == "no-descriptions") {
      withDescriptions = false;
    } else if (option->longName == "help") {
      helpWanted = true;
    }
  }
  Outcome outcome;
  const auto shell = shellWords.size() == 1
                         ? std::ranges::find(kShells, shellWords[0], &ShellSpec::name)
                         : std::end(kShells);
  outcome.standardOutput = helpWanted || shell == std::end(kShells)
                               ? completionHelp()
                               : scriptFor(*shell, withDescriptions);
  return outcome;
}
