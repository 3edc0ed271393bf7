#pragma once

#include <string>

// The reason text of an error number as macOS words it: lower case but for a
// leading abbreviation, no full stop. Numbers without one read "errno N".
std::string errnoText(int errorNumber);
