// The parser and completion must agree on which words are option values: wherever the parser
// takes a word as an option's separate value, completion offers file names for that word, and
// nowhere else. Words are split at line feeds, so that they may hold NUL bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "completion.h"
#include "fuzz_words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::vector<std::string> words = fuzzWords(data, size, '\n');
  const std::vector<bool> parserValues = optionValueWords(words);
  if (parserValues.size() > words.size()) {
    std::abort();
  }
  const std::span<const std::string> all(words);
  for (std::size_t index = 0; index < parserValues.size(); ++index) {
    if (completesOptionValue(all.first(index)) != parserValues[index]) {
      std::abort();
    }
  }
  return 0;
}
