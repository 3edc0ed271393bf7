#pragma once

#include <span>
#include <string>

#include "file_names.h"
#include "outcome.h"

// The answer to zsh, fish and PowerShell, which split the words themselves. The request's fields
// are the arguments before the cursor and the word under it up to the cursor (CURRENT, empty or
// not), quotes removed; for fish the working folder as fish names it comes first.
// - zsh and powershell: one line per candidate, "CANDIDATE" or "CANDIDATE\tDESCRIPTION", then
//   ":0"; backslash, tab, line feed and carriage return written as \\, \t, \n and \r. PowerShell
//   decodes the output as UTF-8, so a name that is not valid UTF-8 is left out.
// - fish: "CANDIDATE" or "CANDIDATE\tDESCRIPTION" as they are, each NUL-terminated. fish would
//   end a name at a tab, so such a name is left out; fish offers "./NAME" only for a word that
//   begins with ".", so the working folder's path stands for "./" elsewhere.

enum class WordsShell { Zsh, Fish, PowerShell };

Outcome wordsAnswer(WordsShell shell, std::span<const std::string> fields, bool withDescriptions,
                    const FileNameQueries &files);
