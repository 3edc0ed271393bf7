#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "file_names.h"
#include "outcome.h"

// The parser's reserved first words (options.h): "completion" writes shell scripts
// (completion_command.h), "__complete" and "__completeNoDesc" answer those scripts' requests for
// candidates.
//
// A request is `sealprint __complete SHELL` with its fields on standard input, each
// NUL-terminated, so that no line or word is bounded by what exec can pass; text after the last
// NUL is no field (PowerShell ends what it pipes to a program with a line feed). SHELL names the
// form of the fields and of the answer: bash sends its raw line (completion_bash_answer.h), zsh,
// fish and powershell the words (completion_words_answer.h). "__completeNoDesc" gives no
// descriptions. For example, in a folder that holds "my data.tar" and "my.tar":
//
//   printf '%s\0' -e my | sealprint __complete zsh
//   my data.tar
//   my.tar
//   :0
//
//   printf '%s\0' 'sealprint my' '' "$COMP_WORDBREAKS" 9 '' | sealprint __complete bash
//   my\ data.tar
//   my.tar
//   :0
//
// Every candidate is the whole new text of the word, in the form the parser reads back as the one
// name meant (completion_candidates.h); one that ends in "/" is a folder, with no space after it.
//
// Where the word is the one file position, typed plainly, and the shell's own file-name
// completion gives the same names, a bash script that says it can hand the word over gets no
// candidates but ":2", and lets readline complete it: readline reads the folder once, where the
// program would list it and bash take in every name. Anywhere in doubt the program lists. bash 4
// and later ask for readline's names with compopt ("1"); bash 3.2 has none, so its script is
// registered with -o default ("2"): there every empty answer brings readline's names, readline
// ends every single entry with a space, and where the program has none to offer it answers ":4",
// two blank entries, which readline inserts as nothing. There the program also hands over the
// word in single quotes and the one folder wherever readline's names give the same text, as
// readline ends its own folder names without a space.
//
//   printf '%s\0' 'sealprint my' '' "$COMP_WORDBREAKS" 9 '' 1 | sealprint __complete bash
//   :2
//   printf '%s\0' 'sealprint my.tar ' '' "$COMP_WORDBREAKS" '' '' 2 | sealprint __complete bash
//   :4

// Runs the reserved command `word`; `rest` holds the arguments after it, in order. A request
// reads its bytes with `readRequest` (called once, and only once the shell it names is known)
// and the file names through `files`.
Outcome runReservedCommand(std::string_view word, const std::vector<std::string> &rest,
                           const std::function<std::string()> &readRequest,
                           const FileNameQueries &files);
