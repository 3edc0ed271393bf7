#pragma once

#include <string>
#include <vector>

#include "outcome.h"

// Decides what the arguments after the program name come to: the help text, the parser's
// error output, a reserved command's output, or the checksum run. Touches nothing outside.
Outcome parseCommandLine(const std::vector<std::string> &args);

// Which arguments the parser reads as an option's separate value (the x of -e x), one entry per
// argument that it reads: up to a reserved first word, or up to the first error.
std::vector<bool> optionValueWords(const std::vector<std::string> &args);

// The usage text of the command, as the parser's error output shows it.
std::string usageText();

// The help text: the short description, an empty line, the usage text.
std::string helpText();
