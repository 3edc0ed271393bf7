#include "sources.h"

#include <cstddef>
#include <expected>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "buffer_text.h"
#include "printed_bytes.h"
#include "run_command.h"
#include "software.h"
#include "splitters.h"

namespace {

// What one command line gives: its output, and the error it ends with, if any.
struct Answer {
  std::string output;
  // When set, the fake runner returns this error and ignores `output`, so a test can model a
  // program that prints something and then fails.
  std::optional<std::string> error;
};

// Each record's four fields, copied while the record's views hold.
using Records = std::vector<std::vector<std::string>>;

RecordSink collectInto(Records &records) {
  return [&records](const Software &software) {
    records.push_back({std::string(software.source), std::string(software.name),
                       std::string(software.version), std::string(software.installDate)});
    return true;
  };
}

// What the fake runner fails with for a program that is not installed.
std::string notFound(std::string_view program) {
  return "exec: \"" + std::string(program) + "\": executable file not found in %PATH%";
}

// Answers each command line from a table and remembers what was run and logged.
struct FakeSystem {
  std::map<std::string, Answer> results; // by command line; missing means not found
  std::vector<std::string> commandLines;
  std::vector<std::string> logLines;

  CommandRunner runner() {
    return [this](const std::string &cmd, const std::vector<std::string> &args) {
      std::string commandLine = cmd;
      for (const std::string &arg : args) {
        commandLine += " " + arg;
      }
      commandLines.push_back(commandLine);
      auto found = results.find(commandLine);
      if (found == results.end()) {
        return CommandResult(std::unexpected(notFound(cmd)));
      }
      if (found->second.error) {
        return CommandResult(std::unexpected(*found->second.error));
      }
      return CommandResult(bufferHolding(found->second.output));
    };
  }
  LogSink log() {
    return [this](const std::string &message) { logLines.push_back(message); };
  }
};

std::string commandLineOf(const ListingSource &source) {
  std::string commandLine(source.program);
  for (const std::string_view argument : source.arguments) {
    commandLine += " ";
    commandLine += argument;
  }
  return commandLine;
}

// By value: the rows are small, and a copy leaves nothing to dangle.
ListingSource sourceTagged(std::string_view sourceTag) {
  for (const ListingSource &candidate : listingSources()) {
    if (candidate.sourceTag == sourceTag) {
      return candidate;
    }
  }
  throw std::invalid_argument(std::string(sourceTag));
}

using Splitter = std::size_t (*)(std::string_view line, std::span<std::string_view> parts);

// The one place that spells the sources out; every other expectation is built from the table.
struct ExpectedSource {
  std::string commandLine;
  Splitter split;
  std::size_t partsNeeded;
  std::size_t namePart;
  std::size_t versionPart;
  std::optional<std::size_t> installDatePart;
  std::string skippedLinePrefix;
  std::string sourceTag;
  std::string logMessage;
};

const ExpectedSource kExpectedSources[] = {
    {"winget list --source winget", splitAtSpaceRuns, 4, 0, 1, std::nullopt, "", "winget",
     "Error enumerating Winget packages:"},
    {"choco list --local-only", splitAtBars, 2, 0, 1, std::nullopt, "", "chocolatey",
     "Error enumerating Chocolatey packages:"},
    {"scoop list", splitFields, 2, 0, 1, std::nullopt, "Installed apps", "scoop",
     "Error enumerating Scoop packages:"},
    {"powershell Get-WmiObject -Class Win32_Product | Select-Object Name,Version,InstallDate",
     splitFields, 3, 0, 1, 2, "", "common windows installation",
     "Error enumerating common Windows installations:"},
    {"nuget list -AllVersions", splitFields, 2, 0, 1, std::nullopt, "", "nuget",
     "Error enumerating NuGet packages:"},
    {"powershell Get-AppxPackage | Select-Object Name,PackageFullName,InstallDate", splitFields, 3,
     0, 1, 2, "", "microsoft store", "Error enumerating Microsoft Store packages:"},
};

TEST(SourceTable, HoldsEachSourceInRunOrder) {
  const std::span<const ListingSource> sources = listingSources();
  ASSERT_EQ(sources.size(), std::size(kExpectedSources));
  for (std::size_t index = 0; index < sources.size(); ++index) {
    const ListingSource &source = sources[index];
    const ExpectedSource &expected = kExpectedSources[index];
    SCOPED_TRACE(expected.sourceTag);
    EXPECT_EQ(commandLineOf(source), expected.commandLine);
    EXPECT_EQ(source.split, expected.split);
    EXPECT_EQ(source.partsNeeded, expected.partsNeeded);
    EXPECT_EQ(source.parts.name, expected.namePart);
    EXPECT_EQ(source.parts.version, expected.versionPart);
    EXPECT_EQ(source.parts.installDate, expected.installDatePart);
    EXPECT_EQ(source.skippedLinePrefix, expected.skippedLinePrefix);
    EXPECT_EQ(source.sourceTag, expected.sourceTag);
    EXPECT_EQ(source.logMessage, expected.logMessage);
  }
}

TEST(AllSources, RunsEveryCommandInOrderAndLogsEachFailure) {
  FakeSystem system;
  Records records;
  enumerateSources(system.runner(), system.log(), collectInto(records));
  EXPECT_TRUE(records.empty());
  std::vector<std::string> commandLines;
  std::vector<std::string> logLines;
  for (const ListingSource &source : listingSources()) {
    commandLines.push_back(commandLineOf(source));
    logLines.push_back(std::string(source.logMessage) + " " + notFound(source.program));
  }
  EXPECT_EQ(system.commandLines, commandLines);
  EXPECT_EQ(system.logLines, logLines);
}

TEST(AllSources, ConcatenatesInSourceOrderAndSkipsAFailingSource) {
  FakeSystem system;
  system.results[commandLineOf(sourceTagged("winget"))] = {"w1 id 1.0 winget\nw2 id 2.0 winget\n",
                                                           std::nullopt};
  system.results[commandLineOf(sourceTagged("chocolatey"))] = {
      "c1|1.0\n", "exit status 1"}; // printed, then failed
  system.results[commandLineOf(sourceTagged("nuget"))] = {"n1 1.0\n", std::nullopt};
  system.results[commandLineOf(sourceTagged("microsoft store"))] = {"m1 m1_full 2024-02-29\n",
                                                                    std::nullopt};
  Records softwareList;
  enumerateSources(system.runner(), system.log(), collectInto(softwareList));

  const Records expected = {{"winget", "w1", "id", ""},
                            {"winget", "w2", "id", ""},
                            {"nuget", "n1", "1.0", ""},
                            {"microsoft store", "m1", "m1_full", "2024-02-29"}};
  EXPECT_EQ(softwareList, expected);
  // One line for each source without an answer, or with a failed one, in source order.
  std::vector<std::string> logLines;
  for (const ListingSource &source : listingSources()) {
    const auto answer = system.results.find(commandLineOf(source));
    if (answer == system.results.end()) {
      logLines.push_back(std::string(source.logMessage) + " " + notFound(source.program));
    } else if (answer->second.error) {
      logLines.push_back(std::string(source.logMessage) + " " + *answer->second.error);
    }
  }
  EXPECT_EQ(system.logLines, logLines);
}

struct ListingCase {
  std::string sourceTag;
  std::string output;
  std::vector<std::vector<std::string>> records; // name, version, install date
};

// Shown when a case fails: the listing with its control bytes escaped, not written raw.
void PrintTo(const ListingCase &listing, std::ostream *out) {
  *out << listing.sourceTag << " listing " << printedBytes(listing.output);
}

class SourceListing : public testing::TestWithParam<ListingCase> {};

TEST_P(SourceListing, TurnsLinesIntoRecords) {
  const ListingSource source = sourceTagged(GetParam().sourceTag);
  FakeSystem system;
  system.results[commandLineOf(source)] = {GetParam().output, std::nullopt};

  Records records;
  enumerateSource(source, system.runner(), system.log(), [&](const Software &software) {
    EXPECT_EQ(software.source, source.sourceTag);
    records.push_back({std::string(software.name), std::string(software.version),
                       std::string(software.installDate)});
    return true;
  });
  EXPECT_EQ(records, GetParam().records);
  EXPECT_TRUE(system.logLines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Winget, SourceListing,
    testing::Values(ListingCase{"winget", "", {}}, ListingCase{"winget", "\n\n", {}},
                    ListingCase{"winget", "Git Git.Git 2.43.0", {}},
                    ListingCase{"winget", "Git Git.Git 2.43.0\r\n", {{"Git", "Git.Git", ""}}},
                    ListingCase{"winget", "Git Git.Git 2.43.0 winget\n", {{"Git", "Git.Git", ""}}},
                    ListingCase{"winget", " Git.Git 2.43.0 winget", {{"", "Git.Git", ""}}},
                    ListingCase{"winget", "Git\vGit.Git 2.43.0 winget", {}},
                    ListingCase{"winget", "Name Id Version Source\n----", {{"Name", "Id", ""}}}));

INSTANTIATE_TEST_SUITE_P(
    Chocolatey, SourceListing,
    testing::Values(ListingCase{"chocolatey", "git|2.43.0\r\n", {{"git", "2.43.0\r", ""}}},
                    ListingCase{"chocolatey", "git 2.43.0\n", {}},
                    ListingCase{"chocolatey", "|", {{"", "", ""}}},
                    ListingCase{"chocolatey", " a | b |c", {{" a ", " b ", ""}}}));

INSTANTIATE_TEST_SUITE_P(
    Scoop, SourceListing,
    testing::Values(ListingCase{"scoop",
                                "Installed apps:\nInstalled apps\n7zip 23.01 main\r\ngit\n",
                                {{"7zip", "23.01", ""}}},
                    ListingCase{"scoop", "Installed app x\n", {{"Installed", "app", ""}}},
                    ListingCase{"scoop", " Installed apps\n", {{"Installed", "apps", ""}}},
                    ListingCase{"scoop", "installed apps\n", {{"installed", "apps", ""}}},
                    ListingCase{"scoop", "a\t \tb\n", {{"a", "b", ""}}}));

INSTANTIATE_TEST_SUITE_P(
    NuGet, SourceListing,
    testing::Values(ListingCase{"nuget",
                                "Newtonsoft.Json 13.0.3\r\nsolo\r\n",
                                {{"Newtonsoft.Json", "13.0.3", ""}}},
                    ListingCase{"nuget",
                                "a\xC2\xA0"
                                "b\n",
                                {{"a", "b", ""}}},
                    ListingCase{"nuget",
                                "a\xA0"
                                "b\n",
                                {}},
                    // Only scoop's own line is dropped.
                    ListingCase{"nuget", "Installed apps\n", {{"Installed", "apps", ""}}}));

INSTANTIATE_TEST_SUITE_P(
    PowerShell, SourceListing,
    testing::Values(ListingCase{"common windows installation",
                                "Git 2.43.0 2024-01-15\r\n",
                                {{"Git", "2.43.0", "2024-01-15"}}},
                    ListingCase{"common windows installation",
                                "Git 2.43.0 20240115\nGit 2.43.0 1/15/2024\n",
                                {{"Git", "2.43.0", ""}, {"Git", "2.43.0", ""}}},
                    ListingCase{"common windows installation", "Git 2.43.0\n", {}},
                    // A two-word name shifts the columns.
                    ListingCase{"common windows installation",
                                "Visual Studio 17.8 2024-01-15\n",
                                {{"Visual", "Studio", ""}}},
                    ListingCase{"common windows installation",
                                "Name Version InstallDate\n---- ------- -----------\n",
                                {{"Name", "Version", ""}, {"----", "-------", ""}}},
                    ListingCase{"microsoft store",
                                "Microsoft.Paint Microsoft.Paint_11.2 2023-02-29\n",
                                {{"Microsoft.Paint", "Microsoft.Paint_11.2", ""}}},
                    ListingCase{"microsoft store",
                                "Microsoft.Paint Microsoft.Paint_11.2 2024-02-29\n",
                                {{"Microsoft.Paint", "Microsoft.Paint_11.2", "2024-02-29"}}}));

// Outside input: lines of separators only are cut and split without a record, and a line of
// any length gives the parts its source needs and no more.
TEST(SourceListing, LinesOfSeparatorsGiveOnlyTheirFirstParts) {
  const std::string feeds(1'000'000, '\n');
  const std::string bars = "tool|1.0" + std::string(1'000'000, '|');
  for (const ListingSource &source : listingSources()) {
    FakeSystem system;
    system.results[commandLineOf(source)] = {feeds + bars, std::nullopt};
    Records records;
    enumerateSource(source, system.runner(), system.log(), collectInto(records));
    const Records expected = source.split == splitAtBars
                                 ? Records{{std::string(source.sourceTag), "tool", "1.0", ""}}
                                 : Records{};
    EXPECT_EQ(records, expected) << source.sourceTag;
  }
}

// The parsed part of a listing is given back while the rest is read: every record of a listing
// far longer than one step still comes out whole.
TEST(SourceListing, ReadsEveryLineOfAListingLongerThanItKeeps) {
  std::string output;
  for (int index = 0; index < 400'000; ++index) {
    output += "Package." + std::to_string(index) + " " + std::to_string(index % 7) + ".0\r\n";
  }
  const ListingSource nuget = sourceTagged("nuget");
  FakeSystem system;
  system.results[commandLineOf(nuget)] = {output, std::nullopt};
  Records records;
  enumerateSource(nuget, system.runner(), system.log(), collectInto(records));
  ASSERT_EQ(records.size(), 400'000u);
  for (int index : {0, 1, 150'000, 399'999}) {
    EXPECT_EQ(records[static_cast<std::size_t>(index)],
              (std::vector<std::string>{"nuget", "Package." + std::to_string(index),
                                        std::to_string(index % 7) + ".0", ""}));
  }
}

// A record that the sink cannot hold ends its source with the source's own line; the sink is
// told where each source begins, so that it can drop the records the source gave before.
TEST(AllSources, ARecordNotHeldEndsItsSourceWithALogLineAndTheOthersGoOn) {
  FakeSystem system;
  system.results[commandLineOf(sourceTagged("winget"))] = {"w1 id 1.0 winget\n", std::nullopt};
  system.results[commandLineOf(sourceTagged("scoop"))] = {"s1 1.0\ns2 2.0\ns3 3.0\n", std::nullopt};
  system.results[commandLineOf(sourceTagged("nuget"))] = {"n1 1.0\n", std::nullopt};
  std::vector<std::string> events;
  enumerateSources(
      system.runner(),
      [&](const std::string &message) {
        system.log()(message);
        events.push_back("log");
      },
      [&](const Software &software) {
        events.push_back(std::string(software.name));
        return software.name != "s2";
      },
      [&] { events.push_back("start"); });
  const std::vector<std::string> expected = {"start", "w1", "start", "log",   "start",
                                             "s1",    "s2", "log",   "start", "log",
                                             "start", "n1", "start", "log"};
  EXPECT_EQ(events, expected);
  ASSERT_EQ(system.logLines.size(), 4u);
  EXPECT_EQ(system.logLines[1], std::string(sourceTagged("scoop").logMessage) + " " +
                                    std::string(kRecordsNotHeldError));
}

TEST(FailedSource, GivesOneLogLineAndNoRecord) {
  const ListingSource nuget = sourceTagged("nuget");
  FakeSystem system;
  system.results[commandLineOf(nuget)] = {"printed 1.0\nbefore 2.0\n", "exit status 0x10000"};
  Records records;
  enumerateSource(nuget, system.runner(), system.log(), collectInto(records));
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(system.logLines,
            (std::vector<std::string>{std::string(nuget.logMessage) + " exit status 0x10000"}));
}

} // namespace
