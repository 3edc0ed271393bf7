// Feeds arbitrary bytes as a listing program's output through every source's parsing and the
// report writer, and checks that the report is always valid UTF-8 and well-formed JSON of the
// fixed shape, whose strings decode back to the fields they were made from.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "report.h"
#include "sources.h"
#include "splitters.h"

namespace {

// Traps rather than reports, so a broken expectation ends the run at once as a crash, and no later
// check runs on a state already known to be wrong.
void require(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

// Written apart from the product's decoder, so that a shared mistake cannot hide itself:
// the well-formed byte sequences of the Unicode standard, table 3-7.
std::size_t wellFormedLength(std::string_view text, std::size_t at) {
  // A position past the end gives -1, which lies in no range below, so a truncated sequence fails
  // the same tests as a wrong byte. `at` itself must lie inside the text: a first byte of -1 would
  // pass the ASCII test and count as length 1.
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
    // The second byte's range narrows at both ends of this group. After E0 it starts at A0,
    // because E0 9F BF would be an overlong U+07FF. After ED it stops at 9F, because ED 9F BF is
    // U+D7FF and ED A0 80 would be the surrogate U+D800.
    const int low = first == 0xE0 ? 0xA0 : 0x80;
    const int high = first == 0xED ? 0x9F : 0xBF;
    return within(byteAt(1), low, high) && within(byteAt(2), 0x80, 0xBF) ? 3 : 0;
  }
  if (within(first, 0xF0, 0xF4)) {
    // F0 90 80 80 is U+10000, the first code point that needs four bytes, and F4 8F BF BF is
    // U+10FFFF, the last one there is. A second byte outside these limits would be overlong or too
    // large.
    const int low = first == 0xF0 ? 0x90 : 0x80;
    const int high = first == 0xF4 ? 0x8F : 0xBF;
    return within(byteAt(1), low, high) && within(byteAt(2), 0x80, 0xBF) &&
                   within(byteAt(3), 0x80, 0xBF)
               ? 4
               : 0;
  }
  // Reached by 80 to C1 and F5 to FF: continuation bytes with no lead, the two leads that could
  // only begin overlong forms, and leads beyond U+10FFFF. Zero means ill-formed, so callers must
  // not add it to their position, or they would loop forever.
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
      // Only one byte is passed over, whatever the lead byte promised. E2 82 followed by "A"
      // therefore gives two replacement characters and then "A", not one replacement that swallows
      // the letter.
      ++at;
    } else {
      decoded.append(field.substr(at, length));
      at += length;
    }
  }
  return decoded;
}

// The code point is not checked here: readString has already turned surrogate pairs into one value
// and trapped on lone ones. For example U+2028 takes the three-byte branch: 2 goes into E2, the
// middle six bits are 0 and give 80, and the low six bits 28 give A8.
void appendUtf8(std::string &out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// A strict JSON reader (RFC 8259) for the values a report may hold; any deviation traps.
struct JsonValue {
  // Only the kind is kept for booleans and numbers, since checkReport accepts nothing but strings
  // as member values. `text` is filled for strings alone.
  enum class Kind { Null, Boolean, Number, String, Array, Object } kind = Kind::Null;
  std::string text;
  std::vector<JsonValue> items;  // array elements, or object member values
  std::vector<std::string> keys; // object member keys, beside `items`
};

class JsonReader {
public:
  // Only a view is kept, so the text must outlive the reader. The position is not reset, so one
  // reader serves for one call of `document`.
  explicit JsonReader(std::string_view text) : text_(text) {}

  JsonValue document() {
    skipWhiteSpace();
    JsonValue value = readValue(0);
    skipWhiteSpace();
    require(position_ == text_.size());
    return value;
  }

private:
  // The cast keeps bytes from 0x80 up positive, so that none of them can be mistaken for the -1
  // that marks the end. A NUL byte gives 0 and is distinct from the end too.
  int peek() const {
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : -1;
  }
  int next() {
    const int character = peek();
    require(character >= 0);
    ++position_;
    return character;
  }
  void expect(std::string_view word) {
    for (char character : word) {
      require(next() == static_cast<unsigned char>(character));
    }
  }
  void skipWhiteSpace() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') {
      ++position_;
    }
  }

  JsonValue readValue(int depth) {
    // Bounds the recursion through readArray and readObject. A report needs only depth 2: the
    // array is at 0, its objects at 1 and their strings at 2.
    require(depth < 64);
    JsonValue value;
    switch (peek()) {
    case 'n':
      expect("null");
      return value;
    case 't':
      expect("true");
      value.kind = JsonValue::Kind::Boolean;
      return value;
    case 'f':
      expect("false");
      value.kind = JsonValue::Kind::Boolean;
      return value;
    case '"':
      value.kind = JsonValue::Kind::String;
      value.text = readString();
      return value;
    case '[':
      value.kind = JsonValue::Kind::Array;
      readArray(value, depth);
      return value;
    case '{':
      value.kind = JsonValue::Kind::Object;
      readObject(value, depth);
      return value;
    // Every other character lands here, the end of the text included. That is no loophole, because
    // readNumber traps unless it finds a digit.
    default:
      value.kind = JsonValue::Kind::Number;
      readNumber();
      return value;
    }
  }

  void readArray(JsonValue &value, int depth) {
    expect("[");
    skipWhiteSpace();
    // The empty array has to be settled before the loop, which demands a value each time round.
    // That demand also rejects a trailing comma: after "[1," a "]" would be read as a number and
    // trap.
    if (peek() == ']') {
      ++position_;
      return;
    }
    for (;;) {
      skipWhiteSpace();
      value.items.push_back(readValue(depth + 1));
      skipWhiteSpace();
      if (next() == ']') {
        return;
      }
      // `next` has already moved past the character, so it is looked up one position back.
      require(text_[position_ - 1] == ',');
    }
  }

  void readObject(JsonValue &value, int depth) {
    expect("{");
    skipWhiteSpace();
    if (peek() == '}') {
      ++position_;
      return;
    }
    for (;;) {
      skipWhiteSpace();
      require(peek() == '"');
      std::string key = readString();
      skipWhiteSpace();
      expect(":");
      skipWhiteSpace();
      // Key and value are pushed in step, so the same index finds both. A repeated key is kept as
      // a further member, which lets checkReport notice it by the count.
      value.keys.push_back(std::move(key));
      value.items.push_back(readValue(depth + 1));
      skipWhiteSpace();
      if (next() == '}') {
        return;
      }
      require(text_[position_ - 1] == ',');
    }
  }

  void readNumber() {
    auto digits = [&] {
      const std::size_t start = position_;
      while (peek() >= '0' && peek() <= '9') {
        ++position_;
      }
      require(position_ > start);
    };
    if (peek() == '-') {
      ++position_;
    }
    // A leading zero stands alone. In "01" the 1 is left unread, and the caller traps on it
    // because it is neither a comma, a closing bracket nor the end.
    if (peek() == '0') {
      ++position_;
    } else {
      digits();
    }
    if (peek() == '.') {
      ++position_;
      digits();
    }
    if (peek() == 'e' || peek() == 'E') {
      ++position_;
      if (peek() == '+' || peek() == '-') {
        ++position_;
      }
      digits();
    }
  }

  std::uint32_t readHexQuad() {
    std::uint32_t value = 0;
    for (int index = 0; index < 4; ++index) {
      const int character = next();
      int digit = -1;
      if (character >= '0' && character <= '9') {
        digit = character - '0';
      } else if (character >= 'a' && character <= 'f') {
        digit = character - 'a' + 10;
      } else if (character >= 'A' && character <= 'F') {
        digit = character - 'A' + 10;
      }
      require(digit >= 0);
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
  }

  std::string readString() {
    expect("\"");
    std::string decoded;
    for (;;) {
      const int character = next();
      // Control bytes must arrive as escapes, so a raw line feed inside a string traps here. Bytes
      // from 0x80 up are copied as they are, because checkReport has tested the whole text for
      // valid UTF-8 beforehand.
      require(character >= 0x20);
      if (character == '"') {
        return decoded;
      }
      if (character != '\\') {
        decoded += static_cast<char>(character);
        continue;
      }
      switch (next()) {
      case '"':
        decoded += '"';
        break;
      case '\\':
        decoded += '\\';
        break;
      case '/':
        decoded += '/';
        break;
      case 'b':
        decoded += '\b';
        break;
      case 'f':
        decoded += '\f';
        break;
      case 'n':
        decoded += '\n';
        break;
      case 'r':
        decoded += '\r';
        break;
      case 't':
        decoded += '\t';
        break;
      case 'u': {
        std::uint32_t codePoint = readHexQuad();
        // A low surrogate may come only as the second half of a pair, which is read below, so one
        // met here is on its own.
        require(codePoint < 0xDC00 || codePoint > 0xDFFF);
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
          expect("\\u");
          const std::uint32_t low = readHexQuad();
          require(low >= 0xDC00 && low <= 0xDFFF);
          codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(decoded, codePoint);
        break;
      }
      default:
        require(false);
      }
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

void checkReport(const std::vector<Software> &softwareList) {
  const std::string report = formatReport(softwareList);
  require(isValidUtf8(report));
  require(!report.empty() && report.back() == '\n');
  // Never a raw HTML-sensitive character, line or paragraph separator, or carriage return.
  require(report.find_first_of("<>&\r") == std::string::npos);
  require(report.find("\xE2\x80\xA8") == std::string::npos);
  require(report.find("\xE2\x80\xA9") == std::string::npos);

  const JsonValue document = JsonReader(report).document();
  if (softwareList.empty()) {
    // Compared as text, because the reader would also accept white space around the word.
    require(report == "null\n");
    return;
  }
  std::size_t lineFeeds = 0;
  for (char character : report) {
    lineFeeds += character == '\n';
  }
  // Each record takes six lines: two for its braces and four for its members. The brackets take
  // two more, so one record gives 8 line feeds and two give 14. A stray line feed anywhere would
  // upset the sum.
  require(lineFeeds == 6 * softwareList.size() + 2);
  require(document.kind == JsonValue::Kind::Array);
  require(document.items.size() == softwareList.size());
  for (std::size_t index = 0; index < softwareList.size(); ++index) {
    const Software &software = softwareList[index];
    const JsonValue &object = document.items[index];
    require(object.kind == JsonValue::Kind::Object && object.keys.size() == 4);
    // Members are compared by position, so their order in the report is fixed along with their
    // names. Pointers spare a copy of fields that may be as long as the input.
    const std::pair<const char *, const std::string *> expected[] = {
        {"source", &software.Source},
        {"name", &software.Name},
        {"version", &software.Version},
        {"install_date", &software.InstallDate}};
    for (std::size_t member = 0; member < 4; ++member) {
      const JsonValue &value = object.items[member];
      require(object.keys[member] == expected[member].first);
      require(value.kind == JsonValue::Kind::String);
      require(value.text == asDecoded(*expected[member].second));
    }
  }
}

// Every part must lie inside the line, in order and without overlap.
void requireOrderedViews(std::string_view line, const Parts &parts) {
  // The cursor moves to the end of each part, so a part that reaches back into an earlier one
  // traps. Equality is allowed, since a part may be empty. A part copied out of the line would
  // fail as well, because addresses are compared and not contents.
  const char *cursor = line.data();
  for (std::string_view part : parts) {
    require(part.data() >= cursor && part.data() + part.size() <= line.data() + line.size());
    cursor = part.data() + part.size();
  }
}

// The two splitters differ on the vertical tab: splitAtSpaceRuns must leave it inside a part,
// while splitFields must separate at it.
bool isAsciiSpace(char character, bool withVerticalTab) {
  return character == '\t' || character == '\n' || character == '\f' || character == '\r' ||
         character == ' ' || (withVerticalTab && character == '\v');
}

void checkSplitters(std::string_view line) {
  const Parts bars = splitAtBars(line);
  requireOrderedViews(line, bars);
  std::string joined;
  for (std::size_t index = 0; index < bars.size(); ++index) {
    require(bars[index].find('|') == std::string_view::npos);
    joined.append(index == 0 ? "" : "|").append(bars[index]);
  }
  // Joining with bars must rebuild the line, which shows that empty parts are kept: "a||b" has to
  // give "a", "" and "b", and losing the middle one would yield "a|b".
  require(joined == line);

  // Gaps between parts are non-empty runs of the five ASCII spaces; no part holds one.
  const Parts runs = splitAtSpaceRuns(line);
  requireOrderedViews(line, runs);
  // The outer parts must touch both ends of the line. As no part may hold a space, " a " has to
  // come back as an empty part, "a" and another empty part, and an empty line still gives one
  // part.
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
  const Parts fields = splitFields(line);
  requireOrderedViews(line, fields);
  // Starts at the beginning of the line, so what stands ahead of the first field is checked like
  // any other gap.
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

// Each input goes three ways: line by line through the splitters, as the output of every source
// with the records gathered into one report, and as the output of a failing command.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  forEachLine(input, checkSplitters);

  const CommandRunner succeeding = [&](const std::string &, const std::vector<std::string> &) {
    return CommandResult{input, std::nullopt};
  };
  // A command that succeeds must produce no log message, however little its output resembles a
  // listing.
  const LogSink mustNotLog = [](const std::string &) { require(false); };
  std::vector<Software> softwareList;
  for (const SourceMember &member : sourceMembers()) {
    for (Software &software : enumerateSource(member, succeeding, mustNotLog)) {
      require(software.Source == member.sourceTag);
      // A date is either absent or exactly ten bytes long, like 2024-01-15, and only members that
      // take dates from the third part may have one.
      require(software.InstallDate.empty() ||
              (member.datesFromThirdPart && software.InstallDate.size() == 10));
      softwareList.push_back(std::move(software));
    }
  }
  checkReport(softwareList);
  // The whole input in every field reaches the escaper with bytes no splitter leaves together.
  checkReport({{input, input, input, input}});

  const CommandRunner failing = [&](const std::string &, const std::vector<std::string> &) {
    return CommandResult{input, "exit status 1"};
  };
  std::vector<std::string> logLines;
  const SourceMember &first = sourceMembers().front();
  // A failed command yields no records and exactly one message, made of the member's own text, a
  // space and the error. One member is enough to show it.
  require(enumerateSource(first, failing, [&](const std::string &message) {
            logLines.push_back(message);
          }).empty());
  require(logLines.size() == 1 && logLines[0] == first.logMessage + " exit status 1");
  return 0;
}
