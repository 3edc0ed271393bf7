#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

using Sha256Digest = std::array<std::uint8_t, 32>;

// A running SHA-256 from the platform's own facility. Both platforms keep the
// state in a plain struct, so it lives here by value: making one allocates
// nothing, and a digest finishes a copy while the original keeps running.
class Sha256 {
public:
  Sha256();
  // Feeds bytes (any bytes, not only text); successive calls concatenate.
  void update(std::string_view data);
  // The digest of all bytes fed so far; the running state stays as it was.
  Sha256Digest digest() const;

  // Room for the platform's state struct; each adapter checks that its own fits.
  static constexpr std::size_t kStateSize = 128;
  static constexpr std::size_t kStateAlignment = 8;

private:
  alignas(kStateAlignment) std::byte state_[kStateSize];
};
