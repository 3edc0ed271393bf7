// The listings of examples/sample-machine, as the demo's stand-ins print them, read by the listing
// sources. The README quotes the demo's report and says what each source gives on a real
// machine; a change to a listing or to the parsing that alters those records shows here first.
#include <expected>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buffer_text.h"
#include "run_command.h"
#include "software.h"
#include "sources.h"

namespace {

const std::filesystem::path kSampleMachine = WAREROLL_SAMPLE_MACHINE;

std::optional<std::string> readListing(const std::string &fileName) {
  std::ifstream file(kSampleMachine / fileName, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Answers as the demo's stand-in does: for the Nth start of NAME, NAME.N.out before NAME.out,
// and the exit status in NAME.N.status or NAME.status (0 when neither exists).
struct SampleMachine {
  std::map<std::string, int> starts;
  std::vector<std::string> logLines;

  CommandRunner runner() {
    return [this](const std::string &program, const std::vector<std::string> &) {
      const std::string start = std::to_string(++starts[program]);
      auto fixture = [&](const std::string &extension) {
        if (auto text = readListing(program + "." + start + extension)) {
          return text;
        }
        return readListing(program + extension);
      };
      const auto output = fixture(".out");
      EXPECT_TRUE(output) << "no listing for " << program;
      const std::string status = fixture(".status").value_or("0");
      if (std::stoi(status) != 0) {
        return CommandResult(std::unexpected("exit status " + std::to_string(std::stoi(status))));
      }
      return CommandResult(bufferHolding(output.value_or("")));
    };
  }
  LogSink log() {
    return [this](const std::string &message) { logLines.push_back(message); };
  }
};

struct Record {
  std::string source, name, version, installDate;
  bool operator==(const Record &) const = default;
};

void PrintTo(const Record &record, std::ostream *out) {
  *out << "{" << record.source << " | " << record.name << " | " << record.version << " | "
       << record.installDate << "}";
}

TEST(SampleMachine, GivesTheRecordsOfEachSourceAndChocolateysLogLine) {
  SampleMachine machine;
  std::vector<Record> records;
  enumerateSources(machine.runner(), machine.log(), [&records](const Software &software) {
    records.push_back({std::string(software.source), std::string(software.name),
                       std::string(software.version), std::string(software.installDate)});
    return true;
  });

  const std::string kWindows = "common windows installation";
  const std::string kStore = "microsoft store";
  const std::vector<Record> kExpected = {
      // The heading has words enough; the ruler, one run of dashes, has not. Rows are cut at
      // blanks, so a name of several words gives its first two.
      {"winget", "Name", "Id", ""},
      {"winget", "Git", "Git.Git", ""},
      {"winget", "Microsoft", "Visual", ""},
      {"winget", "Mozilla", "Firefox", ""},
      // Only "Installed apps:" is dropped, not the table's heading or ruler.
      {"scoop", "Name", "Version", ""},
      {"scoop", "----", "-------", ""},
      {"scoop", "7zip", "23.01", ""},
      {"scoop", "nodejs", "21.7.1", ""},
      // WMI writes 20240302, which is no install date.
      {kWindows, "Name", "Version", ""},
      {kWindows, "----", "-------", ""},
      {kWindows, "7-Zip", "23.01", ""},
      {kWindows, "Microsoft", "Update", ""},
      {kWindows, "Node.js", "21.7.1", ""},
      {"nuget", "Newtonsoft.Json", "13.0.3", ""},
      {"nuget", "Newtonsoft.Json", "13.0.2", ""},
      {"nuget", "NUnit", "4.1.0", ""},
      // App packages have no InstallDate: their lines have two words and are dropped.
      {kStore, "Name", "PackageFullName", ""},
      {kStore, "----", "---------------", ""},
  };
  EXPECT_EQ(records, kExpected);
  // Chocolatey 2.x refuses --local-only with exit status 1.
  std::vector<std::string> logLines;
  for (const ListingSource &source : listingSources()) {
    if (source.sourceTag == "chocolatey") {
      logLines.push_back(std::string(source.logMessage) + " exit status 1");
    }
  }
  EXPECT_EQ(machine.logLines, logLines);
}

} // namespace
