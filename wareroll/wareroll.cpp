// wareroll: prints an inventory of the software installed on this machine as
// one JSON report on standard output. Arguments are ignored; the exit status
// is always 0, since a failing source costs only its log line and records.
#include "platform.h"
#include "report.h"
#include "sources.h"

#include <cstdlib>

namespace {

std::vector<Software> enumerateWindows() {
  return enumerateSources(runCommand, logLine);
}

} // namespace

int main() {
  const std::vector<Software> softwareList = enumerateWindows();
  writeStandardOutput(formatReport(softwareList));
  // Ends before the list's destructor runs: the system takes back a million
  // records at once, faster than freeing them one by one.
  std::exit(0);
}
