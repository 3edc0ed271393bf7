// sealprint writes the SHA-256 digest of a file's bytes as 64 lowercase hexadecimal digits, and
// the shells' completion scripts for its own command line. parseCommandLine decides what the
// arguments come to without touching anything; this file carries that out (the reserved command,
// the two streams, the exit status, the checksum run) and holds what belongs to the whole
// process: the broken-pipe signal, and how a run ends when memory runs out.

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "arguments.h"
#include "completion.h"
#include "file_digest.h"
#include "file_names.h"
#include "outcome.h"

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// A broken pipe ends the process through its signal (see main); any other failed write is
// dropped and leaves the exit status as it is.
void writeAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A completion request's bytes: all of standard input, however long.
std::string readStandardInput() {
  std::string input;
  char buffer[1 << 16];
  for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
    input.append(buffer, got);
  }
  return input;
}

// Whatever the parent left ignored or blocked, a write to a closed pipe ends the process.
void restoreBrokenPipeSignal() {
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t brokenPipe;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &brokenPipe, nullptr);
}

// Only "no such file or directory" counts as missing; every other failure is left to the
// calculation, which reports it in its own words.
bool fileIsMissing(const std::string &filePath) {
  struct stat status{};
  return ::stat(filePath.c_str(), &status) != 0 && errno == ENOENT;
}

int runChecksum(const RunRequest &request) {
  if (fileIsMissing(request.filePath)) {
    writeAll(kStandardError, "Error: file " + request.filePath + " does not exist\n");
    return 1;
  }
  const std::expected<std::string, CalculationError> checksum =
      request.sorted ? calculateSealPrintSorted(request.filePath)
                     : calculateSealPrint(request.filePath);
  if (!checksum) {
    writeAll(kStandardError, "Error: " + checksum.error().text() + "\n");
    return 1;
  }
  writeAll(kStandardOutput, *checksum + "\n");
  return 0;
}

// However the memory runs out, the run ends as every failure does: one error line, status 1.
[[noreturn]] void reportOutOfMemory() {
  writeAll(kStandardError, "Error: cannot allocate memory\n");
  std::_Exit(1);
}

} // namespace

// The program's own allocation functions rather than a new-handler, so that the tables built
// before main are covered too (out_of_memory_test holds it to that). Not kept for speed:
// bench/sealprint.sh on 4 KiB gave 0.63-0.67 of sha256sum with them and 0.69-0.70 with a
// new-handler, within its noise. The array and no-throw forms come here by default.
void *operator new(std::size_t size) {
  if (void *memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  reportOutOfMemory();
}
void operator delete(void *memory) noexcept {
  std::free(memory);
}
void operator delete(void *memory, std::size_t) noexcept {
  std::free(memory);
}

int main(int argc, char **argv) {
  restoreBrokenPipeSignal();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  Outcome outcome = parseCommandLine(args);
  if (outcome.reserved) {
    outcome = runReservedCommand(outcome.reserved->word, outcome.reserved->rest, readStandardInput,
                                 SystemFileQueries{});
  }
  writeAll(kStandardOutput, outcome.standardOutput);
  writeAll(kStandardError, outcome.standardError);
  if (outcome.run) {
    return runChecksum(*outcome.run);
  }
  return outcome.exitStatus;
}
