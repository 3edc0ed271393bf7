// End to end: wareroll.exe runs as a child with a controlled PATH, PATHEXT and
// current folder, against copies of fake_lister.exe named like the listing
// programs, each answering with a fixture output and exit status.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "child_run_win.h"
#include "environment_win.h"
#include "sources.h"

namespace fs = std::filesystem;

namespace {

fs::path thisProgramFolder() {
  wchar_t path[MAX_PATH * 4];
  GetModuleFileNameW(nullptr, path, std::size(path));
  return fs::path(path).parent_path();
}

const fs::path kBuildFolder = thisProgramFolder();
const fs::path kWarerollProgram = kBuildFolder / L"wareroll.exe";
const fs::path kFakeLister = kBuildFolder / L"fake_lister.exe";

std::string readFile(const fs::path &path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeFile(const fs::path &path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Sets an environment variable of this process, which children inherit, and
// puts the old value back at the end of the scope.
class ScopedVariable {
public:
  ScopedVariable(const wchar_t *name, std::optional<std::wstring> value)
      : name_(name), old_(environmentVariable(name)) {
    SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable &) = delete;
  ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
  const wchar_t *name_;
  std::optional<std::wstring> old_;
};

class ScopedCurrentFolder {
public:
  explicit ScopedCurrentFolder(const fs::path &folder) : old_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~ScopedCurrentFolder() { fs::current_path(old_); }
  ScopedCurrentFolder(const ScopedCurrentFolder &) = delete;
  ScopedCurrentFolder &operator=(const ScopedCurrentFolder &) = delete;

private:
  fs::path old_;
};

// A fresh temporary tree: `bin` is the only PATH entry, `work` the current
// folder. Removed at the end of the test.
class Machine {
public:
  Machine() {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(std::size(temp), temp);
    root_ = fs::path(temp) / (L"wareroll_test_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                              std::to_wstring(counter_++));
    fs::remove_all(root_);
    fs::create_directories(bin());
    fs::create_directories(work());
  }
  ~Machine() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Machine(const Machine &) = delete;
  Machine &operator=(const Machine &) = delete;

  fs::path bin() const { return root_ / L"bin"; }
  fs::path work() const { return root_ / L"work"; }

  // Installs the fake as `folder\name.exe`, answering with `output` and `status`.
  void install(const fs::path &folder, const std::wstring &name, std::string_view output,
               int status = 0) const {
    fs::copy_file(kFakeLister, folder / (name + L".exe"));
    writeFile(folder / (name + L".out"), output);
    writeFile(folder / (name + L".status"), std::to_string(status));
  }
  void install(const std::wstring &name, std::string_view output, int status = 0) const {
    install(bin(), name, output, status);
  }

  // The command lines with which the fake named `name` was started, one a line.
  std::string startsOf(const std::wstring &name) const {
    return readFile(bin() / (name + L".args"));
  }

  // wareroll.exe with `arguments` appended to its command line, PATH = bin,
  // the current folder = work.
  std::expected<ChildRun, std::string> run(const std::wstring &arguments = L"") const {
    ScopedVariable path(L"PATH", bin().wstring());
    ScopedVariable pathExtensions(L"PATHEXT", L".COM;.EXE;.BAT;.CMD");
    ScopedVariable noCurrentFolder(L"NoDefaultCurrentDirectoryInExePath", std::nullopt);
    ScopedCurrentFolder folder(work());
    std::wstring commandLine = L"wareroll";
    if (!arguments.empty()) {
      commandLine += L" " + arguments;
    }
    return runChild(kWarerollProgram.wstring(), commandLine);
  }

private:
  static inline int counter_ = 0;
  fs::path root_;
};

// The fixture outputs of a machine with every listing program, as their
// real counterparts print them: CR LF line ends, headings, ruler lines.
constexpr std::string_view kWingetOutput = "Name      Id              Version  Source\r\n"
                                           "-----------------------------------------\r\n"
                                           "Git       Git.Git         2.43.0   winget\r\n"
                                           "Say\"hi\"\\ C:\\Tools\\x/y   1.0      winget\r\n"
                                           "Line\xE2\x80\xA8Sep Id     1.0      winget\r\n"
                                           "too few\r\n";
constexpr std::string_view kChocoOutput = "Chocolatey v2.2.2\r\n"
                                          "git|2.43.0\r\n"
                                          "Tools<&>|1.0\r\n"
                                          "tab\there|3\r\n"
                                          "2 packages installed.\r\n";
constexpr std::string_view kScoopOutput = "Installed apps:\r\n"
                                          "\r\n"
                                          "Name Version Source\r\n"
                                          "7zip 23.01   main\r\n";
constexpr std::string_view kProductOutput =
    "\r\n"
    "Name         Version InstallDate\r\n"
    "Caf\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC 1.2.3   2024-02-29\r\n"
    "Visual C++ 14.0 20240115\r\n";
constexpr std::string_view kAppxOutput =
    "Microsoft.WindowsStore Microsoft.WindowsStore_22312.1401.5.0_x64__8wekyb3d8bbwe "
    "2024-01-15\r\n";
constexpr std::string_view kNugetOutput = "Newtonsoft.Json 13.0.3\r\n"
                                          "Bad\xE9"
                                          "Byte\t6.8.0\r\n";

std::string record(std::string_view source, std::string_view name, std::string_view version,
                   std::string_view installDate) {
  std::string lines = "  {\n";
  lines += "    \"source\": \"" + std::string(source) + "\",\n";
  lines += "    \"name\": \"" + std::string(name) + "\",\n";
  lines += "    \"version\": \"" + std::string(version) + "\",\n";
  lines += "    \"install_date\": \"" + std::string(installDate) + "\"\n";
  lines += "  }";
  return lines;
}

// Record texts as the report writes them, escapes included.
const std::vector<std::string> kWingetRecords = {
    record("winget", "Name", "Id", ""),
    record("winget", "Git", "Git.Git", ""),
    record("winget", "Say\\\"hi\\\"\\\\", "C:\\\\Tools\\\\x/y", ""),
    record("winget", "Line\\u2028Sep", "Id", ""),
};
const std::vector<std::string> kChocolateyRecords = {
    record("chocolatey", "git", "2.43.0\\r", ""),
    record("chocolatey", "Tools\\u003c\\u0026\\u003e", "1.0\\r", ""),
    record("chocolatey", "tab\\there", "3\\r", ""),
};
const std::vector<std::string> kScoopRecords = {
    record("scoop", "Name", "Version", ""),
    record("scoop", "7zip", "23.01", ""),
};
const std::vector<std::string> kOtherRecords = {
    record("common windows installation", "Name", "Version", ""),
    record("common windows installation", "Caf\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC", "1.2.3",
           "2024-02-29"),
    record("common windows installation", "Visual", "C++", ""),
    record("nuget", "Newtonsoft.Json", "13.0.3", ""),
    record("nuget", "Bad\\ufffdByte", "6.8.0", ""),
    record("microsoft store", "Microsoft.WindowsStore",
           "Microsoft.WindowsStore_22312.1401.5.0_x64__8wekyb3d8bbwe", "2024-01-15"),
};

std::string report(const std::vector<std::vector<std::string>> &groups) {
  std::string text = "[\n";
  const char *separator = "";
  for (const auto &group : groups) {
    for (const std::string &one : group) {
      text += separator + one;
      separator = ",\n";
    }
  }
  return text + "\n]\n";
}

void installEveryListingProgram(const Machine &machine) {
  machine.install(L"winget", kWingetOutput);
  machine.install(L"choco", kChocoOutput);
  machine.install(L"scoop", kScoopOutput);
  machine.install(L"powershell", "");
  writeFile(machine.bin() / L"powershell.1.out", kProductOutput);
  writeFile(machine.bin() / L"powershell.2.out", kAppxOutput);
  machine.install(L"nuget", kNugetOutput);
}

// A run of the machine that installEveryListingProgram makes, in which every program answered:
// status 0, every source's records and no log line.
void expectEveryRecordAndNoLog(const ChildRun &run) {
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.standardOutput,
            report({kWingetRecords, kChocolateyRecords, kScoopRecords, kOtherRecords}));
  EXPECT_EQ(run.standardError, "");
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Every line of `standardError` is a log line "YYYY/MM/DD HH:MM:SS message",
// and the messages are `messages`, in order.
void expectLogLines(const std::string &standardError, const std::vector<std::string> &messages) {
  constexpr std::string_view kStampShape = "dddd/dd/dd dd:dd:dd ";
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = standardError.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(standardError.substr(start, end - start));
  }
  EXPECT_EQ(start, standardError.size()) << "standard error ends without a line feed";
  ASSERT_EQ(lines.size(), messages.size()) << standardError;
  for (size_t index = 0; index < lines.size(); ++index) {
    const std::string &line = lines[index];
    ASSERT_GT(line.size(), kStampShape.size()) << line;
    for (size_t at = 0; at < kStampShape.size(); ++at) {
      EXPECT_TRUE(kStampShape[at] == 'd' ? isDigit(line[at]) : line[at] == kStampShape[at]) << line;
    }
    EXPECT_EQ(line.substr(kStampShape.size()), messages[index]);
  }
}

// The log line of the source that runs `program` (the first one, for a program that serves two)
// when its run ends with `error`.
std::string logLineOf(std::string_view program, std::string_view error) {
  for (const ListingSource &source : listingSources()) {
    if (source.program == program) {
      return std::string(source.logMessage) + " " + std::string(error);
    }
  }
  ADD_FAILURE() << "no source runs " << program;
  return "";
}

std::string notFound(std::string_view program) {
  return "exec: \"" + std::string(program) + "\": executable file not found in %PATH%";
}

// A machine without listing programs: one line for each source, in source order.
std::vector<std::string> nothingFound() {
  std::vector<std::string> messages;
  for (const ListingSource &source : listingSources()) {
    messages.push_back(std::string(source.logMessage) + " " + notFound(source.program));
  }
  return messages;
}

TEST(Wareroll, WithoutListingProgramsReportsNullAndOneLineEach) {
  Machine machine;
  const std::expected<ChildRun, std::string> run = machine.run();
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exitCode, 0u);
  EXPECT_EQ(run->standardOutput, "null\n");
  expectLogLines(run->standardError, nothingFound());
}

TEST(Wareroll, NeverStartsAProgramFoundOnlyInTheCurrentFolder) {
  Machine machine;
  machine.install(machine.work(), L"winget", kWingetOutput);
  const std::expected<ChildRun, std::string> run = machine.run();
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exitCode, 0u);
  EXPECT_EQ(run->standardOutput, "null\n");
  std::vector<std::string> messages = nothingFound();
  messages[0] = logLineOf(
      "winget", "exec: \"winget\": cannot run executable found relative to current directory");
  expectLogLines(run->standardError, messages);
  EXPECT_FALSE(fs::exists(machine.work() / L"winget.args"));
}

TEST(Wareroll, ReportsEverySourceInOrderWithItsExactCommandLine) {
  Machine machine;
  installEveryListingProgram(machine);
  const std::expected<ChildRun, std::string> run = machine.run();
  ASSERT_TRUE(run) << run.error();
  expectEveryRecordAndNoLog(*run);

  // None of the arguments needs quoting, so each start is its source's words joined by blanks;
  // a program serving two sources is started once for each, in source order.
  std::map<std::string, std::string> starts;
  for (const ListingSource &source : listingSources()) {
    std::string &lines = starts[std::string(source.program)];
    lines += source.program;
    for (const std::string_view argument : source.arguments) {
      lines += " ";
      lines += argument;
    }
    lines += "\n";
  }
  for (const auto &[program, lines] : starts) {
    EXPECT_EQ(machine.startsOf(fs::path(program).wstring()), lines);
  }
}

TEST(Wareroll, IgnoresItsArguments) {
  for (const wchar_t *arguments : {L"--help", L"list -x \"a b\" /?", L"\"\""}) {
    Machine machine;
    installEveryListingProgram(machine);
    const std::expected<ChildRun, std::string> run = machine.run(arguments);
    ASSERT_TRUE(run) << run.error();
    expectEveryRecordAndNoLog(*run);
    EXPECT_EQ(machine.startsOf(L"scoop"), "scoop list\n");
  }
}

TEST(Wareroll, AFailingSourceCostsOnlyItsOwnRecords) {
  Machine machine;
  installEveryListingProgram(machine);
  writeFile(machine.bin() / L"scoop.status", "3");
  const std::expected<ChildRun, std::string> run = machine.run();
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exitCode, 0u);
  EXPECT_EQ(run->standardOutput, report({kWingetRecords, kChocolateyRecords, kOtherRecords}));
  expectLogLines(run->standardError, {logLineOf("scoop", "exit status 3")});
}

// Package managers often install a batch shim rather than an exe. The shim is
// started through the command interpreter and passes its arguments on.
TEST(Wareroll, RunsABatchShimFoundThroughPathext) {
  for (int status : {0, 4}) {
    Machine machine;
    installEveryListingProgram(machine);
    fs::remove(machine.bin() / L"scoop.exe");
    machine.install(L"scoop-app", kScoopOutput, status);
    writeFile(machine.bin() / L"scoop.cmd", "@\"%~dp0scoop-app.exe\" %*\r\n");
    const std::expected<ChildRun, std::string> run = machine.run();
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->exitCode, 0u);
    EXPECT_EQ(machine.startsOf(L"scoop-app"),
              "\"" + (machine.bin() / L"scoop-app.exe").string() + "\" list\n");
    if (status == 0) {
      EXPECT_EQ(run->standardOutput,
                report({kWingetRecords, kChocolateyRecords, kScoopRecords, kOtherRecords}));
      EXPECT_EQ(run->standardError, "");
    } else {
      EXPECT_EQ(run->standardOutput, report({kWingetRecords, kChocolateyRecords, kOtherRecords}));
      expectLogLines(run->standardError, {logLineOf("scoop", "exit status 4")});
    }
  }
}

// A PowerShell installed as a batch file gets both queries with the "|" as one
// more word, as an executable would; the interpreter never makes it a pipe, so
// no Select-Object starts, from the current folder or anywhere else.
TEST(Wareroll, APowerShellBatchFileGetsThePipeAsAWord) {
  Machine machine;
  installEveryListingProgram(machine);
  fs::remove(machine.bin() / L"powershell.exe");
  machine.install(L"powershell-app", "");
  writeFile(machine.bin() / L"powershell-app.1.out", kProductOutput);
  writeFile(machine.bin() / L"powershell-app.2.out", kAppxOutput);
  writeFile(machine.bin() / L"powershell.cmd", "@\"%~dp0powershell-app.exe\" %*\r\n");
  machine.install(machine.work(), L"Select-Object", "");
  machine.install(L"Select-Object", "");
  const std::expected<ChildRun, std::string> run = machine.run();
  ASSERT_TRUE(run) << run.error();
  expectEveryRecordAndNoLog(*run);
  const std::string app = "\"" + (machine.bin() / L"powershell-app.exe").string() + "\"";
  EXPECT_EQ(
      machine.startsOf(L"powershell-app"),
      app +
          " Get-WmiObject -Class Win32_Product \"|\" Select-Object \"Name,Version,InstallDate\"\n" +
          app + " Get-AppxPackage \"|\" Select-Object \"Name,PackageFullName,InstallDate\"\n");
  EXPECT_FALSE(fs::exists(machine.work() / L"Select-Object.args"));
  EXPECT_FALSE(fs::exists(machine.bin() / L"Select-Object.args"));
}

// Starts wareroll.exe with `standardOutput` as its standard output and a file
// as its standard error; gives the exit code and what reached standard error.
std::pair<DWORD, std::string> runWithStandardOutput(const Machine &machine, HANDLE standardOutput) {
  const fs::path errorFile = machine.work() / L"stderr.txt";
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE standardError = CreateFileW(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                     &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = standardOutput;
  startup.hStdError = standardError;
  PROCESS_INFORMATION process{};
  ScopedVariable path(L"PATH", machine.bin().wstring());
  ScopedCurrentFolder folder(machine.work());
  std::wstring commandLine = L"wareroll";
  DWORD exitCode = 0xFFFFFFFF;
  if (CreateProcessW(kWarerollProgram.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                     nullptr, nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(standardError);
  return {exitCode, readFile(errorFile)};
}

// A report that cannot be written is a failure, told after the sources' lines: a broken pipe
// (the system's "pipe is being closed") and no handle at all ("invalid handle").
TEST(Wareroll, FailsWithALogLineWhenTheReportCannotBeWritten) {
  Machine machine;
  installEveryListingProgram(machine);
  fs::remove(machine.bin() / L"nuget.exe");
  const auto expectFailure = [](DWORD exitCode, const std::string &errors, DWORD systemError) {
    EXPECT_EQ(exitCode, 1u);
    char message[512];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, systemError, 0, message, sizeof message, nullptr);
    std::string text(message, length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
      text.pop_back();
    }
    expectLogLines(errors,
                   {logLineOf("nuget", notFound("nuget")), "Error writing software list: " + text});
  };

  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, &inheritable, 0));
  CloseHandle(reader); // every write to the pipe now fails: a broken pipe
  auto [brokenPipeExit, brokenPipeErrors] = runWithStandardOutput(machine, writer);
  CloseHandle(writer);
  expectFailure(brokenPipeExit, brokenPipeErrors, ERROR_NO_DATA);

  auto [noHandleExit, noHandleErrors] = runWithStandardOutput(machine, nullptr);
  expectFailure(noHandleExit, noHandleErrors, ERROR_INVALID_HANDLE);
}

} // namespace
