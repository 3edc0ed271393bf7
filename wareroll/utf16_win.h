#pragma once

// Conversions between the program's 8-bit texts and the UTF-16 of the Win32
// wide calls, in generalised UTF-8 (wtf8.h) so that lone surrogates survive.

#include <string>
#include <string_view>

std::wstring utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::wstring_view text);

// The same code units in the other 16-bit character type.
std::wstring asWide(std::u16string_view text);
std::u16string asUtf16(std::wstring_view text);
