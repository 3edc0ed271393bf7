// Runs the program search over a small fake file system, with arbitrary PATH,
// PATHEXT and program names, and checks what must hold whatever the search
// did: a program is only ever found as an existing file (never a directory)
// under an absolute path that a PATH entry leads to; a different candidate in
// the current folder always stops the search; a failure is one of the two
// texts and matches what the file system holds.

#include "program_search.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_require.h"
#include "runner_errors.h"

namespace {

const std::string kCurrentFolder = R"(c:\work)";

std::string lowerAscii(std::string text) {
  for (char &c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

// The fake's own reading of a path: relative to c:\work, '/' and '\' alike,
// "." and ".." steps resolved, letters compared without case. Written apart
// from the search's cleaning.
std::string resolve(const std::string &path) {
  std::string text = lowerAscii(path);
  for (char &c : text) {
    if (c == '/') {
      c = '\\';
    }
  }
  std::string root;
  std::string rest;
  if (text.size() >= 2 && text[1] == ':' && text[0] >= 'a' && text[0] <= 'z') {
    root = text.substr(0, 2);
    rest = text.substr(2);
    if (rest.empty() || rest[0] != '\\') {
      rest = (root == "c:" ? kCurrentFolder.substr(2) : std::string()) + "\\" + rest;
    }
  } else if (text.size() > 2 && text[0] == '\\' && text[1] == '\\' && text[2] != '\\') {
    // \\server\share, repeated separators before the share taken as one.
    const std::size_t serverEnd = std::min(text.find('\\', 2), text.size());
    const std::size_t shareStart = std::min(text.find_first_not_of('\\', serverEnd), text.size());
    const std::size_t shareEnd = std::min(text.find('\\', shareStart), text.size());
    root = text.substr(0, serverEnd) + "\\" + text.substr(shareStart, shareEnd - shareStart);
    rest = text.substr(shareEnd);
  } else if (!text.empty() && text[0] == '\\') {
    root = "c:";
    rest = text;
  } else {
    root = "c:";
    rest = kCurrentFolder.substr(2) + "\\" + text;
  }
  std::vector<std::string> steps;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('\\', start);
    if (end == std::string::npos) {
      end = rest.size();
    }
    const std::string step = rest.substr(start, end - start);
    if (step == "..") {
      if (!steps.empty()) {
        steps.pop_back();
      }
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    start = end + 1;
  }
  std::string resolved = root;
  for (const std::string &step : steps) {
    resolved += "\\" + step;
  }
  return resolved;
}

class FakeFiles : public FileQueries {
public:
  std::set<std::string> files;       // resolved
  std::set<std::string> directories; // resolved
  std::set<std::string> unidentifiable;
  mutable std::vector<std::string> asked;

  bool isFile(const std::string &path) const override {
    asked.push_back(path);
    return files.count(resolve(path)) > 0;
  }
  std::optional<FileIdentity> identify(const std::string &path) const override {
    const std::string resolved = resolve(path);
    if (files.count(resolved) == 0 || unidentifiable.count(resolved) > 0) {
      return std::nullopt;
    }
    return FileIdentity{1, std::hash<std::string>{}(resolved)};
  }
};

bool looksAbsolute(const std::string &path) {
  const bool drive = path.size() >= 3 &&
                     ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')) &&
                     path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  const bool network = path.size() >= 3 && (path[0] == '\\' || path[0] == '/') &&
                       (path[1] == '\\' || path[1] == '/') && path[2] != '\\' && path[2] != '/';
  return drive || network;
}

// PATH's entries, split here by the same rule as the search, apart from it.
std::vector<std::string> pathEntries(const std::string &path) {
  std::vector<std::string> entries(1);
  bool quoted = false;
  for (char c : path) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      entries.emplace_back();
    } else {
      entries.back() += c;
    }
  }
  std::vector<std::string> kept;
  for (const std::string &entry : entries) {
    if (!entry.empty()) {
      kept.push_back(entry);
    }
  }
  return kept;
}

// PATH entry and name joined by a backslash, repeated separators taken as one.
std::string joined(const std::string &entry, const std::string &name) {
  return entry + (entry == "\\" || entry == "/" ? "" : "\\") + name;
}

// Whether a PATH entry makes an absolute path of any name joined to it.
bool absoluteEntry(const std::string &entry) {
  return looksAbsolute(entry + "\\");
}

// The first candidate at `base` (a folder and the name) by the extension rules.
std::optional<std::string> candidateAt(const FakeFiles &files, const std::string &base,
                                       const std::string &name,
                                       const std::vector<std::string> &extensions) {
  const bool hasDot = name.find('.') != std::string::npos;
  if ((extensions.empty() || hasDot) && files.files.count(resolve(base)) > 0) {
    return resolve(base);
  }
  for (const std::string &extension : extensions) {
    if (files.files.count(resolve(base + extension)) > 0) {
      return resolve(base + extension);
    }
  }
  return std::nullopt;
}

std::string pick(FuzzedDataProvider &data, const std::vector<std::string> &choices) {
  return choices[data.ConsumeIntegralInRange<std::size_t>(0, choices.size() - 1)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const std::vector<std::string> folders = {R"(c:\work)", R"(c:\work\bin)",  R"(c:\a)",
                                            R"(c:\b)",    R"(\\host\share)", R"(d:\x y)"};
  const std::vector<std::string> names = {"nuget", "NuGet", "tool.v2", "x"};
  const std::vector<std::string> extensions = {"", ".exe", ".EXE", ".com", ".cmd", ".bat", ".v2"};

  FakeFiles files;
  const std::size_t count = data.ConsumeIntegralInRange<std::size_t>(0, 12);
  for (std::size_t i = 0; i < count; ++i) {
    // One pick a statement: compilers order the operands of + as they please, and a kept input
    // must pick the same file whichever built the fuzzer.
    const std::string folder = pick(data, folders);
    const std::string stem = pick(data, names);
    const std::string extension = pick(data, extensions);
    const std::string path = resolve(folder + "\\" + stem + extension);
    switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0:
      if (files.files.count(path) == 0) {
        files.directories.insert(path);
      }
      break;
    case 1:
      files.unidentifiable.insert(path);
      [[fallthrough]];
    default:
      if (files.directories.count(path) == 0) {
        files.files.insert(path);
      }
    }
  }
  SearchSettings settings;
  if (data.ConsumeBool()) {
    settings.pathExt = data.ConsumeRandomLengthString(24);
  }
  settings.noDefaultCurrentDirectory = data.ConsumeBool();
  const std::string name =
      data.ConsumeBool() ? pick(data, names) : data.ConsumeRandomLengthString(8);
  if (data.ConsumeBool()) {
    settings.path = data.ConsumeRemainingBytesAsString();
  }
  // Callers pass bare names only; "." and ".." would name folders.
  if (hasPathSeparator(name) || name.find_first_not_of('.') == std::string::npos) {
    return 0;
  }

  const std::expected<std::string, std::string> result = findProgram(name, settings, files);
  const std::vector<std::string> extensionList = parseExecutableExtensions(settings.pathExt);
  const std::optional<std::string> inCurrentFolder =
      settings.noDefaultCurrentDirectory
          ? std::nullopt
          : candidateAt(files, joined(".", name), name, extensionList);
  const std::vector<std::string> entries = pathEntries(settings.path.value_or(""));
  bool absoluteHit = false;
  bool relativeHit = false;
  for (const std::string &entry : entries) {
    if (candidateAt(files, joined(entry, name), name, extensionList)) {
      absoluteHit = absoluteHit || absoluteEntry(entry);
      relativeHit = relativeHit || !absoluteEntry(entry);
    }
  }

  if (result) {
    const std::string &program = *result;
    require(looksAbsolute(program));
    require(files.files.count(resolve(program)) > 0 &&
            files.directories.count(resolve(program)) == 0);
    // It was asked for, so the search did not make it up.
    bool asked = false;
    for (const std::string &path : files.asked) {
      asked = asked || path == program;
    }
    require(asked);
    // Reached through the first absolute PATH entry that holds a candidate, and
    // every relative entry before it that holds one holds this very file.
    bool reached = false;
    for (const std::string &entry : entries) {
      const std::optional<std::string> hit =
          candidateAt(files, joined(entry, name), name, extensionList);
      if (!hit) {
        continue;
      }
      require(*hit == resolve(program));
      if (absoluteEntry(entry)) {
        reached = true;
        break;
      }
      // Taken as the same file only when the identities could be compared.
      require(files.unidentifiable.count(*hit) == 0);
    }
    require(reached);
    // A candidate in the current folder is only ever this very file.
    if (inCurrentFolder) {
      require(*inCurrentFolder == resolve(program));
      require(files.unidentifiable.count(*inCurrentFolder) == 0);
    }
  } else {
    const bool notFound = result.error() == notFoundError(name);
    require(notFound || result.error() == relativeHitError(name));
    if (notFound) {
      require(!inCurrentFolder && !absoluteHit && !relativeHit);
    } else {
      require(inCurrentFolder || relativeHit);
    }
  }
  return 0;
}
