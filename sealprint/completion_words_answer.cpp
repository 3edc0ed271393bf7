/*
 * Builds the standard output that answers a shell's completion request. wordsAnswer peels the
 * fields apart from both ends, asks candidatesFor for the candidates, and then lays them out in
 * one of two formats. Fish output goes through fishAnswer, while the other shells get escaped
 * lines closed by a ":0" line.
 */
#include "completion_words_answer.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "completion_candidates.h"
#include "file_names.h"
#include "outcome.h"
#include "utf8.h"

namespace {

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

// Decodes one character at a time and stops at the first invalid one; empty text counts as valid.
bool isUtf8(std::string_view text) {
  while (!text.empty()) {
    const DecodedUtf8 character = decodeUtf8(text);
    if (!character.valid) {
      return false;
    }
    text.remove_prefix(character.width);
  }
  return true;
}

// fish's answer: see the protocol in the header. `folder` is fish's working folder.
std::string fishAnswer(const std::vector<Candidate> &candidates, std::string_view current,
                       std::string_view folder, bool withDescriptions) {
  std::string answer;
  for (const Candidate &candidate : candidates) {
    if (candidate.word.find('\t') != std::string::npos) {
      continue;
    }
    std::string_view word = candidate.word;
    // With folder "/tmp" and current "fi", the word "./file" becomes "/tmp/file"; the folder "/"
    // gets no second slash and yields "/file". A current word of "./fi" leaves it as "./file".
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
    // Appended as a char, since the literal "\0" would add nothing as a C string.
    answer += '\0';
  }
  return answer;
}

} // namespace

Outcome wordsAnswer(WordsShell shell, std::span<const std::string> fields, bool withDescriptions,
                    const FileNameQueries &files) {
  std::string_view folder;
  // The folder must come off first: were it the only field, it would otherwise be taken for the
  // current word.
  if (shell == WordsShell::Fish && !fields.empty()) {
    folder = fields.front();
    fields = fields.subspan(1);
  }
  std::string_view current;
  if (!fields.empty()) {
    current = fields.back();
    fields = fields.first(fields.size() - 1);
  }
  const std::vector<Candidate> candidates = candidatesFor(fields, current, true, files);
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
  // Written even when there are no candidates, so the output for these shells is never empty.
  outcome.standardOutput += ":0\n";
  return outcome;
}
