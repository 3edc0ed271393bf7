#include <cstdlib>
#include <memory>
#include <new>

#include <openssl/evp.h>

#include "sha256.h"

namespace {

struct ContextDeleter {
  void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

Context newContext() {
  Context context(EVP_MD_CTX_new());
  if (!context) {
    throw std::bad_alloc();
  }
  return context;
}

// These calls fail only when the library itself is broken or out of memory;
// a digest must never be silently wrong, so stop instead.
void require(int result) {
  if (result != 1) {
    std::abort();
  }
}

class OpenSslSha256 final : public Hasher {
public:
  OpenSslSha256() { require(EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr)); }

  void update(std::string_view data) override {
    require(EVP_DigestUpdate(context.get(), data.data(), data.size()));
  }

  Sha256Digest digest() const override {
    // Finishing ends a context, so finish a copy and keep the original running.
    Context copy = newContext();
    require(EVP_MD_CTX_copy_ex(copy.get(), context.get()));
    Sha256Digest result{};
    unsigned int length = 0;
    require(EVP_DigestFinal_ex(copy.get(), result.data(), &length));
    if (length != result.size()) {
      std::abort();
    }
    return result;
  }

private:
  Context context = newContext();
};

} // namespace

std::unique_ptr<Hasher> NewSha256() {
  return std::make_unique<OpenSslSha256>();
}
