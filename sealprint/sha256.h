#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

using Sha256Digest = std::array<std::uint8_t, 32>;

// A running SHA-256 from the platform's own facility.
class Hasher {
public:
  virtual ~Hasher() = default;
  // Feeds bytes (any bytes, not only text); successive calls concatenate.
  virtual void update(std::string_view data) = 0;
  // The digest of all bytes fed so far; the running state stays as it was.
  virtual Sha256Digest digest() const = 0;
};

std::unique_ptr<Hasher> NewSha256();
