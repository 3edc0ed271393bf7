/*
 * Bridges std::wstring and the char16_t conversions of wtf8.h by copying code units one for one,
 * lossless because both types have the size asserted below.
 */
#include "utf16_win.h"

#include <string>
#include <string_view>

#include "wtf8.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring utf8ToUtf16(std::string_view text) {
  return asWide(utf16FromWtf8(text));
}

std::string utf16ToUtf8(std::wstring_view text) {
  return wtf8FromUtf16(asUtf16(text));
}

std::wstring asWide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

std::u16string asUtf16(std::wstring_view text) {
  return std::u16string(text.begin(), text.end());
}
