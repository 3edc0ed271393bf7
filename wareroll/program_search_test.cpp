/*
 * Checks the program search without touching a disk. The first tests run the helpers on tables of
 * inputs: extension list, path splitting, joining and the two path predicates. The later ones run
 * findProgram against FakeFiles, a map from exact path to a file number, where equal numbers mean
 * one file under two names. Table cases stream their input or a short description into the failure
 * message, as the loop alone would not tell which case failed.
 */
#include "program_search.h"

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_text.h"
#include "runner_errors.h"

namespace {

// Unset and empty both give the defaults, but ";;" gives an empty list: it holds text, only no
// items. findProgram treats the two differently, so the cases must stay apart.
TEST(ProgramSearch, ParsesTheExtensionList) {
  struct Case {
    std::optional<std::string> pathExt;
    std::vector<std::string> extensions;
  };
  const std::vector<std::string> defaults = {".com", ".exe", ".bat", ".cmd"};
  const Case cases[] = {
      {std::nullopt, defaults},        {"", defaults}, {".EXE;.CMD", {".exe", ".cmd"}},
      {"EXE;;.Bat", {".exe", ".bat"}}, {";;", {}},     {";.Ps1;", {".ps1"}},
  };
  for (const Case &c : cases) {
    // An unset value prints as "<unset>", so that its failure can be told from that of the empty
    // string.
    EXPECT_EQ(parseExecutableExtensions(c.pathExt), c.extensions) << c.pathExt.value_or("<unset>");
  }
}

// The quoted entry "C:\odd;name" keeps its semicolon, and quotes in mid-entry vanish without
// splitting it. An entry of two quotes is empty once they are removed, so it is dropped like the
// gap in ";;".
TEST(ProgramSearch, SplitsTheSearchPath) {
  struct Case {
    std::string path;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"", {}},
      {R"(C:\a;C:\b)", {R"(C:\a)", R"(C:\b)"}},
      {R"(C:\a;;C:\b;)", {R"(C:\a)", R"(C:\b)"}},
      {";;", {}},
      {R"("C:\odd;name";C:\b)", {R"(C:\odd;name)", R"(C:\b)"}},
      {R"(C:\"Program Files"\x)", {R"(C:\Program Files\x)"}},
      {R"("";C:\a)", {R"(C:\a)"}},
      {R"(.;bin)", {".", "bin"}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(splitSearchPath(c.path), c.entries) << c.path;
  }
}

TEST(ProgramSearch, JoinsAndCleansPaths) {
  struct Case {
    std::string directory;
    std::string expected;
  };
  // Each directory is joined with "nuget". In the fourth case the steps are "tools", then "bin",
  // which ".." removes, then "nuget"; the "." and the empty steps leave nothing. A ".." right
  // after a drive or share cannot remove it. The last three cases show the prefix that keeps a
  // cleaned path from turning into a drive path or a path of the system's namespace.
  const Case cases[] = {
      {".", "nuget"},
      {R"(C:\tools)", R"(C:\tools\nuget)"},
      {R"(C:\tools\)", R"(C:\tools\nuget)"},
      {R"(C:\\tools\\\.\bin\..)", R"(C:\tools\nuget)"},
      {"C:/tools/bin", R"(C:\tools\bin\nuget)"},
      {R"(C:\..\..)", R"(C:\nuget)"},
      {"bin", R"(bin\nuget)"},
      {R"(.\bin\.)", R"(bin\nuget)"},
      {R"(..\bin)", R"(..\bin\nuget)"},
      {R"(a\..\..\b)", R"(..\b\nuget)"},
      {R"(\\server\share)", R"(\\server\share\nuget)"},
      {R"(\\server\share\..\x)", R"(\\server\share\x\nuget)"},
      {R"(\\server\share\\x\\)", R"(\\server\share\x\nuget)"},
      {R"(\tools)", R"(\tools\nuget)"},
      {R"(\)", R"(\nuget)"},
      {"/", R"(\nuget)"},
      {R"(C:\)", R"(C:\nuget)"},
      {R"(.\c:\work)", R"(.\c:\work\nuget)"},
      {R"(a\..\c:)", R"(.\c:\nuget)"},
      {R"(\a\..\??\c:)", R"(\.\??\c:\nuget)"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(joinPath(c.directory, "nuget"), c.expected) << c.directory;
  }
  // The name is cleaned too: ".." removes "bin", and a relative path with no steps left is written
  // ".".
  EXPECT_EQ(joinPath("bin", ".."), ".");
}

TEST(ProgramSearch, RecognisesAbsolutePathsAndExtensions) {
  for (const char *path : {R"(C:\x)", "c:/x", R"(\\server\share\x)", "//server/share"}) {
    EXPECT_TRUE(isAbsolutePath(path)) << path;
  }
  // "C:x" fails on its third character, which is no separator, and "C:" is too short to have one.
  for (const char *path : {"x", R"(bin\x)", R"(\x)", "C:x", "C:", R"(..\x)", ""}) {
    EXPECT_FALSE(isAbsolutePath(path)) << path;
  }

  for (const char *name : {"nuget.exe", "a.b.c", ".hidden", R"(C:\dir\x.exe)"}) {
    EXPECT_TRUE(hasExtension(name)) << name;
  }
  // The dots here stand before a '\', '/' or ':', where the backward scan stops; the last name is
  // empty and is not scanned at all.
  for (const char *name : {"nuget", R"(dir.d\nuget)", "dir.d/nuget", "C.x:nuget", ""}) {
    EXPECT_FALSE(hasExtension(name)) << name;
  }
}

// Paths are matched exactly, which also shows that the located path carries the
// extension in lower case. Identities stand for the files behind the names.
class FakeFiles : public FileQueries {
public:
  // The value is the file's number: two paths with the same number are one file reached in two
  // ways.
  std::map<std::string, std::uint64_t> files;
  // Paths listed here still exist for isFile, but identify gives nothing for them, like a file
  // that cannot be opened.
  std::set<std::string> unidentifiable;

  bool isFile(const std::string &path) const override { return files.count(path) > 0; }
  std::optional<FileIdentity> identify(const std::string &path) const override {
    const auto found = files.find(path);
    if (found == files.end() || unidentifiable.count(path) > 0) {
      return std::nullopt;
    }
    // The volume is the same for every file, so the number alone decides whether two are equal.
    return FileIdentity{1, found->second};
  }
};

TEST(ProgramSearch, SearchesTheCurrentFolderAndThePath) {
  struct Case {
    const char *what;
    std::map<std::string, std::uint64_t> files; // relative names live in the current folder
    SearchSettings settings;
    std::string program; // empty when the error is expected
    std::string error;
  };
  // The expected errors come from the same functions the search uses, so the table checks which
  // error is chosen and not how it is worded.
  const std::string notFound = notFoundError("nuget");
  const std::string relative = relativeHitError("nuget");
  // Settings left out keep their defaults: the default extensions, and a search that starts in the
  // current folder. In "current folder is a path entry", "nuget.exe" is the relative hit with
  // number 7, C:\a has nothing, and C:\work holds number 7 as well, so the absolute path is
  // returned. With numbers 1 and 2, as in the case after it, the search ends in the relative
  // error. The case that "cleans to a drive" would return file 2 if joinPath lost the leading
  // ".\".
  const Case cases[] = {
      {"nowhere", {}, {R"(C:\a;C:\b)", {}, false}, "", notFound},
      {"path unset", {}, {std::nullopt, {}, false}, "", notFound},
      {"second entry", {{R"(C:\b\nuget.exe)", 1}}, {R"(C:\a;C:\b)"}, R"(C:\b\nuget.exe)", ""},
      {"first entry wins",
       {{R"(C:\a\nuget.bat)", 1}, {R"(C:\b\nuget.exe)", 2}},
       {R"(C:\a;C:\b)"},
       R"(C:\a\nuget.bat)",
       ""},
      {".com before .exe",
       {{R"(C:\a\nuget.exe)", 1}, {R"(C:\a\nuget.com)", 2}},
       {R"(C:\a)"},
       R"(C:\a\nuget.com)",
       ""},
      {"only listed extensions, in order",
       {{R"(C:\a\nuget.com)", 1}, {R"(C:\a\nuget.cmd)", 2}, {R"(C:\a\nuget.exe)", 3}},
       {R"(C:\a)", ".CMD;.EXE"},
       R"(C:\a\nuget.cmd)",
       ""},
      {".com not listed", {{R"(C:\a\nuget.com)", 1}}, {R"(C:\a)", ".EXE;.CMD"}, "", notFound},
      {"empty extension list takes the bare name",
       {{R"(C:\a\nuget.exe)", 1}, {R"(C:\b\nuget)", 2}},
       {R"(C:\a;C:\b)", ";;"},
       R"(C:\b\nuget)",
       ""},
      {"bare name not tried with extensions", {{R"(C:\a\nuget)", 1}}, {R"(C:\a)"}, "", notFound},
      {"only in the current folder", {{"nuget.exe", 1}}, {R"(C:\a)"}, "", relative},
      {"only in the current folder, default folder off",
       {{"nuget.exe", 1}},
       {R"(C:\a)", {}, true},
       "",
       notFound},
      {"current folder is a path entry",
       {{"nuget.exe", 7}, {R"(C:\work\nuget.exe)", 7}},
       {R"(C:\a;C:\work)"},
       R"(C:\work\nuget.exe)",
       ""},
      {"different file of the same name on the path",
       {{"nuget.exe", 1}, {R"(C:\a\nuget.exe)", 2}},
       {R"(C:\a)"},
       "",
       relative},
      {"same name, other extension in the current folder",
       {{"nuget.com", 1}, {R"(C:\a\nuget.exe)", 2}},
       {R"(C:\a)"},
       "",
       relative},
      {"default folder off ignores the current folder",
       {{"nuget.exe", 1}, {R"(C:\a\nuget.exe)", 2}},
       {R"(C:\a)", {}, true},
       R"(C:\a\nuget.exe)",
       ""},
      {"relative entry alone", {{R"(bin\nuget.exe)", 1}}, {"bin"}, "", relative},
      {"relative entry that cleans to a drive",
       {{R"(.\c:\work\nuget.exe)", 1}, {R"(c:\work\nuget.exe)", 2}},
       {R"(.\c:\work)", {}, true},
       "",
       relative},
      {"relative entry then the same file absolute",
       {{R"(bin\nuget.exe)", 1}, {R"(C:\work\bin\nuget.exe)", 1}},
       {R"(bin;C:\work\bin)", {}, true},
       R"(C:\work\bin\nuget.exe)",
       ""},
      {"relative entry then a different file",
       {{R"(bin\nuget.exe)", 1}, {R"(C:\a\nuget.exe)", 2}},
       {R"(bin;C:\a)", {}, true},
       "",
       relative},
      {"dot entry is the current folder again",
       {{"nuget.exe", 5}, {R"(C:\work\nuget.exe)", 5}},
       {R"(.;C:\work)"},
       R"(C:\work\nuget.exe)",
       ""},
      {"empty entries are not the current folder",
       {{"nuget.exe", 1}},
       {R"(;;C:\a;;)", {}, true},
       "",
       notFound},
      {"quoted entry with a semicolon",
       {{R"(C:\odd;dir\nuget.exe)", 1}},
       {R"(C:\a;"C:\odd;dir")"},
       R"(C:\odd;dir\nuget.exe)",
       ""},
      {"entry is cleaned",
       {{R"(C:\tools\nuget.exe)", 1}},
       {R"(C:\tools\bin\..\\.\)"},
       R"(C:\tools\nuget.exe)",
       ""},
      {"network entry",
       {{R"(\\host\share\nuget.exe)", 1}},
       {R"(\\host\share)"},
       R"(\\host\share\nuget.exe)",
       ""},
  };
  for (const Case &c : cases) {
    FakeFiles files;
    files.files = c.files;
    const std::expected<std::string, std::string> result = findProgram("nuget", c.settings, files);
    // Both halves are compared, with an empty text for the one that is not expected, so a wrong
    // path and a wrong error each show up.
    EXPECT_EQ(result.value_or(""), c.program) << c.what;
    EXPECT_EQ(errorOf(result), c.error) << c.what;
  }
}

// The order of folders outranks an exact name: C:\a holds only "tool.v2.exe", found through the
// extension list, and still wins over "tool.v2" in C:\b. Within one folder the name as it stands
// comes first.
TEST(ProgramSearch, NameWithAnExtensionIsTriedAsItStandsFirst) {
  FakeFiles files;
  files.files = {{R"(C:\a\tool.v2.exe)", 1}, {R"(C:\b\tool.v2)", 2}};
  EXPECT_EQ(findProgram("tool.v2", {R"(C:\a;C:\b)"}, files).value_or(""), R"(C:\a\tool.v2.exe)");
  files.files = {{R"(C:\a\tool.v2)", 1}, {R"(C:\a\tool.v2.exe)", 2}};
  EXPECT_EQ(findProgram("tool.v2", {R"(C:\a)"}, files).value_or(""), R"(C:\a\tool.v2)");
}

TEST(ProgramSearch, UnknownIdentityCountsAsADifferentFile) {
  FakeFiles files;
  files.files = {{"nuget.exe", 7}, {R"(C:\work\nuget.exe)", 7}};
  // Both paths carry number 7 and would count as one file; hiding the identity of the second alone
  // turns the result into the relative error.
  files.unidentifiable = {R"(C:\work\nuget.exe)"};
  EXPECT_EQ(errorOf(findProgram("nuget", {R"(C:\work)"}, files)), relativeHitError("nuget"));
}

} // namespace
