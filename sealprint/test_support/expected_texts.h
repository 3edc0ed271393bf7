#pragma once

#include <string>

// The texts that the program's tests expect of it, byte for byte, written once. README.md and
// sealprint.1 are held to the program's own output by documentation_test.py.

inline const std::string kExpectedUsage =
    "Usage:\n"
    "  sealprint [file] [flags]\n"
    "\n"
    "Flags:\n"
    "  -e, --exclude strings   Exclude paths from checksum calculation\n"
    "  -h, --help              help for sealprint\n"
    "      --sorted            Sort entries before calculating checksum\n";

inline const std::string kExpectedHelp =
    "Calculate SHA256 checksum of tar files\n\n" + kExpectedUsage;

// A malformed command line's standard error: the error line, the usage text, an empty line and
// the error line again.
inline std::string expectedParserError(const std::string &text) {
  const std::string line = "Error: " + text + "\n";
  return line + kExpectedUsage + "\n" + line;
}
