#include "byte_buffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

std::size_t roundUp(std::size_t size, std::size_t unit) {
  return (size + unit - 1) / unit * unit;
}

// Pages are committed a quarter of the size ahead, at least 1 MiB, so a buffer that grows by
// small steps asks the system rarely. Untouched committed pages take no physical memory, but
// on Windows they count against the system's commit limit, so the lead stays bounded.
constexpr std::size_t kLeastCommit = std::size_t{1} << 20;

} // namespace

ByteBuffer::~ByteBuffer() {
  release();
}

ByteBuffer::ByteBuffer(ByteBuffer &&other) noexcept
    : base_(std::exchange(other.base_, nullptr)), size_(std::exchange(other.size_, 0)),
      committed_(std::exchange(other.committed_, 0)), reserved_(std::exchange(other.reserved_, 0)),
      discarded_(std::exchange(other.discarded_, 0)), wantedReservation_(other.wantedReservation_) {
}

ByteBuffer &ByteBuffer::operator=(ByteBuffer &&other) noexcept {
  if (this != &other) {
    release();
    base_ = std::exchange(other.base_, nullptr);
    size_ = std::exchange(other.size_, 0);
    committed_ = std::exchange(other.committed_, 0);
    reserved_ = std::exchange(other.reserved_, 0);
    discarded_ = std::exchange(other.discarded_, 0);
    wantedReservation_ = other.wantedReservation_;
  }
  return *this;
}

void ByteBuffer::release() {
  if (base_ != nullptr) {
    address_space::release(base_, reserved_);
  }
  base_ = nullptr;
  size_ = committed_ = reserved_ = discarded_ = 0;
}

char *ByteBuffer::spare(std::size_t count) noexcept {
  if (count > static_cast<std::size_t>(-1) / 2 - size_) {
    return nullptr;
  }
  const std::size_t needed = size_ + count;
  if (needed <= committed_) {
    return base_ + size_;
  }
  const std::size_t page = address_space::pageSize();
  std::size_t wanted = roundUp(std::max({needed, committed_ + committed_ / 4, kLeastCommit}), page);
  if (needed > reserved_) {
    // Into a reservation at least twice the need, so that moves stay rare and all their
    // copying together stays linear in the final size. Where the address space is short
    // (a process limit), a smaller one, down to the need itself: the buffer then grows by
    // moving more often, its copying still linear while each reservation at least doubles.
    const std::size_t least = roundUp(needed, page);
    std::size_t reservation = roundUp(std::max(wantedReservation_, 2 * needed), page);
    char *fresh = address_space::reserve(reservation);
    while (fresh == nullptr && reservation > least) {
      reservation = std::max(least, roundUp(reservation / 2, page));
      fresh = address_space::reserve(reservation);
    }
    wanted = std::min(wanted, reservation);
    if (fresh == nullptr || !address_space::commit(fresh, wanted)) {
      if (fresh != nullptr) {
        address_space::release(fresh, reservation);
      }
      return nullptr;
    }
    if (size_ > discarded_) {
      std::memcpy(fresh + discarded_, base_ + discarded_, size_ - discarded_);
    }
    const std::size_t size = size_;
    const std::size_t discarded = discarded_;
    release();
    base_ = fresh;
    size_ = size;
    discarded_ = discarded;
    reserved_ = reservation;
    wantedReservation_ = reservation;
  } else {
    wanted = std::min(wanted, reserved_);
    if (!address_space::commit(base_ + committed_, wanted - committed_)) {
      return nullptr;
    }
  }
  committed_ = wanted;
  return base_ + size_;
}

bool ByteBuffer::append(std::string_view text) noexcept {
  if (text.empty()) {
    return true;
  }
  char *const room = spare(text.size());
  if (room == nullptr) {
    return false;
  }
  std::memcpy(room, text.data(), text.size());
  grow(text.size());
  return true;
}

void ByteBuffer::truncate(std::size_t size) noexcept {
  assert(size >= discarded_);
  size_ = std::min(size_, size);
}

void ByteBuffer::discardFront(std::size_t count) {
  const std::size_t page = address_space::pageSize();
  const std::size_t end = std::min(count, size_) / page * page;
  if (end > discarded_) {
    address_space::decommit(base_ + discarded_, end - discarded_);
    discarded_ = end;
  }
}
