// wareroll: prints an inventory of the software installed on this machine as
// one JSON report on standard output. Arguments are ignored; the exit status
// is always 0, since a failing source costs only its log line and records.
#include "log.h"
#include "report.h"
#include "run_command.h"
#include "sources.h"
#include "stream.h"

namespace {

std::vector<Software> enumerateWindows() {
  return enumerateSources(runCommand, logLine);
}

} // namespace

int main() {
  const std::vector<Software> softwareList = enumerateWindows();
  writeStandardOutput(formatReport(softwareList));
  return 0;
}
