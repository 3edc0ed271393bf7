#pragma once

#include <string_view>

#include "byte_buffer.h"
#include "software.h"

// The report, written one record at a time straight into one growing text, so that no record
// outlives the output it came from.
class ReportWriter {
public:
  // Requires that `finish` has not been called; checked in every build: the program stops, as
  // the record would land after the closing bracket.
  void add(const Software &software);
  // The complete standard-output text, final line feed included: "null\n" when no record was
  // added, otherwise an indented array of one object per record. For after the last `add`.
  std::string_view finish();

private:
  ByteBuffer text_;
  bool finished_ = false;
};
