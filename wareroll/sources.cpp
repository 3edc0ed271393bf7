#include "sources.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "byte_buffer.h"
#include "install_date.h"
#include "run_command.h"
#include "splitters.h"

std::span<const SourceMember> sourceMembers() {
  static const std::array<SourceMember, 6> kMembers = {{
      {.name = "enumerateWinget",
       .program = "winget",
       .arguments = {"list", "--source", "winget"},
       .split = splitAtSpaceRuns,
       .partsNeeded = 4,
       .sourceTag = "winget",
       .logMessage = "Error enumerating Winget packages:"},
      {.name = "enumerateChocolatey",
       .program = "choco",
       .arguments = {"list", "--local-only"},
       .split = splitAtBars,
       .partsNeeded = 2,
       .sourceTag = "chocolatey",
       .logMessage = "Error enumerating Chocolatey packages:"},
      {.name = "enumerateScoop",
       .program = "scoop",
       .arguments = {"list"},
       .split = splitFields,
       .partsNeeded = 2,
       .skipsInstalledAppsLines = true,
       .sourceTag = "scoop",
       .logMessage = "Error enumerating Scoop packages:"},
      {.name = "enumerateCommonWindows",
       .program = "powershell",
       .arguments = {"Get-WmiObject", "-Class", "Win32_Product", "|", "Select-Object",
                     "Name,Version,InstallDate"},
       .split = splitFields,
       .partsNeeded = 3,
       .datesFromThirdPart = true,
       .sourceTag = "common windows installation",
       .logMessage = "Error enumerating common Windows installations:"},
      {.name = "enumerateNuGet",
       .program = "nuget",
       .arguments = {"list", "-AllVersions"},
       .split = splitFields,
       .partsNeeded = 2,
       .sourceTag = "nuget",
       .logMessage = "Error enumerating NuGet packages:"},
      {.name = "enumerateMicrosoftStore",
       .program = "powershell",
       .arguments = {"Get-AppxPackage", "|", "Select-Object", "Name,PackageFullName,InstallDate"},
       .split = splitFields,
       .partsNeeded = 3,
       .datesFromThirdPart = true,
       .sourceTag = "microsoft store",
       .logMessage = "Error enumerating Microsoft Store packages:"},
  }};
  return kMembers;
}

namespace {

constexpr std::string_view kInstalledAppsHeading = "Installed apps";

// Parsed lines are dead once their records are written: their pages go back as the parse moves
// on, so a large listing and its report are never held whole at the same time (what that saves
// is beside ByteBuffer::discardFront).
constexpr std::size_t kDiscardStep = std::size_t{1} << 20;

void parseListing(const SourceMember &member, ByteBuffer &output, const RecordSink &record) {
  const std::string_view text = output.view();
  std::array<std::string_view, kMostPartsNeeded> parts;
  const std::span<std::string_view> needed(parts.data(), member.partsNeeded);
  std::size_t kept = 0;
  forEachLine(text, [&](std::string_view line) {
    const auto lineStart = static_cast<std::size_t>(line.data() - text.data());
    if (lineStart - kept >= kDiscardStep) {
      output.discardFront(lineStart);
      kept = lineStart;
    }
    if (member.skipsInstalledAppsLines && line.starts_with(kInstalledAppsHeading)) {
      return;
    }
    if (member.split(line, needed) < member.partsNeeded) {
      return;
    }
    record({.Source = member.sourceTag,
            .Name = parts[0],
            .Version = parts[1],
            .InstallDate = member.datesFromThirdPart ? parseInstallDate(parts[2]) : ""});
  });
}

} // namespace

void enumerateSource(const SourceMember &member, const CommandRunner &runner, const LogSink &log,
                     const RecordSink &record) {
  CommandResult output = runner(member.program, member.arguments);
  if (!output) {
    log(member.logMessage + " " + output.error());
    return;
  }
  parseListing(member, *output, record);
}

void enumerateSources(const CommandRunner &runner, const LogSink &log, const RecordSink &record) {
  for (const SourceMember &member : sourceMembers()) {
    enumerateSource(member, runner, log, record);
  }
}
