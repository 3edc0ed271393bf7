/*
 * Prepares the start of a child: it locates the program, writes its command line and environment
 * block and words the errors. `findProgram` leads the search: it splits the path setting, joins
 * and cleans each candidate, and asks the caller's `FileQueries` whether the file is there. The
 * rest works on text alone, and no function keeps state between calls.
 */
#include "command_line.h"

#include <cstdio>

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char toLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (toLowerAscii(a[i]) != toLowerAscii(b[i]))
      return false;
  return true;
}

// Length of the leading "C:" or "\\server\share" that cleaning must not touch.
std::size_t volumeNameLength(std::string_view path) {
  if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':')
    return 2;
  if (path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2])) {
    std::size_t serverEnd = 2;
    while (serverEnd < path.size() && !isSeparator(path[serverEnd]))
      ++serverEnd;
    if (serverEnd == path.size())
      return serverEnd;
    std::size_t shareEnd = serverEnd + 1;
    while (shareEnd < path.size() && !isSeparator(path[shareEnd]))
      ++shareEnd;
    return shareEnd;
  }
  return 0;
}

// Splits what follows the volume name at either separator, drops empty and "." steps and resolves
// ".." by text alone, without asking the file system: "C:/a/./b/../c" becomes "C:\a\c".
std::string cleanPath(std::string_view path) {
  const std::size_t volumeLength = volumeNameLength(path);
  std::string result(path.substr(0, volumeLength));
  for (char &c : result)
    if (c == '/')
      c = '\\';
  const std::string_view rest = path.substr(volumeLength);
  const bool rooted = !rest.empty() && isSeparator(rest.front());

  std::vector<std::string_view> steps;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !isSeparator(rest[end]))
      ++end;
    const std::string_view step = rest.substr(start, end - start);
    if (step.empty() || step == ".") {
      // nothing to keep
    } else if (step == "..") {
      // A ".." cancels only a named step: "..\..\x" keeps both, while at a root, as in "\..\x",
      // there is nothing above and it is dropped.
      if (!steps.empty() && steps.back() != "..")
        steps.pop_back();
      else if (!rooted)
        steps.push_back(step);
    } else {
      steps.push_back(step);
    }
    start = end + 1;
  }

  if (rooted)
    result += '\\';
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i > 0)
      result += '\\';
    result += steps[i];
  }
  // Joining "." and "tool" gives plain "tool"; only when nothing at all is left does "." stand for
  // the empty result.
  if (!rooted && steps.empty() && volumeLength == 0)
    result = ".";
  return result;
}

std::string errorForName(const std::string &name, const char *cause) {
  return "exec: \"" + name + "\": " + cause;
}

} // namespace

std::string quoteCommandLineWord(std::string_view word) {
  if (word.empty())
    return "\"\"";
  const bool needsQuotes = word.find_first_of(" \t") != std::string_view::npos;
  const bool needsEscapes = word.find_first_of("\"\\") != std::string_view::npos;
  if (!needsEscapes)
    return needsQuotes ? "\"" + std::string(word) + "\"" : std::string(word);

  std::string quoted;
  if (needsQuotes)
    quoted += '"';
  std::size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++backslashes;
    } else if (c == '"') {
      // The run before a quote is doubled, plus one backslash for the quote.
      quoted.append(backslashes + 1, '\\');
      backslashes = 0;
    } else {
      backslashes = 0;
    }
    quoted += c;
  }
  if (needsQuotes) {
    quoted.append(backslashes, '\\');
    quoted += '"';
  }
  return quoted;
}

std::string buildCommandLine(const std::string &cmd, const std::vector<std::string> &args) {
  std::string line = quoteCommandLineWord(cmd);
  for (const std::string &arg : args) {
    line += ' ';
    line += quoteCommandLineWord(arg);
  }
  return line;
}

// Items are lower-cased and given a leading dot where it is missing: "EXE;;.Bat" gives ".exe" and
// ".bat". A setting of only ";" gives an empty list, not the defaults.
std::vector<std::string> parseExecutableExtensions(const std::optional<std::string> &pathExt) {
  if (!pathExt || pathExt->empty())
    return {".com", ".exe", ".bat", ".cmd"};
  std::vector<std::string> extensions;
  std::string item;
  const auto finishItem = [&] {
    if (!item.empty())
      extensions.push_back(item.front() == '.' ? item : "." + item);
    item.clear();
  };
  for (char c : *pathExt) {
    if (c == ';')
      finishItem();
    else
      item += toLowerAscii(c);
  }
  finishItem();
  return extensions;
}

// A double quote switches quoting and is itself dropped, so a semicolon between quotes belongs to
// the entry: "C:\a;b";C:\c gives the two entries C:\a;b and C:\c. Empty entries are left out.
std::vector<std::string> splitSearchPath(std::string_view path) {
  std::vector<std::string> entries;
  std::string entry;
  bool quoted = false;
  const auto finishEntry = [&] {
    if (!entry.empty())
      entries.push_back(entry);
    entry.clear();
  };
  for (char c : path) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ';' && !quoted)
      finishEntry();
    else
      entry += c;
  }
  finishEntry();
  return entries;
}

std::string joinPath(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  joined += '\\';
  joined += name;
  return cleanPath(joined);
}

// "C:x" and "\x" do not count, since both still depend on the current directory or drive.
bool isAbsolutePath(std::string_view path) {
  if (path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' && isSeparator(path[2]))
    return true;
  return path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2]);
}

// Searches from the end and stops at a separator, so a dot in a folder name does not count:
// "v1.2\tool" has no extension.
bool hasExtension(std::string_view name) {
  for (std::size_t i = name.size(); i > 0; --i) {
    const char c = name[i - 1];
    if (c == '.')
      return true;
    if (c == ':' || isSeparator(c))
      return false;
  }
  return false;
}

bool hasPathSeparator(std::string_view name) {
  return name.find_first_of(":\\/") != std::string_view::npos;
}

std::string notFoundError(const std::string &name) {
  return errorForName(name, "executable file not found in %PATH%");
}

std::string relativeHitError(const std::string &name) {
  return errorForName(name, "cannot run executable found relative to current directory");
}

std::string startFailureError(const std::string &program, std::string_view systemMessage) {
  while (!systemMessage.empty() && (systemMessage.back() == '\n' || systemMessage.back() == '\r'))
    systemMessage.remove_suffix(1);
  return "fork/exec " + program + ": " + std::string(systemMessage);
}

std::string exitStatusError(std::uint32_t exitCode) {
  char digits[16];
  // Large codes, as NTSTATUS values are, read better in hex: 65535 stays "65535", 65536 becomes
  // "0x10000". The longest text, "0xffffffff", fits in `digits`.
  std::snprintf(digits, sizeof digits, exitCode < 65536 ? "%u" : "0x%x",
                static_cast<unsigned>(exitCode));
  return std::string("exit status ") + digits;
}

// Each entry is ended by a NUL and one more NUL ends the block. SYSTEMROOT is recognised in any
// letter case and added empty when absent, so even an empty list gives one entry.
std::string buildEnvironmentBlock(const std::vector<std::string> &inheritedEntries) {
  std::string block;
  bool hasSystemRoot = false;
  for (const std::string &entry : inheritedEntries) {
    if (entry.empty())
      continue; // would end the block early
    // Names such as "=C:" begin with '=', so the separator is searched after it.
    const std::size_t equals = entry.find('=', 1);
    const std::string_view name = std::string_view(entry).substr(0, equals);
    hasSystemRoot = hasSystemRoot || equalsIgnoringAsciiCase(name, "SYSTEMROOT");
    block += entry;
    block += '\0';
  }
  if (!hasSystemRoot) {
    block += "SYSTEMROOT=";
    block += '\0';
  }
  block += '\0';
  return block;
}

// A program found only through a relative place is refused, not run. Unless the settings turn it
// off, the current directory is tried first, and its hit is held back until a path entry leads to
// the same file by an absolute path.
SearchResult findProgram(const std::string &name, const SearchSettings &settings,
                         const FileQueries &files) {
  const std::vector<std::string> extensions = parseExecutableExtensions(settings.pathExt);
  const auto hitAt = [&](const std::string &base) -> std::optional<std::string> {
    // A name with an extension is tried as it stands first, then with each extension added:
    // "tool.v2" before "tool.v2.exe".
    if (extensions.empty() || hasExtension(name)) {
      if (files.isFile(base))
        return base;
    }
    for (const std::string &extension : extensions)
      if (files.isFile(base + extension))
        return base + extension;
    return std::nullopt;
  };
  const auto sameFile = [&](const std::string &a, const std::string &b) {
    const std::optional<FileIdentity> first = files.identify(a);
    const std::optional<FileIdentity> second = files.identify(b);
    // A file that cannot be identified counts as different, so doubt leads to a refusal.
    return first && second && *first == *second;
  };

  // A name with a folder in it is taken as it stands; callers only pass bare names.
  if (hasPathSeparator(name)) {
    if (std::optional<std::string> hit = hitAt(name))
      return {*hit, std::nullopt};
    return {"", notFoundError(name)};
  }

  std::optional<std::string> relativeHit;
  if (!settings.noDefaultCurrentDirectory)
    relativeHit = hitAt(joinPath(".", name));
  for (const std::string &entry : splitSearchPath(settings.path.value_or(""))) {
    const std::optional<std::string> hit = hitAt(joinPath(entry, name));
    if (!hit)
      continue;
    // An earlier relative hit that is another file makes the name ambiguous, so the search ends
    // here with an error.
    if (relativeHit && !sameFile(*relativeHit, *hit))
      return {"", relativeHitError(name)};
    if (isAbsolutePath(*hit))
      return {*hit, std::nullopt};
    if (!relativeHit)
      relativeHit = hit;
  }
  return {"", relativeHit ? relativeHitError(name) : notFoundError(name)};
}
