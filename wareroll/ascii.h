#pragma once

// Letter case of ASCII only: the system compares names such as extensions and environment
// variables this way, whatever the locale, and leaves other characters alone.
template <typename Char> constexpr Char toLowerAscii(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}
