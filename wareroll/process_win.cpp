#include "process_win.h"

#include <array>
#include <exception>
#include <expected>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "byte_buffer.h"
#include "handle_win.h"
#include "pipe_win.h"
#include "system_message_win.h"
#include "utf16_win.h"

namespace {

// Standard error is read only so that a child writing much of it never stalls on a full pipe.
constexpr DWORD kErrorReadChunk = 64 * 1024;

struct Pipe {
  ScopedHandle read;
  ScopedHandle write; // the child's end, inheritable
};

bool createOutputPipe(Pipe &pipe) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inheritable, kOutputPipeSize)) {
    return false;
  }
  // Both handles get an owner before the last call, so a failure there still leaves neither of
  // them loose.
  pipe.read.reset(read);
  pipe.write.reset(write);
  // CreatePipe applies one inherit setting to both ends, so it is taken back here from the read
  // end, which stays with the parent.
  return SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0) != 0;
}

// Reads and drops everything until the last writer has closed its end. The buffer is on the
// stack, as the output's reader drains with it once memory has run out.
void drain(HANDLE pipe) {
  std::array<char, kErrorReadChunk> buffer;
  DWORD got = 0;
  while (ReadFile(pipe, buffer.data(), kErrorReadChunk, &got, nullptr)) {
  }
}

// Reads until the last writer has closed its end. A zero-byte read is not the
// end: an empty write by the child produces one. Runs on a thread of its own, so
// running out of memory comes back as `outOfMemory`; the rest is drained, or
// the child would wait for ever on a full pipe. What was held goes at once, for the
// memory of the rest of the run.
void readWhole(HANDLE pipe, ByteBuffer &into, bool &outOfMemory) {
  for (;;) {
    char *const room = into.spare(kOutputReadChunk);
    if (room == nullptr) {
      outOfMemory = true;
      into = ByteBuffer();
      drain(pipe);
      return;
    }
    DWORD got = 0;
    const BOOL ok = ReadFile(pipe, room, kOutputReadChunk, &got, nullptr);
    into.grow(got);
    if (!ok) {
      return;
    }
  }
}

class AttributeList {
public:
  explicit AttributeList(DWORD count) {
    SIZE_T size = 0;
    // The call without a list fails by design and only reports the size needed, so its result is
    // not checked.
    InitializeProcThreadAttributeList(nullptr, count, 0, &size);
    storage_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list_, count, 0, &size)) {
      // Null tells the caller of get() that set-up failed, and keeps the destructor from deleting
      // a list that was never initialised.
      list_ = nullptr;
    }
  }
  ~AttributeList() {
    if (list_) {
      DeleteProcThreadAttributeList(list_);
    }
  }
  // `list_` points into `storage_`, so a copy would point into the other object's storage and
  // delete the same list twice.
  AttributeList(const AttributeList &) = delete;
  AttributeList &operator=(const AttributeList &) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

std::unexpected<std::string> notStarted(DWORD code) {
  return std::unexpected(systemMessage(code));
}

} // namespace

std::expected<FinishedProcess, std::string> runProcess(const std::string &program,
                                                       const std::string &commandLine,
                                                       std::wstring environmentBlock) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  ScopedHandle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr));
  if (!nul) {
    return notStarted(GetLastError());
  }
  Pipe output;
  Pipe error;
  if (!createOutputPipe(output) || !createOutputPipe(error)) {
    return notStarted(GetLastError());
  }

  // Only these three reach the child, whatever else is inheritable here.
  HANDLE inherited[] = {nul.get(), output.write.get(), error.write.get()};
  AttributeList attributes(1);
  if (!attributes.get() ||
      !UpdateProcThreadAttribute(attributes.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                 sizeof inherited, nullptr, nullptr)) {
    return notStarted(GetLastError());
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = nul.get();
  startup.StartupInfo.hStdOutput = output.write.get();
  startup.StartupInfo.hStdError = error.write.get();
  startup.lpAttributeList = attributes.get();

  const std::wstring application = utf8ToUtf16(program);
  std::wstring mutableCommandLine = utf8ToUtf16(commandLine); // CreateProcessW may write to it

  // The readers start before the child, so that one that cannot be had (a thread's stack is
  // memory too) leaves the child unstarted; until it starts, our copies of its ends are the
  // pipes' only writers, and closing them ends the readers.
  FinishedProcess finished;
  bool outOfMemory = false;
  std::thread errorReader;
  std::thread outputReader;
  const auto closeChildEnds = [&] {
    nul.reset();
    output.write.reset();
    error.write.reset();
  };
  const auto joinReaders = [&] {
    for (std::thread *reader : {&errorReader, &outputReader}) {
      if (reader->joinable()) {
        reader->join();
      }
    }
  };
  try {
    errorReader = std::thread(drain, error.read.get());
    outputReader = std::thread(readWhole, output.read.get(), std::ref(finished.standardOutput),
                               std::ref(outOfMemory));
  } catch (const std::exception &) {
    closeChildEnds();
    joinReaders();
    return notStarted(ERROR_NOT_ENOUGH_MEMORY);
  }

  PROCESS_INFORMATION created{};
  const BOOL started =
      CreateProcessW(application.c_str(), mutableCommandLine.data(), nullptr, nullptr, TRUE,
                     EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                     environmentBlock.empty() ? nullptr : environmentBlock.data(), nullptr,
                     &startup.StartupInfo, &created);
  const DWORD startError = started ? ERROR_SUCCESS : GetLastError();
  // Our copies of the child's ends would keep the pipes open for ever.
  closeChildEnds();
  if (!started) {
    joinReaders();
    return notStarted(startError);
  }
  ScopedHandle process(created.hProcess);
  const ScopedHandle thread(created.hThread); // never used

  WaitForSingleObject(process.get(), INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.get(), &exitCode);
  finished.exitCode = exitCode;
  joinReaders();
  finished.outputOutOfMemory = outOfMemory;
  return finished;
}
