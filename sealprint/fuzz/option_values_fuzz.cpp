// The parser and completion must agree on which words are option values: wherever the parser
// takes a word as an option's separate value, completion offers file names for that word, and
// nowhere else. And on a list value's last field, which completion continues: read as typed, it is
// where and what the parser reads. Words are split at line feeds, so that they may hold NUL bytes.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "argument_scanner.h"
#include "arguments_internal.h"
#include "completion_candidates_internal.h"
#include "fuzz_require.h"
#include "list_reader.h"
#include "test_support/fuzz_words.h"

namespace {

// Which words the parser reads as an option's separate value (the x of -e x), one entry per word
// that it reads: up to a reserved first word, or up to the first error. Read through the
// parser's own scanner and step, so that this is the parser's reading and no copy of it.
std::vector<bool> parserValueWords(std::span<const std::string> words) {
  std::vector<bool> values;
  const std::optional<std::size_t> reserved = reservedWordIndex(words);
  ParseState state;
  for (ArgumentScanner scanner(words); !scanner.atEnd();) {
    const bool atReserved = reserved && scanner.position() == *reserved;
    const ScannedWord word = scanner.scan();
    values.push_back(word.kind == WordKind::OptionValue);
    if (atReserved || (!reserved && !takeWord(word, state))) {
      break;
    }
  }
  return values;
}

// For a one-line value that the parser reads, the typed last field is the parser's last field,
// and the text before it holds the parser's earlier fields and an empty one. (On more lines the
// parser reads one record, which line ends outside quotes end and "\r\n" inside them becomes
// "\n"; completion takes them as typed.)
void requireSameLastField(std::string_view value) {
  const std::expected<std::vector<std::string>, std::string> fields = readListValue(value);
  if (!fields || value.find_first_of("\r\n") != std::string_view::npos) {
    return;
  }
  const std::optional<TypedLastField> last = readTypedLastField(value);
  require(last.has_value());
  require(last->text == (fields->empty() ? "" : fields->back()));
  if (last->start == 0) {
    require(fields->size() <= 1);
    return;
  }
  std::vector<std::string> earlier = *fields;
  earlier.back().clear();
  require(readListValue(value.substr(0, last->start)) == earlier);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::vector<std::string> words = fuzzWords(data, size, '\n');
  const std::vector<bool> parserValues = parserValueWords(words);
  require(parserValues.size() <= words.size());
  const std::span<const std::string> all(words);
  for (std::size_t index = 0; index < parserValues.size(); ++index) {
    require(completesOptionValue(all.first(index)) == parserValues[index]);
  }
  for (const std::string &word : words) {
    requireSameLastField(word);
  }
  return 0;
}
