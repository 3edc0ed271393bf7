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

// kShellRows: a row for each shell in completions/shells.tsv, in its order, with its script.
#include "completion_scripts.inc"

// The help's load lines give the name a column this wide, and its paragraphs are wrapped to the
// width of the rest of the help.
constexpr std::size_t kShellNameWidth = 13;
constexpr std::size_t kHelpWidth = 78;

static_assert(std::ranges::all_of(kShellRows,
                                  [](const ShellRow &row) {
                                    return row.name.size() < kShellNameWidth;
                                  }),
              "completions/shells.tsv: each name is shorter than the help's column of names");

// `items` as prose: "a", "a and b", "a, b and c".
std::string proseList(const std::vector<std::string_view> &items) {
  std::string text;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (index > 0) {
      text += index + 1 == items.size() ? " and " : ", ";
    }
    text += items[index];
  }
  return text;
}

std::string joined(const std::vector<std::string_view> &items, std::string_view separator) {
  std::string text;
  for (const std::string_view item : items) {
    if (!text.empty()) {
      text += separator;
    }
    text += item;
  }
  return text;
}

// `text` broken at its spaces into lines of at most `width` bytes where its words allow, each
// ending in a line feed.
std::string wrapped(std::string_view text, std::size_t width) {
  std::string lines;
  std::string line;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() > width) {
      lines += line + "\n";
      line = word;
    } else {
      line += ' ';
      line += word;
    }
    at = end + 1;
  }
  return lines + line + "\n";
}

// The name in a column of its own; a line of the load text after its first goes on below, in the
// same column.
std::string loadLines(std::span<const ShellRow> rows) {
  const std::string indent = "\n  " + std::string(kShellNameWidth, ' ');
  std::string lines;
  for (const ShellRow &row : rows) {
    lines += "  " + std::string(row.name) + std::string(kShellNameWidth - row.name.size(), ' ');
    for (const char letter : row.load) {
      lines += letter == '\n' ? indent : std::string(1, letter);
    }
    lines += '\n';
  }
  return lines;
}

std::string keepingTheScript(std::span<const ShellRow> rows) {
  std::vector<std::string_view> startupFiles;
  std::vector<std::string_view> savedPlaces;
  std::vector<std::string_view> installedTitles;
  for (const ShellRow &row : rows) {
    startupFiles.push_back(row.startup);
    if (!row.saved.empty()) {
      savedPlaces.push_back(row.saved);
    }
    if (row.installed) {
      installedTitles.push_back(row.title);
    }
  }
  return wrapped("For every new shell, add that line to the shell's start-up file (" +
                     joined(startupFiles, ", ") +
                     "), or save the script where the shell looks for completion files: " +
                     joined(savedPlaces, ", ") + ". \"cmake --install\" also installs the " +
                     proseList(installedTitles) +
                     " files, in folders that the build chooses; the FILES section of "
                     "sealprint(1) says which and when each shell finds its file there.",
                 kHelpWidth);
}

std::string scriptFor(const ShellRow &shell, bool withDescriptions) {
  std::string script(shell.script);
  const std::string_view requestWord = withDescriptions ? kRequestWord : kRequestNoDescWord;
  for (std::size_t at = script.find(kRequestPlaceholder); at != std::string::npos;
       at = script.find(kRequestPlaceholder, at)) {
    script.replace(at, kRequestPlaceholder.size(), requestWord);
  }
  return script;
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
  static const std::vector<ShellSpec> shells = [] {
    std::vector<ShellSpec> specs;
    for (const ShellRow &row : kShellRows) {
      specs.push_back({row.name, "completion script for " + std::string(row.title)});
    }
    return specs;
  }();
  return shells;
}

std::string completionHelp(std::span<const ShellRow> rows) {
  std::vector<std::string_view> names;
  for (const ShellRow &row : rows) {
    names.push_back(row.name);
  }
  return "Write the completion script of sealprint for a shell to standard output.\n"
         "\n"
         "Usage:\n"
         "  sealprint completion " +
         joined(names, "|") +
         " [--no-descriptions]\n"
         "\n"
         "Load the script into the running shell:\n" +
         loadLines(rows) + "\n" + keepingTheScript(rows) + "\nFlags:\n" +
         optionLines(kCompletionOptions) + "\n";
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
                         ? std::ranges::find(kShellRows, shellWords[0], &ShellRow::name)
                         : std::end(kShellRows);
  outcome.standardOutput = helpWanted || shell == std::end(kShellRows)
                               ? completionHelp(kShellRows)
                               : scriptFor(*shell, withDescriptions);
  return outcome;
}
