/*
 * Finds the file that a program name stands for, using PATH and PATHEXT texts and file queries
 * passed in by the caller. findProgram splits both lists, joins the name to each place with
 * joinPath and asks FileQueries about every candidate. cleanPath settles the spelling of a path
 * before isAbsolutePath judges it, so cleaning must never turn a relative path into an absolute
 * one: an absolute hit may be returned, a relative one only restricts what may follow.
 */
#include "program_search.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ascii.h"
#include "runner_errors.h"

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Length of the leading "C:" or "\\server\share" that cleaning must not touch.
std::size_t volumeNameLength(std::string_view path) {
  if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':') {
    return 2;
  }
  if (path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2])) {
    std::size_t serverEnd = 2;
    while (serverEnd < path.size() && !isSeparator(path[serverEnd])) {
      ++serverEnd;
    }
    // A server without a share is kept whole, so "\\server" gives 8.
    if (serverEnd == path.size()) {
      return serverEnd;
    }
    std::size_t shareEnd = serverEnd + 1;
    while (shareEnd < path.size() && !isSeparator(path[shareEnd])) {
      ++shareEnd;
    }
    // "\\server\share\x" gives 14: the server ends at 8, the share at 14, and "\x" is left for
    // cleaning.
    return shareEnd;
  }
  return 0;
}

std::string cleanPath(std::string_view path, std::size_t volumeLength) {
  std::string result(path.substr(0, volumeLength));
  for (char &c : result) {
    if (c == '/') {
      c = '\\';
    }
  }
  const std::string_view rest = path.substr(volumeLength);
  const bool rooted = !rest.empty() && isSeparator(rest.front());

  std::vector<std::string_view> steps;
  std::size_t start = 0;
  // `<=` allows one last round with an empty step when the text ends in a separator; that step is
  // dropped like those between repeated separators.
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !isSeparator(rest[end])) {
      ++end;
    }
    const std::string_view step = rest.substr(start, end - start);
    if (step.empty() || step == ".") {
      // nothing to keep
    } else if (step == "..") {
      // A ".." removes the step before it. With none left it is dropped under a root, as nothing
      // lies above, but kept in a relative path: "a\..\..\b" becomes "..\b".
      if (!steps.empty() && steps.back() != "..") {
        steps.pop_back();
      } else if (!rooted) {
        steps.push_back(step);
      }
    } else {
      steps.push_back(step);
    }
    start = end + 1;
  }

  if (rooted) {
    result += '\\';
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) {
      result += '\\';
    }
    result += steps[i];
  }
  if (!rooted && steps.empty() && volumeLength == 0) {
    result = ".";
  }
  // Cleaning must not make a relative path absolute: ".\c:\x" is no drive, and
  // "\a\..\??\c:" no path of the system's own namespace.
  if (volumeLength == 0 && !rooted && !steps.empty() &&
      steps.front().find(':') != std::string_view::npos) {
    // Without the prefix ".\c:\x" would come out as "c:\x", and isAbsolutePath would accept it.
    result.insert(0, ".\\");
  }
  if (volumeLength == 0 && rooted && result.starts_with("\\??\\")) {
    result.insert(0, "\\.");
  }
  return result;
}

} // namespace

std::vector<std::string> parseExecutableExtensions(const std::optional<std::string> &pathExt) {
  if (!pathExt || pathExt->empty()) {
    return {".com", ".exe", ".bat", ".cmd"};
  }
  std::vector<std::string> extensions;
  std::string item;
  const auto finishItem = [&] {
    if (!item.empty()) {
      // A missing dot is added, so "EXE;;.Bat" gives ".exe" and ".bat"; the empty item between the
      // separators is dropped.
      extensions.push_back(item.front() == '.' ? item : "." + item);
    }
    item.clear();
  };
  for (char c : *pathExt) {
    if (c == ';') {
      finishItem();
    } else {
      item += toLowerAscii(c);
    }
  }
  // The last item has no ';' after it and is finished here.
  finishItem();
  return extensions;
}

std::vector<std::string> splitSearchPath(std::string_view path) {
  std::vector<std::string> entries;
  std::string entry;
  bool quoted = false;
  const auto finishEntry = [&] {
    if (!entry.empty()) {
      entries.push_back(entry);
    }
    entry.clear();
  };
  for (char c : path) {
    // Quotes only switch the meaning of ';' and are not stored, so they may stand in mid-entry.
    // After an unclosed quote the rest of the text is one entry.
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      finishEntry();
    } else {
      entry += c;
    }
  }
  finishEntry();
  return entries;
}

std::string joinPath(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  joined += '\\';
  joined += name;
  // Only the folder can name a volume: "\\" and "nuget" is no network path.
  return cleanPath(joined, volumeNameLength(directory));
}

bool isAbsolutePath(std::string_view path) {
  if (path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' && isSeparator(path[2])) {
    return true;
  }
  // Forms such as "\x" and "C:x" do not count, since they depend on the current drive or folder.
  return path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2]);
}

bool hasExtension(std::string_view name) {
  // The scan runs from the end and stops at the first separator, so the dot in "dir.d\nuget" is
  // not taken for an extension.
  for (std::size_t i = name.size(); i > 0; --i) {
    const char c = name[i - 1];
    if (c == '.') {
      return true;
    }
    if (c == ':' || isSeparator(c)) {
      return false;
    }
  }
  return false;
}

bool hasPathSeparator(std::string_view name) {
  return name.find_first_of(":\\/") != std::string_view::npos;
}

std::expected<std::string, std::string>
findProgram(const std::string &name, const SearchSettings &settings, const FileQueries &files) {
  const std::vector<std::string> extensions = parseExecutableExtensions(settings.pathExt);
  const auto hitAt = [&](const std::string &base) -> std::optional<std::string> {
    // The test looks at `name`, not `base`, so a dot in a folder of the search path has no effect.
    if (extensions.empty() || hasExtension(name)) {
      if (files.isFile(base)) {
        return base;
      }
    }
    for (const std::string &extension : extensions) {
      if (files.isFile(base + extension)) {
        return base + extension;
      }
    }
    return std::nullopt;
  };
  const auto sameFile = [&](const std::string &a, const std::string &b) {
    const std::optional<FileIdentity> first = files.identify(a);
    const std::optional<FileIdentity> second = files.identify(b);
    // Both identities must be known; two files that cannot be identified are not the same file.
    return first && second && *first == *second;
  };

  // A name with a folder in it is taken as it stands; callers only pass bare names.
  if (hasPathSeparator(name)) {
    if (std::optional<std::string> hit = hitAt(name)) {
      return *hit;
    }
    return std::unexpected(notFoundError(name));
  }

  std::optional<std::string> relativeHit;
  if (!settings.noDefaultCurrentDirectory) {
    // Joining to "." cleans to the bare name, so this hit is a relative path such as "nuget.exe".
    relativeHit = hitAt(joinPath(".", name));
  }
  for (const std::string &entry : splitSearchPath(settings.path.value_or(""))) {
    const std::optional<std::string> hit = hitAt(joinPath(entry, name));
    if (!hit) {
      continue;
    }
    // This check comes before the absolute one, so an absolute hit cannot be returned while it
    // differs from an earlier relative hit.
    if (relativeHit && !sameFile(*relativeHit, *hit)) {
      return std::unexpected(relativeHitError(name));
    }
    if (isAbsolutePath(*hit)) {
      return *hit;
    }
    // The first relative hit stays the reference; a later one that got this far is the same file.
    if (!relativeHit) {
      relativeHit = hit;
    }
  }
  return std::unexpected(relativeHit ? relativeHitError(name) : notFoundError(name));
}
