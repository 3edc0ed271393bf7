#pragma once

#include <expected>
#include <string>

// The error of `result`, or empty text when it holds a value, so that a table of cases can give
// the outcome it expects in one column.
template <typename Value> std::string errorOf(const std::expected<Value, std::string> &result) {
  return result ? std::string() : result.error();
}
