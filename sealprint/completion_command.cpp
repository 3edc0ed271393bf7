#include "completion_command.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "completion.h"
#include "options.h"
#include "outcome.h"

namespace {

constexpr std::string_view kRequestPlaceholder = "@REQUEST@";

// kBashScript, kZshScript, kFishScript and kPowerShellScript, from the files in completions/.
#include "completion_scripts.inc"

// The help text above its Flags lines, which come from kCompletionOptions.
constexpr std::string_view kCompletionHelpIntro =
    R"script(Write the completion script of sealprint for a shell to standard output.

Usage:
  sealprint completion bash|zsh|fish|powershell [--no-descriptions]

Load the script into the running shell:
  bash         source <(sealprint completion bash)
               (the bash 3.2 of macOS: eval "$(sealprint completion bash)")
  zsh          source <(sealprint completion zsh)   (after compinit)
  fish         sealprint completion fish | source
  powershell   sealprint completion powershell | Out-String | Invoke-Expression

For every new shell, add that line to the shell's start-up file (~/.bashrc,
~/.zshrc, ~/.config/fish/config.fish, $PROFILE), or save the script where the
shell looks for completion files: bash-completion/completions/sealprint,
_sealprint in a folder of $fpath, ~/.config/fish/completions/sealprint.fish.
"cmake --install" also installs the bash, zsh and fish files, in folders that
the build chooses; the FILES section of sealprint(1) says which and when each
shell finds its file there.

)script";

constexpr ShellSpec kShells[] = {
    {"bash", "completion script for bash", kBashScript},
    {"zsh", "completion script for zsh", kZshScript},
    {"fish", "completion script for fish", kFishScript},
    {"powershell", "completion script for PowerShell", kPowerShellScript},
};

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
