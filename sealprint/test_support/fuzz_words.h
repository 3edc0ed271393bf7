#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A fuzzer's input read as argument words: the pieces between `separator`s, empty ones included.
inline std::vector<std::string> fuzzWords(const std::uint8_t *data, std::size_t size,
                                          char separator) {
  std::string_view input(reinterpret_cast<const char *>(data), size);
  std::vector<std::string> words;
  while (true) {
    const std::size_t end = input.find(separator);
    words.emplace_back(input.substr(0, end));
    if (end == std::string_view::npos) {
      return words;
    }
    input.remove_prefix(end + 1);
  }
}
