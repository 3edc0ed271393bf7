#pragma once

#include <optional>
#include <string>

// The checksum run the command line asked for.
struct RunRequest {
  std::string filePath;
  bool sorted = false;
};

// What one invocation comes to, decided without touching the outside world:
// texts for the two streams and the exit status, or a checksum run to carry
// out. The entry point performs it.
struct Outcome {
  std::string standardOutput;
  std::string standardError;
  int exitStatus = 0;
  std::optional<RunRequest> run;
};
