#include "sources.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "install_date.h"

std::span<const SourceMember> sourceMembers() {
  static const std::array<SourceMember, 6> kMembers = {{
      {.name = "enumerateWinget",
       .program = "winget",
       .arguments = {"list", "--source", "winget"},
       .split = splitAtSpaceRunsInto,
       .partsNeeded = 4,
       .sourceTag = "winget",
       .logMessage = "Error enumerating Winget packages:"},
      {.name = "enumerateChocolatey",
       .program = "choco",
       .arguments = {"list", "--local-only"},
       .split = splitAtBarsInto,
       .partsNeeded = 2,
       .sourceTag = "chocolatey",
       .logMessage = "Error enumerating Chocolatey packages:"},
      {.name = "enumerateScoop",
       .program = "scoop",
       .arguments = {"list"},
       .split = splitFieldsInto,
       .partsNeeded = 2,
       .skipsInstalledAppsLines = true,
       .sourceTag = "scoop",
       .logMessage = "Error enumerating Scoop packages:"},
      {.name = "enumerateCommonWindows",
       .program = "powershell",
       .arguments = {"Get-WmiObject", "-Class", "Win32_Product", "|", "Select-Object",
                     "Name,Version,InstallDate"},
       .split = splitFieldsInto,
       .partsNeeded = 3,
       .datesFromThirdPart = true,
       .sourceTag = "common windows installation",
       .logMessage = "Error enumerating common Windows installations:"},
      {.name = "enumerateNuGet",
       .program = "nuget",
       .arguments = {"list", "-AllVersions"},
       .split = splitFieldsInto,
       .partsNeeded = 2,
       .sourceTag = "nuget",
       .logMessage = "Error enumerating NuGet packages:"},
      {.name = "enumerateMicrosoftStore",
       .program = "powershell",
       .arguments = {"Get-AppxPackage", "|", "Select-Object", "Name,PackageFullName,InstallDate"},
       .split = splitFieldsInto,
       .partsNeeded = 3,
       .datesFromThirdPart = true,
       .sourceTag = "microsoft store",
       .logMessage = "Error enumerating Microsoft Store packages:"},
  }};
  return kMembers;
}

namespace {

constexpr std::string_view kInstalledAppsHeading = "Installed apps";

// Eight bytes at a time: a plain loop over the bytes costs as much as the parsing it serves.
std::size_t countLineFeeds(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t count = 0;
  std::size_t index = 0;
  for (; index + 8 <= text.size(); index += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + index, 8);
    const std::uint64_t lowSeven = ~kHighBits;
    const std::uint64_t flipped = word ^ (kOnes * '\n');
    // High bit set exactly in the bytes that were line feeds, with no borrow between bytes.
    const std::uint64_t zeroBytes = ~(((flipped & lowSeven) + lowSeven) | flipped | lowSeven);
    count += static_cast<std::size_t>(((zeroBytes >> 7) * kOnes) >> 56); // sum of the bytes
  }
  for (; index < text.size(); ++index) {
    count += text[index] == '\n';
  }
  return count;
}

std::vector<Software> parseListing(const SourceMember &member, std::string_view output) {
  std::vector<Software> softwareList;
  // One record per line at most: reserving that bound once avoids regrowing (and briefly
  // doubling) a list that may hold a million records. Untouched capacity costs no pages, but
  // on Windows it is committed: so it never exceeds four times the listing's size, and for
  // lines shorter than real listings print the list grows as records come instead.
  const std::size_t reservedLimit = 4 * output.size() / sizeof(Software);
  softwareList.reserve(std::min(countLineFeeds(output) + 1, reservedLimit));
  Parts parts;
  forEachLine(output, [&](std::string_view line) {
    if (member.skipsInstalledAppsLines && line.starts_with(kInstalledAppsHeading)) {
      return;
    }
    member.split(line, parts);
    if (parts.size() < member.partsNeeded) {
      return;
    }
    // Built in place: a finished record moved into the list would copy every short text again.
    Software &software = softwareList.emplace_back();
    software.Source = member.sourceTag;
    software.Name = parts[0];
    software.Version = parts[1];
    if (member.datesFromThirdPart) {
      software.InstallDate = parseInstallDate(parts[2]);
    }
  });
  return softwareList;
}

} // namespace

std::vector<Software> enumerateSource(const SourceMember &member, const CommandRunner &runner,
                                      const LogSink &log) {
  CommandResult result = runner(member.program, member.arguments);
  if (result.error) {
    log(member.logMessage + " " + *result.error);
    return {};
  }
  // The captured output dies with `result` on return, before the next source runs.
  return parseListing(member, result.output);
}

std::vector<Software> enumerateSources(const CommandRunner &runner, const LogSink &log) {
  const std::span<const SourceMember> members = sourceMembers();
  std::vector<std::vector<Software>> lists;
  lists.reserve(members.size());
  std::size_t total = 0;
  for (const SourceMember &member : members) {
    lists.push_back(enumerateSource(member, runner, log));
    total += lists.back().size();
  }
  // The first non-empty list becomes the result as it is, so the common case of one large
  // source moves no record; the others are moved in behind it.
  std::vector<Software> softwareList;
  for (std::vector<Software> &list : lists) {
    if (softwareList.empty()) {
      softwareList = std::move(list);
      softwareList.reserve(total);
    } else {
      softwareList.insert(softwareList.end(), std::make_move_iterator(list.begin()),
                          std::make_move_iterator(list.end()));
      std::vector<Software>().swap(list);
    }
  }
  return softwareList;
}
