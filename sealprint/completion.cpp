#include "completion.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "argument_scanner.h"
#include "bash_line.h"
#include "file_names.h"
#include "list_reader.h"
#include "options.h"
#include "outcome.h"

// Request protocol between the scripts and the program. The program knows the grammar and lists
// the file names itself; every candidate is printed in the form the parser reads back as the one
// name meant. The request word's one argument names the shell that asks, and so the form of the
// request and of the answer. The request comes on standard input, every field NUL-terminated, so
// that no line or word is bounded by what exec can pass; text after the last NUL is no field.
//
// `sealprint __complete zsh|fish|powershell`: the fields are the arguments before the cursor and
// the word under it up to the cursor (CURRENT, empty or not), quotes removed; for fish the
// working folder as fish names it comes first. A leading "~" or "~user" of CURRENT is the
// shell's: the program lists that home folder and keeps the prefix as typed. CANDIDATE is the
// whole new text of the current word ("./-x" for a name the parser would take as an option or a
// reserved word, a CSV-quoted field in a list value, the option part of "--exclude=..." kept); a
// CANDIDATE that ends in "/" is a folder, with no space after it. The answers (__completeNoDesc
// gives no DESCRIPTION):
// - zsh and powershell: one line per candidate, "CANDIDATE" or "CANDIDATE\tDESCRIPTION", then
//   ":0"; backslash, tab, line feed and carriage return written as \\, \t, \n and \r. PowerShell
//   decodes the output as UTF-8, so a name that is not valid UTF-8 is left out.
// - fish: "CANDIDATE" or "CANDIDATE\tDESCRIPTION" as they are, each NUL-terminated. fish would
//   end a name at a tab, so such a name is left out; fish offers "./NAME" only for a word that
//   begins with ".", so the working folder's path stands for "./" elsewhere.
//
// `sealprint __complete bash`: the fields are the command line (COMP_LINE, up to the cursor
// unless the next field gives the cursor in bytes, as bash 3.2's COMP_POINT counts), that cursor
// or nothing, COMP_WORDBREAKS, COMP_TYPE, and "1" when the completion is registered with -o
// nospace for good (no compopt). The program splits and unquotes the line as bash does, finds
// the text readline replaces, and prints the COMPREPLY entries quoted for bash, one a line, then
// ":N": bit 1 asks for `compopt -o nospace`. Descriptions are added only when bash lists
// (COMP_TYPE "?", "!" or "@") several candidates, never where readline could insert them.

namespace {

// The line form's ":N": no space after the one candidate (a folder).
constexpr unsigned kNoSpace = 1;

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
  std::string word;
  std::string_view description;
  bool folder = false;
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

// `path` with its leading "~" or "~user" replaced by that home folder.
std::optional<std::string> expandTilde(std::string_view path) {
  const std::size_t slash = path.find('/');
  const std::string user(path.substr(1, slash == std::string_view::npos ? path.npos : slash - 1));
  const std::optional<std::string> home = homeFolder(user);
  if (!home) {
    return std::nullopt;
  }
  return *home + std::string(path.substr(1 + user.size()));
}

// The names that continue `typed`, a path as it will reach the program, each as the whole path.
// `tildeAllowed`: a leading "~" is the shell's, which expands it.
std::vector<Candidate> pathCandidates(std::string_view typed, bool tildeAllowed) {
  const std::size_t slash = typed.rfind('/');
  const std::string typedFolder(slash == std::string_view::npos ? "" : typed.substr(0, slash + 1));
  std::string folder = typedFolder;
  std::vector<Candidate> candidates;
  if (tildeAllowed && typed.starts_with('~')) {
    if (slash == std::string_view::npos) {
      if (homeFolder(std::string(typed.substr(1)))) {
        candidates.push_back({std::string(typed) + "/", "", true});
      }
      return candidates;
    }
    const std::optional<std::string> expanded = expandTilde(typedFolder);
    if (!expanded) {
      return candidates;
    }
    folder = *expanded;
  }
  for (FileName &entry : listFolder(folder, typed.substr(typedFolder.size()))) {
    candidates.push_back({typedFolder + entry.name + (entry.folder ? "/" : ""), "", entry.folder});
  }
  std::ranges::sort(candidates, {}, &Candidate::word);
  return candidates;
}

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
                                           bool tildeAllowed) {
  std::size_t fieldStart = 0;
  bool quoted = false;
  for (std::size_t at = 0;;) {
    fieldStart = at;
    if (at < value.size() && value[at] == '"') {
      std::size_t close = at + 1;
      while (close < value.size()) {
        if (value[close] == '"') {
          if (close + 1 < value.size() && value[close + 1] == '"') {
            close += 2;
            continue;
          }
          break;
        }
        ++close;
      }
      if (close >= value.size() || close + 1 == value.size()) {
        quoted = true; // the field under the cursor, open or just closed
        break;
      }
      if (value[close + 1] != ',') {
        return {};
      }
      at = close + 2;
      continue;
    }
    const std::size_t comma = value.find(',', at);
    if (comma == std::string_view::npos) {
      break;
    }
    at = comma + 1;
  }
  const std::string_view earlier = value.substr(0, fieldStart);
  std::string_view last = value.substr(fieldStart);
  std::string typed;
  if (quoted) {
    for (std::size_t at = 1; at < last.size() && (last[at] != '"' || at + 1 < last.size()); ++at) {
      typed += last[at];
      at += last[at] == '"' ? 1 : 0; // the second of a doubled quote
    }
  } else {
    typed = last;
  }
  const bool tilde =
      tildeAllowed && fieldStart == 0 && !quoted && optionPart.empty() && typed.starts_with('~');
  std::vector<Candidate> candidates;
  for (Candidate &candidate : pathCandidates(typed, tilde)) {
    std::string path = candidate.word;
    const bool needsQuotes = quoted || path.find_first_of(",\"\n\r") != std::string::npos;
    if (needsQuotes && tilde) {
      // Inside the list's quotes the shell leaves "~" alone.
      const std::optional<std::string> expanded = expandTilde(path);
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

// The option word and the list value joined to it ("--exclude=x", "-ex", "-e=x"), as the
// parser reads the word.
struct JoinedValue {
  std::string_view optionPart;
  std::string_view value;
};

std::optional<JoinedValue> joinedListValue(std::string_view current) {
  // A word after it, so that the scanner reads only what is joined.
  const std::string words[] = {std::string(current), ""};
  ArgumentScanner scanner(words);
  const ScannedWord word = scanner.scan();
  if (word.kind != WordKind::Option || !word.error.empty() || word.settings.empty()) {
    return std::nullopt;
  }
  const OptionSetting &last = word.settings.back();
  const std::size_t valueStart = static_cast<std::size_t>(last.value.data() - words[0].data());
  if (last.option->kind != OptionKind::StringList ||
      valueStart + last.value.size() != current.size()) {
    return std::nullopt;
  }
  return JoinedValue{current.substr(0, valueStart), current.substr(valueStart)};
}

std::vector<Candidate> completionCommandCandidates(const Position &position,
                                                   std::string_view current) {
  std::vector<Candidate> candidates;
  if (startsWith(current, "-")) {
    candidates.assign(std::begin(kCompletionOptions), std::end(kCompletionOptions));
  } else if (position.positionals == 1) {
    for (const ShellSpec &shell : kShells) {
      candidates.push_back({std::string(shell.name), shell.description});
    }
  }
  std::erase_if(candidates,
                [&](const Candidate &candidate) { return !startsWith(candidate.word, current); });
  return candidates;
}

// The candidates for `current`, the word under the cursor, after the arguments `before`.
std::vector<Candidate> candidatesFor(std::span<const std::string> before, std::string_view current,
                                     bool tildeAllowed) {
  const Position position = locate(before);
  if (position.valueExpected) {
    return listValueCandidates("", current, tildeAllowed);
  }
  if (position.inCompletionCommand) {
    return completionCommandCandidates(position, current);
  }
  std::vector<Candidate> candidates;
  if (!position.afterSeparator && startsWith(current, "-")) {
    if (const std::optional<JoinedValue> joined = joinedListValue(current)) {
      return listValueCandidates(joined->optionPart, joined->value, false);
    }
    if (current.find('=') != std::string_view::npos) {
      return candidates; // a boolean's value, or no option at all
    }
    for (const OptionDefinition &option : kOptions) {
      candidates.push_back({"--" + std::string(option.longName), option.help});
      if (option.shorthand != '\0') {
        candidates.push_back({std::string{'-', option.shorthand}, option.help});
      }
    }
    std::erase_if(candidates,
                  [&](const Candidate &candidate) { return !startsWith(candidate.word, current); });
  }
  if (position.positionals == 0) {
    if (!position.afterSeparator && startsWith(kCompletionWord, current)) {
      candidates.push_back({std::string(kCompletionWord), "write a shell-completion script"});
    }
    for (Candidate &candidate : pathCandidates(current, tildeAllowed)) {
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

// --- the words form ------------------------------------------------------------------------

std::string escapedForLine(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
    case '\\':
      escaped += "\\\\";
      break;
    case '\t':
      escaped += "\\t";
      break;
    case '\n':
      escaped += "\\n";
      break;
    case '\r':
      escaped += "\\r";
      break;
    default:
      escaped += c;
    }
  }
  return escaped;
}

// Whether `text` is valid UTF-8: no stray or missing continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF.
bool isUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    char32_t least = 0;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, least = 0x10000;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, least = 0x800;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, least = 0x80;
    } else if (lead >= 0x80) {
      return false;
    }
    if (at + length > text.size()) {
      return false;
    }
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t next = 1; next < length; ++next) {
      const auto byte = static_cast<unsigned char>(text[at + next]);
      if ((byte & 0xC0) != 0x80) {
        return false;
      }
      value = (value << 6) | (byte & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    at += length;
  }
  return true;
}

enum class WordsShell { Zsh, Fish, PowerShell };

struct WordsForm {
  std::string_view shell;
  WordsShell kind;
};

constexpr WordsForm kWordsForms[] = {
    {"zsh", WordsShell::Zsh},
    {"fish", WordsShell::Fish},
    {"powershell", WordsShell::PowerShell},
};

// fish's answer: see the protocol at the top. `folder` is fish's working folder.
std::string fishAnswer(const std::vector<Candidate> &candidates, std::string_view current,
                       std::string_view folder, bool withDescriptions) {
  std::string answer;
  for (const Candidate &candidate : candidates) {
    if (candidate.word.find('\t') != std::string::npos) {
      continue;
    }
    std::string_view word = candidate.word;
    if (!current.starts_with('.') && word.starts_with("./")) {
      answer += folder;
      answer += folder.ends_with('/') ? "" : "/";
      word.remove_prefix(2);
    }
    answer += word;
    if (withDescriptions && !candidate.description.empty()) {
      answer += '\t';
      answer += candidate.description;
    }
    answer += '\0';
  }
  return answer;
}

Outcome wordsRequest(WordsShell shell, std::span<const std::string> fields, bool withDescriptions) {
  std::string_view folder;
  if (shell == WordsShell::Fish && !fields.empty()) {
    folder = fields.front();
    fields = fields.subspan(1);
  }
  std::string_view current;
  if (!fields.empty()) {
    current = fields.back();
    fields = fields.first(fields.size() - 1);
  }
  const std::vector<Candidate> candidates = candidatesFor(fields, current, true);
  Outcome outcome;
  if (shell == WordsShell::Fish) {
    outcome.standardOutput = fishAnswer(candidates, current, folder, withDescriptions);
    return outcome;
  }
  for (const Candidate &candidate : candidates) {
    if (shell == WordsShell::PowerShell && !isUtf8(candidate.word)) {
      continue;
    }
    outcome.standardOutput += escapedForLine(candidate.word);
    if (withDescriptions && !candidate.description.empty()) {
      outcome.standardOutput += '\t';
      outcome.standardOutput += candidate.description;
    }
    outcome.standardOutput += '\n';
  }
  outcome.standardOutput += ":0\n";
  return outcome;
}

// --- the line form (bash) ------------------------------------------------------------------

struct LineRequest {
  std::string line;
  std::string wordBreaks;
  std::string completionType;
  bool fixedNoSpace = false;
  bool cursorAtEnd = true; // false when text follows, where readline adds no space
};

// The fields in their order: line, cursor, word breaks, type, fixed no-space; missing ones empty.
LineRequest lineRequestFrom(std::span<const std::string> fields) {
  auto field = [&](std::size_t index) {
    return index < fields.size() ? fields[index] : std::string();
  };
  LineRequest request{field(0), field(2), field(3), field(4) == "1"};
  const std::string point = field(1);
  if (!point.empty() && point.find_first_not_of("0123456789") == std::string::npos &&
      point.size() < 10) {
    const std::size_t cursor = std::stoul(point);
    request.cursorAtEnd = cursor >= request.line.size();
    request.line.resize(std::min(request.line.size(), cursor));
  }
  return request;
}

std::size_t commonPrefixSize(const std::vector<std::string> &texts) {
  std::size_t size = texts.empty() ? 0 : texts.front().size();
  for (const std::string &text : texts) {
    size = std::min(size, text.size());
    while (text.compare(0, size, texts.front(), 0, size) != 0) {
      --size;
    }
  }
  return size;
}

// bash lists several candidates for these COMP_TYPEs and inserts no more than their common
// prefix; for Tab (9), menu completion (37) and insert-completions (42) it inserts them.
bool bashIsListing(std::string_view completionType) {
  return completionType == "63" || completionType == "33" || completionType == "64";
}

Outcome lineRequest(const LineRequest &request, bool withDescriptions) {
  Outcome outcome;
  const std::optional<BashLine> line = readBashLine(request.line, request.wordBreaks);
  if (!line || !line->currentReadable) {
    outcome.standardOutput = ":0\n";
    return outcome;
  }
  const std::vector<Candidate> candidates =
      line->redirectionTarget ? pathCandidates(line->current, line->tildePrefix)
                              : candidatesFor(line->arguments, line->current, line->tildePrefix);
  const std::string_view typed = std::string_view(request.line).substr(line->replacedStart);
  std::vector<std::string> texts;
  std::vector<const Candidate *> sources;
  for (const Candidate &candidate : candidates) {
    // What was typed stays; where the candidate cannot continue it, the replaced part is
    // written anew.
    if (candidate.word.starts_with(line->current)) {
      texts.push_back(std::string(typed) +
                      quoteForBash(std::string_view(candidate.word).substr(line->current.size()),
                                   line->stateAtEnd));
    } else if (candidate.word.starts_with(line->keptValue)) {
      texts.push_back(quoteForBash(std::string_view(candidate.word).substr(line->keptValue.size()),
                                   line->stateAtReplaced));
    } else {
      continue;
    }
    sources.push_back(&candidate);
  }
  unsigned directive = 0;
  if (texts.size() == 1) {
    if (sources.front()->folder) {
      directive = request.fixedNoSpace ? 0 : kNoSpace;
    } else if (request.fixedNoSpace && request.cursorAtEnd &&
               line->stateAtEnd == QuoteState::None) {
      texts.front() += ' '; // readline adds none; in quotes it adds the closing quote
    }
  } else if (withDescriptions && bashIsListing(request.completionType)) {
    std::size_t width = 0;
    for (const std::string &text : texts) {
      width = std::max(width, text.size());
    }
    std::vector<std::string> described = texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (!sources[i]->description.empty()) {
        described[i] += std::string(width - texts[i].size(), ' ') + "  (" +
                        std::string(sources[i]->description) + ")";
      }
    }
    // What readline inserts must stay the same.
    if (commonPrefixSize(described) == commonPrefixSize(texts)) {
      texts = std::move(described);
    }
  }
  for (const std::string &text : texts) {
    outcome.standardOutput += text + '\n';
  }
  outcome.standardOutput += ':' + std::to_string(directive) + '\n';
  return outcome;
}

// The request's fields from standard input, each NUL-terminated. What follows the last NUL is no
// field: PowerShell ends what it pipes to a program with a line feed.
std::vector<std::string> requestFields() {
  std::string input;
  char buffer[1 << 16];
  for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
    input.append(buffer, got);
  }
  std::vector<std::string> fields;
  for (std::size_t at = 0, end = 0; (end = input.find('\0', at)) != std::string::npos;
       at = end + 1) {
    fields.push_back(input.substr(at, end - at));
  }
  return fields;
}

Outcome request(const std::vector<std::string> &rest, bool withDescriptions) {
  const std::string_view shell = rest.size() == 1 ? std::string_view(rest.front()) : "";
  const auto words = std::ranges::find(kWordsForms, shell, &WordsForm::shell);
  if (shell != "bash" && words == std::end(kWordsForms)) {
    Outcome outcome;
    outcome.standardError =
        "Error: a completion request names one shell: bash, zsh, fish or powershell\n";
    outcome.exitStatus = 1;
    return outcome;
  }
  const std::vector<std::string> fields = requestFields();
  if (shell == "bash") {
    return lineRequest(lineRequestFrom(fields), withDescriptions);
  }
  return wordsRequest(words->kind, fields, withDescriptions);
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
