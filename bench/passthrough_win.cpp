// The benchmark's baseline: starts PROGRAM the way wareroll starts a listing
// program (standard input from NUL, standard output on a pipe) and copies
// everything it writes to this program's standard output, nothing more.
//
// usage: passthrough.exe PROGRAM [ARGUMENTS...]
#include <windows.h>

#include <string>
#include <vector>

int wmain(int argc, wchar_t **argv) {
  if (argc < 2) {
    return 2;
  }
  std::wstring commandLine;
  for (int index = 1; index < argc; ++index) {
    commandLine += (index > 1 ? L" " : L"") + std::wstring(argv[index]);
  }
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  if (!CreatePipe(&reader, &writer, &inheritable, 0)) {
    return 3;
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
  if (!CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 4;
  }
  CloseHandle(writer);
  CloseHandle(nul);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  std::vector<char> buffer(1 << 16);
  DWORD got = 0;
  while (ReadFile(reader, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) &&
         got > 0) {
    for (DWORD done = 0, written = 0; done < got; done += written) {
      if (!WriteFile(output, buffer.data() + done, got - done, &written, nullptr) || written == 0) {
        break;
      }
    }
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(reader);
  return 0;
}
