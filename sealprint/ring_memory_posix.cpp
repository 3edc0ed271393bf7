#include <sys/mman.h>

#include "ring_memory.h"

void RingMemoryRelease::operator()(char *memory) const {
  ::munmap(memory, size);
}

RingMemory allocateRingMemory(std::size_t size) {
  void *memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    return RingMemory(nullptr, {size});
  }
#ifdef MADV_HUGEPAGE
  // Faulting the ring in page by page on its first round made the hashing wait for the reader;
  // huge pages take a few faults instead. Only advice: without them it is slower, not wrong.
  ::madvise(memory, size, MADV_HUGEPAGE);
#endif
  return RingMemory(static_cast<char *>(memory), {size});
}
