#pragma once

// How a child's command line is written: by the Windows argument rules for a
// program, and for a batch file so that the command interpreter, which reads
// the line itself, hands every argument on as it stands.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

// One word as the Windows command-line rules write it.
std::string quoteCommandLineWord(std::string_view word);

// `cmd` as the caller gave it, then every argument, quoted and joined by blanks.
std::string buildCommandLine(const std::string &cmd, const std::vector<std::string> &args);

// A ".bat" or ".cmd" file, in any letter case and whatever dots and blanks
// follow: the system runs it through the command interpreter.
bool isBatchFile(std::string_view path);

// The interpreter's command line that runs `batchFile` with `args`, or why it
// cannot: the interpreter expands '%' even inside double quotes and has no
// way to put a double quote or a line end inside one argument.
// `interpreter` is the full path of the command interpreter, `batchFile` the
// located file, which the interpreter then runs without a search.
[[nodiscard]] std::expected<std::string, std::string>
buildBatchCommandLine(std::string_view interpreter, std::string_view batchFile,
                      const std::vector<std::string> &args);
