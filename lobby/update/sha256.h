// SHA-256 (libsodium), used to check an update package against the digest its catalogue
// announces.
#pragma once

#include <sodium/crypto_hash_sha256.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vanto {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, size_t size);
  // Finishes the digest; the object must be Reset before it is fed again.
  void Final(uint8_t digest[32]);
  void Reset();

  // Lower-case hexadecimal digest of `data`.
  static std::string HexOf(const void* data, size_t size);

 private:
  crypto_hash_sha256_state m_state;
};

std::string DigestToHex(const uint8_t digest[32]);

// True for exactly 64 hexadecimal digits (either case).
bool IsSha256Hex(const std::string& text);

// Compares two hexadecimal digests ignoring case.
bool SameSha256Hex(const std::string& a, const std::string& b);

}  // namespace vanto
