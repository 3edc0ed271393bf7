#include "read_ahead.h"

#include <array>
#include <cstddef>
#include <expected>
#include <semaphore>
#include <span>
#include <system_error>
#include <thread>

#include "input_file.h"
#include "ring_memory.h"

namespace {

// The end of data (0 bytes) and a failed read both end the reading.
bool endsReading(const ReadCount &piece) {
  return !piece || *piece == 0;
}

[[nodiscard]] std::expected<void, int> endOf(const ReadCount &piece) {
  if (!piece) {
    return std::unexpected(piece.error());
  }
  return {};
}

[[nodiscard]] std::expected<void, int> readAlone(const ReadPiece &read, std::span<char> buffer,
                                                 const TakePiece &take) {
  for (;;) {
    const ReadCount piece = read(buffer);
    if (endsReading(piece)) {
      return endOf(piece);
    }
    take(std::string_view(buffer.data(), *piece));
  }
}

// Slots go round in order: the reader fills one while the caller takes the one before.
struct Ring {
  RingMemory memory = allocateRingMemory(kRingSlotCount * kRingSlotSize);
  // What the read into each slot gave.
  std::array<ReadCount, kRingSlotCount> slots;
  std::counting_semaphore<kRingSlotCount> empty{kRingSlotCount};
  std::counting_semaphore<kRingSlotCount> full{0};

  std::span<char> slotMemory(std::size_t index) {
    return std::span(memory.get() + index * kRingSlotSize, kRingSlotSize);
  }

  // Ends after the slot that holds the end of data or a failed read.
  void fill(const ReadPiece &read) {
    for (std::size_t index = 0;; index = (index + 1) % kRingSlotCount) {
      empty.acquire();
      slots[index] = read(slotMemory(index));
      const bool last = endsReading(slots[index]);
      full.release();
      if (last) {
        return;
      }
    }
  }

  // Hands slots back half a ring at a time, so the reader wakes for a run of reads rather
  // than once a slot: each wake costs this thread a system call.
  std::expected<void, int> drain(const TakePiece &take) {
    constexpr std::size_t kBatch = kRingSlotCount / 2;
    std::size_t taken = 0;
    for (std::size_t index = 0;; index = (index + 1) % kRingSlotCount) {
      full.acquire();
      const ReadCount slot = slots[index];
      if (endsReading(slot)) {
        return endOf(slot);
      }
      take(std::string_view(slotMemory(index).data(), *slot));
      if (++taken == kBatch) {
        empty.release(kBatch);
        taken = 0;
      }
    }
  }
};

} // namespace

std::expected<void, int> readAhead(const ReadPiece &read, const TakePiece &take) {
  std::array<char, kFirstReadSize> first;
  const ReadCount piece = read(first);
  if (endsReading(piece)) {
    return endOf(piece);
  }
  const std::string_view firstPiece(first.data(), *piece);
  if (*piece == first.size()) {
    Ring ring;
    std::thread reader;
    if (ring.memory) {
      try {
        reader = std::thread([&read, &ring] { ring.fill(read); });
      } catch (const std::system_error &) {
        // No thread to be had: reading alone is slower, not wrong.
      }
    }
    if (reader.joinable()) {
      take(firstPiece);
      const std::expected<void, int> drained = ring.drain(take);
      reader.join();
      return drained;
    }
  }
  take(firstPiece);
  return readAlone(read, first, take);
}
