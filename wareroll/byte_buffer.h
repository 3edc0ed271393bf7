#pragma once

#include <cstddef>
#include <string_view>

// Bytes in one block of reserved address space whose pages are committed as it grows: growing
// never moves or copies what is already there and never fills new room with zeros, so a
// listing or report of any size costs only its own pages. Only when the reservation itself is
// used up (far beyond any real text) is a larger one taken and the bytes moved once.
// What it buys, in bench/wareroll.sh (5 rounds under Wine): against the same buffer moved to a
// block of twice its need whenever it fills, as a vector grows, winget-short's wall ratio is
// 1.31 instead of 1.57 (target 1.5), and choco-bars' peak 1.12x the listing instead of 1.40x.
class ByteBuffer {
public:
  ByteBuffer() = default;
  // `reservation` in bytes; the default suits every listing and report.
  explicit ByteBuffer(std::size_t reservation) : wantedReservation_(reservation) {}
  ~ByteBuffer();
  ByteBuffer(ByteBuffer &&other) noexcept;
  ByteBuffer &operator=(ByteBuffer &&other) noexcept;
  ByteBuffer(const ByteBuffer &) = delete;
  ByteBuffer &operator=(const ByteBuffer &) = delete;

  const char *data() const { return base_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {base_, size_}; }

  // At least `count` writable bytes directly after the end. They become part of the buffer
  // only through `grow`, and the pointer stays good until the next call to `spare`.
  // Throws std::bad_alloc when memory runs out, as the standard containers do.
  char *spare(std::size_t count);
  // Counts the first `count` bytes of the spare room, already written, as part of the buffer.
  void grow(std::size_t count) { size_ += count; }
  void append(std::string_view text);

  // Gives the whole pages among the first `count` bytes back to the system, for a reader done
  // with them; reading them afterwards is an error. `size` and the bytes after them stay.
  // It keeps a listing and its report from being held whole together: in bench/wareroll.sh
  // winget-short peaks at 2.65x the listing with it and 3.64x without (target 3.5), winget-long
  // at 2.44x and 3.42x.
  void discardFront(std::size_t count);
  std::size_t discarded() const { return discarded_; }

private:
  void release();

  char *base_ = nullptr;
  std::size_t size_ = 0;
  std::size_t committed_ = 0;
  std::size_t reserved_ = 0;
  std::size_t discarded_ = 0;
  // Far beyond any real listing or report, yet small: Wine keeps a byte per reserved page.
  std::size_t wantedReservation_ = std::size_t{4} << 30;
};

// The platform's virtual memory, in byte_buffer_win.cpp and byte_buffer_posix.cpp. Sizes are
// multiples of pageSize(); reserved space is inaccessible until committed.
namespace address_space {
std::size_t pageSize();
char *reserve(std::size_t size); // nullptr when it cannot
bool commit(char *start, std::size_t size);
void decommit(char *start, std::size_t size); // back to reserved, inaccessible
void release(char *start, std::size_t size);
} // namespace address_space
