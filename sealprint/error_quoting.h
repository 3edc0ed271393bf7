#pragma once

#include <string>
#include <string_view>

// The quoted forms in which error texts show what the user typed.

// `text` in double quotes; backslash escapes for the quote, the backslash, bytes that are not
// UTF-8 and characters that cannot be printed.
std::string quoteText(std::string_view text);

// One byte of a letter group in single quotes, the byte read as a code point of its own.
std::string quoteLetter(unsigned char letter);
