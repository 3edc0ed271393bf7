// A stand-in for the listing programs in end-to-end tests. Copied as NAME.exe,
// it appends its raw command line to NAME.args beside it, writes NAME.out to
// standard output unchanged and exits with the number in NAME.status (0 when
// absent). For the Nth start of the same copy NAME.N.out and NAME.N.status
// take precedence, so one program can answer two different queries.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

namespace {

std::optional<std::string> readFile(const std::filesystem::path &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string toUtf8(const wchar_t *wide) {
  int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
  text.pop_back();
  return text;
}

void writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(),
                   static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20)), &written,
                   nullptr) ||
        written == 0) {
      return;
    }
    bytes.remove_prefix(written);
  }
}

} // namespace

int main() {
  wchar_t modulePath[MAX_PATH * 4];
  GetModuleFileNameW(nullptr, modulePath, std::size(modulePath));
  const std::filesystem::path self(modulePath);
  const std::filesystem::path folder = self.parent_path();
  const std::wstring name = self.stem().wstring();

  const std::filesystem::path argsPath = folder / (name + L".args");
  const std::string earlierStarts = readFile(argsPath).value_or("");
  const std::wstring start =
      std::to_wstring(std::count(earlierStarts.begin(), earlierStarts.end(), '\n') + 1);
  std::ofstream(argsPath, std::ios::binary | std::ios::app) << toUtf8(GetCommandLineW()) << '\n';

  auto fixture = [&](const wchar_t *extension) {
    if (auto text = readFile(folder / (name + L"." + start + extension))) {
      return text;
    }
    return readFile(folder / (name + extension));
  };
  writeAll(GetStdHandle(STD_OUTPUT_HANDLE), fixture(L".out").value_or(""));
  // Listing programs chatter on standard error; none of it may reach the report.
  writeAll(GetStdHandle(STD_ERROR_HANDLE), "progress 100%\r\n");
  return static_cast<int>(std::stoul(fixture(L".status").value_or("0")));
}
