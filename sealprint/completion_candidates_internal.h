#pragma once

#include <span>
#include <string>

// Candidate finding's own step, for the checker that must read words exactly as completion does
// (the option-values fuzzer); nothing else in the program includes this header.

// Whether completion takes the word after `before` for an option's separate value.
bool completesOptionValue(std::span<const std::string> before);
