// Any argument vector (the input split at NUL bytes) must come to one of the defined outcomes.

#include "arguments.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "completion.h"
#include "file_names.h"
#include "fuzz_require.h"
#include "options.h"
#include "outcome.h"
#include "test_support/fuzz_words.h"

namespace {

// The parser's error output: the error line, the usage text, an empty line, the line again. An
// error text shows typed text unchanged, so the line may hold line feeds of its own.
bool isParserErrorOutput(std::string_view text) {
  const std::string usage = usageText() + "\n";
  if (text.size() < usage.size() || (text.size() - usage.size()) % 2 != 0) {
    return false;
  }
  const std::string_view line = text.substr(0, (text.size() - usage.size()) / 2);
  return line.starts_with("Error: ") && line.ends_with('\n') &&
         text.substr(line.size(), usage.size()) == usage &&
         text.substr(line.size() + usage.size()) == line;
}

// A reserved command's own output is its own business; its answer keeps to the shared rules.
void checkReservedCommand(const std::vector<std::string> &args, const ReservedCommand &reserved) {
  // The word and then its rest end the arguments.
  require(isReservedWord(reserved.word) && reserved.rest.size() < args.size());
  const auto word = std::prev(args.end(), static_cast<std::ptrdiff_t>(reserved.rest.size() + 1));
  require(*word == reserved.word && std::equal(std::next(word), args.end(), reserved.rest.begin()));
  // An empty request, read from no terminal; the names are the working folder's.
  const Outcome outcome = runReservedCommand(
      reserved.word, reserved.rest, [] { return std::string(); }, SystemFileNameQueries{});
  require(!outcome.run && !outcome.reserved);
  if (outcome.exitStatus == 0) {
    require(outcome.standardError.empty());
  } else {
    require(outcome.exitStatus == 1 && outcome.standardOutput.empty() &&
            outcome.standardError.starts_with("Error: "));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::vector<std::string> args = fuzzWords(data, size, '\0');
  const Outcome outcome = parseCommandLine(args);

  if (outcome.reserved) {
    require(!outcome.run && outcome.exitStatus == 0 && outcome.standardOutput.empty() &&
            outcome.standardError.empty());
    checkReservedCommand(args, *outcome.reserved);
  } else if (outcome.run) {
    require(outcome.exitStatus == 0 && outcome.standardOutput.empty() &&
            outcome.standardError.empty());
    require(std::find(args.begin(), args.end(), outcome.run->filePath) != args.end());
    // A reserved word reaches the run as the path only from behind "--"; elsewhere the look for
    // the first word and the parser disagree about which arguments are option values.
    require(!isReservedWord(outcome.run->filePath) ||
            std::find(args.begin(), args.end(), "--") != args.end());
  } else if (outcome.exitStatus == 0) {
    require(outcome.standardError.empty() && outcome.standardOutput == helpText());
  } else {
    require(outcome.exitStatus == 1 && outcome.standardOutput.empty() &&
            isParserErrorOutput(outcome.standardError));
  }
  return 0;
}
