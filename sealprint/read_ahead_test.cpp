/*
 * Runs readAhead against a file held in memory and checks the bytes, their order, the threads used
 * and the point where reading stops. FakeFile counts reads as they happen, and the take callback
 * gathers the pieces. The counters are read without the lock after readAhead returns, because it
 * has joined its thread by then.
 */
#include "read_ahead.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <expected>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "input_file.h"

namespace {

// The largest size there is: as a piece size it never limits a read, and as failAt it is never
// reached.
constexpr std::size_t kNever = std::string::npos;

// Stands in for a file: hands out source in pieces of at most firstPieceSize bytes, then
// pieceSize bytes, and fails with EIO once failAt bytes have been handed out; notes which
// threads read and any read past the end.
class FakeFile {
public:
  FakeFile(std::string content, std::size_t firstPiece, std::size_t piece, std::size_t failure)
      : source(std::move(content)), firstPieceSize(firstPiece), pieceSize(piece), failAt(failure) {}

  ReadCount read(std::span<char> buffer) {
    const std::lock_guard<std::mutex> lock(mutex);
    // Tested before anything else, so a read that follows either the end of data or a failure is
    // counted.
    if (ended) {
      ++readsAfterTheEnd;
    }
    if (position >= failAt) {
      ended = true;
      return std::unexpected(EIO);
    }
    // The distance to failAt is one of the limits, so the failure comes after exactly that many
    // bytes. The test above has made sure that this distance is not zero or wrapped around.
    const std::size_t count = std::min({buffer.size(), position == 0 ? firstPieceSize : pieceSize,
                                        source.size() - position, failAt - position});
    std::copy_n(source.data() + position, count, buffer.data());
    position += count;
    ended = ended || count == 0;
    (std::this_thread::get_id() == caller ? readsOnTheCaller : readsElsewhere) += 1;
    return count;
  }

  const std::string source;
  const std::size_t firstPieceSize;
  const std::size_t pieceSize;
  const std::size_t failAt;
  // Taken at construction, so the object must be made on the thread that will call readAhead.
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  std::size_t position = 0;
  bool ended = false;
  int readsAfterTheEnd = 0;
  int readsOnTheCaller = 0;
  int readsElsewhere = 0;
};

std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t index = 0; index < size; ++index) {
    // The product alone repeats every 256 bytes, and swapped slots would look alike. The quotient
    // breaks this: the first bytes of two neighbouring slots, 524,288 apart, differ by 8.
    bytes[index] = static_cast<char>(index * 131 + index / 65'521);
  }
  return bytes;
}

} // namespace

TEST(ReadAhead, HandsOverEveryPieceInOrderAndStopsAtTheEndOrAFailure) {
  const std::size_t ring = kRingSlotCount * kRingSlotSize;
  struct Case {
    const char *name;
    std::size_t size;
    std::size_t firstPieceSize;
    std::size_t pieceSize;
    std::size_t failAt;
    bool secondThread; // whether a file like this is worth one
  };
  const Case cases[] = {
      {"empty", 0, kNever, kNever, kNever, false},
      {"small", 4096, kNever, kNever, kNever, false},
      {"one byte short of the first read", kFirstReadSize - 1, kNever, kNever, kNever, false},
      {"exactly the first read", kFirstReadSize, kNever, kNever, kNever, true},
      {"round the ring three times", kFirstReadSize + 3 * ring + 5, kNever, kNever, kNever, true},
      {"round the ring in short reads", kFirstReadSize + 2 * ring + 7, kNever, 1000, kNever, true},
      // A short first read, as from a pipe, keeps the caller reading alone.
      {"short reads from the start", 3 * kFirstReadSize + 5, 1000, 1000, kNever, false},
      {"failing at once", 4096, kNever, kNever, 0, false},
      {"failing alone", 3 * kFirstReadSize, 1000, kNever, 2 * kFirstReadSize + 1, false},
      {"failing on the reading thread", 2 * ring, kNever, kNever, ring + kRingSlotSize / 2 + 3,
       true},
  };
  for (const Case &c : cases) {
    FakeFile file(patterned(c.size), c.firstPieceSize, c.pieceSize, c.failAt);
    std::string taken;
    bool takenOnTheCaller = true;
    const std::expected<void, int> reading =
        readAhead([&file](std::span<char> buffer) { return file.read(buffer); },
                  [&](std::string_view piece) {
                    takenOnTheCaller =
                        takenOnTheCaller && std::this_thread::get_id() == file.caller;
                    taken += piece;
                  });
    // A failAt equal to the size counts as failing too, since read tests for the failure before it
    // can report the end.
    const bool fails = c.failAt <= c.size;
    EXPECT_EQ(reading ? 0 : reading.error(), fails ? EIO : 0) << c.name;
    if (fails) {
      // After a failure the pieces are to be dropped, so the test asks only for a correct prefix,
      // of whatever length.
      EXPECT_LE(taken.size(), c.failAt) << c.name;
      EXPECT_EQ(taken, file.source.substr(0, taken.size())) << c.name;
    } else {
      EXPECT_EQ(taken, file.source) << c.name;
    }
    EXPECT_TRUE(takenOnTheCaller) << c.name;
    EXPECT_EQ(file.readsAfterTheEnd, 0) << c.name;
    // A read that gives 0 bytes counts as well: with exactly kFirstReadSize bytes, the second
    // thread's only read is the one that finds the end.
    EXPECT_EQ(file.readsElsewhere > 0, c.secondThread) << c.name;
  }
}
