#include "runner_errors.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string errorForName(const std::string &name, const char *cause) {
  return "exec: \"" + name + "\": " + cause;
}

} // namespace

std::string notFoundError(const std::string &name) {
  return errorForName(name, "executable file not found in %PATH%");
}

std::string relativeHitError(const std::string &name) {
  return errorForName(name, "cannot run executable found relative to current directory");
}

std::string startFailureError(const std::string &program, std::string_view systemMessage) {
  // Strips any run of trailing CR and LF, so "Bad EXE format.\r\n" ends at the full stop. The
  // empty check comes first because back() on an empty view is undefined.
  while (!systemMessage.empty() && (systemMessage.back() == '\n' || systemMessage.back() == '\r')) {
    systemMessage.remove_suffix(1);
  }
  return "fork/exec " + program + ": " + std::string(systemMessage);
}

std::string exitStatusError(std::uint32_t exitCode) {
  char digits[16];
  // Decimal below 65536, hexadecimal from there on: 65535 stays 65535, 65536 becomes 0x10000. The
  // longest result, 0xffffffff, has ten characters and fits the buffer.
  std::snprintf(digits, sizeof digits, exitCode < 65536 ? "%u" : "0x%x",
                static_cast<unsigned>(exitCode));
  return std::string("exit status ") + digits;
}

std::string outputOutOfMemoryError(const std::string &program) {
  return "read " + program + ": not enough memory to hold its output";
}
