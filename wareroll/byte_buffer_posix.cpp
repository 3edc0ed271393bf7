#include "byte_buffer.h"

#include <cstddef>

#include <sys/mman.h>
#include <unistd.h>

namespace address_space {

std::size_t pageSize() {
  static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

char *reserve(std::size_t size) {
  void *start = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return start == MAP_FAILED ? nullptr : static_cast<char *>(start);
}

bool commit(char *start, std::size_t size) {
  return mprotect(start, size, PROT_READ | PROT_WRITE) == 0;
}

void decommit(char *start, std::size_t size) {
  // A fresh inaccessible mapping in place drops the pages, as decommitting does on Windows.
  mmap(start, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
}

void release(char *start, std::size_t size) {
  munmap(start, size);
}

} // namespace address_space
