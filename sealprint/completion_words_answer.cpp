#include "completion_words_answer.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "completion_candidates.h"
#include "file_names.h"
#include "outcome.h"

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

// fish's answer: see the protocol in the header. `folder` is fish's working folder.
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

} // namespace

Outcome wordsRequest(WordsShell shell, std::span<const std::string> fields, bool withDescriptions,
                     const FileQueries &files) {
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
  outcome.standardOutput += ":0\n";
  return outcome;
}
