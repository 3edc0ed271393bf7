// bash's reading of a line, as completion does it: any line comes to an answer inside the line,
// and any text quoted for any quote state reads back as that text, in that state, and readable.
// The first byte chooses the state; the rest is the text, and the whole input the line.

#include "bash_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_require.h"

namespace {

constexpr std::string_view kWordBreaks = " \t\n\"'@><=;|&(:";

struct Opening {
  QuoteState state;
  std::string_view text;
};

constexpr Opening kOpenings[] = {{QuoteState::None, ""},
                                 {QuoteState::Single, "'"},
                                 {QuoteState::Double, "\""},
                                 {QuoteState::AnsiC, "$'"}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  if (const std::optional<BashLine> line = readBashLine(input, kWordBreaks)) {
    require(line->replacedStart <= input.size());
  }
  if (input.empty()) {
    return 0;
  }
  const Opening &opening = kOpenings[static_cast<unsigned char>(input[0]) % std::size(kOpenings)];
  const std::string_view text = input.substr(1);
  const std::string line =
      "sealprint " + std::string(opening.text) + quoteForBash(text, opening.state);
  const std::optional<BashLine> read = readBashLine(line, kWordBreaks);
  require(read.has_value());
  require(read->currentReadable && read->current == text && read->stateAtEnd == opening.state);
  return 0;
}
