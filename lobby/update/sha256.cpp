/*
 * Wraps libsodium's incremental SHA-256 and compares digests as hexadecimal text. Reset prepares
 * the library and the state, Update may be called repeatedly, and Final writes the 32 bytes.
 */
#include "lobby/update/sha256.h"

#include <sodium/utils.h>

#include "lobby/update/sodium_ready.h"

namespace vanto {

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Sha256::Sha256() { Reset(); }

void Sha256::Reset() {
  // SodiumReady comes first so that libsodium is initialised before the state is first used.
  SodiumReady();
  crypto_hash_sha256_init(&m_state);
}

void Sha256::Update(const void* data, size_t size) {
  crypto_hash_sha256_update(&m_state, static_cast<const unsigned char*>(data), size);
}

void Sha256::Final(uint8_t digest[32]) { crypto_hash_sha256_final(&m_state, digest); }

std::string Sha256::HexOf(const void* data, size_t size) {
  Sha256 sha;
  sha.Update(data, size);
  uint8_t digest[32];
  sha.Final(digest);
  return DigestToHex(digest);
}

std::string DigestToHex(const uint8_t digest[32]) {
  char hex[65];
  // The buffer holds 65 bytes: 64 lower-case digits and the terminating NUL that sodium_bin2hex
  // writes.
  sodium_bin2hex(hex, sizeof(hex), digest, 32);
  return hex;
}

bool IsSha256Hex(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (HexValue(c) < 0) return false;
  return true;
}

bool SameSha256Hex(const std::string& a, const std::string& b) {
  if (!IsSha256Hex(a) || !IsSha256Hex(b)) return false;
  // Comparing digit values makes "AB" equal "ab"; both lengths are already known to be 64.
  for (size_t i = 0; i < 64; ++i)
    if (HexValue(a[i]) != HexValue(b[i])) return false;
  return true;
}

}  // namespace vanto
