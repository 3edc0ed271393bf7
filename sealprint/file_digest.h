#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "sha256.h"

// A running SHA-256 digest whose sum is the 64-character lowercase hex text; a new one has been
// fed nothing.
class HexDigest {
public:
  // Feeds bytes (any bytes, not only text); successive calls concatenate.
  void update(std::string_view data);
  // The digest text of all bytes fed so far; more may be fed afterwards.
  std::string sum() const;

private:
  Sha256 hasher_;
};

// A failed file operation: "OP PATH: REASON", with the error number kept so a
// caller can tell a missing file from a refused permission.
struct FileError {
  std::string operation; // "open" or "read"; "write" or "close" for standard output
  std::string path;      // as the user typed it
  int errorNumber = 0;
  std::string text() const;
};

// A calculation failure: a short context wrapped around its cause.
struct CalculationError {
  std::string context; // "failed to open file" or "failed to read file"
  FileError cause;
  std::string text() const { return context + ": " + cause.text(); }
};

// The digest of the file's bytes as they are, 64 lowercase hex digits, or what stopped it.
[[nodiscard]] std::expected<std::string, CalculationError> digestFile(const std::string &filePath);
