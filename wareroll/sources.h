#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run_command.h"
#include "software.h"

// Runs one listing program to its end; `runCommand` in the program, a fake in tests.
using CommandRunner =
    std::function<CommandResult(const std::string &cmd, const std::vector<std::string> &args)>;
// Takes one log message without line end; the logger adds the time stamp and the line end.
using LogSink = std::function<void(const std::string &message)>;
// Takes one record, whose views hold only during the call.
using RecordSink = std::function<void(const Software &software)>;

inline constexpr std::size_t kMostPartsNeeded = 4;

// One listing source: everything in which the sources differ. Rows live in a constexpr table, so
// that a row the parsing cannot serve fails the build (see sources.cpp).
struct SourceMember {
  std::string_view program;
  std::span<const std::string_view> arguments;
  std::size_t (*split)(std::string_view line, std::span<std::string_view> parts);
  std::size_t partsNeeded;              // name, version, and the install date when it has one
  bool skipsInstalledAppsLines = false; // lines beginning with the 14 bytes "Installed apps"
  bool datesFromThirdPart = false;      // installDate = parseInstallDate(third part), else empty
  std::string_view sourceTag;
  std::string_view logMessage;
};

// The listing sources, in the order in which they run and their records are reported.
std::span<const SourceMember> sourceMembers();

// Runs the member's program and hands `record` one record for each line with enough parts, in
// line order. A failed run logs "<log message> <error>" and gives no record.
void enumerateSource(const SourceMember &member, const CommandRunner &runner, const LogSink &log,
                     const RecordSink &record);

// Every member once, one after another, their records in member order.
void enumerateSources(const CommandRunner &runner, const LogSink &log, const RecordSink &record);
