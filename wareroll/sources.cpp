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

constexpr ListingSource kListingSources[] = {
    {.program = "winget",
     .arguments = kWingetArguments,
     .split = splitAtSpaceRuns,
     .partsNeeded = 4,
     .parts = {.name = 0, .version = 1},
     .sourceTag = "winget",
     .logMessage = "Error enumerating Winget packages:"},
    {.program = "choco",
     .arguments = kChocolateyArguments,
     .split = splitAtBars,
     .partsNeeded = 2,
     .parts = {.name = 0, .version = 1},
     .sourceTag = "chocolatey",
     .logMessage = "Error enumerating Chocolatey packages:"},
    {.program = "scoop",
     .arguments = kScoopArguments,
     .split = splitFields,
     .partsNeeded = 2,
     .parts = {.name = 0, .version = 1},
     .skippedLinePrefix = "Installed apps",
     .sourceTag = "scoop",
     .logMessage = "Error enumerating Scoop packages:"},
    {.program = "powershell",
     .arguments = kCommonWindowsArguments,
     .split = splitFields,
     .partsNeeded = 3,
     .parts = {.name = 0, .version = 1, .installDate = 2},
     .sourceTag = "common windows installation",
     .logMessage = "Error enumerating common Windows installations:"},
    {.program = "nuget",
     .arguments = kNuGetArguments,
     .split = splitFields,
     .partsNeeded = 2,
     .parts = {.name = 0, .version = 1},
     .sourceTag = "nuget",
     .logMessage = "Error enumerating NuGet packages:"},
    {.program = "powershell",
     .arguments = kMicrosoftStoreArguments,
     .split = splitFields,
     .partsNeeded = 3,
     .parts = {.name = 0, .version = 1, .installDate = 2},
     .sourceTag = "microsoft store",
     .logMessage = "Error enumerating Microsoft Store packages:"},
};

// The parse splits into an array of kMostPartsNeeded parts and reads a record's fields from the
// first partsNeeded of them: a row outside that would read or write past the parts.
constexpr bool partsFit(const ListingSource &source) {
  const auto needed = [&](std::size_t part) { return part < source.partsNeeded; };
  return source.partsNeeded <= kMostPartsNeeded && needed(source.parts.name) &&
         needed(source.parts.version) &&
         (!source.parts.installDate || needed(*source.parts.installDate));
}
static_assert(std::ranges::all_of(kListingSources, partsFit),
              "a source needs at most kMostPartsNeeded parts, among them every part it reads");

} // namespace

std::span<const ListingSource> listingSources() {
  return kListingSources;
}

namespace {

// Parsed lines are dead once their records are written: their pages go back as the parse moves
// on, so a large listing and its report are never held whole at the same time (what that saves
// is beside ByteBuffer::discardFront).
constexpr std::size_t kDiscardStep = std::size_t{1} << 20;

// False when a record could not be held; the lines after it give none.
bool parseListing(const ListingSource &source, ByteBuffer &output, const RecordSink &record) {
  const std::string_view text = output.view();
  bool held = true;
  std::array<std::string_view, kMostPartsNeeded> parts;
  const std::span<std::string_view> needed(parts.data(), source.partsNeeded);
  std::size_t kept = 0;
  forEachLine(text, [&](std::string_view line) {
    const auto lineStart = static_cast<std::size_t>(line.data() - text.data());
    if (lineStart - kept >= kDiscardStep) {
      output.discardFront(lineStart);
      kept = lineStart;
    }
    if (!held ||
        (!source.skippedLinePrefix.empty() && line.starts_with(source.skippedLinePrefix))) {
      return;
    }
    if (source.split(line, needed) < source.partsNeeded) {
      return;
    }
    const RecordParts &fields = source.parts;
    held = record(
        {.source = source.sourceTag,
         .name = parts[fields.name],
         .version = parts[fields.version],
         .installDate = fields.installDate ? parseInstallDate(parts[*fields.installDate]) : ""});
  });
  return held;
}

} // namespace

void enumerateSource(const ListingSource &source, const CommandRunner &runner, const LogSink &log,
                     const RecordSink &record) {
  CommandResult output =
      runner(std::string(source.program),
             std::vector<std::string>(source.arguments.begin(), source.arguments.end()));
  if (!output) {
    log(std::string(source.logMessage) + " " + output.error());
    return;
  }
  if (!parseListing(source, *output, record)) {
    log(std::string(source.logMessage) + " " + std::string(kRecordsNotHeldError));
  }
}

void enumerateSources(const CommandRunner &runner, const LogSink &log, const RecordSink &record,
                      const SourceStart &start) {
  for (const ListingSource &source : listingSources()) {
    if (start) {
      start();
    }
    enumerateSource(source, runner, log, record);
  }
}
