// The benchmark's baseline: starts each PROGRAM in turn the way wareroll starts a listing
// program (standard input from NUL, standard output on a pipe of the same size read in the
// same chunks), holds everything they write and hands it to this program's standard output in
// one write at the end, nothing more.
//
// usage: passthrough.exe PROGRAM...
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <windows.h>

#include "handle_win.h"
#include "pipe_win.h"

namespace {

bool runOne(const wchar_t *program, std::string &output) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, kOutputPipeSize)) {
    return false;
  }
  const ScopedHandle reader(readEnd);
  ScopedHandle writer(writeEnd);
  SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);
  ScopedHandle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr));
  if (!nul) {
    return false;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.get();
  startup.hStdOutput = writer.get();
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION created{};
  std::wstring commandLine = program;
  if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &created)) {
    return false;
  }
  const ScopedHandle process(created.hProcess);
  const ScopedHandle thread(created.hThread);
  // Our copies of the child's ends would keep the pipe open for ever.
  writer.reset();
  nul.reset();
  std::vector<char> buffer(kOutputReadChunk);
  DWORD got = 0;
  while (ReadFile(reader.get(), buffer.data(), kOutputReadChunk, &got, nullptr)) {
    output.append(buffer.data(), got);
  }
  WaitForSingleObject(process.get(), INFINITE);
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
