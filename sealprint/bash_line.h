#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// bash's reading of a command line up to the cursor, for completion: which words the command
// gets, what the word under the cursor means, and which part of it readline replaces. Nothing is
// ever expanded: a word whose meaning needs an expansion is marked unreadable, but for a leading
// plain variable reference, which is marked for the caller to put its value in.
//
// Example: Tab after `sealprint --exclude=my\ da`, with bash's word breaks.
//
//   const std::optional<BashLine> line =
//       readBashLine("sealprint --exclude=my\\ da", " \t\n\"'@><=;|&(:");
//   // line->current == "--exclude=my da", and readline replaces from line->replacedStart, after
//   // the "=", so line->keptValue == "--exclude=". A candidate "--exclude=my data" goes back as
//   // quoteForBash("my data", line->stateAtReplaced), that is "my\\ data".
//
// A line is read only where bash and readline agree on its quoting: where they part ways (quotes
// that run on past a comment or an extglob pattern, an expansion in double quotes holding a `"`,
// `\c` before a quote in $'...'), the answer is empty, as it is for a syntax error of the few
// that decide the words.

enum class QuoteState { None, Single, Double, AnsiC };

struct BashLine {
  // The arguments before the word under the cursor (the command name, assignments before it and
  // redirections left out); an unreadable one is kept as typed.
  std::vector<std::string> arguments;
  // The word under the cursor up to the cursor, quotes removed.
  std::string current;
  bool currentReadable = true;
  // The word under the cursor follows a redirection operator: a file name of any kind.
  bool redirectionTarget = false;
  // The word begins with an unquoted `~` or `~user` that bash would expand.
  bool tildePrefix = false;
  // The word begins with a plain variable reference and a "/" ("$HOME/", "${HOME}/", in double
  // quotes too), the first `variableSize` bytes of `current` as typed; 0 when it does not. Only
  // its value, which the shell knows, gives the word's meaning.
  std::size_t variableSize = 0;
  // readline replaces the text from `replacedStart` to the end of the line.
  std::size_t replacedStart = 0;
  // The replaced text may stay as typed before the rest of a candidate; not where it holds a "!"
  // in double quotes, which history expansion would take when the line runs.
  bool typedTextStays = true;
  // What the word's text before `replacedStart` means, and the quoting there.
  std::string keptValue;
  QuoteState stateAtReplaced = QuoteState::None;
  // The quoting open at the cursor; readline closes it after a single candidate.
  QuoteState stateAtEnd = QuoteState::None;
};

// Reads `line` (the command line up to the cursor, as bytes) with readline's word-break
// characters `wordBreaks`. Empty when the cursor is not on an argument (the command name, a
// comment, inside an expansion) or readline's idea of the open quote differs from bash's.
std::optional<BashLine> readBashLine(std::string_view line, std::string_view wordBreaks);

// `text` written so that, typed in quoting `state` and left in it, bash reads it back
// literally wherever in a word it stands.
std::string quoteForBash(std::string_view text, QuoteState state);
