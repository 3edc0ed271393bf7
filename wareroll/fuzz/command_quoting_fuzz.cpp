// Builds command lines from arbitrary argument lists and reads them back the
// way the other side does: a program by the C runtime's argument rules, a
// batch file by the command interpreter's. Both readers are written here from
// the documented rules, apart from the writer, so that a shared mistake cannot
// hide itself.

#include "command_quoting.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_require.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The C runtime's reading of the words after the program name: backslashes are
// literal unless they stand before a double quote; 2n of them and a quote give
// n and toggle quoting, 2n+1 give n and a literal quote; "" inside quotes is
// one literal quote; blanks outside quotes end a word.
std::vector<std::string> readArguments(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && isBlank(line[i])) {
      ++i;
    }
    if (i == line.size()) {
      return words;
    }
    std::string word;
    bool quoted = false;
    while (i < line.size() && (quoted || !isBlank(line[i]))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        word.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          word += '"';
          ++i;
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          word += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        word.append(backslashes, '\\');
        if (i < line.size() && (quoted || !isBlank(line[i]))) {
          word += line[i++];
        }
      }
    }
    words.push_back(word);
  }
}

// The program name, read by its own rule: up to a blank, or between quotes.
std::size_t programNameEnd(std::string_view line) {
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = line.find('"', 1);
    return close == std::string_view::npos ? line.size() : close + 1;
  }
  std::size_t end = 0;
  while (end < line.size() && !isBlank(line[end])) {
    ++end;
  }
  return end;
}

bool cannotPass(std::string_view word) {
  for (char c : word) {
    if (c == '%' || c == '"' || (static_cast<unsigned char>(c) < 0x20 && c != '\t')) {
      return true;
    }
  }
  return false;
}

bool isInterpreterOperator(char c) {
  return std::string_view("&|<>^()!").find(c) != std::string_view::npos;
}

// Length of the separator at `at` at which a batch file's arguments are cut, or 0.
std::size_t separatorLength(std::string_view text, std::size_t at) {
  if (std::string_view(" \t,;=\v\f").find(text[at]) != std::string_view::npos) {
    return 1;
  }
  return text.substr(at, 2) == "\xC2\xA0" ? 2 : 0;
}

// What the interpreter makes of the command after /s has taken off the outer
// quotes: no operator or separator may stand outside quotes but between the
// words, and the words come out as %0, %1, ... see them, quotes included.
std::optional<std::vector<std::string>> readBatchWords(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (std::size_t i = 0; i < command.size();) {
    const char c = command[i];
    if (c == '%' || c == '\n' || c == '\r') {
      return std::nullopt;
    }
    if (!quoted && isInterpreterOperator(c)) {
      return std::nullopt;
    }
    if (!quoted) {
      if (const std::size_t length = separatorLength(command, i)) {
        if (inWord) {
          words.push_back(word);
        }
        word.clear();
        inWord = false;
        i += length;
        continue;
      }
    }
    if (c == '"') {
      quoted = !quoted;
    }
    word += c;
    inWord = true;
    ++i;
  }
  if (quoted) {
    return std::nullopt;
  }
  if (inWord) {
    words.push_back(word);
  }
  return words;
}

void checkProgramLine(const std::vector<std::string> &args) {
  const std::string line = buildCommandLine("prog", args);
  require(line.substr(0, programNameEnd(line)) == "prog");
  require(readArguments(std::string_view(line).substr(programNameEnd(line))) == args);
}

void checkBatchLine(const std::vector<std::string> &args) {
  const std::string interpreter = R"(C:\windows\system32\cmd.exe)";
  const std::string batchFile = R"(C:\Program Files (x86)\a&b\x.cmd)";
  const std::expected<std::string, std::string> built =
      buildBatchCommandLine(interpreter, batchFile, args);
  bool refusable = false;
  for (const std::string &arg : args) {
    refusable = refusable || cannotPass(arg);
  }
  require(built.has_value() != refusable);
  if (refusable) {
    return;
  }
  const std::string &line = *built;
  const std::string start = interpreter + " /d /v:off /s /c \"";
  require(line.substr(0, start.size()) == start && line.back() == '"');
  const std::string_view command =
      std::string_view(line).substr(start.size(), line.size() - start.size() - 1);
  const std::optional<std::vector<std::string>> words = readBatchWords(command);
  require(words.has_value() && words->size() == args.size() + 1);
  require((*words)[0] == "\"" + batchFile + "\"");
  // Each word as a program that the batch file starts with it reads it back.
  for (std::size_t i = 0; i < args.size(); ++i) {
    require(readArguments((*words)[i + 1]) == std::vector<std::string>{args[i]});
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // Arguments are the pieces between NUL bytes, which no command line can hold.
  std::vector<std::string> args;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (size > 0) {
    args.push_back(current);
  }
  checkProgramLine(args);
  checkBatchLine(args);
  return 0;
}
