#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "outcome.h"

// The first words that select the parser's own commands instead of a checksum
// run: "completion" writes shell scripts, "__complete" and "__completeNoDesc"
// answer those scripts' requests for candidates.
bool isReservedWord(std::string_view word);

// Runs the reserved command `word`; `rest` holds the arguments after it, in order.
Outcome runReservedCommand(std::string_view word, const std::vector<std::string> &rest);

// Whether completion takes the word after `before` for an option's value, which it completes with
// file names alone.
bool completesOptionValue(std::span<const std::string> before);
