#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file names that completion offers, read through one small interface, so that completion's
// tests can stand in for the file system and the user database.

struct FileName {
  std::string name;
  bool folder = false; // a folder, or a link to one
};

class FileNameQueries {
public:
  virtual ~FileNameQueries() = default;

  // The entries of `folder` ("" for the working folder) whose names begin with `prefix`, byte
  // for byte: no character is special. "." and ".." are left out, and so are the other names
  // that begin with "." unless `prefix` does. Unsorted; empty when the folder cannot be read; no
  // more than `atMost` (the first read), so that a question about a few names need not read a
  // big folder to its end.
  // Precondition: `folder` is empty or ends in "/", as each entry's path is `folder` + its name
  // (checked: the program aborts otherwise).
  virtual std::vector<FileName> listFolder(const std::string &folder, std::string_view prefix,
                                           std::size_t atMost) const = 0;

  // The home folder of `user`, or of the current user when `user` is empty (HOME when it is set,
  // even to nothing, as the shells take it); nullopt when unknown.
  virtual std::optional<std::string> homeFolder(const std::string &user) const = 0;
};

inline constexpr std::size_t kEveryName = std::numeric_limits<std::size_t>::max();

// The system's folders, HOME and user database.
class SystemFileNameQueries final : public FileNameQueries {
public:
  std::vector<FileName> listFolder(const std::string &folder, std::string_view prefix,
                                   std::size_t atMost) const override;
  std::optional<std::string> homeFolder(const std::string &user) const override;
};
