#pragma once

// Windows texts may hold lone surrogates (environment strings, file names).
// They cross to the program's 8-bit texts in generalised UTF-8: every code
// unit that is not half of a pair is written as UTF-8 writes that value, so
// every UTF-16 text comes back unchanged.

#include <string>
#include <string_view>

std::string wtf8FromUtf16(std::u16string_view text);

// The reverse. A byte at which no sequence begins becomes U+FFFD; for every
// text that wtf8FromUtf16 writes this is its exact inverse.
std::u16string utf16FromWtf8(std::string_view text);
