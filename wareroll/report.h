#pragma once

#include <cstddef>
#include <string_view>

#include "byte_buffer.h"
#include "software.h"

// The report, written one record at a time straight into one growing text, so that no record
// outlives the output it came from.
class ReportWriter {
public:
  // Marks where the next source's records begin: a source whose records cannot all be held
  // gives none, as a source whose program fails gives none.
  void beginSource();
  // False when memory runs out: the record and those added since `beginSource` are dropped.
  // Requires that `finish` has not been called; checked in every build: the program stops, as
  // the record would land after the closing bracket.
  [[nodiscard]] bool add(const Software &software);
  // The complete standard-output text, final line feed included: "null\n" when no record was
  // added, otherwise an indented array of one object per record. For after the last `add`. It
  // needs no memory of its own: `add` keeps room for the closing.
  std::string_view finish();

private:
  ByteBuffer text_;
  std::size_t sourceStart_ = 0;
  bool finished_ = false;
};
