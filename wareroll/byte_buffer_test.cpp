#include "byte_buffer.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "buffer_text.h"

namespace {

// Filled through `spare` and `grow`, as the pipe reader fills it.
void appendBytes(ByteBuffer &buffer, std::size_t count, char byte) {
  char *room = buffer.spare(count);
  std::memset(room, byte, count);
  buffer.grow(count);
}

TEST(ByteBuffer, StartsEmptyAndTakesText) {
  EXPECT_EQ(ByteBuffer().view(), "");
  EXPECT_EQ(bufferHolding("abc").view(), "abc");
}

// The point of the buffer: a report or listing of any size is never copied while it grows.
TEST(ByteBuffer, GrowsInPlace) {
  ByteBuffer buffer;
  buffer.append("start");
  const char *const first = buffer.data();
  for (int step = 0; step < 300; ++step) {
    appendBytes(buffer, 1 << 20, static_cast<char>('a' + step % 26));
  }
  EXPECT_EQ(buffer.data(), first);
  ASSERT_EQ(buffer.size(), 5 + 300u * (1 << 20));
  EXPECT_EQ(buffer.view().substr(0, 6), "starta");
  EXPECT_EQ(buffer.view().back(), static_cast<char>('a' + 299 % 26));
}

TEST(ByteBuffer, SpareRoomCountsOnlyWhatGrowSays) {
  ByteBuffer buffer;
  char *room = buffer.spare(100);
  std::memcpy(room, "xyz", 3);
  buffer.grow(2);
  EXPECT_EQ(buffer.view(), "xy");
  buffer.append("!");
  EXPECT_EQ(buffer.view(), "xy!");
}

// Room that cannot be had leaves the buffer as it was: a value, never an exception.
TEST(ByteBuffer, RoomBeyondAnyMemoryIsRefusedAndTheBufferStays) {
  ByteBuffer buffer;
  buffer.append("abc");
  const std::size_t beyond = static_cast<std::size_t>(-1) - 1;
  EXPECT_EQ(buffer.spare(beyond), nullptr);
  EXPECT_FALSE(buffer.append(std::string_view(buffer.data(), beyond)));
  EXPECT_EQ(buffer.view(), "abc");
  EXPECT_TRUE(buffer.append("d"));
  EXPECT_EQ(buffer.view(), "abcd");
}

// A debug check (see grow): the presets build with NDEBUG, where the case only runs the calls.
TEST(ByteBuffer, GrowingPastTheSpareRoomStopsADebugBuild) {
  ByteBuffer empty;
  EXPECT_DEBUG_DEATH(empty.grow(1), "");
  ByteBuffer buffer;
  buffer.append("abc");
  buffer.spare(100);
  // The room is at least what was asked; the pages committed beyond it end it.
  EXPECT_DEBUG_DEATH(buffer.grow(std::size_t{1} << 40), "");
}

// Past its reservation the buffer moves once into a larger one and keeps every byte.
TEST(ByteBuffer, OutgrowsASmallReservationKeepingItsBytes) {
  ByteBuffer buffer(std::size_t{64} << 10);
  std::string expected;
  for (std::size_t step = 0; step < 40; ++step) {
    const std::string piece(10'000 + step, static_cast<char>('A' + step % 26));
    buffer.append(piece);
    expected += piece;
  }
  EXPECT_EQ(buffer.view(), expected);
}

TEST(ByteBuffer, DiscardsOnlyWholePagesBeforeTheMark) {
  ByteBuffer buffer;
  appendBytes(buffer, 3 << 20, 'a');
  buffer.append("tail");
  const std::size_t mark = (3 << 20) - 10;
  buffer.discardFront(mark);
  EXPECT_GT(buffer.discarded(), mark - (64 << 10));
  EXPECT_LE(buffer.discarded(), mark);
  EXPECT_EQ(buffer.discarded() % address_space::pageSize(), 0u);
  EXPECT_EQ(buffer.view().substr(mark), std::string(10, 'a') + "tail");
  buffer.discardFront(100); // behind what is gone already: nothing changes
  EXPECT_LE(buffer.discarded(), mark);
}

// A move after a discard copies only the bytes that are still there.
TEST(ByteBuffer, OutgrowsItsReservationAfterADiscard) {
  ByteBuffer buffer(std::size_t{1} << 20);
  appendBytes(buffer, 1 << 19, 'a');
  buffer.append("kept");
  buffer.discardFront(1 << 19);
  appendBytes(buffer, 2 << 20, 'b');
  EXPECT_EQ(buffer.view().substr(1 << 19, 5), "keptb");
  EXPECT_EQ(buffer.size(), (1u << 19) + 4 + (2u << 20));
}

TEST(ByteBuffer, MovesOwnership) {
  ByteBuffer first = bufferHolding("kept");
  ByteBuffer second(std::move(first));
  EXPECT_EQ(second.view(), "kept");
  first = std::move(second);
  EXPECT_EQ(first.view(), "kept");
  first.append(" more");
  EXPECT_EQ(first.view(), "kept more");
}

// What was given back stays given back in the buffer's new owner.
TEST(ByteBuffer, MovesItsDiscardedFront) {
  ByteBuffer first(std::size_t{1} << 20);
  appendBytes(first, 1 << 19, 'a');
  first.discardFront(1 << 19);
  ByteBuffer second(std::move(first));
  EXPECT_EQ(second.discarded(), std::size_t{1} << 19);
  appendBytes(second, 2 << 20, 'b'); // past the reservation: copies only what is there
  EXPECT_EQ(second.view().substr(1 << 19, 3), "bbb");
  ByteBuffer third;
  third = std::move(second);
  EXPECT_EQ(third.discarded(), std::size_t{1} << 19);
}

} // namespace
