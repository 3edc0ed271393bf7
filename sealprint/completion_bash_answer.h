#pragma once

#include <span>
#include <string>

#include "file_names.h"
#include "outcome.h"

// The answer to bash, which cannot be trusted to split words. The request's fields are the command
// line (COMP_LINE, up to the cursor unless the next field gives the cursor in bytes, as bash 3.2's
// COMP_POINT counts), that cursor or nothing, COMP_WORDBREAKS, COMP_TYPE, a field no script
// fills now (once "1" for a registration with -o nospace), and how the script can let readline's
// own file-name completion take the word (ReadlineFiles). The program splits and unquotes the
// line as bash does, finds the text readline replaces, and prints the COMPREPLY entries quoted for
// bash, one a line, then ":N": bit 1 asks for `compopt -o nospace`; with no entries, bit 2 asks
// for readline's own file names and bit 4 for nothing at all, which a script registered with
// -o default cannot get from an empty COMPREPLY; bit 8, with the one entry, asks readline to take
// it for a file name, which it ends without a space where it is a folder (bash 3.2, which keeps
// the mark that `compgen -f` leaves). Descriptions are added only when bash lists
// (COMP_TYPE "?", "!" or "@") several candidates, never where readline could insert them.

// The request's sixth field.
enum class ReadlineFiles {
  Never,    // ""
  OnAsking, // "1": the script asks with `compopt -o default`, for the one word (bash 4 and later)
  // "2": registered with -o default, as bash 3.2 has no compopt: every empty COMPREPLY brings
  // readline's file names, and readline ends one entry with its space (after closing an open
  // quote), which no script there can take back.
  ForEmptyAnswers,
};

struct LineRequest {
  std::string line;
  std::string wordBreaks;
  std::string completionType;
  ReadlineFiles readlineFiles = ReadlineFiles::Never;
  std::string variableName; // empty when the script gave none
  std::string variableValue;
};

// The fields in their order: line, cursor, word breaks, type, the unused field, readline's files,
// and the name and value of the variable whose plain reference may begin the word under the
// cursor (the script reads only that, which the program cannot: the shell need not export it);
// missing ones empty.
LineRequest lineRequestFrom(std::span<const std::string> fields);

Outcome bashLineAnswer(const LineRequest &request, bool withDescriptions,
                       const FileNameQueries &files);
