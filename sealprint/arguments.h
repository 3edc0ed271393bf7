#pragma once

#include <span>
#include <string>
#include <vector>

#include "options.h"
#include "outcome.h"

// Decides what the arguments after the program name come to: the help text, the parser's
// error output, the checksum run, or the reserved command to run. Touches nothing outside.
Outcome parseCommandLine(const std::vector<std::string> &args);

// The usage text of the command, as the parser's error output shows it.
std::string usageText();

// The help text: the short description, an empty line, the usage text.
std::string helpText();

// The Flags lines of a help text for `options`, in their order: "  -e, --exclude strings", then
// the help text three columns after the widest such part; no line feed after the last.
std::string optionLines(std::span<const OptionDefinition> options);
