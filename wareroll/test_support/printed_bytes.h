#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// `bytes` as a quoted C string on one line: printable ASCII as it is, line ends and tabs as \n,
// \r and \t, every other byte as \xHH.
// GoogleTest's own string printer adds a second line for UTF-8 text, which the case list that
// ctest reads would take for another case.
inline std::string printedBytes(std::string_view bytes) {
  std::string text = "\"";
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (byte == '"' || byte == '\\') {
      text += '\\';
      text += byte;
    } else if (byte == '\n') {
      text += "\\n";
    } else if (byte == '\r') {
      text += "\\r";
    } else if (byte == '\t') {
      text += "\\t";
    } else if (code >= 0x20 && code < 0x7F) {
      text += byte;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", code);
      text += escape;
    }
  }
  return text + "\"";
}
