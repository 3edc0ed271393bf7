#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "run_command.h"
#include "software.h"
#include "splitters.h"

// Runs one listing program to its end; `runCommand` in the program, a fake in tests.
using CommandRunner =
    std::function<CommandResult(const std::string &cmd, const std::vector<std::string> &args)>;
// Takes one log message without line end; the logger adds the time stamp and the line end.
using LogSink = std::function<void(const std::string &message)>;

// One listing source: everything in which the six sources differ.
struct SourceMember {
  std::string name; // the enumerator this row stands for, e.g. enumerateWinget
  std::string program;
  std::vector<std::string> arguments;
  void (*split)(std::string_view line, Parts &parts);
  std::size_t partsNeeded;
  bool skipsInstalledAppsLines = false; // lines beginning with the 14 bytes "Installed apps"
  bool datesFromThirdPart = false;      // InstallDate = parseInstallDate(third part), else empty
  std::string sourceTag;
  std::string logMessage;
};

// The six sources, in the order in which they run and their records are reported.
std::span<const SourceMember> sourceMembers();

// Runs the member's program and turns each line with enough parts into one record. A failed
// run logs "<log message> <error>" and gives no record, whatever the program printed.
std::vector<Software> enumerateSource(const SourceMember &member, const CommandRunner &runner,
                                      const LogSink &log);

// Every member once, one after another, their records concatenated in member order.
std::vector<Software> enumerateSources(const CommandRunner &runner, const LogSink &log);
