/*
 * Answers completion's questions about names straight from the system: a folder is read entry by
 * entry and filtered as it goes, and a home folder comes from the environment or the user
 * database. Nothing is kept between calls, and failures come back as an empty list or nullopt.
 */
#include "file_names.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FolderCloser {
  void operator()(DIR *folder) const { ::closedir(folder); }
};

// Follows links, so a link to a folder counts as one; a dangling link or a failed stat gives
// false.
bool isFolder(const std::string &path) {
  struct stat status{};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::vector<FileName> SystemFileNameQueries::listFolder(const std::string &folder,
                                                        std::string_view prefix,
                                                        std::size_t atMost) const {
  if (!folder.empty() && !folder.ends_with('/')) {
    std::abort();
  }
  std::vector<FileName> names;
  const std::unique_ptr<DIR, FolderCloser> entries(
      ::opendir(folder.empty() ? "." : folder.c_str()));
  if (!entries) {
    return names;
  }
  // Only kept names count towards the limit, and a limit of 0 reads no entry.
  while (names.size() < atMost) {
    const dirent *entry = ::readdir(entries.get());
    if (entry == nullptr) {
      break;
    }
    const std::string_view name = entry->d_name;
    // With prefix "" the name ".profile" is skipped, with ".p" it is kept; "." and ".." are
    // dropped even for the prefix ".".
    if (name == "." || name == ".." || !name.starts_with(prefix) ||
        (name.starts_with('.') && !prefix.starts_with('.'))) {
      continue;
    }
    FileName found{std::string(name), entry->d_type == DT_DIR};
    // A link may lead to a folder, and some file systems do not say what an entry is.
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // Plain joining works because `folder` is empty or ends in "/": "src/" and "lib" give
      // "src/lib".
      found.folder = isFolder(folder + found.name);
    }
    names.push_back(std::move(found));
  }
  return names;
}

std::optional<std::string> SystemFileNameQueries::homeFolder(const std::string &user) const {
  // A HOME that is set is the shells' answer even when empty: "~/x" is "/x" to them then.
  if (user.empty()) {
    if (const char *home = std::getenv("HOME"); home != nullptr) {
      return std::string(home);
    }
  }
  const passwd *entry = user.empty() ? ::getpwuid(::getuid()) : ::getpwnam(user.c_str());
  if (entry == nullptr || entry->pw_dir == nullptr) {
    return std::nullopt;
  }
  // Copied, since a later lookup may overwrite the entry.
  return std::string(entry->pw_dir);
}
