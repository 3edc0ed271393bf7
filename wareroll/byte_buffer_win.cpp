/*
 * Supplies the address-space functions through VirtualAlloc and VirtualFree: reserved pages must
 * be committed before use.
 */
#include "byte_buffer.h"

#include <cstddef>

#include <windows.h>

namespace address_space {

std::size_t pageSize() {
  static const std::size_t size = [] {
    SYSTEM_INFO information;
    GetSystemInfo(&information);
    return static_cast<std::size_t>(information.dwPageSize);
  }();
  return size;
}

char *reserve(std::size_t size) {
  return static_cast<char *>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
}

bool commit(char *start, std::size_t size) {
  return VirtualAlloc(start, size, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void decommit(char *start, std::size_t size) {
  VirtualFree(start, size, MEM_DECOMMIT);
}

void release(char *start, std::size_t) {
  // MEM_RELEASE requires a size of zero and frees the whole reservation, so `start` must be the
  // address that `reserve` returned.
  VirtualFree(start, 0, MEM_RELEASE);
}

} // namespace address_space
