// wareroll, a Windows console program: runs each listing source's program and prints the
// software they list as one JSON report on standard output, a log line on standard error for
// each source that fails. Arguments are ignored; the exit status is always 0, since a failing
// source costs only its log line and records.
#include "platform.h"

#include "report.h"
#include "run_command.h"
#include "software.h"
#include "sources.h"

namespace {

// Each record goes into the report while its source's output still lives.
void collectInstalledSoftware(ReportWriter &report) {
  enumerateSources(runCommand, logLine, [&](const Software &software) { report.add(software); });
}

} // namespace

int main() {
  ReportWriter report;
  collectInstalledSoftware(report);
  writeStandardOutput(report.finish());
  return 0;
}
