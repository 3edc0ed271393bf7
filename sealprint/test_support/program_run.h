#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

// Runs the built program as a child process, for the tests that watch its streams and status.

// Where one of the program's two output streams goes. Closed: the program starts without the
// descriptor, as after the shell's ">&-".
enum class Output { CapturedFile, ClosedPipe, FullDevice, Closed };

struct RunSettings {
  Output output = Output::CapturedFile;      // standard output
  Output errorOutput = Output::CapturedFile; // standard error
  std::string standardInput;                 // all the program reads on standard input
  rlim_t addressSpaceLimit = 0;              // bytes; 0 leaves the address space unlimited
};

struct ProgramRun {
  std::string standardOutput; // each stream only when it goes to Output::CapturedFile
  std::string standardError;
  int exitStatus = -1;  // when it exited; kSetupFailed when the child could not start it
  int endingSignal = 0; // when a signal ended it
};

inline constexpr int kSetupFailed = 127;

std::string readFile(const std::filesystem::path &path);
void writeFile(const std::filesystem::path &path, const std::string &content);

// Why an address-space limit cannot make a program run short of memory here, or "" when it can:
// macOS 12 and later refuse RLIMIT_AS, and older releases accept it and then ignore it.
std::string addressSpaceLimitUnavailable();

// Runs `program` with `args` in `workFolder`; its streams pass through files in `scratch`. For a
// closed pipe the child starts with the broken-pipe signal ignored and blocked, so only the
// program itself can make it deadly again.
ProgramRun runProgram(const std::filesystem::path &program, const std::vector<std::string> &args,
                      const std::filesystem::path &workFolder, const std::filesystem::path &scratch,
                      RunSettings settings = {});
