// Whether a catalogue is believed: base64 key and signature lines, Ed25519 signatures over the
// exact bytes, the serial and expiry rules, and reading profile values from the signed bytes.
#include "lobby/update/catalogue_trust.h"

#include <gtest/gtest.h>

#include "lobby/update/built_in_key.h"
#include "publisher/publisher_keys.h"

namespace vanto {
namespace {

// Turns hex pairs into bytes; a trailing odd digit is ignored by the i + 1 < size bound.
std::string Bytes(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Overload for the fixed-size key, seed and signature arrays.
template <size_t N>
std::string Base64Of(const std::array<uint8_t, N>& data) { return EncodeBase64(data.data(), N); }

std::string Base64Of(const std::string& bytes) {
  return EncodeBase64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// RFC 8032, 7.1, tests 1 and 2.
const char kRfcSeed[] = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
const char kRfcPublic[] = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
const char kRfcSignatureEmpty[] =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b";
const char kRfcSeed2[] = "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb";
const char kRfcPublic2[] = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
const char kRfcSignature72[] =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00";

// ParseSeed takes base64 text, so the hex seed goes through Bytes and Base64Of first. A failed
// parse is recorded, and the seed is still returned.
PublisherSeed RfcSeed(const char* hex = kRfcSeed) {
  PublisherSeed seed;
  EXPECT_TRUE(ParseSeed(Base64Of(Bytes(hex)), &seed));
  return seed;
}

TEST(CatalogueSignature, Rfc8032Vectors) {
  PublisherSeed seed = RfcSeed();
  PublisherPublicKey key = PublicKeyOfSeed(seed);
  EXPECT_EQ(std::string(key.begin(), key.end()), Bytes(kRfcPublic));
  // SignCatalogue's output is a single base64 line ending in "\n".
  EXPECT_EQ(SignCatalogue("", seed), Base64Of(Bytes(kRfcSignatureEmpty)) + "\n");
  EXPECT_TRUE(VerifyCatalogueSignature("", Base64Of(Bytes(kRfcSignatureEmpty)), key));
  PublisherSeed seed2 = RfcSeed(kRfcSeed2);
  PublisherPublicKey key2 = PublicKeyOfSeed(seed2);
  EXPECT_EQ(std::string(key2.begin(), key2.end()), Bytes(kRfcPublic2));
  EXPECT_EQ(SignCatalogue("\x72", seed2), Base64Of(Bytes(kRfcSignature72)) + "\n");
  EXPECT_TRUE(VerifyCatalogueSignature("\x72", Base64Of(Bytes(kRfcSignature72)), key2));
  // One changed message byte, or the other test key, must fail verification.
  EXPECT_FALSE(VerifyCatalogueSignature("\x73", Base64Of(Bytes(kRfcSignature72)), key2));
  EXPECT_FALSE(VerifyCatalogueSignature("\x72", Base64Of(Bytes(kRfcSignature72)), key));
}

TEST(CatalogueSignature, LinesOfBase64) {
  const std::string key = Base64Of(Bytes(kRfcPublic));  // 44 characters, one "="
  // Blanks and line ends are allowed after the key, not before it. The decoded key must be exactly
  // 32 bytes in the standard alphabet with canonical padding, and only one line is allowed.
  struct Case { std::string text; bool valid; const char* what; } cases[] = {
      {key, true, "bare"},
      {key + "\n", true, "line end"},
      {key + "\r\n", true, "CR LF"},
      {key + " \t\r\n\n", true, "blanks after"},
      {" " + key, false, "blank before"},
      {key.substr(0, 43), false, "padding missing"},
      {key.substr(0, 43) + "==", false, "padding doubled"},
      {key.substr(0, 42) + "B=", false, "bits after the last byte"},
      {key + "\nAAAA", false, "a second line"},
      {key.substr(0, 10) + "-" + key.substr(11), false, "URL alphabet"},
      {key.substr(0, 10) + " " + key.substr(11), false, "blank inside"},
      {Base64Of(Bytes(kRfcSeed) + "x"), false, "33 bytes"},
      {Base64Of(Bytes(kRfcSeed).substr(1)), false, "31 bytes"},
      {"", false, "empty"},
  };
  for (const Case& c : cases) {
    // Zero-initialised so a parse that writes nothing cannot pass the comparison.
    PublisherPublicKey parsed{};
    EXPECT_EQ(ParsePublicKey(c.text, &parsed), c.valid) << c.what;
    if (c.valid) {
      EXPECT_EQ(std::string(parsed.begin(), parsed.end()), Bytes(kRfcPublic)) << c.what;
    }
  }
  CatalogueSignature signature;
  EXPECT_TRUE(ParseSignature(Base64Of(Bytes(kRfcSignature72)) + "\n", &signature));
  // An Ed25519 key is 32 bytes and a signature 64, so a key's line must be refused as a signature.
  EXPECT_FALSE(ParseSignature(key, &signature)) << "a key is no signature";
}

TEST(CatalogueSignature, BuiltInKeyDecodes) {
  // A misconfigured VANTO_PUBLISHER_KEY would make the lobby refuse every catalogue.
  if (!HasBuiltInPublisherKey()) GTEST_SKIP() << "built with VANTO_PUBLISHER_KEY=none";
  EXPECT_NE(BuiltInPublisherKey(), PublisherPublicKey{});
}

class JudgeCatalogueTest : public ::testing::Test {
 protected:
  // A fixed "today" so the expiry cases do not depend on the clock.
  void SetUp() override {
    m_seed = RfcSeed();
    m_state.publicKey = PublicKeyOfSeed(m_seed);
    m_state.today = {2025, 6, 15};
  }
  // Signs the exact text with the matching key, so only the serial and expiry rules decide the
  // result.
  CatalogueTrust Judge(const std::string& catalogue, uint64_t* serial = nullptr) {
    return JudgeCatalogue(catalogue, SignCatalogue(catalogue, m_seed), m_state, serial);
  }
  PublisherSeed m_seed;
  CatalogueTrustState m_state;
};

// The Version section comes last, so lines appended by the tests fall inside it.
const char kSigned[] = "[PARAM]\r\nGameCount=0\r\n\r\n[Version]\r\nNewVTZoru=1.0.4.9\r\nCatalogueSerial=42\r\n";

TEST_F(JudgeCatalogueTest, SignatureOverTheExactBytes) {
  const std::string catalogue = kSigned;
  const std::string signature = SignCatalogue(catalogue, m_seed);
  uint64_t serial = 0;
  EXPECT_EQ(JudgeCatalogue(catalogue, signature, m_state, &serial), CatalogueTrust::kAccepted);
  EXPECT_EQ(serial, 42u);
  // Flips the low bit of the first, middle and last byte; each change must break the signature.
  for (size_t at : {size_t(0), catalogue.size() / 2, catalogue.size() - 1}) {
    std::string changed = catalogue;
    changed[at] ^= 1;
    EXPECT_EQ(JudgeCatalogue(changed, signature, m_state), CatalogueTrust::kBadSignature) << at;
  }
  EXPECT_EQ(JudgeCatalogue(catalogue + "\r\n", signature, m_state), CatalogueTrust::kBadSignature);
  // An empty or non-base64 signature is reported as a bad signature too, not as a separate error.
  EXPECT_EQ(JudgeCatalogue(catalogue, "", m_state), CatalogueTrust::kBadSignature);
  EXPECT_EQ(JudgeCatalogue(catalogue, "<html>not found</html>", m_state), CatalogueTrust::kBadSignature);
  PublisherSeed other = m_seed;
  other[0] ^= 0x80;
  EXPECT_EQ(JudgeCatalogue(catalogue, SignCatalogue(catalogue, other), m_state),
            CatalogueTrust::kBadSignature);
}

TEST_F(JudgeCatalogueTest, SerialAgainstRollback) {
  // An equal serial is accepted as the same catalogue; only a lower one is a rollback. Blanks
  // around the value and leading zeros are allowed. Nineteen nines is accepted, while
  // 10000000000000000000 is refused as no serial. So are an empty value, a negative value,
  // trailing letters and another key name.
  struct Case { const char* serialLine; bool hasAccepted; uint64_t accepted; CatalogueTrust trust; } cases[] = {
      {"CatalogueSerial=42", false, 0, CatalogueTrust::kAccepted},
      {"CatalogueSerial=42", true, 41, CatalogueTrust::kAccepted},
      {"CatalogueSerial=42", true, 42, CatalogueTrust::kAccepted},  // the same catalogue again
      {"CatalogueSerial=41", true, 42, CatalogueTrust::kOlderSerial},
      {"CatalogueSerial = 0000043 ", true, 42, CatalogueTrust::kAccepted},
      {"CatalogueSerial=9999999999999999999", true, 42, CatalogueTrust::kAccepted},
      {"CatalogueSerial=10000000000000000000", false, 0, CatalogueTrust::kNoSerial},
      {"CatalogueSerial=", false, 0, CatalogueTrust::kNoSerial},
      {"CatalogueSerial=-3", false, 0, CatalogueTrust::kNoSerial},
      {"CatalogueSerial=4x", false, 0, CatalogueTrust::kNoSerial},
      {"Serial=43", false, 0, CatalogueTrust::kNoSerial},
  };
  for (const Case& c : cases) {
    m_state.hasAcceptedSerial = c.hasAccepted;
    m_state.acceptedSerial = c.accepted;
    std::string catalogue = std::string("[Version]\r\nNewVTZoru=1.0.4.9\r\n") + c.serialLine + "\r\n";
    EXPECT_EQ(Judge(catalogue), c.trust) << c.serialLine << " after " << c.accepted;
  }
  // A serial in another section does not count.
  EXPECT_EQ(Judge("[Version]\r\nNewVTZoru=1\r\n[Other]\r\nCatalogueSerial=5\r\n"), CatalogueTrust::kNoSerial);
}

TEST_F(JudgeCatalogueTest, ExpiryAgainstFreezing) {
  // The expiry date is good through its whole day and must be a real calendar date in YYYY-MM-DD
  // form; 2025 has no 29 February. An empty value means no expiry.
  struct Case { const char* expires; CatalogueTrust trust; } cases[] = {
      {"2025-06-15", CatalogueTrust::kAccepted},  // good through its whole day
      {"2025-06-16", CatalogueTrust::kAccepted},
      {"2026-01-01", CatalogueTrust::kAccepted},
      {"2025-06-14", CatalogueTrust::kExpired},
      {"2024-12-31", CatalogueTrust::kExpired},
      {"2025-6-20", CatalogueTrust::kBadExpiry},
      {"2025-06-31", CatalogueTrust::kBadExpiry},
      {"2025-02-29", CatalogueTrust::kBadExpiry},
      {"20250620", CatalogueTrust::kBadExpiry},
      {"", CatalogueTrust::kAccepted},  // given empty: none
  };
  for (const Case& c : cases) {
    std::string catalogue = std::string(kSigned) + "CatalogueExpires=" + c.expires + "\r\n";
    EXPECT_EQ(Judge(catalogue), c.trust) << c.expires;
  }
  CatalogueDate leap;
  EXPECT_TRUE(ParseCatalogueDate("2024-02-29", &leap));
  EXPECT_EQ(FormatCatalogueDate(leap), "2024-02-29");
  // 1900 is a century year not divisible by 400, so it has no 29 February. Here a null output is
  // passed just to validate the text.
  EXPECT_FALSE(ParseCatalogueDate("1900-02-29", nullptr));
}

}  // namespace
}  // namespace vanto
