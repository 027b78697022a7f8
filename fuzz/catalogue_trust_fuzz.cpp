// The catalogue's trust on any bytes: the signature file and public key readers (one line of
// base64), the serial and expiry readers, the whole judgement, and the package digest reader.
// Base64 written and read again gives back the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_input.h"
#include "lobby/update/catalogue_trust.h"
#include "lobby/update/sha256.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vanto::fuzz::Input input(data, size);
  const std::string signatureText = input.Text(), keyText = input.Text(), digest = input.Text();
  const std::string catalogue = input.Rest();

  vanto::CatalogueSignature signature;
  vanto::ParseSignature(signatureText, &signature);
  vanto::CatalogueTrustState state;
  if (!vanto::ParsePublicKey(keyText, &state.publicKey)) std::memset(state.publicKey.data(), 7, state.publicKey.size());
  state.hasAcceptedSerial = !catalogue.empty() && catalogue[0] & 1;
  state.acceptedSerial = catalogue.size();
  state.today = vanto::CatalogueDate{2026, 5, 14};
  std::uint64_t serial = 0;
  vanto::JudgeCatalogue(catalogue, signatureText, state, &serial);
  vanto::CatalogueDate date;
  if (vanto::ParseCatalogueDate(keyText, &date) && vanto::FormatCatalogueDate(date) != keyText) std::abort();
  vanto::ParseCatalogueSerial(digest, &serial);
  vanto::CatalogueVersionValue(catalogue, "CatalogueSerial");
  if (vanto::IsSha256Hex(digest) && !vanto::SameSha256Hex(digest, digest)) std::abort();

  // Any bytes in base64 and back.
  const std::string encoded = vanto::EncodeBase64(reinterpret_cast<const std::uint8_t*>(catalogue.data()), catalogue.size());
  std::string decoded(catalogue.size(), '\0');
  if (!vanto::DecodeBase64Line(encoded, reinterpret_cast<std::uint8_t*>(&decoded[0]), decoded.size()) ||
      decoded != catalogue)
    std::abort();
  return 0;
}
