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
  LineRequest request{field(0), field(2), field(3), field(4) == "1"};
  const std::string readlineFiles = field(5);
  request.readlineFiles = readlineFiles == "1"   ? ReadlineFiles::OnAsking
                          : readlineFiles == "2" ? ReadlineFiles::ForEmptyAnswers
                                                 : ReadlineFiles::Never;
  request.variableName = field(6);
  request.variableValue = field(7);
  const std::string point = field(1);
  if (!point.empty() && point.find_first_not_of("0123456789") == std::string::npos &&
      point.size() < 10) {
    const std::size_t cursor = std::stoul(point);
    request.cursorAtEnd = cursor >= request.line.size();
    request.line.resize(std::min(request.line.size(), cursor));
  }
  return request;
}

namespace {

// The ":N" answer's bits: no space after the one candidate (a folder); readline's own file
// names instead of any candidate; nothing at all, as the one empty entry.
constexpr unsigned kNoSpace = 1;
constexpr unsigned kReadlineFiles = 2;
constexpr unsigned kEmptyEntry = 4;

// Where readline's own file-name completion of the word gives what the program would: the word
// is a plain path position, typed as one readline word with no quote open and nothing quoted,
// escaped or expanded,
// and holding no byte whose quoting or encoding the two might write differently. readline then
// reads the folder once; the program would list it and bash take in every name.
bool readlineGivesTheSame(const LineRequest &request, const BashLine &line,
                          std::string_view typed) {
  const auto plain = [&](unsigned char c) {
    return (std::isalnum(c) != 0 || std::string_view("._/+-,%").contains(static_cast<char>(c))) &&
           c < 0x80 && !request.wordBreaks.contains(static_cast<char>(c));
  };
  return !line.redirectionTarget && !line.tildePrefix && line.stateAtEnd == QuoteState::None &&
         line.keptValue.empty() && typed == line.current && std::ranges::all_of(typed, plain) &&
         offersOnlyPaths(line.arguments, line.current);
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

Outcome lineRequest(const LineRequest &request, bool withDescriptions, const FileQueries &files) {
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
  const bool plain = readlineGivesTheSame(request, *line, typed);
  if (plain && request.readlineFiles == ReadlineFiles::OnAsking) {
    outcome.standardOutput = handOver;
    return outcome;
  }
  std::vector<Candidate> candidates;
  if (plain && request.readlineFiles == ReadlineFiles::ForEmptyAnswers) {
    // Registered with -o nospace, readline would end the one name that continues the word
    // without its space: the program answers that one itself. A second name read is enough to
    // know, as the plain file position offers the names alone.
    candidates = pathCandidates(line->current, false, files, 2);
    if (candidates.size() != 1) {
      outcome.standardOutput = handOver;
      return outcome;
    }
  } else {
    candidates = line->redirectionTarget
                     ? pathCandidates(line->current, line->tildePrefix, files)
                     : candidatesFor(line->arguments, line->current, line->tildePrefix, files);
  }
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
  if (texts.empty() && request.readlineFiles == ReadlineFiles::ForEmptyAnswers) {
    directive = readlineFindsNoneEither(*line, typed) ? kReadlineFiles : kEmptyEntry;
  } else if (texts.size() == 1) {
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
