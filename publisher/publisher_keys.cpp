/*
 * Wraps libsodium's Ed25519 calls for the publisher tool. NewSeed draws a random seed.
 * PublicKeyOfSeed and SignCatalogue each rebuild the full key pair from that seed through KeyPair,
 * whose destructor wipes the secret half.
 */
#include "publisher/publisher_keys.h"

#include <sodium/crypto_sign.h>
#include <sodium/randombytes.h>
#include <sodium/utils.h>

#include "lobby/update/sodium_ready.h"

namespace vanto {

namespace {
// The expanded secret key exists only while signing and is wiped after.
struct KeyPair {
  explicit KeyPair(const PublisherSeed& seed) {
    // SodiumReady runs before the first libsodium call on every path.
    SodiumReady();
    crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
  }
  ~KeyPair() { sodium_memzero(secretKey.data(), secretKey.size()); }
  PublisherPublicKey publicKey;
  std::array<uint8_t, crypto_sign_SECRETKEYBYTES> secretKey;
};
}  // namespace

bool ParseSeed(const std::string& text, PublisherSeed* seed) {
  return DecodeBase64Line(text, seed->data(), seed->size());
}

PublisherSeed NewSeed() {
  SodiumReady();
  PublisherSeed seed;
  randombytes_buf(seed.data(), seed.size());
  return seed;
}

PublisherPublicKey PublicKeyOfSeed(const PublisherSeed& seed) { return KeyPair(seed).publicKey; }

std::string SignCatalogue(const std::string& catalogue, const PublisherSeed& seed) {
  KeyPair pair(seed);
  CatalogueSignature signature;
  // The detached signature covers the catalogue's exact bytes, so any later change to them breaks
  // it.
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(catalogue.data()), catalogue.size(),
                       pair.secretKey.data());
  return EncodeBase64(signature.data(), signature.size()) + "\n";
}

}  // namespace vanto
