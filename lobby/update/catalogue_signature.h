// The catalogue's signature (no Win32): Ed25519 (RFC 8032) over the exact bytes of
// "VTConfig.ini", kept beside it as one line of standard base64. The publisher's public key is
// one line of base64 too (32 bytes). Signing lives with the publisher's tool (publisher/).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vanto {

using PublisherPublicKey = std::array<uint8_t, 32>;
using CatalogueSignature = std::array<uint8_t, 64>;

// Standard base64 (RFC 4648 alphabet, with padding) of `data`.
std::string EncodeBase64(const uint8_t* data, size_t size);

// Decodes a one-line text of standard base64 with padding that holds exactly `size` bytes.
// Whitespace after it is ignored; anything else (other characters, missing padding, another
// length, a second line with text) makes it invalid.
bool DecodeBase64Line(const std::string& text, uint8_t* out, size_t size);

bool ParsePublicKey(const std::string& text, PublisherPublicKey* key);
bool ParseSignature(const std::string& text, CatalogueSignature* signature);

// True when `signatureText` (the ".sig" file) is a valid signature of `catalogue` made with
// the private key of `key`.
bool VerifyCatalogueSignature(const std::string& catalogue, const std::string& signatureText,
                              const PublisherPublicKey& key);

}  // namespace vanto
