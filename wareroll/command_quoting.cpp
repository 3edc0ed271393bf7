#include "command_quoting.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ascii.h"

namespace {

// Characters that the interpreter gives a meaning outside double quotes: its
// operators and escape, '!' (delayed expansion, off by /v:off, quoted all the
// same) and the separators at which a batch file's %1, %2, ... are cut, U+00A0
// among them.
bool needsInterpreterQuotes(std::string_view word) {
  return word.empty() || word.find_first_of(" \t,;=&|<>^()!") != std::string_view::npos ||
         word.find("\xC2\xA0") != std::string_view::npos;
}

// Why the interpreter cannot take `word` literally, or nothing when it can.
std::optional<std::string> unpassable(std::string_view word) {
  for (char c : word) {
    if (c == '%') {
      return "a percent sign, which the command interpreter expands";
    }
    if (c == '"') {
      return "a double quote, which the command interpreter cannot take inside an argument";
    }
    if (c == '\n' || c == '\r') {
      return "a line end, which ends the command interpreter's command";
    }
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      return "a control character, which the command interpreter may not pass on";
    }
  }
  return std::nullopt;
}

// Enclosed in double quotes by the argument rules; `word` holds no double quote.
std::string enclosed(std::string_view word) {
  std::size_t trailingBackslashes = 0;
  while (trailingBackslashes < word.size() && word[word.size() - 1 - trailingBackslashes] == '\\') {
    ++trailingBackslashes;
  }
  std::string quoted = "\"";
  quoted += word;
  quoted.append(trailingBackslashes, '\\');
  quoted += '"';
  return quoted;
}

} // namespace

std::string quoteCommandLineWord(std::string_view word) {
  if (word.empty()) {
    return "\"\"";
  }
  const bool needsQuotes = word.find_first_of(" \t") != std::string_view::npos;
  const bool needsEscapes = word.find_first_of("\"\\") != std::string_view::npos;
  if (!needsEscapes) {
    return needsQuotes ? "\"" + std::string(word) + "\"" : std::string(word);
  }

  std::string quoted;
  if (needsQuotes) {
    quoted += '"';
  }
  std::size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++backslashes;
    } else if (c == '"') {
      // The run before a quote is doubled, plus one backslash for the quote.
      quoted.append(backslashes + 1, '\\');
      backslashes = 0;
    } else {
      backslashes = 0;
    }
    quoted += c;
  }
  if (needsQuotes) {
    quoted.append(backslashes, '\\');
    quoted += '"';
  }
  return quoted;
}

std::string buildCommandLine(const std::string &cmd, const std::vector<std::string> &args) {
  std::string line = quoteCommandLineWord(cmd);
  for (const std::string &arg : args) {
    line += ' ';
    line += quoteCommandLineWord(arg);
  }
  return line;
}

bool isBatchFile(std::string_view path) {
  // The system drops trailing dots and blanks from a file name before it looks.
  while (!path.empty() && (path.back() == '.' || path.back() == ' ')) {
    path.remove_suffix(1);
  }
  if (path.size() < 4) {
    return false;
  }
  std::string extension(path.substr(path.size() - 4));
  for (char &c : extension) {
    c = toLowerAscii(c);
  }
  return extension == ".bat" || extension == ".cmd";
}

std::expected<std::string, std::string>
buildBatchCommandLine(std::string_view interpreter, std::string_view batchFile,
                      const std::vector<std::string> &args) {
  if (std::optional<std::string> reason = unpassable(batchFile)) {
    return std::unexpected("the batch file's path holds " + *reason);
  }
  // The batch file by its path, so that the interpreter searches for nothing.
  std::string command = enclosed(batchFile);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (std::optional<std::string> reason = unpassable(args[i])) {
      return std::unexpected("argument " + std::to_string(i + 1) + " holds " + *reason);
    }
    command += ' ';
    command += needsInterpreterQuotes(args[i]) ? enclosed(args[i]) : args[i];
  }
  // /d: no AutoRun commands; /v:off: '!' is no delayed expansion; /s: the
  // quotes around the command are removed and the rest is taken as it stands.
  return quoteCommandLineWord(interpreter) + " /d /v:off /s /c \"" + command + "\"";
}
