// A stand-in listing program for the command runner's tests. The first
// argument picks what it does; everything goes out through WriteFile so that
// no text-mode layer changes the bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

namespace {

std::string toUtf8(const wchar_t *text, int length = -1) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
  if (length == -1 && !narrow.empty()) {
    narrow.pop_back();
  }
  return narrow;
}

void write(DWORD stream, const std::string &bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(stream), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
            nullptr);
}

void out(const std::string &bytes) {
  write(STD_OUTPUT_HANDLE, bytes);
}

void writeRepeated(DWORD stream, char c, std::size_t count) {
  const std::string block(64 * 1024, c);
  for (; count >= block.size(); count -= block.size()) {
    write(stream, block);
  }
  write(stream, block.substr(0, count));
}

std::size_t number(const std::string &text) {
  return std::strtoull(text.c_str(), nullptr, 0);
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.push_back(toUtf8(argv[i]));
  }
  const std::string mode = args.empty() ? "" : args[0];
  const std::string parameter = args.size() > 1 ? args[1] : "";

  if (mode == "cmdline") {
    out(toUtf8(GetCommandLineW()));
  } else if (mode == "args") { // each argument after this one, one a line
    for (std::size_t i = 1; i < args.size(); ++i) {
      out(args[i] + "\n");
    }
  } else if (mode == "whoami") {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    out(toUtf8(path, static_cast<int>(length)));
  } else if (mode == "crlf") {
    out("alpha\r\nbeta\r\n");
  } else if (mode == "exit") { // exit CODE: a line, then that exit code
    out("some output\r\n");
    ExitProcess(static_cast<UINT>(number(parameter)));
  } else if (mode == "crash") {
    // Ends the process with the fault's code, as an unhandled fault does,
    // without waking a debugger.
    SetUnhandledExceptionFilter(
        [](EXCEPTION_POINTERS *) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
    *static_cast<volatile int *>(nullptr) = 1;
  } else if (mode == "flood") { // flood MIB: that much on stderr before stdout
    writeRepeated(STD_ERROR_HANDLE, 'e', number(parameter) << 20);
    out("after flood\n");
  } else if (mode == "stdout") { // stdout BYTES
    writeRepeated(STD_OUTPUT_HANDLE, 'o', number(parameter));
  } else if (mode == "lines") { // lines COUNT TEXT: that many lines of TEXT, CR LF ended
    const std::string line = args.at(2) + "\r\n";
    std::string block;
    while (block.size() < 64 * 1024) {
      block += line;
    }
    const std::size_t perBlock = block.size() / line.size();
    std::size_t count = number(parameter);
    for (; count >= perBlock; count -= perBlock) {
      out(block);
    }
    out(block.substr(0, count * line.size()));
  } else if (mode == "stderr") { // stderr HEAD MIDDLE TAIL: runs of 'h', 'm', 't'
    writeRepeated(STD_ERROR_HANDLE, 'h', number(parameter));
    writeRepeated(STD_ERROR_HANDLE, 'm', number(args.at(2)));
    writeRepeated(STD_ERROR_HANDLE, 't', number(args.at(3)));
  } else if (mode == "stdin") {
    char buffer[16];
    DWORD got = 0;
    const BOOL ok = ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr);
    out(ok && got == 0 ? "end of input" : "read " + std::to_string(got));
  } else if (mode == "handle") { // handle VALUE: is that handle open here?
    DWORD flags = 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(number(parameter)));
    out(GetHandleInformation(handle, &flags) ? "open" : "closed");
  } else if (mode == "envunits") { // envunits NAME: the value's UTF-16 code units in hex
    wchar_t value[4096];
    const DWORD length = GetEnvironmentVariableW(argv[2], value, 4096);
    char unit[8];
    for (DWORD i = 0; i < length && i < 4096; ++i) {
      std::snprintf(unit, sizeof unit, i == 0 ? "%04x" : " %04x", static_cast<unsigned>(value[i]));
      out(unit);
    }
  } else if (mode == "env") { // env NAME: the value, or that it is missing
    const std::wstring name(argv[2]);
    wchar_t value[4096];
    SetLastError(0);
    const DWORD length = GetEnvironmentVariableW(name.c_str(), value, 4096);
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
      out("<missing>");
    } else {
      out("=" + toUtf8(value, static_cast<int>(length)));
    }
  }
  return 0;
}
