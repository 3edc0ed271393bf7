#include "file_digest.h"

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "errno_text.h"
#include "input_file.h"
#include "read_ahead.h"
#include "sha256.h"

std::string FileError::text() const {
  return operation + " " + path + ": " + errnoText(errorNumber);
}

void HexDigest::update(std::string_view data) {
  hasher_.update(data);
}

std::string HexDigest::sum() const {
  static constexpr std::string_view kHexDigits = "0123456789abcdef";
  const Sha256Digest digest = hasher_.digest();
  std::string text(2 * digest.size(), '\0');
  for (std::size_t index = 0; index < digest.size(); ++index) {
    text[2 * index] = kHexDigits[digest[index] >> 4];
    text[2 * index + 1] = kHexDigits[digest[index] & 0x0f];
  }
  return text;
}

namespace {

std::unexpected<CalculationError> failure(std::string context, std::string operation,
                                          const std::string &filePath, int errorNumber) {
  return std::unexpected(
      CalculationError{std::move(context), FileError{std::move(operation), filePath, errorNumber}});
}

} // namespace

std::expected<std::string, CalculationError> digestFile(const std::string &filePath) {
  HexDigest digest;
  std::expected<InputFile, int> opened = InputFile::open(filePath);
  if (!opened) {
    return failure("failed to open file", "open", filePath, opened.error());
  }
  // Streamed through a small ring of buffers rather than read whole, so that a
  // file larger than the free memory can still be checksummed.
  InputFile &file = *opened;
  const std::expected<void, int> reading =
      readAhead([&file](std::span<char> buffer) { return file.read(buffer); },
                [&digest](std::string_view piece) { digest.update(piece); });
  if (!reading) {
    return failure("failed to read file", "read", filePath, reading.error());
  }
  // The file closes as the result leaves, after the text is made.
  return digest.sum();
}
