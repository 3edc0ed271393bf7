// wareroll, a Windows console program: runs each listing source's program and prints the
// software they list as one JSON report on standard output, a log line on standard error for
// each source that fails. Arguments are ignored. The exit status is 0 once the report is
// written, whatever the sources did, since a failing source costs only its log line and
// records; 1 when the report cannot be written, which costs a log line too.
#include "platform.h"

#include <exception>

#include "report.h"
#include "run_command.h"
#include "software.h"
#include "sources.h"

namespace {

// Each record goes into the report while its source's output still lives.
void collectInstalledSoftware(ReportWriter &report) {
  enumerateSources(
      runCommand, logLine, [&](const Software &software) { return report.add(software); },
      [&] { report.beginSource(); });
}

} // namespace

int main() {
  try {
    ReportWriter report;
    collectInstalledSoftware(report);
    if (const auto written = writeStandardOutput(report.finish()); !written) {
      logLine("Error writing software list: " + written.error());
      return 1;
    }
    return 0;
  } catch (const std::exception &) {
    // The buffers' shortage is a value (a source's log line); this is memory that ran out for
    // a few bytes of a name or a message, with no report to be had. Said, not a crash.
    try {
      logLine("Error writing software list: not enough memory to finish the run");
    } catch (const std::exception &) {
    }
    return 1;
  }
}
