#pragma once

#include <cstdlib>

// A fuzzer's check: a broken property ends the run on the spot, which libFuzzer reports with the
// input and the replay of kept inputs reports as the last input it named.
inline void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}
