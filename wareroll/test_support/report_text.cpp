#include "report_text.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "report.h"
#include "software.h"

std::string formatReport(const std::vector<Software> &softwareList) {
  ReportWriter report;
  for (const Software &software : softwareList) {
    // Memory running out here would be the test machine's failure, not the writer's.
    if (!report.add(software)) {
      std::abort();
    }
  }
  return std::string(report.finish());
}

std::string escapeJsonString(std::string_view text) {
  // The text as the first value of a record whose other values are empty: escaped by the very
  // steps that write a report, a value too large for one request for room included.
  constexpr std::string_view kBefore = "[\n  {\n    \"source\": \"";
  constexpr std::string_view kAfter = "\",\n    \"name\": \"\",\n    \"version\": \"\",\n"
                                      "    \"install_date\": \"\"\n  }\n]\n";
  ReportWriter report;
  if (!report.add({.source = text})) {
    std::abort();
  }
  std::string_view written = report.finish();
  written.remove_prefix(kBefore.size());
  written.remove_suffix(kAfter.size());
  return std::string(written);
}
