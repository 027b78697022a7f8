// The publisher's side of the catalogue signature (no Win32): key pairs and signing. A key file
// is one line, the base64 of the 32-byte Ed25519 seed (the RFC 8032 private key); the public
// key file is the base64 of the 32-byte public key.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lobby/update/catalogue_signature.h"

namespace vanto {

using PublisherSeed = std::array<uint8_t, 32>;

bool ParseSeed(const std::string& text, PublisherSeed* seed);
PublisherSeed NewSeed();
PublisherPublicKey PublicKeyOfSeed(const PublisherSeed& seed);

// The signature file's text for `catalogue`: one base64 line and a line end.
std::string SignCatalogue(const std::string& catalogue, const PublisherSeed& seed);

}  // namespace vanto
