// Times the platform-neutral part of wareroll on large listings: parsing one source's output
// and writing its records into the report, in one pass. Prints the best of several runs, and a
// hash of every report so that a change to the code can be checked to leave the output
// unchanged.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "byte_buffer.h"
#include "report.h"
#include "run_command.h"
#include "software.h"
#include "sources.h"

namespace {

constexpr int kLines = 1'000'000;

std::string padded(std::string text, std::size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

// Columns as winget prints them, CR LF line ends: what bench/wareroll.sh feeds the program.
std::string wingetListing() {
  static const char *const kVendors[] = {"Microsoft", "Mozilla", "Google", "JetBrains",
                                         "Python",    "Docker",  "Oracle"};
  std::string listing =
      "Name         Id                 Version  Source\r\n" + std::string(48, '-') + "\r\n";
  for (int i = 0; i < kLines - 2; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "App%06d", i);
    std::string id = std::string(kVendors[i % 7]) + "." + name;
    id.resize(std::min<std::size_t>(id.size(), 18));
    const std::string version =
        std::to_string(i % 40) + "." + std::to_string(i % 13) + "." + std::to_string(i % 100);
    listing += padded(name, 12) + " " + padded(id, 18) + " " + padded(version, 8) + " winget\r\n";
  }
  return listing;
}

std::string chocolateyListing() {
  std::string listing;
  for (int i = 0; i < kLines; ++i) {
    listing += "package-" + std::to_string(i) + "|" + std::to_string(i % 17) + ".0." +
               std::to_string(i % 9) + "\r\n";
  }
  return listing;
}

// Field split with dates, non-ASCII names and bytes that the report must escape.
std::string commonWindowsListing() {
  static const char *const kNames[] = {"Caf\xC3\xA9", "Tools&More", "<Kit>", "Say\"Hi\"",
                                       // One literal, split so that the B is no hex digit.
                                       ("Bad\xE9"
                                        "Byte"),
                                       "Path\\To", "Plain", "Esc\x1B"};
  std::string listing;
  for (int i = 0; i < kLines; ++i) {
    listing += std::string(kNames[i % 8]) + std::to_string(i) + "  " + std::to_string(i % 11) +
               ".2.3\xC2\xA0" + (i % 3 ? "2024-02-29" : "20240229") + "\r\n";
  }
  return listing;
}

std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (const char byte : text) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
  }
  return hash;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const ListingSource &sourceTagged(std::string_view sourceTag) {
  for (const ListingSource &candidate : listingSources()) {
    if (candidate.sourceTag == sourceTag) {
      return candidate;
    }
  }
  std::abort();
}

void measure(std::string_view sourceTag, const std::string &listing, int runs) {
  double best = 1e9;
  std::size_t records = 0;
  std::uint64_t hash = 0;
  for (int run = 0; run < runs; ++run) {
    // The runner hands over the captured output, as runCommand does.
    ByteBuffer output;
    output.append(listing);
    const CommandRunner runner = [&](const std::string &, const std::vector<std::string> &) {
      return CommandResult(std::move(output));
    };
    const auto start = std::chrono::steady_clock::now();
    ReportWriter report;
    records = 0;
    enumerateSource(
        sourceTagged(sourceTag), runner, [](const std::string &) {},
        [&](const Software &software) {
          ++records;
          return report.add(software);
        });
    const std::string_view text = report.finish();
    best = std::min(best, secondsSince(start));
    hash = fnv1a(text);
  }
  std::printf("%-28s %7zu records  parse and format %6.1f ms  report %016llx\n",
              std::string(sourceTag).c_str(), records, best * 1e3,
              static_cast<unsigned long long>(hash));
}

} // namespace

int main(int argc, char **argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  measure("winget", wingetListing(), runs);
  measure("chocolatey", chocolateyListing(), runs);
  measure("common windows installation", commonWindowsListing(), runs);
}
