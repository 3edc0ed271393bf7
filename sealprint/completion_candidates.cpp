#include "completion_candidates.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "argument_scanner.h"
#include "completion_candidates_internal.h"
#include "completion_command.h"
#include "file_names.h"
#include "list_reader.h"
#include "options.h"

namespace {

// Where the word under the cursor stands, given the words before it.
struct Position {
  bool afterSeparator = false;
  const OptionDefinition *valueOf = nullptr; // the option whose separate value the word is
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
    position.valueOf = word.valueFromNext;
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

// `path` with its leading "~" or "~user" replaced by that home folder.
std::optional<std::string> expandTilde(std::string_view path, const FileNameQueries &files) {
  const std::size_t slash = path.find('/');
  const std::string user(path.substr(1, slash == std::string_view::npos ? path.npos : slash - 1));
  const std::optional<std::string> home = files.homeFolder(user);
  if (!home) {
    return std::nullopt;
  }
  return *home + std::string(path.substr(1 + user.size()));
}

} // namespace

std::vector<Candidate> pathCandidates(std::string_view typed, bool tildeAllowed,
                                      const FileNameQueries &files, std::size_t atMost) {
  const std::size_t slash = typed.rfind('/');
  const std::string typedFolder(slash == std::string_view::npos ? "" : typed.substr(0, slash + 1));
  std::string folder = typedFolder;
  std::vector<Candidate> candidates;
  if (tildeAllowed && typed.starts_with('~')) {
    if (slash == std::string_view::npos) {
      if (files.homeFolder(std::string(typed.substr(1)))) {
        candidates.push_back({std::string(typed) + "/", "", true});
      }
      return candidates;
    }
    const std::optional<std::string> expanded = expandTilde(typedFolder, files);
    if (!expanded) {
      return candidates;
    }
    folder = *expanded;
  }
  for (FileName &entry : files.listFolder(folder, typed.substr(typedFolder.size()), atMost)) {
    candidates.push_back({typedFolder + entry.name + (entry.folder ? "/" : ""), "", entry.folder});
  }
  std::ranges::sort(candidates, {}, &Candidate::word);
  return candidates;
}

namespace {

// A list value's field in the quotes of the list reader; a folder's stays open for more.
std::string quotedField(std::string_view text, bool close) {
  std::string field = "\"";
  for (const char c : text) {
    field += c == '"' ? "\"\"" : std::string(1, c);
  }
  return close ? field + "\"" : field;
}

// Names for the last field of a list value (`-e a,b`), after `optionPart` of the same word
// ("--exclude=", "-e" or nothing). Earlier fields stay as typed; the last is quoted where the list
// reader needs it, and every candidate is read back through that reader.
std::vector<Candidate> listValueCandidates(std::string_view optionPart, std::string_view value,
                                           bool tildeAllowed, const FileNameQueries &files) {
  const std::optional<TypedLastField> last = readTypedLastField(value);
  if (!last) {
    return {};
  }
  const std::string_view earlier = value.substr(0, last->start);
  const bool tilde = tildeAllowed && last->start == 0 && !last->quoted && optionPart.empty() &&
                     last->text.starts_with('~');
  std::vector<Candidate> candidates;
  for (Candidate &candidate : pathCandidates(last->text, tilde, files)) {
    std::string path = candidate.word;
    const bool needsQuotes = last->quoted || path.find_first_of(",\"\n\r") != std::string::npos;
    if (needsQuotes && tilde) {
      // Inside the list's quotes the shell leaves "~" alone.
      const std::optional<std::string> expanded = expandTilde(path, files);
      if (!expanded) {
        continue;
      }
      path = *expanded;
    }
    const std::string field = needsQuotes ? quotedField(path, !candidate.folder) : path;
    const std::string whole = std::string(earlier) + field;
    const auto fields = readListValue(needsQuotes && candidate.folder ? whole + "\"" : whole);
    if (!fields || fields->empty() || fields->back() != path) {
      continue; // a name that no list value holds, such as one with "\r\n"
    }
    candidate.word = std::string(optionPart) + whole;
    candidates.push_back(std::move(candidate));
  }
  return candidates;
}

// The option word and the file list joined to it ("--exclude=x", "-ex", "-e=x"), as the
// parser reads the word.
struct JoinedValue {
  std::string_view optionPart;
  std::string_view value;
};

std::optional<JoinedValue> joinedFileList(std::string_view current) {
  // A word after it, so that the scanner reads only what is joined.
  const std::string words[] = {std::string(current), ""};
  ArgumentScanner scanner(words);
  const ScannedWord word = scanner.scan();
  if (word.kind != WordKind::Option || !word.error.empty() || word.settings.empty()) {
    return std::nullopt;
  }
  const OptionSetting &last = word.settings.back();
  const std::size_t valueStart = static_cast<std::size_t>(last.value.data() - words[0].data());
  if (last.option->value != ValueKind::FileList ||
      valueStart + last.value.size() != current.size()) {
    return std::nullopt;
  }
  return JoinedValue{current.substr(0, valueStart), current.substr(valueStart)};
}

// Each option's long name, then its letter, with its help text.
std::vector<Candidate> optionCandidates(std::span<const OptionDefinition> options) {
  std::vector<Candidate> candidates;
  for (const OptionDefinition &option : options) {
    candidates.push_back({"--" + std::string(option.longName), option.help});
    if (option.shorthand != '\0') {
      candidates.push_back({std::string{'-', option.shorthand}, option.help});
    }
  }
  return candidates;
}

std::vector<Candidate> completionCommandCandidates(const Position &position,
                                                   std::string_view current) {
  std::vector<Candidate> candidates;
  if (current.starts_with('-')) {
    candidates = optionCandidates(kCompletionOptions);
  } else if (position.positionals == 1) {
    for (const ShellSpec &shell : completionShells()) {
      candidates.push_back({std::string(shell.name), shell.description});
    }
  }
  std::erase_if(candidates,
                [&](const Candidate &candidate) { return !candidate.word.starts_with(current); });
  return candidates;
}

} // namespace

std::vector<Candidate> candidatesFor(std::span<const std::string> before, std::string_view current,
                                     bool tildeAllowed, const FileNameQueries &files) {
  const Position position = locate(before);
  if (position.valueOf != nullptr) {
    if (position.valueOf->value != ValueKind::FileList) {
      return {};
    }
    return listValueCandidates("", current, tildeAllowed, files);
  }
  if (position.inCompletionCommand) {
    return completionCommandCandidates(position, current);
  }
  std::vector<Candidate> candidates;
  if (!position.afterSeparator && current.starts_with('-')) {
    if (const std::optional<JoinedValue> joined = joinedFileList(current)) {
      return listValueCandidates(joined->optionPart, joined->value, false, files);
    }
    if (current.find('=') != std::string_view::npos) {
      return candidates; // a boolean's value, or no option at all
    }
    candidates = optionCandidates(kOptions);
    std::erase_if(candidates,
                  [&](const Candidate &candidate) { return !candidate.word.starts_with(current); });
  }
  if (position.positionals == 0) {
    if (!position.afterSeparator && kCompletionWord.starts_with(current)) {
      candidates.push_back({std::string(kCompletionWord), "write a shell-completion script"});
    }
    for (Candidate &candidate : pathCandidates(current, tildeAllowed, files)) {
      // The parser would read these as an option or a reserved command.
      if (!position.afterSeparator &&
          (candidate.word.starts_with('-') || isReservedWord(candidate.word))) {
        candidate.word = "./" + candidate.word;
      }
      candidates.push_back(std::move(candidate));
    }
  }
  return candidates;
}

bool offersOnlyPaths(std::span<const std::string> before, std::string_view current) {
  // An empty name, or one beginning with ".", is where the shells' rules for hidden files and for
  // "." and ".." differ from the listing's.
  const std::string_view name = current.substr(current.rfind('/') + 1);
  if (name.empty() || name.starts_with('.') || current.starts_with('-') ||
      current.starts_with('~')) {
    return false;
  }
  const Position position = locate(before);
  if (position.valueOf != nullptr || position.inCompletionCommand || position.positionals != 0) {
    return false;
  }
  // A reserved word the prefix could become is offered, and a file of its name gets "./".
  return position.afterSeparator ||
         std::ranges::none_of(kReservedWords,
                              [&](std::string_view word) { return word.starts_with(current); });
}

bool completesOptionValue(std::span<const std::string> before) {
  return locate(before).valueOf != nullptr;
}
