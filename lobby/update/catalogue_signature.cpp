/*
 * Wraps libsodium's base64 and detached Ed25519 verification. Keys and signatures both go through
 * one strict line decoder, which refuses anything but the exact encoded length. Verification
 * returns false when SodiumReady fails or the signature text does not decode.
 */
#include "lobby/update/catalogue_signature.h"

#include <sodium/crypto_sign.h>
#include <sodium/utils.h>

#include <vector>

#include "lobby/update/sodium_ready.h"

namespace vanto {

namespace {
bool IsLineWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string EncodeBase64(const uint8_t* data, size_t size) {
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  // The encoded length counts a terminating null, which the string conversion below stops at: 32
  // bytes give 44 characters.
  std::vector<char> text(sodium_base64_ENCODED_LEN(size, variant));
  sodium_bin2base64(text.data(), text.size(), data, size, variant);
  return text.data();
}

bool DecodeBase64Line(const std::string& text, uint8_t* out, size_t size) {
  if (!SodiumReady()) return false;
  size_t end = text.size();
  while (end > 0 && IsLineWhitespace(text[end - 1])) --end;
  // The encoded length is fixed by the size: this also refuses text that libsodium would
  // stop reading early.
  if (end != sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL) - 1) return false;
  std::vector<uint8_t> decoded(size + 3);
  size_t length = 0;
  const char* last = nullptr;
  if (sodium_base642bin(decoded.data(), decoded.size(), text.data(), end, nullptr, &length,
                        &last, sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  // last proves every character was consumed, and the length check refuses any byte count other
  // than size.
  if (last != text.data() + end || length != size) return false;
  std::copy(decoded.begin(), decoded.begin() + size, out);
  return true;
}

bool ParsePublicKey(const std::string& text, PublisherPublicKey* key) {
  return DecodeBase64Line(text, key->data(), key->size());
}

bool ParseSignature(const std::string& text, CatalogueSignature* signature) {
  return DecodeBase64Line(text, signature->data(), signature->size());
}

bool VerifyCatalogueSignature(const std::string& catalogue, const std::string& signatureText,
                              const PublisherPublicKey& key) {
  CatalogueSignature signature;
  if (!SodiumReady() || !ParseSignature(signatureText, &signature)) return false;
  return crypto_sign_verify_detached(signature.data(),
                                     reinterpret_cast<const unsigned char*>(catalogue.data()),
                                     catalogue.size(), key.data()) == 0;
}

}  // namespace vanto
