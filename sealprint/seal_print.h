#pragma once

#include <optional>
#include <string>

// A failed file operation: "OP PATH: REASON", with the error number kept so a
// caller can tell a missing file from a refused permission.
struct FileError {
  std::string operation; // "open" or "read"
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

struct CalculationResult {
  std::string checksum; // 64 lowercase hex digits; empty on failure
  std::optional<CalculationError> error;
};

CalculationResult CalculateSealPrint(const std::string &filePath);
CalculationResult CalculateSealPrintSorted(const std::string &filePath);
