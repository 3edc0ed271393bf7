#include "completion.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "argument_scanner.h"
#include "options.h"
#include "outcome.h"

// Request protocol between the scripts and `sealprint __complete WORDS...`:
// WORDS are the words after the program name up to the cursor, the last one
// being the (possibly empty) word under the cursor. The answer is one line per
// candidate, "candidate\tdescription" (the name alone for __completeNoDesc or
// when there is no description), then one directive line ":N", N a bit set:
// bit 1 asks the shell to offer its own file-name completion as well. Without
// it, the candidates are all there is. Bit 2 says that the file names complete
// the text after the word's first "=" (a long option's joined value).

namespace {

constexpr unsigned kAddFileNames = 1;
constexpr unsigned kValueAfterEquals = 2;

constexpr std::string_view kCompletionWord = "completion";
constexpr std::string_view kRequestWord = "__complete";
constexpr std::string_view kRequestNoDescWord = "__completeNoDesc";
constexpr std::string_view kRequestPlaceholder = "@REQUEST@";

// kBashScript, kZshScript, kFishScript and kPowerShellScript, from the files in completions/.
#include "completion_scripts.inc"

constexpr std::string_view kCompletionHelp =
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

Flags:
  -h, --help              help for completion
      --no-descriptions   leave the candidates' descriptions out of the script
)script";

struct ShellSpec {
  std::string_view name;
  std::string_view description;
  std::string_view script;
};

constexpr ShellSpec kShells[] = {
    {"bash", "completion script for bash", kBashScript},
    {"zsh", "completion script for zsh", kZshScript},
    {"fish", "completion script for fish", kFishScript},
    {"powershell", "completion script for PowerShell", kPowerShellScript},
};

struct Candidate {
  std::string name;
  std::string_view description;
};

struct Answer {
  std::vector<Candidate> candidates;
  unsigned directive = 0;
};

// The completion command's own options; none takes a value.
const Candidate kCompletionOptions[] = {
    {"--help", "help for completion"},
    {"-h", "help for completion"},
    {"--no-descriptions", "leave the candidates' descriptions out of the script"},
};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Where the word under the cursor stands, given the words before it.
struct Position {
  bool afterSeparator = false;
  bool valueExpected = false;
  bool inCompletionCommand = false;
  int positionals = 0;
};

// Reads the words as the parser does, so that a value is completed exactly where the parser
// would take one.
Position locate(std::span<const std::string> before) {
  Position position;
  ArgumentScanner scanner(before);
  while (!scanner.atEnd()) {
    const ScannedWord word = scanner.scan();
    position.valueExpected = word.valueFromNext != nullptr;
    if (word.kind == WordKind::Separator) {
      position.afterSeparator = true;
    } else if (word.kind == WordKind::Positional) {
      if (position.positionals == 0 && !word.afterSeparator && word.text == kCompletionWord) {
        position.inCompletionCommand = true;
        // The completion command's own options take no value.
        scanner = ArgumentScanner(before.subspan(scanner.position()), {});
      }
      ++position.positionals;
    }
  }
  return position;
}

Answer optionAnswer(std::string_view current) {
  Answer answer;
  if (const std::size_t equals = current.find('='); equals != std::string_view::npos) {
    // Only a list's value is a path; "--sorted=" and the like are left alone.
    const OptionDefinition *option = startsWith(current, "--")
                                         ? findLongOption(kOptions, current.substr(2, equals - 2))
                                         : nullptr;
    if (option != nullptr && option->kind == OptionKind::StringList) {
      answer.directive = kAddFileNames | kValueAfterEquals;
    }
    return answer;
  }
  for (const OptionDefinition &option : kOptions) {
    answer.candidates.push_back({"--" + std::string(option.longName), option.help});
    if (option.shorthand != '\0') {
      answer.candidates.push_back({std::string{'-', option.shorthand}, option.help});
    }
  }
  return answer;
}

Answer completionCommandAnswer(const Position &position, std::string_view current) {
  Answer answer;
  if (startsWith(current, "-")) {
    answer.candidates.assign(std::begin(kCompletionOptions), std::end(kCompletionOptions));
  } else if (position.positionals == 1) {
    for (const ShellSpec &shell : kShells) {
      answer.candidates.push_back({std::string(shell.name), shell.description});
    }
  }
  return answer;
}

Answer answerFor(std::span<const std::string> before, std::string_view current) {
  const Position position = locate(before);
  Answer answer;
  if (position.valueExpected) {
    answer.directive = kAddFileNames;
  } else if (position.inCompletionCommand) {
    answer = completionCommandAnswer(position, current);
  } else if (!position.afterSeparator && startsWith(current, "-")) {
    answer = optionAnswer(current);
  } else if (position.positionals == 0) {
    if (!position.afterSeparator) {
      answer.candidates.push_back(
          {std::string(kCompletionWord), "write a shell-completion script"});
    }
    answer.directive = kAddFileNames;
  }
  std::erase_if(answer.candidates,
                [&](const Candidate &candidate) { return !startsWith(candidate.name, current); });
  return answer;
}

Outcome request(const std::vector<std::string> &words, bool withDescriptions) {
  std::span<const std::string> typed(words);
  std::string_view current;
  if (!typed.empty()) {
    current = typed.back();
    typed = typed.first(typed.size() - 1);
  }
  const Answer answer = answerFor(typed, current);
  Outcome outcome;
  for (const Candidate &candidate : answer.candidates) {
    outcome.standardOutput += candidate.name;
    if (withDescriptions && !candidate.description.empty()) {
      outcome.standardOutput += '\t';
      outcome.standardOutput += candidate.description;
    }
    outcome.standardOutput += '\n';
  }
  outcome.standardOutput += ':' + std::to_string(answer.directive) + '\n';
  return outcome;
}

std::string scriptFor(const ShellSpec &shell, bool withDescriptions) {
  std::string script(shell.script);
  const std::string_view requestWord = withDescriptions ? kRequestWord : kRequestNoDescWord;
  for (std::size_t at = script.find(kRequestPlaceholder); at != std::string::npos;
       at = script.find(kRequestPlaceholder, at)) {
    script.replace(at, kRequestPlaceholder.size(), requestWord);
  }
  return script;
}

// Exactly one shell word makes a script; anything else gets the help text.
Outcome completionCommand(const std::vector<std::string> &rest) {
  bool withDescriptions = true;
  bool helpWanted = false;
  std::vector<std::string_view> shellWords;
  for (const std::string &word : rest) {
    if (word == "--no-descriptions") {
      withDescriptions = false;
    } else if (word == "--help" || word == "-h") {
      helpWanted = true;
    } else {
      shellWords.push_back(word);
    }
  }
  Outcome outcome;
  const auto shell = shellWords.size() == 1
                         ? std::ranges::find(kShells, shellWords[0], &ShellSpec::name)
                         : std::end(kShells);
  outcome.standardOutput = helpWanted || shell == std::end(kShells)
                               ? std::string(kCompletionHelp)
                               : scriptFor(*shell, withDescriptions);
  return outcome;
}

} // namespace

bool completesOptionValue(std::span<const std::string> before) {
  return locate(before).valueExpected;
}

bool isReservedWord(std::string_view word) {
  return word == kCompletionWord || word == kRequestWord || word == kRequestNoDescWord;
}

Outcome runReservedCommand(std::string_view word, const std::vector<std::string> &rest) {
  if (word == kCompletionWord) {
    return completionCommand(rest);
  }
  if (word == kRequestWord || word == kRequestNoDescWord) {
    return request(rest, word == kRequestWord);
  }
  Outcome outcome;
  outcome.standardError = "Error: not a reserved word: " + std::string(word) + "\n";
  outcome.exitStatus = 1;
  return outcome;
}
