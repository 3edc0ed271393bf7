#pragma once

// A stand-in for the Apple digest header, for the tests only: it lets the Apple adapter build
// and run here, over OpenSSL. It declares just what the adapter uses.

#include <cstdint>

#include <openssl/sha.h>

// Narrower than Apple's 32 bits, so that slicing a large update shows with megabytes.
typedef std::uint16_t CC_LONG;

#define CC_SHA256_DIGEST_LENGTH 32

// A plain struct, copied by assignment as Apple's is. Finishing spoils it, as finishing
// Apple's does: whatever is fed or finished afterwards gives a wrong digest.
typedef struct CC_SHA256state_st {
  SHA256_CTX state;
  int finished;
} CC_SHA256_CTX;

extern "C" {
int CC_SHA256_Init(CC_SHA256_CTX *context);
int CC_SHA256_Update(CC_SHA256_CTX *context, const void *data, CC_LONG length);
int CC_SHA256_Final(unsigned char *digest, CC_SHA256_CTX *context);
}
