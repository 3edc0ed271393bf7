/*
 * Runs a fixed table of listing programs and turns their output into software records. Each table
 * row holds what differs between sources: command line, splitter, number of parts required, and
 * where a date comes from. enumerateSources walks the rows in order, enumerateSource runs one
 * program through the given runner, and parseListing cuts a successful output into lines and parts
 * and passes each record to the sink. Records are views into the output buffer, which is given
 * back step by step during the parse, so a sink must copy what it keeps.
 */
#include "sources.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "byte_buffer.h"
#include "install_date.h"
#include "run_command.h"
#include "splitters.h"

namespace {

constexpr std::string_view kWingetArguments[] = {"list", "--source", "winget"};
constexpr std::string_view kChocolateyArguments[] = {"list", "--local-only"};
constexpr std::string_view kScoopArguments[] = {"list"};
// The bar is an argument of its own, handed to the runner like the others; it is PowerShell that
// reads it as a pipeline.
constexpr std::string_view kCommonWindowsArguments[] = {
    "Get-WmiObject", "-Class", "Win32_Product", "|", "Select-Object", "Name,Version,InstallDate"};
constexpr std::string_view kNuGetArguments[] = {"list", "-AllVersions"};
constexpr std::string_view kMicrosoftStoreArguments[] = {"Get-AppxPackage", "|", "Select-Object",
                                                         "Name,PackageFullName,InstallDate"};

constexpr SourceMember kMembers[] = {
    {.program = "winget",
     .arguments = kWingetArguments,
     .split = splitAtSpaceRuns,
     .partsNeeded = 4,
     .sourceTag = "winget",
     .logMessage = "Error enumerating Winget packages:"},
    {.program = "choco",
     .arguments = kChocolateyArguments,
     .split = splitAtBars,
     .partsNeeded = 2,
     .sourceTag = "chocolatey",
     .logMessage = "Error enumerating Chocolatey packages:"},
    {.program = "scoop",
     .arguments = kScoopArguments,
     .split = splitFields,
     .partsNeeded = 2,
     .skipsInstalledAppsLines = true,
     .sourceTag = "scoop",
     .logMessage = "Error enumerating Scoop packages:"},
    {.program = "powershell",
     .arguments = kCommonWindowsArguments,
     .split = splitFields,
     .partsNeeded = 3,
     .datesFromThirdPart = true,
     .sourceTag = "common windows installation",
     .logMessage = "Error enumerating common Windows installations:"},
    {.program = "nuget",
     .arguments = kNuGetArguments,
     .split = splitFields,
     .partsNeeded = 2,
     .sourceTag = "nuget",
     .logMessage = "Error enumerating NuGet packages:"},
    {.program = "powershell",
     .arguments = kMicrosoftStoreArguments,
     .split = splitFields,
     .partsNeeded = 3,
     .datesFromThirdPart = true,
     .sourceTag = "microsoft store",
     .logMessage = "Error enumerating Microsoft Store packages:"},
};

// The parse splits into an array of kMostPartsNeeded parts and reads the name and version from
// the first two, a date from the third: a row outside that would read or write past the parts.
constexpr bool partsFit(const SourceMember &member) {
  return member.partsNeeded >= 2 && member.partsNeeded <= kMostPartsNeeded &&
         (!member.datesFromThirdPart || member.partsNeeded >= 3);
}
// Checked at compile time, so parseListing can index the parts without checks of its own.
static_assert(std::ranges::all_of(kMembers, partsFit),
              "a source needs 2 to kMostPartsNeeded parts, and 3 when its dates are the third");

} // namespace

std::span<const SourceMember> sourceMembers() {
  return kMembers;
}

namespace {

// Has no colon, so as a prefix it matches "Installed apps:" and "Installed apps" alike; case and
// leading blanks count.
constexpr std::string_view kInstalledAppsHeading = "Installed apps";

// Parsed lines are dead once their records are written: their pages go back as the parse moves
// on, so a large listing and its report are never held whole at the same time (what that saves
// is beside ByteBuffer::discardFront).
constexpr std::size_t kDiscardStep = std::size_t{1} << 20;

void parseListing(const SourceMember &member, ByteBuffer &output, const RecordSink &record) {
  const std::string_view text = output.view();
  std::array<std::string_view, kMostPartsNeeded> parts;
  // The splitter sees just the parts this member needs, which bounds what it may write and lets
  // the count it returns be compared with partsNeeded.
  const std::span<std::string_view> needed(parts.data(), member.partsNeeded);
  std::size_t kept = 0;
  forEachLine(text, [&](std::string_view line) {
    const auto lineStart = static_cast<std::size_t>(line.data() - text.data());
    // Measured from the last discard, so pages go back about once per MiB and not on every line.
    // The cut is at the start of the current line, which therefore stays whole. `text` remains in
    // use afterwards, so discardFront must leave the remaining bytes where they are.
    if (lineStart - kept >= kDiscardStep) {
      output.discardFront(lineStart);
      kept = lineStart;
    }
    if (member.skipsInstalledAppsLines && line.starts_with(kInstalledAppsHeading)) {
      return;
    }
    // Short lines are dropped without a log entry. For winget, "Git Git.Git 2.43.0" has three
    // parts of the four needed and gives nothing, although just the first two would be read.
    if (member.split(line, needed) < member.partsNeeded) {
      return;
    }
    record({.source = member.sourceTag,
            .name = parts[0],
            .version = parts[1],
            .installDate = member.datesFromThirdPart ? parseInstallDate(parts[2]) : ""});
  });
}

} // namespace

void enumerateSource(const SourceMember &member, const CommandRunner &runner, const LogSink &log,
                     const RecordSink &record) {
  CommandResult output =
      runner(std::string(member.program),
             std::vector<std::string>(member.arguments.begin(), member.arguments.end()));
  // Whatever a failed program printed is not parsed. Returning here ends this source alone;
  // enumerateSources goes on with the next.
  if (!output) {
    log(std::string(member.logMessage) + " " + output.error());
    return;
  }
  parseListing(member, *output, record);
}

void enumerateSources(const CommandRunner &runner, const LogSink &log, const RecordSink &record) {
  for (const SourceMember &member : sourceMembers()) {
    enumerateSource(member, runner, log, record);
  }
}
