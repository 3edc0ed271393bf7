/*
 * Drives the listing sources with a fake command runner and compares the records, the command
 * lines run and the log lines with exact expectations. FakeSystem looks up each full command line
 * in a table of answers; its runner and log sink go into enumerateSource or enumerateSources, and
 * a record sink copies the fields out for comparison. The AllSources tests cover order and
 * failures over the whole table, the parameterized cases fix the splitting rules source by source,
 * and the remaining tests cover very long listings and a single failing source.
 */
#include "sources.h"

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "buffer_text.h"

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

// The sink keeps a reference to `records`, so the vector must outlive it. The fields are copied
// into strings because the views end with the call.
RecordSink collectInto(Records &records) {
  return [&records](const Software &software) {
    records.push_back({std::string(software.Source), std::string(software.Name),
                       std::string(software.Version), std::string(software.InstallDate)});
  };
}

// Answers each command line from a table and remembers what was run and logged.
struct FakeSystem {
  std::map<std::string, Answer> results; // by command line; missing means not found
  std::vector<std::string> commandLines;
  std::vector<std::string> logLines;

  // The returned closure holds `this`: the FakeSystem must outlive it, and the lists it fills
  // belong to that one object.
  CommandRunner runner() {
    return [this](const std::string &cmd, const std::vector<std::string> &args) {
      // Joins program and arguments with single blanks to form the table key: "choco" with "list"
      // and "--local-only" becomes "choco list --local-only". A key that differs by one blank
      // counts as not found.
      std::string commandLine = cmd;
      for (const std::string &arg : args) {
        commandLine += " " + arg;
      }
      // Noted before the lookup, so commands that have no answer are listed too; the test of the
      // run order depends on this.
      commandLines.push_back(commandLine);
      auto found = results.find(commandLine);
      if (found == results.end()) {
        return CommandResult(
            std::unexpected("exec: \"" + cmd + "\": executable file not found in %PATH%"));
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

// These spell the command lines out instead of building them from the member table, so a changed
// program or argument in the table makes the tests that use them fail.
const std::string kWinget = "winget list --source winget";
const std::string kChocolatey = "choco list --local-only";
const std::string kScoop = "scoop list";
const std::string kCommonWindows =
    "powershell Get-WmiObject -Class Win32_Product | Select-Object Name,Version,InstallDate";
const std::string kNuGet = "nuget list -AllVersions";
const std::string kMicrosoftStore =
    "powershell Get-AppxPackage | Select-Object Name,PackageFullName,InstallDate";

// By value: GCC 14 takes a reference returned from a function given a temporary (the std::string a
// literal would make) for one into that temporary.
const SourceMember &member(std::string_view name) {
  for (const SourceMember &candidate : sourceMembers()) {
    if (candidate.name == name) {
      return candidate;
    }
  }
  throw std::invalid_argument(std::string(name));
}

TEST(AllSources, RunsTheSixCommandsInOrderAndLogsEachFailure) {
  FakeSystem system;
  Records records;
  // With no answers in the table every command fails as not found, which shows that one failure
  // does not keep the later sources from running.
  enumerateSources(system.runner(), system.log(), collectInto(records));
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(system.commandLines,
            (std::vector<std::string>{kWinget, kChocolatey, kScoop, kCommonWindows, kNuGet,
                                      kMicrosoftStore}));
  // Each line is the member's log message, one blank and the runner's error, in the order of the
  // runs.
  EXPECT_EQ(system.logLines,
            (std::vector<std::string>{
                "Error enumerating Winget packages: exec: \"winget\": executable file not found "
                "in %PATH%",
                "Error enumerating Chocolatey packages: exec: \"choco\": executable file not "
                "found in %PATH%",
                "Error enumerating Scoop packages: exec: \"scoop\": executable file not found in "
                "%PATH%",
                "Error enumerating common Windows installations: exec: \"powershell\": "
                "executable file not found in %PATH%",
                "Error enumerating NuGet packages: exec: \"nuget\": executable file not found in "
                "%PATH%",
                "Error enumerating Microsoft Store packages: exec: \"powershell\": executable "
                "file not found in %PATH%"}));
}

TEST(AllSources, ConcatenatesInSourceOrderAndSkipsAFailingSource) {
  FakeSystem system;
  system.results[kWinget] = {"w1 id 1.0 winget\nw2 id 2.0 winget\n", std::nullopt};
  // The line "c1|1.0" would parse into a record, so its absence below proves that the output of a
  // failed run is left out.
  system.results[kChocolatey] = {"c1|1.0\n", "exit status 1"}; // printed, then failed
  system.results[kNuGet] = {"n1 1.0\n", std::nullopt};
  system.results[kMicrosoftStore] = {"m1 m1_full 2024-02-29\n", std::nullopt};
  Records softwareList;
  enumerateSources(system.runner(), system.log(), collectInto(softwareList));

  // Winget's version column holds the second part, here "id", while the third and fourth merely
  // have to be there. The store's date survives because 2024 is a leap year.
  const Records expected = {{"winget", "w1", "id", ""},
                            {"winget", "w2", "id", ""},
                            {"nuget", "n1", "1.0", ""},
                            {"microsoft store", "m1", "m1_full", "2024-02-29"}};
  EXPECT_EQ(softwareList, expected);
  // Winget succeeds and logs nothing, so Chocolatey's failure is the first line.
  EXPECT_EQ(system.logLines[0], "Error enumerating Chocolatey packages: exit status 1");
  EXPECT_EQ(system.logLines.size(), 3u); // chocolatey, scoop, common windows installation
}

// One listing for one source with the records it must give. The records have three fields, without
// the source tag, which the test compares separately for each record.
struct ListingCase {
  std::string member;
  std::string output;
  std::vector<std::vector<std::string>> records; // name, version, install date
};

class SourceListing : public testing::TestWithParam<ListingCase> {};

TEST_P(SourceListing, TurnsLinesIntoRecords) {
  const SourceMember &source = member(GetParam().member);
  FakeSystem system;
  // Built from the member's own row, so the answer is found whatever the arguments are; these
  // cases are about parsing, not about the command line.
  std::string commandLine = source.program;
  for (const std::string &argument : source.arguments) {
    commandLine += " " + argument;
  }
  system.results[commandLine] = {GetParam().output, std::nullopt};

  Records records;
  enumerateSource(source, system.runner(), system.log(), [&](const Software &software) {
    EXPECT_EQ(software.Source, source.sourceTag);
    records.push_back({std::string(software.Name), std::string(software.Version),
                       std::string(software.InstallDate)});
  });
  EXPECT_EQ(records, GetParam().records);
  // Lines that are dropped for having too few parts leave no trace in the log.
  EXPECT_TRUE(system.logLines.empty());
}

// Four parts are needed. "Git Git.Git 2.43.0" has three and is dropped, but the same line ending
// in "\r\n" passes: the CR counts as a separator and opens an empty fourth part. A leading blank
// likewise gives an empty first part, hence the empty name. A vertical tab does not separate,
// which leaves three parts, and the ruler "----" is a single part.
INSTANTIATE_TEST_SUITE_P(
    Winget, SourceListing,
    testing::Values(
        ListingCase{"enumerateWinget", "", {}}, ListingCase{"enumerateWinget", "\n\n", {}},
        ListingCase{"enumerateWinget", "Git Git.Git 2.43.0", {}},
        ListingCase{"enumerateWinget", "Git Git.Git 2.43.0\r\n", {{"Git", "Git.Git", ""}}},
        ListingCase{"enumerateWinget", "Git Git.Git 2.43.0 winget\n", {{"Git", "Git.Git", ""}}},
        ListingCase{"enumerateWinget", " Git.Git 2.43.0 winget", {{"", "Git.Git", ""}}},
        ListingCase{"enumerateWinget", "Git\vGit.Git 2.43.0 winget", {}},
        ListingCase{"enumerateWinget", "Name Id Version Source\n----", {{"Name", "Id", ""}}}));

// Bars alone separate, so nothing is trimmed: blanks stay in the name and version, and a CR before
// the line feed stays at the end of the version. A lone bar gives two empty parts, which is enough
// for a record; a line without a bar is one part and is dropped.
INSTANTIATE_TEST_SUITE_P(
    Chocolatey, SourceListing,
    testing::Values(ListingCase{"enumerateChocolatey", "git|2.43.0\r\n", {{"git", "2.43.0\r", ""}}},
                    ListingCase{"enumerateChocolatey", "git 2.43.0\n", {}},
                    ListingCase{"enumerateChocolatey", "|", {{"", "", ""}}},
                    ListingCase{"enumerateChocolatey", " a | b |c", {{" a ", " b ", ""}}}));

// The heading is skipped only as an exact prefix. "Installed app x" lacks the s, " Installed apps"
// begins with a blank and "installed apps" with a small letter, so all three are parsed as
// ordinary lines. Mixed tabs and blanks act as one separator, and "git" alone is too short.
INSTANTIATE_TEST_SUITE_P(
    Scoop, SourceListing,
    testing::Values(ListingCase{"enumerateScoop",
                                "Installed apps:\nInstalled apps\n7zip 23.01 main\r\ngit\n",
                                {{"7zip", "23.01", ""}}},
                    ListingCase{"enumerateScoop", "Installed app x\n", {{"Installed", "app", ""}}},
                    ListingCase{"enumerateScoop", " Installed apps\n", {{"Installed", "apps", ""}}},
                    ListingCase{"enumerateScoop", "installed apps\n", {{"installed", "apps", ""}}},
                    ListingCase{"enumerateScoop", "a\t \tb\n", {{"a", "b", ""}}}));

// The bytes C2 A0 are a no-break space in UTF-8 and separate two fields. A0 alone is not valid
// UTF-8 and does not separate, so that line is one field and is dropped, like "solo".
INSTANTIATE_TEST_SUITE_P(NuGet, SourceListing,
                         testing::Values(ListingCase{"enumerateNuGet",
                                                     "Newtonsoft.Json 13.0.3\r\nsolo\r\n",
                                                     {{"Newtonsoft.Json", "13.0.3", ""}}},
                                         ListingCase{"enumerateNuGet",
                                                     "a\xC2\xA0"
                                                     "b\n",
                                                     {{"a", "b", ""}}},
                                         ListingCase{"enumerateNuGet",
                                                     "a\xA0"
                                                     "b\n",
                                                     {}}));

// Three parts are needed, so "Git 2.43.0" is dropped altogether, while a third part that is no
// valid date keeps the record and leaves its date empty. That holds for 20240115, for 1/15/2024
// and for 2023-02-29, a day that does not exist. With "Visual Studio 17.8 2024-01-15" the third
// part is 17.8, so the real date in fourth place is never looked at.
INSTANTIATE_TEST_SUITE_P(
    PowerShell, SourceListing,
    testing::Values(ListingCase{"enumerateCommonWindows",
                                "Git 2.43.0 2024-01-15\r\n",
                                {{"Git", "2.43.0", "2024-01-15"}}},
                    ListingCase{"enumerateCommonWindows",
                                "Git 2.43.0 20240115\nGit 2.43.0 1/15/2024\n",
                                {{"Git", "2.43.0", ""}, {"Git", "2.43.0", ""}}},
                    ListingCase{"enumerateCommonWindows", "Git 2.43.0\n", {}},
                    // A two-word name shifts the columns.
                    ListingCase{"enumerateCommonWindows",
                                "Visual Studio 17.8 2024-01-15\n",
                                {{"Visual", "Studio", ""}}},
                    ListingCase{"enumerateCommonWindows",
                                "Name Version InstallDate\n---- ------- -----------\n",
                                {{"Name", "Version", ""}, {"----", "-------", ""}}},
                    ListingCase{"enumerateMicrosoftStore",
                                "Microsoft.Paint Microsoft.Paint_11.2 2023-02-29\n",
                                {{"Microsoft.Paint", "Microsoft.Paint_11.2", ""}}},
                    ListingCase{"enumerateMicrosoftStore",
                                "Microsoft.Paint Microsoft.Paint_11.2 2024-02-29\n",
                                {{"Microsoft.Paint", "Microsoft.Paint_11.2", "2024-02-29"}}}));

// Outside input: lines of separators only are cut and split without a record, and a line of
// any length gives the parts its member needs and no more.
TEST(SourceListing, LinesOfSeparatorsGiveOnlyTheirFirstParts) {
  // A million empty lines, followed by one line of about a million bytes that has no line feed at
  // its end and must still be read.
  const std::string feeds(1'000'000, '\n');
  const std::string bars = "tool|1.0" + std::string(1'000'000, '|');
  for (const SourceMember &source : sourceMembers()) {
    FakeSystem system;
    std::string commandLine = source.program;
    for (const std::string &argument : source.arguments) {
      commandLine += " " + argument;
    }
    system.results[commandLine] = {feeds + bars, std::nullopt};
    Records records;
    enumerateSource(source, system.runner(), system.log(), collectInto(records));
    // Only the splitter for bars finds parts in the long line, and it stops at the two it needs.
    // For the other splitters the line is one unbroken word, fewer parts than any of their rows
    // requires.
    const Records expected =
        source.split == splitAtBars ? Records{{source.sourceTag, "tool", "1.0", ""}} : Records{};
    EXPECT_EQ(records, expected) << source.name;
  }
}

// The parsed part of a listing is given back while the rest is read: every record of a listing
// far longer than one step still comes out whole.
TEST(SourceListing, ReadsEveryLineOfAListingLongerThanItKeeps) {
  // The lines add up to 7,888,890 bytes, more than seven discard steps of 1 MiB, so the front of
  // the buffer is given back several times during the parse.
  std::string output;
  for (int index = 0; index < 400'000; ++index) {
    output += "Package." + std::to_string(index) + " " + std::to_string(index % 7) + ".0\r\n";
  }
  FakeSystem system;
  system.results[kNuGet] = {output, std::nullopt};
  Records records;
  enumerateSource(member("enumerateNuGet"), system.runner(), system.log(), collectInto(records));
  // ASSERT ends the test here on a wrong count; the indexing below would otherwise run past the
  // end of a shorter list.
  ASSERT_EQ(records.size(), 400'000u);
  // Samples the first two records, one from the middle and the last. Index 150000 leaves remainder
  // 4 when divided by 7 and so has version "4.0"; 399999 leaves 5 and has "5.0".
  for (int index : {0, 1, 150'000, 399'999}) {
    EXPECT_EQ(records[static_cast<std::size_t>(index)],
              (std::vector<std::string>{"nuget", "Package." + std::to_string(index),
                                        std::to_string(index % 7) + ".0", ""}));
  }
}

TEST(FailedSource, GivesOneLogLineAndNoRecord) {
  const SourceMember &nuget = member("enumerateNuGet");
  FakeSystem system;
  // Both printed lines have the two parts NuGet needs, so they would show up as records if the
  // output were parsed in spite of the error.
  system.results[kNuGet] = {"printed 1.0\nbefore 2.0\n", "exit status 0x10000"};
  Records records;
  enumerateSource(nuget, system.runner(), system.log(), collectInto(records));
  EXPECT_TRUE(records.empty());
  // The runner's error text goes into the log line unchanged, after the member's message.
  EXPECT_EQ(system.logLines,
            (std::vector<std::string>{"Error enumerating NuGet packages: exit status 0x10000"}));
}

} // namespace
