#pragma once

// How a program is found on the search path. Texts are generalised UTF-8
// (wtf8.h), so paths that hold lone surrogates survive the search.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The extensions to try, lower case and each with its leading dot. Unset and
// empty give the default list; a value of separators only gives an empty list.
std::vector<std::string> parseExecutableExtensions(const std::optional<std::string> &pathExt);

// Search-path entries: split at ';' outside double quotes, quotes removed,
// empty entries dropped.
std::vector<std::string> splitSearchPath(std::string_view path);

// `directory` + '\' + `name`, cleaned of repeated separators and '.'/'..' steps.
// The drive ("C:") or network share ("\\server\share") at the front is kept.
std::string joinPath(std::string_view directory, std::string_view name);

// Drive letter, ':' and a separator, or a network path.
bool isAbsolutePath(std::string_view path);

// A '.' with no ':', '\' or '/' after it.
bool hasExtension(std::string_view name);

// True for a name that holds ':', '\' or '/' and is therefore not searched for.
bool hasPathSeparator(std::string_view name);

// What the program search needs of the file system, so that it can run
// against real files or a fake.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity &) const = default;
};

class FileQueries {
public:
  virtual ~FileQueries() = default;
  // The path names something that exists and is not a directory.
  virtual bool isFile(const std::string &path) const = 0;
  // Absent when the file cannot be opened to read its identity.
  virtual std::optional<FileIdentity> identify(const std::string &path) const = 0;
};

struct SearchSettings {
  std::optional<std::string> path;        // PATH
  std::optional<std::string> pathExt;     // PATHEXT
  bool noDefaultCurrentDirectory = false; // NoDefaultCurrentDirectoryInExePath exists
};

// The program that runs for `name`, or the error text when the search fails. The rules:
//  1. The extensions to try are PATHEXT's (parseExecutableExtensions). At each place the name is
//     first tried as it stands when it has an extension (hasExtension) or the list is empty,
//     then with each extension in the list's order; the first that exists and is not a
//     directory is the hit there.
//  2. A name holding ':', '\' or '/' is tried only where it points, with no search: a hit is the
//     result, none is notFoundError.
//  3. Otherwise the places are the current folder, unless NoDefaultCurrentDirectoryInExePath is
//     set (to anything, empty included), then each PATH entry in order (splitSearchPath: quotes
//     removed, empty entries dropped, so none stands for the current folder), the name joined to
//     it and cleaned (joinPath).
//  4. A hit in the current folder or in a relative entry is never started itself: every later
//     hit must be that same file (equal FileIdentity; one that cannot be identified counts as
//     another file), or the search ends at once with relativeHitError.
//  5. The first hit in an absolute entry (isAbsolutePath) that rule 4 lets through is the
//     result: the cleaned path at which it was found.
//  6. When the entries run out: relativeHitError after a hit in a relative place, else
//     notFoundError.
[[nodiscard]] std::expected<std::string, std::string>
findProgram(const std::string &name, const SearchSettings &settings, const FileQueries &files);
