/*
 * Wraps a POSIX file descriptor so that one object at a time owns it. open makes the owner; a move
 * hands the descriptor on and leaves -1 behind, which tells the destructor that there is nothing
 * to close.
 */
#include "input_file.h"

#include <cerrno>
#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

InputFile::InputFile(InputFile &&other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

InputFile &InputFile::operator=(InputFile &&other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

InputFile::~InputFile() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

std::expected<InputFile, int> InputFile::open(const std::string &path) {
  for (;;) {
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
      return InputFile(descriptor);
    }
    if (errno != EINTR) {
      return std::unexpected(errno);
    }
  }
}

ReadCount InputFile::read(std::span<char> buffer) {
  for (;;) {
    ssize_t count = ::read(descriptor_, buffer.data(), buffer.size());
    // A count below the buffer's size does not mean the end of the data.
    if (count >= 0) {
      return static_cast<std::size_t>(count);
    }
    if (errno != EINTR) {
      return std::unexpected(errno);
    }
  }
}
