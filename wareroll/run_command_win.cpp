#include "run_command.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command_quoting.h"
#include "environment_block.h"
#include "environment_win.h"
#include "handle_win.h"
#include "process_win.h"
#include "program_search.h"
#include "runner_errors.h"
#include "utf16_win.h"

namespace {

// Read when the command is run, so a change made by the process counts.
std::optional<std::string> searchSetting(const wchar_t *name) {
  const std::optional<std::wstring> value = environmentVariable(name);
  if (!value) {
    return std::nullopt;
  }
  return utf16ToUtf8(*value);
}

// The runner's own block, never decoded, so every code unit reaches the child.
std::wstring childEnvironment() {
  const std::unique_ptr<wchar_t, decltype(&FreeEnvironmentStringsW)> strings(
      GetEnvironmentStringsW(), &FreeEnvironmentStringsW);
  std::size_t length = 0;
  if (strings) {
    while (strings.get()[length] != L'\0') {
      length += std::wstring_view(strings.get() + length).size() + 1;
    }
  }
  return buildEnvironmentBlock(std::wstring_view(strings.get(), length));
}

// The command interpreter in the system folder, never one found by a search.
std::optional<std::string> commandInterpreter() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return std::nullopt;
  }
  return utf16ToUtf8(std::wstring_view(folder, length)) + "\\cmd.exe";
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
    if (!file || !GetFileInformationByHandle(file.get(), &information)) {
      return std::nullopt;
    }
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) |
                            information.nFileIndexLow};
  }
};

// What to start for the located file, and with which command line: a batch
// file goes to the interpreter explicitly, since the system would otherwise
// hand it the caller's words to parse and search for itself.
struct Start {
  std::string application;
  std::string commandLine;
};

// The error is why the file cannot be started.
[[nodiscard]] std::expected<Start, std::string>
startFor(const std::string &located, const std::string &cmd, const std::vector<std::string> &args) {
  if (!isBatchFile(located)) {
    return Start{located, buildCommandLine(cmd, args)};
  }
  const std::optional<std::string> interpreter = commandInterpreter();
  if (!interpreter) {
    return std::unexpected("the system folder, which holds the command interpreter, is unknown");
  }
  std::expected<std::string, std::string> line = buildBatchCommandLine(*interpreter, located, args);
  if (!line) {
    return std::unexpected(std::move(line.error()));
  }
  return Start{*interpreter, std::move(*line)};
}

} // namespace

CommandResult runCommand(const std::string &cmd, const std::vector<std::string> &args) {
  const SearchSettings settings{
      searchSetting(L"PATH"), searchSetting(L"PATHEXT"),
      environmentVariable(L"NoDefaultCurrentDirectoryInExePath").has_value()};
  const std::expected<std::string, std::string> located =
      findProgram(cmd, settings, WindowsFileQueries{});
  if (!located) {
    return std::unexpected(located.error());
  }

  const std::expected<Start, std::string> start = startFor(*located, cmd, args);
  if (!start) {
    return std::unexpected(startFailureError(*located, start.error()));
  }
  std::expected<FinishedProcess, std::string> finished =
      runProcess(start->application, start->commandLine, childEnvironment());
  if (!finished) {
    return std::unexpected(startFailureError(*located, finished.error()));
  }
  // A failed program's output would be dropped anyway: its exit status is the error that counts.
  if (finished->exitCode != 0) {
    return std::unexpected(exitStatusError(finished->exitCode));
  }
  if (finished->outputOutOfMemory) {
    return std::unexpected(outputOutOfMemoryError(*located));
  }
  return std::move(finished->standardOutput);
}
