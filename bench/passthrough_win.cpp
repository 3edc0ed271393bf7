// The benchmark's baseline: starts each PROGRAM in turn the way wareroll starts a listing
// program (standard input from NUL, standard output on a pipe), holds everything they write
// and hands it to this program's standard output in one write at the end, nothing more.
//
// usage: passthrough.exe PROGRAM...
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool runOne(const wchar_t *program, std::string &output) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  if (!CreatePipe(&reader, &writer, &inheritable, 0)) {
    return false;
  }
  SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = writer;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring commandLine = program;
  if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(writer);
  CloseHandle(nul);
  std::vector<char> buffer(1 << 16);
  DWORD got = 0;
  while (ReadFile(reader, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
    output.append(buffer.data(), got);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(reader);
  return true;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc < 2) {
    return 2;
  }
  std::string output;
  for (int index = 1; index < argc; ++index) {
    if (!runOne(argv[index], output)) {
      return 4;
    }
  }
  const HANDLE standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  for (std::size_t done = 0; done < output.size();) {
    DWORD written = 0;
    const DWORD request = static_cast<DWORD>(std::min<std::size_t>(output.size() - done, 1u << 30));
    if (!WriteFile(standardOutput, output.data() + done, request, &written, nullptr) ||
        written == 0) {
      break;
    }
    done += written;
  }
  return 0;
}
