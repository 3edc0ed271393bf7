/*
 * Runs a program in a forked child and gathers what it wrote and how it ended. The parent prepares
 * whatever needs memory (argument array, path strings, input file, pipe) before the fork, since
 * the child must not allocate between fork and exec. The child wires up its streams, folder and
 * limit, then replaces itself with the program; a failed step shows in its exit status. Captured
 * output passes through fixed file names in the scratch folder, read after the wait, so runs that
 * overlap need separate scratch folders.
 */
#include "program_run.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const fs::path &path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void writeFile(const fs::path &path, const std::string &content) {
  // The temporary stream is flushed and closed at the end of this statement, so a child forked
  // afterwards finds the whole content.
  std::ofstream(path, std::ios::binary) << content;
}

namespace {

// The paths of the files through which the program's streams pass.
struct StreamFiles {
  // Borrowed from strings in runProgram that outlive the fork; plain pointers let the child open
  // the files without allocating.
  const char *input;
  const char *output;
  const char *error;
};

// In the child: the descriptor that goes to a standard stream's place, -1 for none.
int outputDescriptor(Output output, int pipeWriteEnd, const char *capturePath) {
  switch (output) {
  case Output::CapturedFile:
    return open(capturePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  case Output::ClosedPipe:
    return pipeWriteEnd;
  case Output::FullDevice:
    return open("/dev/full", O_WRONLY | O_CLOEXEC);
  case Output::Closed:
    break;
  }
  // For a closed stream this is no error: placeStream looks at the Output value before it looks at
  // the descriptor.
  return -1;
}

// In the child: puts `descriptor` in the place of the standard stream `number`, or leaves that
// closed.
bool placeStream(Output output, int descriptor, int number) {
  if (output == Output::Closed) {
    // EBADF means that the stream was already closed, which is the state wanted.
    return close(number) == 0 || errno == EBADF;
  }
  return descriptor >= 0 && dup2(descriptor, number) == number;
}

// In the child, between fork and exec: only async-signal-safe calls. The descriptors are opened
// close-on-exec, so the program starts with its standard streams and nothing else.
[[noreturn]] void startChild(const std::vector<char *> &argv, const RunSettings &settings,
                             int pipeWriteEnd, const StreamFiles &files, const char *workFolder) {
  // Both an ignored disposition and the blocked mask survive execv, so the program inherits them.
  if (settings.output == Output::ClosedPipe || settings.errorOutput == Output::ClosedPipe) {
    signal(SIGPIPE, SIG_IGN);
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    sigprocmask(SIG_BLOCK, &brokenPipe, nullptr);
  }
  const int inputDescriptor = open(files.input, O_RDONLY | O_CLOEXEC);
  const int standardOutput = outputDescriptor(settings.output, pipeWriteEnd, files.output);
  const int standardError = outputDescriptor(settings.errorOutput, pipeWriteEnd, files.error);
  if (inputDescriptor < 0 || dup2(inputDescriptor, 0) != 0 ||
      !placeStream(settings.output, standardOutput, 1) ||
      !placeStream(settings.errorOutput, standardError, 2) || chdir(workFolder) != 0) {
    _exit(kSetupFailed);
  }
  const rlimit limit{settings.addressSpaceLimit, settings.addressSpaceLimit};
  if (settings.addressSpaceLimit != 0 && setrlimit(RLIMIT_AS, &limit) != 0) {
    _exit(kSetupFailed);
  }
  execv(argv[0], argv.data());
  // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
  // the parent, which would otherwise run or be flushed twice.
  _exit(kSetupFailed);
}

} // namespace

std::string addressSpaceLimitUnavailable() {
  // Tried in a child, which reports by its status, so that this process keeps its own limits.
  constexpr int kHolds = 0, kIgnored = 1, kRefused = 2; // kRefused + errno when refused
  const pid_t child = fork();
  if (child == 0) {
    constexpr rlim_t kLimit = rlim_t{64} << 20;
    const rlimit limit{kLimit, kLimit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
      _exit(kRefused + errno);
    }
    // 1 GiB against a limit of 64 MiB: a limit that is enforced must fail this mapping. PROT_NONE
    // claims address space, which is what RLIMIT_AS counts, without using memory.
    const std::size_t size = std::size_t{1} << 30;
    void *memory = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    _exit(memory == MAP_FAILED ? kHolds : kIgnored);
  }
  int status = 0;
  // The fork result is tested first, because waitpid with -1 would wait for any child of this
  // process.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return "could not try an address-space limit in a child process";
  }
  const int outcome = WEXITSTATUS(status);
  if (outcome == kHolds) {
    return "";
  }
  if (outcome == kIgnored) {
    return "this system accepts an address-space limit (RLIMIT_AS) and then ignores it, as macOS "
           "before 12 does";
  }
  // Undoes the child's encoding: an errno of 22 arrives as status 24, and 24 - 2 gives 22 again.
  return std::string("this system refuses an address-space limit (setrlimit RLIMIT_AS: ") +
         std::strerror(outcome - kRefused) + "), as macOS 12 and later do";
}

ProgramRun runProgram(const fs::path &program, const std::vector<std::string> &args,
                      const fs::path &workFolder, const fs::path &scratch, RunSettings settings) {
  const std::string programPath = program.string();
  // execv takes pointers to non-const char. They point into programPath and args, which must stay
  // unchanged until the fork.
  std::vector<char *> argv{const_cast<char *>(programPath.c_str())};
  for (const std::string &argument : args) {
    argv.push_back(const_cast<char *>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const std::string inputPath = (scratch / "stdin").string();
  const std::string outputPath = (scratch / "stdout").string();
  const std::string errorPath = (scratch / "stderr").string();
  const std::string workPath = workFolder.string();
  writeFile(inputPath, settings.standardInput);
  const bool closedPipe =
      settings.output == Output::ClosedPipe || settings.errorOutput == Output::ClosedPipe;
  // The reading end closes before the child starts, so that no reader is left when it writes.
  int pipeEnds[2] = {-1, -1};
  if (closedPipe) {
    if (pipe(pipeEnds) != 0 || fcntl(pipeEnds[1], F_SETFD, FD_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe failed";
      return {};
    }
    close(pipeEnds[0]);
  }
  const pid_t child = fork();
  if (child == 0) {
    startChild(argv, settings, pipeEnds[1],
               {inputPath.c_str(), outputPath.c_str(), errorPath.c_str()}, workPath.c_str());
  }
  if (closedPipe) {
    close(pipeEnds[1]);
  }
  ProgramRun result;
  int status = 0;
  // Waiting before reading cannot stall on large output, since captured streams go to files and
  // not to a pipe that could fill up.
  if (child < 0 || waitpid(child, &status, 0) != child) {
    ADD_FAILURE() << "could not run " << programPath;
    return result;
  }
  // Just one of the two fields is set: after a death by signal 6, endingSignal is 6 and exitStatus
  // stays -1.
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.endingSignal = WTERMSIG(status);
  }
  // A stream sent elsewhere stays empty in the result, even if an earlier run left its file in the
  // scratch folder.
  if (settings.output == Output::CapturedFile) {
    result.standardOutput = readFile(outputPath);
  }
  if (settings.errorOutput == Output::CapturedFile) {
    result.standardError = readFile(errorPath);
  }
  return result;
}
