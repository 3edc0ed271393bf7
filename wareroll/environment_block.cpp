#include "environment_block.h"

#include "ascii.h"

#include <algorithm>

namespace {

template <typename Char>
bool equalsIgnoringAsciiCase(std::basic_string_view<Char> text, std::string_view ascii) {
  if (text.size() != ascii.size())
    return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (toLowerAscii(text[i]) != toLowerAscii(static_cast<Char>(ascii[i])))
      return false;
  return true;
}

template <typename Char>
std::basic_string<Char> buildBlock(std::basic_string_view<Char> inherited) {
  constexpr std::string_view kEmptySystemRoot = "SYSTEMROOT=";
  bool hasSystemRoot = false;
  std::size_t end = 0; // just past the last entry's NUL
  while (end < inherited.size() && inherited[end] != Char('\0')) {
    const std::size_t entryEnd = std::min(inherited.find(Char('\0'), end), inherited.size());
    const std::basic_string_view<Char> entry = inherited.substr(end, entryEnd - end);
    // Names such as "=C:" begin with '=', so the separator is searched after it.
    const std::basic_string_view<Char> name = entry.substr(0, entry.find(Char('='), 1));
    hasSystemRoot = hasSystemRoot || equalsIgnoringAsciiCase(name, "SYSTEMROOT");
    end = entryEnd + 1;
  }
  std::basic_string<Char> block;
  // In one allocation: the block can be large and is built once per child.
  block.reserve(end + kEmptySystemRoot.size() + 2);
  block.assign(inherited.substr(0, std::min(end, inherited.size())));
  if (end > inherited.size())
    block += Char('\0'); // the view ended inside the last entry
  if (!hasSystemRoot) {
    block.append(kEmptySystemRoot.begin(), kEmptySystemRoot.end());
    block += Char('\0');
  }
  block += Char('\0');
  return block;
}

} // namespace

std::u16string buildEnvironmentBlock(std::u16string_view inherited) {
  return buildBlock(inherited);
}

std::wstring buildEnvironmentBlock(std::wstring_view inherited) {
  return buildBlock(inherited);
}
