#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "byte_buffer.h"
#include "software.h"

// The report, written one record at a time straight into one growing text, so that no record
// outlives the output it came from.
class ReportWriter {
public:
  void add(const Software &software);
  // The complete standard-output text, final line feed included: "null\n" when no record was
  // added, otherwise an indented array of one object per record. For after the last `add`.
  std::string_view finish();

private:
  ByteBuffer text_;
  bool finished_ = false;
};

// For the tests and the fuzzer, which check the writer's bytes piece by piece.

// The report for these records, as ReportWriter writes it.
std::string formatReport(const std::vector<Software> &softwareList);

// `text` as the inside of a JSON string (without the enclosing quotes), escaped by the same
// code and in the same steps as the report's values; always valid UTF-8.
std::string escapeJsonString(std::string_view text);
