#include "sha256.h"

#include <cstddef>
#include <limits>
#include <new>
#include <string_view>

#include <CommonCrypto/CommonDigest.h>

namespace {

static_assert(sizeof(CC_SHA256_CTX) <= Sha256::kStateSize);
static_assert(alignof(CC_SHA256_CTX) <= Sha256::kStateAlignment);

CC_SHA256_CTX *context(std::byte *state) {
  return std::launder(reinterpret_cast<CC_SHA256_CTX *>(state));
}

} // namespace

Sha256::Sha256() {
  CC_SHA256_Init(new (state_) CC_SHA256_CTX);
}

void Sha256::update(std::string_view data) {
  // CC_LONG is 32 bits wide: feed very large pieces in slices.
  constexpr std::size_t kSlice = std::numeric_limits<CC_LONG>::max();
  while (data.size() > kSlice) {
    CC_SHA256_Update(context(state_), data.data(), static_cast<CC_LONG>(kSlice));
    data.remove_prefix(kSlice);
  }
  CC_SHA256_Update(context(state_), data.data(), static_cast<CC_LONG>(data.size()));
}

Sha256Digest Sha256::digest() const {
  // The context is a plain struct: finishing a copy leaves the original running.
  CC_SHA256_CTX copy = *std::launder(reinterpret_cast<const CC_SHA256_CTX *>(state_));
  Sha256Digest result{};
  CC_SHA256_Final(result.data(), &copy);
  return result;
}
