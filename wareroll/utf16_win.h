#pragma once

// Conversions between the program's UTF-8 texts and the UTF-16 of the Win32 wide calls.

#include <string>
#include <string_view>

std::wstring utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::wstring_view text);
