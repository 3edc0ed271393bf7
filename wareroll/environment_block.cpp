#include "environment_block.h"

#include "ascii.h"

#include <algorithm>

namespace {

bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (toLowerAscii(a[i]) != toLowerAscii(b[i]))
      return false;
  return true;
}

} // namespace

std::u16string buildEnvironmentBlock(std::u16string_view inherited) {
  bool hasSystemRoot = false;
  std::size_t end = 0; // just past the last entry's NUL
  while (end < inherited.size() && inherited[end] != u'\0') {
    const std::size_t entryEnd = std::min(inherited.find(u'\0', end), inherited.size());
    const std::u16string_view entry = inherited.substr(end, entryEnd - end);
    // Names such as "=C:" begin with '=', so the separator is searched after it.
    const std::u16string_view name = entry.substr(0, entry.find(u'=', 1));
    hasSystemRoot = hasSystemRoot || equalsIgnoringAsciiCase(name, u"SYSTEMROOT");
    end = entryEnd + 1;
  }
  std::u16string block(inherited.substr(0, std::min(end, inherited.size())));
  if (end > inherited.size())
    block += u'\0'; // the view ended inside the last entry
  if (!hasSystemRoot) {
    block += u"SYSTEMROOT=";
    block += u'\0';
  }
  block += u'\0';
  return block;
}
