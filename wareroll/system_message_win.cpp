#include "system_message_win.h"

#include <iterator>
#include <string>
#include <string_view>

#include <windows.h>

#include "utf16_win.h"

std::string systemMessage(DWORD code) {
  wchar_t buffer[1024];
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  if (length == 0) {
    return "system error " + std::to_string(code);
  }
  std::wstring_view message(buffer, length);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
    message.remove_suffix(1);
  }
  return utf16ToUtf8(message);
}
