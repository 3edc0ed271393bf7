#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "input_file.h"

InputFile::InputFile(InputFile &&other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)) {}

InputFile &InputFile::operator=(InputFile &&other) noexcept {
  if (this != &other) {
    if (descriptor >= 0) {
      ::close(descriptor);
    }
    descriptor = std::exchange(other.descriptor, -1);
  }
  return *this;
}

InputFile::~InputFile() {
  if (descriptor >= 0) {
    ::close(descriptor);
  }
}

OpenResult InputFile::open(const std::string &path) {
  for (;;) {
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
      return {InputFile(descriptor), 0};
    }
    if (errno != EINTR) {
      return {std::nullopt, errno};
    }
  }
}

ReadResult InputFile::read(std::span<char> buffer) {
  for (;;) {
    ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
    if (count >= 0) {
      return {static_cast<std::size_t>(count), 0};
    }
    if (errno != EINTR) {
      return {0, errno};
    }
  }
}
