#pragma once

#include <optional>
#include <string>
#include <vector>

// The checksum run the command line asked for. --sorted is checked by the parser but asks
// nothing of the run: the digest is always that of the bytes as they are.
struct RunRequest {
  std::string filePath;
};

// A reserved command the command line chose: its word and the arguments after it, in order.
struct ReservedCommand {
  std::string word;
  std::vector<std::string> rest;
};

// What one invocation comes to, decided without touching the outside world: texts for the two
// streams and the exit status, or a checksum run or a reserved command to carry out (at most
// one of the two, and then no texts). The entry point performs it.
struct Outcome {
  std::string standardOutput;
  std::string standardError;
  int exitStatus = 0;
  std::optional<RunRequest> run;
  std::optional<ReservedCommand> reserved;
};
