#include "ring_memory.h"

#include <cstddef>

#include <sys/mman.h>

void RingMemoryRelease::operator()(char *memory) const {
  ::munmap(memory, size);
}

RingMemory allocateRingMemory(std::size_t size) {
  void *memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    return RingMemory(nullptr, {size});
  }
#ifdef MADV_HUGEPAGE
  // Huge pages fault the ring in with a few faults rather than one a 4 KiB page: on 1 GiB
  // bench/sealprint.sh reads 71 minor page faults with the advice and 2,120 without. Its wall
  // time did not tell them apart (0.492 s both), so the faults are the figure that keeps it.
  // Only advice: without huge pages the run is the same, not wrong.
  ::madvise(memory, size, MADV_HUGEPAGE);
#endif
  return RingMemory(static_cast<char *>(memory), {size});
}
