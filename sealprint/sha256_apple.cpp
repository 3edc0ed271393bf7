#include <CommonCrypto/CommonDigest.h>

#include <limits>

#include "sha256.h"

namespace {

class CommonCryptoSha256 final : public Hasher {
public:
  CommonCryptoSha256() { CC_SHA256_Init(&context); }

  void update(std::string_view data) override {
    // CC_LONG is 32 bits wide: feed very large pieces in slices.
    constexpr std::size_t slice = std::numeric_limits<CC_LONG>::max();
    while (data.size() > slice) {
      CC_SHA256_Update(&context, data.data(), static_cast<CC_LONG>(slice));
      data.remove_prefix(slice);
    }
    CC_SHA256_Update(&context, data.data(), static_cast<CC_LONG>(data.size()));
  }

  Sha256Digest digest() const override {
    // The context is a plain struct: finishing a copy leaves the original running.
    CC_SHA256_CTX copy = context;
    Sha256Digest result{};
    CC_SHA256_Final(result.data(), &copy);
    return result;
  }

private:
  CC_SHA256_CTX context;
};

} // namespace

std::unique_ptr<Hasher> NewSha256() {
  return std::make_unique<CommonCryptoSha256>();
}
