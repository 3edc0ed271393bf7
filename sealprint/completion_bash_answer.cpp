#include "completion_bash_answer.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bash_line.h"
#include "completion_candidates.h"
#include "file_names.h"
#include "outcome.h"

LineRequest lineRequestFrom(std::span<const std::string> fields) {
  auto field = [&](std::size_t index) {
    return index < fields.size() ? fields[index] : std::string();
  };
  LineRequest request{field(0), field(2), field(3)};
  const std::string readlineFiles = field(5);
  request.readlineFiles = readlineFiles == "1"   ? ReadlineFiles::OnAsking
                          : readlineFiles == "2" ? ReadlineFiles::ForEmptyAnswers
                                                 : ReadlineFiles::Never;
  request.variableName = field(6);
  request.variableValue = field(7);
  const std::string point = field(1);
  if (!point.empty() && point.find_first_not_of("0123456789") == std::string::npos &&
      point.size() < 10) {
    request.line.resize(std::min(request.line.size(), std::stoul(point)));
  }
  return request;
}

namespace {

// The ":N" answer's bits: no space after the one candidate (a folder); readline's own file
// names instead of any candidate; nothing at all; the one entry a file name to readline, which
// ends a folder without a space.
constexpr unsigned kNoSpace = 1;
constexpr unsigned kReadlineFiles = 2;
constexpr unsigned kEmptyEntry = 4;
constexpr unsigned kFileName = 8;

// Where readline's own file-name completion of the word gives what the program would: the word
// is a plain path position, typed as one readline word with nothing quoted, escaped or expanded,
// and holding no byte whose quoting or encoding the two might write differently. readline then
// reads the folder once; the program would list it and bash take in every name. A word in single
// quotes opened at its start, where no byte but the quote is special, goes over too: readline's
// names there are shaped by its settings (FIGNORE, completion-ignore-case) as its own are, and end
// with the closing quote and a space, or a folder's "/" with the quote left open.
bool readlineGivesTheSame(const LineRequest &request, const BashLine &line,
                          std::string_view typed) {
  const auto plain = [&](unsigned char c) {
    return (std::isalnum(c) != 0 || std::string_view("._/+-,%").contains(static_cast<char>(c))) &&
           c < 0x80 && !request.wordBreaks.contains(static_cast<char>(c));
  };
  const auto literalInSingleQuotes = [](unsigned char c) {
    return c >= 0x20 && c < 0x7F && !std::string_view("$`\\").contains(static_cast<char>(c));
  };
  const bool unquoted = line.stateAtEnd == QuoteState::None && std::ranges::all_of(typed, plain);
  const bool singleQuoted =
      line.stateAtEnd == QuoteState::Single && std::ranges::all_of(typed, literalInSingleQuotes);
  return !line.redirectionTarget && !line.tildePrefix && line.keptValue.empty() &&
         typed == line.current && (unquoted || singleQuoted) &&
         offersOnlyPaths(line.arguments, line.current);
}

// Where readline's own file names for its word end in the one folder that the program offers, so
// that it writes the same text and, as the file system says it is a folder, no space after it:
// readline's word is the path that the program completed, with no "./", list quoting or other
// text of the program's own, and no "~user" that only the program expands. Not in $'...', whose
// quoting readline does not know, nor in double quotes for a name with a "!", which history
// expansion would take there.
bool readlineGivesTheFolder(const BashLine &line, std::string_view typed,
                            const Candidate &candidate, const FileNameQueries &files) {
  if (!candidate.folder || line.stateAtEnd == QuoteState::AnsiC || typed.contains('$') ||
      typed.contains('`') || !line.current.starts_with(line.keptValue) ||
      (line.stateAtEnd == QuoteState::Double && candidate.word.contains('!'))) {
    return false;
  }
  const std::string_view readlineWord =
      std::string_view(line.current).substr(line.keptValue.size());
  const bool tilde = line.tildePrefix && line.keptValue.empty();
  if (tilde && !readlineWord.contains('/')) {
    return false;
  }
  const std::vector<Candidate> readlineNames = pathCandidates(readlineWord, tilde, files, 2);
  return readlineNames.size() == 1 && readlineNames.front().folder &&
         line.keptValue + readlineNames.front().word == candidate.word;
}

// Where the one folder's entry, a "~" or "~user" word, is the folder's path as readline finds
// it (it expands the tilde), written with no byte that readline would quote once it takes the
// entry for a file name. readline's own names give no "~user" without a "/".
bool readlineTakesTheFolderAsAFileName(const BashLine &line, std::string_view text,
                                       const Candidate &candidate) {
  return line.tildePrefix && line.keptValue.empty() && !line.current.contains('/') &&
         text == candidate.word &&
         candidate.word.find_first_of(" \t\n\\\"'@<>=;|&()#$`?*[!:{") == std::string::npos;
}

// Where the program finds no name at the file position, readline's own file names find none
// either, and it answers as the shell's own completion would (rather than the empty entry, which
// closes an open quote). Not for a word with "$" or "`", which bash may expand while readline
// looks for its folder.
bool readlineFindsNoneEither(const BashLine &line, std::string_view typed) {
  return !line.redirectionTarget && !typed.contains('$') && !typed.contains('`') &&
         offersOnlyPaths(line.arguments, line.current);
}

// The line with the word's leading variable reference replaced by the value that the script
// gave for it, or nothing where it gave none for that name. A value that begins with "-" would
// make an option of the word, which the shell does not.
std::optional<BashLine> withVariableValue(const LineRequest &request, BashLine line) {
  if (line.variableSize == 0) {
    return line;
  }
  const std::string_view reference = std::string_view(line.current).substr(0, line.variableSize);
  const std::string_view name = reference.substr(
      reference.starts_with("${") ? 2 : 1, reference.size() - (reference.ends_with('}') ? 3 : 1));
  if (!line.keptValue.empty() || request.variableName.empty() || name != request.variableName ||
      request.variableValue.starts_with('-')) {
    return std::nullopt;
  }
  line.current = request.variableValue + line.current.substr(line.variableSize);
  return line;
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

} // namespace

Outcome bashLineAnswer(const LineRequest &request, bool withDescriptions,
                       const FileNameQueries &files) {
  Outcome outcome;
  std::optional<BashLine> line = readBashLine(request.line, request.wordBreaks);
  if (line) {
    line = withVariableValue(request, std::move(*line));
  }
  if (!line || !line->currentReadable) {
    outcome.standardOutput = request.readlineFiles == ReadlineFiles::ForEmptyAnswers
                                 ? ':' + std::to_string(kEmptyEntry) + '\n'
                                 : ":0\n";
    return outcome;
  }
  const std::string_view typed = std::string_view(request.line).substr(line->replacedStart);
  const std::string handOver = ':' + std::to_string(kReadlineFiles) + '\n';
  const bool byDefault = request.readlineFiles == ReadlineFiles::ForEmptyAnswers;
  if (request.readlineFiles != ReadlineFiles::Never &&
      readlineGivesTheSame(request, *line, typed)) {
    outcome.standardOutput = handOver;
    return outcome;
  }
  const std::vector<Candidate> candidates =
      line->redirectionTarget
          ? pathCandidates(line->current, line->tildePrefix, files)
          : candidatesFor(line->arguments, line->current, line->tildePrefix, files);
  std::vector<std::string> texts;
  std::vector<const Candidate *> sources;
  for (const Candidate &candidate : candidates) {
    // What was typed stays where it may; where the candidate cannot continue it, the replaced part
    // is written anew.
    if (line->typedTextStays && candidate.word.starts_with(line->current)) {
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
  if (texts.empty() && byDefault) {
    directive = readlineFindsNoneEither(*line, typed) ? kReadlineFiles : kEmptyEntry;
  } else if (texts.size() == 1 && sources.front()->folder) {
    if (!byDefault) {
      directive = kNoSpace;
    } else if (readlineGivesTheFolder(*line, typed, *sources.front(), files)) {
      outcome.standardOutput = handOver;
      return outcome;
    } else if (readlineTakesTheFolderAsAFileName(*line, texts.front(), *sources.front())) {
      directive = kFileName;
    }
    // Else readline ends the folder with a space: no script registered with -o default can keep
    // it off.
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
