/*
 * Maps the CC_SHA256 calls onto OpenSSL's SHA-256, whose deprecation warnings the define must
 * silence before sha.h is included.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include <cstring>

#include <CommonCrypto/CommonDigest.h>
#include <openssl/sha.h>

int CC_SHA256_Init(CC_SHA256_CTX *context) {
  context->finished = 0;
  return SHA256_Init(&context->state);
}

int CC_SHA256_Update(CC_SHA256_CTX *context, const void *data, CC_LONG length) {
  if (context->finished) {
    return 1;
  }
  return SHA256_Update(&context->state, data, length);
}

int CC_SHA256_Final(unsigned char *digest, CC_SHA256_CTX *context) {
  if (context->finished) {
    // Still returns 1, OpenSSL's success, so only the all-zero digest betrays a context used after
    // finishing.
    std::memset(digest, 0, CC_SHA256_DIGEST_LENGTH);
    return 1;
  }
  context->finished = 1;
  return SHA256_Final(digest, &context->state);
}
