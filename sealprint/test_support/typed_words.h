#pragma once

#include <span>
#include <string>

#include "error_quoting.h"

// Words as a failing case shows them: each one quoted as the error texts quote what was typed,
// so that an empty word, blanks and control bytes stay visible.
inline std::string typedWords(std::span<const std::string> words) {
  std::string text;
  for (const std::string &word : words) {
    text += " " + quoteText(word);
  }
  return text;
}
