#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_names.h"

// What completion offers for the word under the cursor, found as the parser would read the
// words: every candidate is the whole new text of the word, in the form the parser reads back as
// the one thing meant ("./" before a name it would take as an option or a reserved word, a list
// value's field CSV-quoted, the option part of "--exclude=..." kept).

struct Candidate {
  std::string word;
  std::string_view description;
  bool folder = false; // ends in "/", and no space belongs after it
};

// The candidates for `current`, the word under the cursor up to the cursor, after the arguments
// `before`. `tildeAllowed`: a leading "~" or "~user" of `current` is the shell's, which expands
// it; the candidates keep it as typed.
std::vector<Candidate> candidatesFor(std::span<const std::string> before, std::string_view current,
                                     bool tildeAllowed, const FileNameQueries &files);

// The names that continue `typed`, a path as it will reach the program, each as the whole path,
// sorted; `tildeAllowed` as above. No more than `atMost` (the first read), so that a question
// about a few names need not read a big folder to its end.
std::vector<Candidate> pathCandidates(std::string_view typed, bool tildeAllowed,
                                      const FileNameQueries &files,
                                      std::size_t atMost = kEveryName);

// Whether the candidates for `current` after `before` are exactly the names of the files that
// continue it, each as the whole path, with no option, reserved word, "./" or list quoting among
// them and no hidden-file or tilde rule of the program's own: a shell's own file-name completion
// would then give the same names.
bool offersOnlyPaths(std::span<const std::string> before, std::string_view current);
