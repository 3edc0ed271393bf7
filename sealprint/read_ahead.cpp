#include <array>
#include <semaphore>
#include <span>
#include <system_error>
#include <thread>

#include "read_ahead.h"
#include "ring_memory.h"

namespace {

int readAlone(const ReadPiece &read, std::span<char> buffer, const TakePiece &take) {
  for (;;) {
    const ReadResult piece = read(buffer);
    if (piece.errorNumber != 0 || piece.count == 0) {
      return piece.errorNumber;
    }
    take(std::string_view(buffer.data(), piece.count));
  }
}

// Slots go round in order: the reader fills one while the caller takes the one before.
struct Ring {
  struct Slot {
    std::size_t count = 0;
    int errorNumber = 0;
  };
  RingMemory memory = allocateRingMemory(kRingSlotCount * kRingSlotSize);
  std::array<Slot, kRingSlotCount> slots;
  std::counting_semaphore<kRingSlotCount> empty{kRingSlotCount};
  std::counting_semaphore<kRingSlotCount> full{0};

  std::span<char> slotMemory(std::size_t index) {
    return std::span(memory.get() + index * kRingSlotSize, kRingSlotSize);
  }

  // Ends after the slot that holds the end of data or a failed read.
  void fill(const ReadPiece &read) {
    for (std::size_t index = 0;; index = (index + 1) % kRingSlotCount) {
      empty.acquire();
      const ReadResult piece = read(slotMemory(index));
      slots[index] = {piece.count, piece.errorNumber};
      full.release();
      if (piece.errorNumber != 0 || piece.count == 0) {
        return;
      }
    }
  }

  // Hands slots back half a ring at a time, so the reader wakes for a run of reads rather
  // than once a slot: each wake costs this thread a system call.
  int drain(const TakePiece &take) {
    constexpr std::size_t batch = kRingSlotCount / 2;
    std::size_t taken = 0;
    for (std::size_t index = 0;; index = (index + 1) % kRingSlotCount) {
      full.acquire();
      const Slot slot = slots[index];
      if (slot.errorNumber != 0 || slot.count == 0) {
        return slot.errorNumber;
      }
      take(std::string_view(slotMemory(index).data(), slot.count));
      if (++taken == batch) {
        empty.release(batch);
        taken = 0;
      }
    }
  }
};

} // namespace

int readAhead(const ReadPiece &read, const TakePiece &take) {
  std::array<char, kFirstReadSize> first;
  const ReadResult piece = read(first);
  if (piece.errorNumber != 0 || piece.count == 0) {
    return piece.errorNumber;
  }
  const std::string_view firstPiece(first.data(), piece.count);
  if (piece.count == first.size()) {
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
      const int errorNumber = ring.drain(take);
      reader.join();
      return errorNumber;
    }
  }
  take(firstPiece);
  return readAlone(read, first, take);
}
