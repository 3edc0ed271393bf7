#pragma once

#include <cstddef>
#include <memory>

struct RingMemoryRelease {
  std::size_t size = 0;
  void operator()(char *memory) const;
};
// Zero-filled memory for the read-ahead ring, given back to the system on release; null when
// the system has none to give (the caller then does without, so no allocation failure ends a run).
using RingMemory = std::unique_ptr<char, RingMemoryRelease>;

RingMemory allocateRingMemory(std::size_t size);
