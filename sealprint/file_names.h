#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file names that completion offers, read from the file system.

struct FileName {
  std::string name;
  bool folder = false; // a folder, or a link to one
};

// The entries of `folder` ("" for the working folder) whose names begin with `prefix`, byte for
// byte: no character is special. "." and ".." are left out, and so are the other names that
// begin with "." unless `prefix` does. Unsorted; empty when the folder cannot be read.
std::vector<FileName> listFolder(const std::string &folder, std::string_view prefix);

// The home folder of `user`, or of the current user when `user` is empty (HOME when it is set,
// even to nothing, as the shells take it); empty when unknown.
std::optional<std::string> homeFolder(const std::string &user);
