#include "child_run_win.h"

#include <expected>
#include <functional>
#include <string>
#include <thread>

#include <windows.h>

#include "handle_win.h"
#include "pipe_win.h"

namespace {

std::string lastError(const char *what) {
  return std::string(what) + " failed, error " + std::to_string(GetLastError());
}

// In the program's chunks, so that the benchmark's baseline reads as the program does.
void readAll(HANDLE pipe, std::string &into) {
  std::string buffer(kOutputReadChunk, '\0');
  DWORD got = 0;
  while (ReadFile(pipe, buffer.data(), kOutputReadChunk, &got, nullptr)) {
    into.append(buffer.data(), got);
  }
}

} // namespace

std::expected<ChildRun, std::string> runChild(const std::wstring &program,
                                              const std::wstring &commandLine) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  ScopedHandle pipeEnds[2][2]; // [output, error][read, write]
  for (auto &ends : pipeEnds) {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, &inheritable, kOutputPipeSize)) {
      return std::unexpected(lastError("CreatePipe"));
    }
    ends[0].reset(read);
    ends[1].reset(write);
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  }
  ScopedHandle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr));
  if (!nul) {
    return std::unexpected(lastError("CreateFileW(NUL)"));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.get();
  startup.hStdOutput = pipeEnds[0][1].get();
  startup.hStdError = pipeEnds[1][1].get();
  std::wstring mutableCommandLine = commandLine;
  PROCESS_INFORMATION created{};
  if (!CreateProcessW(program.c_str(), mutableCommandLine.data(), nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &created)) {
    return std::unexpected(lastError("CreateProcessW"));
  }
  const ScopedHandle process(created.hProcess);
  const ScopedHandle thread(created.hThread);
  // Our copies of the child's ends would keep the pipes open for ever.
  nul.reset();
  pipeEnds[0][1].reset();
  pipeEnds[1][1].reset();

  ChildRun run;
  std::thread errorReader(readAll, pipeEnds[1][0].get(), std::ref(run.standardError));
  readAll(pipeEnds[0][0].get(), run.standardOutput);
  errorReader.join();
  WaitForSingleObject(process.get(), INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.get(), &exitCode);
  run.exitCode = exitCode;
  return run;
}
