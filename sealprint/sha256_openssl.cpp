// The low-level calls rather than EVP: they are the same code the default
// provider runs, without its start-up (provider tables, configuration), which
// costs a small file's run more than hashing it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "sha256.h"

#include <cstddef>
#include <new>
#include <string_view>

#include <openssl/sha.h>

namespace {

static_assert(sizeof(SHA256_CTX) <= Sha256::kStateSize);
static_assert(alignof(SHA256_CTX) <= Sha256::kStateAlignment);

SHA256_CTX *context(std::byte *state) {
  return std::launder(reinterpret_cast<SHA256_CTX *>(state));
}

} // namespace

// These calls only return 1: they check nothing that can fail.
Sha256::Sha256() {
  SHA256_Init(new (state_) SHA256_CTX);
}

void Sha256::update(std::string_view data) {
  SHA256_Update(context(state_), data.data(), data.size());
}

Sha256Digest Sha256::digest() const {
  // Finishing ends a context, so finish a copy and keep the original running.
  SHA256_CTX copy = *std::launder(reinterpret_cast<const SHA256_CTX *>(state_));
  Sha256Digest result{};
  SHA256_Final(result.data(), &copy);
  return result;
}
