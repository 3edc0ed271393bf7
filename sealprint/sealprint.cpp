// sealprint writes the SHA-256 digest of a file's bytes as 64 lowercase hexadecimal digits, and
// the shells' completion scripts for its own command line. parseCommandLine decides what the
// arguments come to without touching anything; this file carries that out (the reserved command,
// the two streams, the exit status, the checksum run) and holds what belongs to the whole
// process: the broken-pipe signal, output that cannot be written, and how a run ends when memory
// runs out.

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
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

// Standard output has no path of its own: error texts call it by the name both systems give it.
constexpr std::string_view kStandardOutputName = "/dev/stdout";

// Every byte of `text`, or the error number of the write that stopped it. A broken pipe never
// gets here: its signal ends the process (see main).
[[nodiscard]] std::expected<void, int> writeAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(errno);
    }
    // A device that takes nothing and names no error would hold the loop for ever.
    if (written == 0) {
      return std::unexpected(ENOSPC);
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Standard error is where failures are told; when it fails too, the exit status is all that is
// left to say it.
void writeError(std::string_view text) {
  static_cast<void>(writeAll(kStandardError, text));
}

// The whole text on standard output, then the close that ends it there: a file system may report
// only at the close the bytes it could not store. Nothing is written there afterwards.
[[nodiscard]] std::expected<void, FileError> writeStandardOutput(std::string_view text) {
  const auto failure = [](std::string operation, int errorNumber) {
    return std::unexpected(
        FileError{std::move(operation), std::string(kStandardOutputName), errorNumber});
  };
  if (const std::expected<void, int> written = writeAll(kStandardOutput, text); !written) {
    return failure("write", written.error());
  }
  // An interrupted close has closed the descriptor all the same (POSIX leaves it open to doubt);
  // it is not tried again, as the number may already be another file's.
  if (::close(kStandardOutput) != 0 && errno != EINTR) {
    return failure("close", errno);
  }
  return {};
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

Outcome runChecksum(const RunRequest &request) {
  Outcome outcome;
  if (fileIsMissing(request.filePath)) {
    outcome.standardError = "Error: file " + request.filePath + " does not exist\n";
    outcome.exitStatus = 1;
    return outcome;
  }
  const std::expected<std::string, CalculationError> checksum = digestFile(request.filePath);
  if (!checksum) {
    outcome.standardError = "Error: " + checksum.error().text() + "\n";
    outcome.exitStatus = 1;
    return outcome;
  }
  outcome.standardOutput = *checksum + "\n";
  return outcome;
}

// The streams' texts, and the exit status: a text that does not reach standard output is the
// run's one error, whatever the run came to. A run with nothing for standard output does not
// touch it, so that a closed one loses nothing there.
int perform(const Outcome &outcome) {
  if (!outcome.standardOutput.empty()) {
    if (const std::expected<void, FileError> written = writeStandardOutput(outcome.standardOutput);
        !written) {
      writeError("Error: " + written.error().text() + "\n");
      return 1;
    }
  }
  writeError(outcome.standardError);
  return outcome.exitStatus;
}

// However the memory runs out, the run ends as every failure does: one error line, status 1.
[[noreturn]] void reportOutOfMemory() {
  writeError("Error: cannot allocate memory\n");
  std::_Exit(1);
}

} // namespace

// The program's own allocation functions rather than a new-handler: they are in force from the
// first allocation, with no call that main must make before anything allocates
// (out_of_memory_test holds the program to its one line). Not kept for speed:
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
                                 SystemFileNameQueries{});
  }
  if (outcome.run) {
    outcome = runChecksum(*outcome.run);
  }
  return perform(outcome);
}
