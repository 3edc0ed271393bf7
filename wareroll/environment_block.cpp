#include "environment_block.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "ascii.h"

namespace {

bool equalsIgnoringAsciiCase(std::wstring_view text, std::string_view ascii) {
  if (text.size() != ascii.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (toLowerAscii(text[i]) != toLowerAscii(static_cast<wchar_t>(ascii[i]))) {
      return false;
    }
  }
  return true;
}

} // namespace

std::wstring buildEnvironmentBlock(std::wstring_view inherited) {
  constexpr std::string_view kEmptySystemRoot = "SYSTEMROOT=";
  bool hasSystemRoot = false;
  std::size_t end = 0; // just past the last entry's NUL
  while (end < inherited.size() && inherited[end] != L'\0') {
    const std::size_t entryEnd = std::min(inherited.find(L'\0', end), inherited.size());
    const std::wstring_view entry = inherited.substr(end, entryEnd - end);
    // Names such as "=C:" begin with '=', so the separator is searched after it.
    const std::wstring_view name = entry.substr(0, entry.find(L'=', 1));
    hasSystemRoot = hasSystemRoot || equalsIgnoringAsciiCase(name, "SYSTEMROOT");
    end = entryEnd + 1;
  }
  std::wstring block;
  // In one allocation: the block can be large and is built once per child.
  block.reserve(end + kEmptySystemRoot.size() + 2);
  block.assign(inherited.substr(0, std::min(end, inherited.size())));
  if (end > inherited.size()) {
    block += L'\0'; // the view ended inside the last entry
  }
  if (!hasSystemRoot) {
    block.append(kEmptySystemRoot.begin(), kEmptySystemRoot.end());
    block += L'\0';
  }
  block += L'\0';
  return block;
}
