#pragma once

#include <string_view>

// `dateString` itself when it is exactly a Gregorian calendar date written YYYY-MM-DD in
// ASCII digits (year 0000 to 9999, 0000 a leap year), else empty text.
std::string_view parseInstallDate(std::string_view dateString);
