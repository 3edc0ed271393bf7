#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

// The count of bytes read (0 at end of data), or the error number of a failed read.
using ReadCount = std::expected<std::size_t, int>;

// A file open for reading, closed when the object goes; the outcome of that
// close is ignored, since nothing was written.
class InputFile {
public:
  InputFile(InputFile &&other) noexcept;
  InputFile &operator=(InputFile &&other) noexcept;
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;
  ~InputFile();

  // Read-only, close-on-exec, following symbolic links; the path goes to the
  // system unchanged. An interrupted open is repeated. The open file, or the error number that
  // stopped the open.
  [[nodiscard]] static std::expected<InputFile, int> open(const std::string &path);

  // Reads the next piece into buffer; an interrupted read is repeated.
  [[nodiscard]] ReadCount read(std::span<char> buffer);

private:
  explicit InputFile(int openDescriptor) : descriptor_(openDescriptor) {}
  int descriptor_ = -1;
};
