#pragma once

#include <cstddef>
#include <functional>
#include <optional>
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
// Takes one record, whose views hold only during the call. False when it cannot be held, memory
// having run out: its source then ends there with the log line below, and a sink that holds
// records drops the source's earlier ones too (told where each source begins).
using RecordSink = std::function<bool(const Software &software)>;
// Told before each source runs.
using SourceStart = std::function<void()>;

// The error of a source whose records cannot all be held.
inline constexpr std::string_view kRecordsNotHeldError =
    "not enough memory to hold its records in the report";

inline constexpr std::size_t kMostPartsNeeded = 4;

// Which parts of a split line a record takes its fields from, counted from 0.
struct RecordParts {
  std::size_t name = 0;
  std::size_t version = 1;
  std::optional<std::size_t> installDate; // read by parseInstallDate; none: the date is empty
};

// One listing source: everything in which the sources differ. Rows live in a constexpr table, so
// that a row the parsing cannot serve fails the build (see sources.cpp).
struct ListingSource {
  std::string_view program;
  std::span<const std::string_view> arguments;
  std::size_t (*split)(std::string_view line, std::span<std::string_view> parts);
  std::size_t partsNeeded; // a line split into fewer parts gives no record
  RecordParts parts;
  std::string_view skippedLinePrefix; // lines that begin with it give no record; empty: none
  std::string_view sourceTag;
  std::string_view logMessage;
};

// The listing sources, in the order in which they run and their records are reported.
std::span<const ListingSource> listingSources();

// Runs the source's program and hands `record` one record for each line with enough parts, in
// line order. A failed run logs "<log message> <error>" and gives no record; a record that
// cannot be held logs the same with kRecordsNotHeldError and ends the source.
void enumerateSource(const ListingSource &source, const CommandRunner &runner, const LogSink &log,
                     const RecordSink &record);

// Every source once, one after another, their records in the sources' order; `start`, when
// given, before each.
void enumerateSources(const CommandRunner &runner, const LogSink &log, const RecordSink &record,
                      const SourceStart &start = {});
