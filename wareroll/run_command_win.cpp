#include "run_command.h"

#include "command_line.h"
#include "handle_win.h"
#include "process_win.h"

#include <memory>

namespace {

// Read when the command is run, so a change made by the process counts.
std::optional<std::string> environmentVariable(const wchar_t *name) {
  // With no buffer the call gives the size needed, terminator included, so an
  // empty variable gives 1 and only a missing one gives 0.
  const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0)
    return std::nullopt;
  std::wstring value(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
  value.resize(length < needed ? length : 0);
  return utf16ToUtf8(value);
}

std::vector<std::string> environmentEntries() {
  const std::unique_ptr<wchar_t, decltype(&FreeEnvironmentStringsW)> strings(
      GetEnvironmentStringsW(), &FreeEnvironmentStringsW);
  std::vector<std::string> entries;
  if (!strings)
    return entries;
  for (const wchar_t *entry = strings.get(); *entry != L'\0';) {
    const std::wstring_view text(entry);
    entries.push_back(utf16ToUtf8(text));
    entry += text.size() + 1;
  }
  return entries;
}

class WindowsFileQueries : public FileQueries {
public:
  bool isFile(const std::string &path) const override {
    const DWORD attributes = GetFileAttributesW(utf8ToUtf16(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  std::optional<FileIdentity> identify(const std::string &path) const override {
    // No access rights are needed to read the identity, only an open handle.
    ScopedHandle file(CreateFileW(utf8ToUtf16(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !GetFileInformationByHandle(file.get(), &information))
      return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) |
                            information.nFileIndexLow};
  }
};

} // namespace

CommandResult runCommand(const std::string &cmd, const std::vector<std::string> &args) {
  const SearchSettings settings{
      environmentVariable(L"PATH"), environmentVariable(L"PATHEXT"),
      environmentVariable(L"NoDefaultCurrentDirectoryInExePath").has_value()};
  const SearchResult located = findProgram(cmd, settings, WindowsFileQueries{});
  if (located.error)
    return {{}, located.error};

  ProcessOutcome outcome = runProcess(located.program, buildCommandLine(cmd, args),
                                      buildEnvironmentBlock(environmentEntries()));
  if (!outcome.started)
    return {{}, startFailureError(located.program, outcome.startError)};
  if (outcome.exitCode != 0)
    return {{}, exitStatusError(outcome.exitCode)};
  return {std::move(outcome.standardOutput), std::nullopt};
}
