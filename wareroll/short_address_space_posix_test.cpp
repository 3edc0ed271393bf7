// The buffer and the report in an address space cut short, as `ulimit -v` cuts it: POSIX only,
// where a process can set its own limit. Each case runs in a child of its own, so that the
// limit stays there.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "byte_buffer.h"
#include "report.h"
#include "report_text.h"
#include "software.h"

namespace {

// The address space this process spans now, in bytes.
std::size_t addressSpaceInUse() {
  std::size_t pages = 0;
  if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%zu", &pages) != 1) {
      pages = 0;
    }
    std::fclose(statm);
  }
  return pages * address_space::pageSize();
}

constexpr std::size_t kHeadroom = std::size_t{256} << 20;

// Leaves this process kHeadroom beyond what it spans now.
bool limitAddressSpace() {
  const std::size_t inUse = addressSpaceInUse();
  const rlimit limit{inUse + kHeadroom, inUse + kHeadroom};
  return inUse != 0 && setrlimit(RLIMIT_AS, &limit) == 0;
}

// Too short for the buffer's usual reservation: it takes a smaller one and holds what fits;
// room beyond what the system grants is refused, the bytes kept.
bool holdsWhatAShortAddressSpaceGrants() {
  if (!limitAddressSpace()) {
    return false;
  }
  ByteBuffer buffer;
  const std::size_t held = std::size_t{100} << 20;
  char *const room = buffer.spare(held);
  if (room == nullptr) {
    return false;
  }
  std::memset(room, 'a', held);
  buffer.grow(held);
  return buffer.spare(kHeadroom) == nullptr && buffer.size() == held &&
         buffer.view().back() == 'a' && buffer.append("b") && buffer.view().back() == 'b';
}

// A record whose escaped form outgrows the address space is refused, and with it the records
// of its source before it; the report of the other sources is written whole.
bool dropsTheSourceOfARecordThatCannotBeHeld() {
  const Software kept{"winget", "Git", "2.43.0", ""};
  const std::string expected = formatReport({kept});
  // Each control character is written as six bytes: 600 MiB, beyond the headroom.
  const std::string huge(std::size_t{100} << 20, '\x01');
  if (!limitAddressSpace()) {
    return false;
  }
  ReportWriter report;
  report.beginSource();
  const bool first = report.add(kept);
  report.beginSource();
  const bool before = report.add({"nuget", "Small", "1.0", ""});
  const bool refused = !report.add({"nuget", huge, "1.0", ""});
  return first && before && refused && report.finish() == expected;
}

TEST(ShortAddressSpace, TheBufferHoldsWhatTheSystemGrants) {
  EXPECT_EXIT(std::_Exit(holdsWhatAShortAddressSpaceGrants() ? 0 : 1), testing::ExitedWithCode(0),
              "");
}

TEST(ShortAddressSpace, TheReportDropsTheSourceOfARecordThatCannotBeHeld) {
  EXPECT_EXIT(std::_Exit(dropsTheSourceOfARecordThatCannotBeHeld() ? 0 : 1),
              testing::ExitedWithCode(0), "");
}

} // namespace
