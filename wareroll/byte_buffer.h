#pragma once

#include <cassert>
#include <cstddef>
#include <string_view>

// Bytes in one block of reserved address space whose pages are committed as it grows: growing
// never moves or copies what is already there and never fills new room with zeros, so a
// listing or report of any size costs only its own pages. Only when the reservation itself is
// used up (far beyond any real text, unless the address space is short) is a larger one taken
// and the bytes moved. Running out of memory is a value (nullptr, false), never an exception:
// the callers drop what cannot be held and go on. What this and discardFront buy is measured by
// bench/wareroll.sh (CONTRIBUTING's Benchmarks).
class ByteBuffer {
public:
  ByteBuffer() = default;
  // `reservation` in bytes, taken smaller where the system grants less; the default suits every
  // listing and report. Only the tests set it, small, to outgrow it.
  explicit ByteBuffer(std::size_t reservation) : wantedReservation_(reservation) {}
  ~ByteBuffer();
  ByteBuffer(ByteBuffer &&other) noexcept;
  ByteBuffer &operator=(ByteBuffer &&other) noexcept;
  ByteBuffer(const ByteBuffer &) = delete;
  ByteBuffer &operator=(const ByteBuffer &) = delete;

  const char *data() const { return base_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {base_, size_}; }

  // At least `count` writable bytes directly after the end, or nullptr (the buffer unchanged)
  // when memory runs out. They become part of the buffer only through `grow`, and the pointer
  // stays good until the next call to `spare`.
  char *spare(std::size_t count) noexcept;
  // Counts the first `count` bytes of the spare room, already written, as part of the buffer.
  // Requires the `count` bytes to lie within the spare room that `spare` made.
  // Checked only where NDEBUG is not set: the report's writing calls it once a record, and
  // checked in every build it was measurably slower (CONTRIBUTING's Benchmarks); each caller
  // counts only what it has just written into the room it asked for.
  void grow(std::size_t count) {
    assert(count <= committed_ - size_);
    size_ += count;
  }
  // False, the buffer unchanged, when memory runs out.
  bool append(std::string_view text) noexcept;
  // Drops the bytes from `size` on; their room stays, for what comes next. Requires `size` not
  // to lie in the discarded front.
  void truncate(std::size_t size) noexcept;

  // Gives the whole pages among the first `count` bytes back to the system, for a reader done
  // with them; reading them afterwards is an error. `size` and the bytes after them stay.
  // It keeps a listing and its report from being held whole together.
  void discardFront(std::size_t count);
  // The bytes given back so far, from the front; for the tests, which cannot see pages go.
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
