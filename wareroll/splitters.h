#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// Each splitter fills `parts` with the first parts of `line`, at most parts.size() of them, and
// returns how many it found. It stops once `parts` is full: the rest of the line, however many
// separators it holds, costs nothing. Every part is a view into the line; nothing is copied.

// Maximal runs of non-white-space. White space is 0x09-0x0D and blank; in a line holding a
// byte of 0x80 or more also the valid UTF-8 forms of the Unicode spaces (U+0085, U+00A0,
// U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). No part is ever empty.
std::size_t splitFields(std::string_view line, std::span<std::string_view> parts);

// Cut at every run of tab, line feed, form feed, carriage return and blank (not vertical
// tab, nothing outside ASCII). Runs at either end give an empty part there; an empty line
// is one empty part.
std::size_t splitAtSpaceRuns(std::string_view line, std::span<std::string_view> parts);

// Cut at every '|'; empty pieces are kept and nothing is trimmed.
std::size_t splitAtBars(std::string_view line, std::span<std::string_view> parts);

// Calls `visit` with each piece of `output` between line feeds, in order, empty pieces
// included: an output ending with a line feed has a last empty line, and an empty output is
// one empty line. A carriage return stays part of its line.
template <typename Visitor> void forEachLine(std::string_view output, Visitor &&visit) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) {
      visit(output.substr(start));
      return;
    }
    visit(output.substr(start, end - start));
    start = end + 1;
  }
}
