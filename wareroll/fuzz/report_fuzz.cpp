// Feeds arbitrary bytes as a listing program's output through every source's parsing and the
// report writer, and checks that the records are those the splitters' parts give, and that the
// report is always valid UTF-8 and JSON of the fixed shape (read by a strict parser), whose
// strings decode back to the fields they were made from.

#include "report.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "buffer_text.h"
#include "fuzz_require.h"
#include "install_date.h"
#include "report_text.h"
#include "run_command.h"
#include "software.h"
#include "sources.h"
#include "splitters.h"

namespace {

// Written apart from the product's decoder, so that a shared mistake cannot hide itself:
// the well-formed byte sequences of the Unicode standard, table 3-7.
std::size_t wellFormedLength(std::string_view text, std::size_t at) {
  auto byteAt = [&](std::size_t offset) -> int {
    return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : -1;
  };
  auto within = [](int byte, int low, int high) { return byte >= low && byte <= high; };
  const int first = byteAt(0);
  if (first < 0x80) {
    return 1;
  }
  if (within(first, 0xC2, 0xDF)) {
    return within(byteAt(1), 0x80, 0xBF) ? 2 : 0;
  }
  if (within(first, 0xE0, 0xEF)) {
    const int low = first == 0xE0 ? 0xA0 : 0x80;
    const int high = first == 0xED ? 0x9F : 0xBF;
    return within(byteAt(1), low, high) && within(byteAt(2), 0x80, 0xBF) ? 3 : 0;
  }
  if (within(first, 0xF0, 0xF4)) {
    const int low = first == 0xF0 ? 0x90 : 0x80;
    const int high = first == 0xF4 ? 0x8F : 0xBF;
    return within(byteAt(1), low, high) && within(byteAt(2), 0x80, 0xBF) &&
                   within(byteAt(3), 0x80, 0xBF)
               ? 4
               : 0;
  }
  return 0;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = wellFormedLength(text, at);
    if (length == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

// What a field reads as once decoded from the report: each byte outside a well-formed
// sequence stands for U+FFFD.
std::string asDecoded(std::string_view field) {
  std::string decoded;
  for (std::size_t at = 0; at < field.size();) {
    const std::size_t length = wellFormedLength(field, at);
    if (length == 0) {
      decoded += "\xEF\xBF\xBD";
      ++at;
    } else {
      decoded.append(field.substr(at, length));
      at += length;
    }
  }
  return decoded;
}

// Each record's four fields, copied while the record's views hold.
using Parts = std::vector<std::string_view>;
using Record = std::array<std::string, 4>;

Record copied(const Software &software) {
  return {std::string(software.source), std::string(software.name), std::string(software.version),
          std::string(software.installDate)};
}

void checkReport(std::string_view report, const std::vector<Record> &records) {
  require(isValidUtf8(report));
  require(!report.empty() && report.back() == '\n');
  // Never a raw HTML-sensitive character, line or paragraph separator, or carriage return.
  require(report.find_first_of("<>&\r") == std::string::npos);
  require(report.find("\xE2\x80\xA8") == std::string::npos);
  require(report.find("\xE2\x80\xA9") == std::string::npos);

  // Keys in the order written, so that order and duplicates show.
  const nlohmann::ordered_json document =
      nlohmann::ordered_json::parse(report, nullptr, /*allow_exceptions=*/false);
  require(!document.is_discarded());
  if (records.empty()) {
    require(report == "null\n");
    return;
  }
  std::size_t lineFeeds = 0;
  for (char character : report) {
    lineFeeds += character == '\n';
  }
  require(lineFeeds == 6 * records.size() + 2);
  require(document.is_array() && document.size() == records.size());
  static const char *const kKeys[] = {"source", "name", "version", "install_date"};
  for (std::size_t index = 0; index < records.size(); ++index) {
    const nlohmann::ordered_json &object = document[index];
    require(object.is_object() && object.size() == 4);
    std::size_t member = 0;
    for (const auto &[key, value] : object.items()) {
      require(key == kKeys[member]);
      require(value.is_string() &&
              value.get_ref<const std::string &>() == asDecoded(records[index][member]));
      ++member;
    }
  }
}

using Splitter = std::size_t (*)(std::string_view, std::span<std::string_view>);

// Every part of the line: no splitter finds more than one part per byte, plus one.
Parts allParts(Splitter split, std::string_view line) {
  Parts parts(line.size() + 1);
  parts.resize(split(line, parts));
  return parts;
}

// What a source should make of `output`, from the splitters' complete parts: the product stops
// splitting early, so this also checks that its parts are the first of all the parts.
std::vector<Record> expectedRecords(const ListingSource &source, std::string_view output) {
  std::vector<Record> records;
  forEachLine(output, [&](std::string_view line) {
    const std::string_view skipped = source.skippedLinePrefix;
    if (!skipped.empty() && line.substr(0, skipped.size()) == skipped) {
      return;
    }
    const Parts parts = allParts(source.split, line);
    if (parts.size() < source.partsNeeded) {
      return;
    }
    std::string installDate;
    if (const std::optional<std::size_t> datePart = source.parts.installDate) {
      installDate = parseInstallDate(parts.at(*datePart));
      require(installDate.empty() || installDate == parts.at(*datePart));
    }
    records.push_back({std::string(source.sourceTag), std::string(parts.at(source.parts.name)),
                       std::string(parts.at(source.parts.version)), installDate});
  });
  return records;
}

// Every part must lie inside the line, in order and without overlap.
void requireOrderedViews(std::string_view line, const Parts &parts) {
  const char *cursor = line.data();
  for (std::string_view part : parts) {
    require(part.data() >= cursor && part.data() + part.size() <= line.data() + line.size());
    cursor = part.data() + part.size();
  }
}

bool isAsciiSpace(char character, bool withVerticalTab) {
  return character == '\t' || character == '\n' || character == '\f' || character == '\r' ||
         character == ' ' || (withVerticalTab && character == '\v');
}

void checkSplitters(std::string_view line) {
  const Parts bars = allParts(splitAtBars, line);
  requireOrderedViews(line, bars);
  std::string joined;
  for (std::size_t index = 0; index < bars.size(); ++index) {
    require(bars[index].find('|') == std::string_view::npos);
    joined.append(index == 0 ? "" : "|").append(bars[index]);
  }
  require(joined == line);

  // Gaps between parts are non-empty runs of the five ASCII spaces; no part holds one.
  const Parts runs = allParts(splitAtSpaceRuns, line);
  requireOrderedViews(line, runs);
  require(!runs.empty() && runs.front().data() == line.data());
  require(runs.back().data() + runs.back().size() == line.data() + line.size());
  for (std::size_t index = 0; index < runs.size(); ++index) {
    for (char character : runs[index]) {
      require(!isAsciiSpace(character, false));
    }
    if (index > 0) {
      const char *gapStart = runs[index - 1].data() + runs[index - 1].size();
      require(gapStart < runs[index].data());
      for (const char *at = gapStart; at < runs[index].data(); ++at) {
        require(isAsciiSpace(*at, false));
      }
    }
  }

  // Fields are non-empty and hold no ASCII white space; what lies between them is ASCII
  // white space or the bytes of a Unicode space.
  const Parts fields = allParts(splitFields, line);
  requireOrderedViews(line, fields);
  const char *previousEnd = line.data();
  for (std::string_view field : fields) {
    require(!field.empty());
    for (char character : field) {
      require(!isAsciiSpace(character, true));
    }
    for (const char *at = previousEnd; at < field.data(); ++at) {
      require(isAsciiSpace(*at, true) || static_cast<unsigned char>(*at) >= 0x80);
    }
    previousEnd = field.data() + field.size();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  forEachLine(input, checkSplitters);

  const CommandRunner succeeding = [&](const std::string &, const std::vector<std::string> &) {
    return CommandResult(bufferHolding(input));
  };
  const LogSink mustNotLog = [](const std::string &) { require(false); };
  ReportWriter report;
  std::vector<Record> records;
  std::vector<Record> expected;
  for (const ListingSource &source : listingSources()) {
    enumerateSource(source, succeeding, mustNotLog, [&](const Software &software) {
      require(report.add(software));
      records.push_back(copied(software));
      return true;
    });
    const std::vector<Record> fromSplitters = expectedRecords(source, input);
    expected.insert(expected.end(), fromSplitters.begin(), fromSplitters.end());
  }
  require(records == expected);
  checkReport(report.finish(), records);
  // The whole input in every field reaches the escaper with bytes no splitter leaves together.
  const Software whole{input, input, input, input};
  checkReport(formatReport({whole}), {copied(whole)});

  const CommandRunner failing = [&](const std::string &, const std::vector<std::string> &) {
    return CommandResult(std::unexpected("exit status 1"));
  };
  std::vector<std::string> logLines;
  const ListingSource &first = listingSources().front();
  bool recorded = false;
  enumerateSource(
      first, failing, [&](const std::string &message) { logLines.push_back(message); },
      [&](const Software &) { return recorded = true; });
  require(!recorded);
  require(logLines.size() == 1 && logLines[0] == std::string(first.logMessage) + " exit status 1");
  return 0;
}
