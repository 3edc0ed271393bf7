#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

struct OpenResult;

// The count of bytes read (0 at end of data), or the error number of a failed read.
struct ReadResult {
  std::size_t count = 0;
  int errorNumber = 0;
};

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
  // system unchanged. An interrupted open is repeated.
  static OpenResult open(const std::string &path);

  // Reads the next piece into buffer; an interrupted read is repeated.
  ReadResult read(std::span<char> buffer);

private:
  explicit InputFile(int openDescriptor) : descriptor(openDescriptor) {}
  int descriptor = -1;
};

// An open file, or the error number that stopped the open.
struct OpenResult {
  std::optional<InputFile> file;
  int errorNumber = 0;
};
