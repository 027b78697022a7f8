// Whether a downloaded catalogue is believed (no Win32): its signature, and against rollback
// and freezing its serial and expiry date from [Version]:
//   CatalogueSerial   decimal number the publisher raises with every catalogue (required);
//   CatalogueExpires  UTC date YYYY-MM-DD after which the catalogue is no longer believed
//                     (optional, empty alike; the catalogue is good through that whole day).
#pragma once

#include <cstdint>
#include <string>

#include "lobby/update/catalogue_signature.h"

namespace vanto {

// [Version] `key` of the catalogue's bytes as the lobby's profile reads see it (a 1024-byte
// buffer); empty when there is none.
std::string CatalogueVersionValue(const std::string& catalogue, const char* key);

struct CatalogueDate {
  int year = 0, month = 0, day = 0;
  bool operator<(const CatalogueDate& other) const {
    if (year != other.year) return year < other.year;
    if (month != other.month) return month < other.month;
    return day < other.day;
  }
};

// 1 to 19 decimal digits, nothing else.
bool ParseCatalogueSerial(const std::string& text, uint64_t* serial);
// Exactly "YYYY-MM-DD" naming a day of the Gregorian calendar.
bool ParseCatalogueDate(const std::string& text, CatalogueDate* date);
std::string FormatCatalogueDate(const CatalogueDate& date);

enum class CatalogueTrust {
  kAccepted,
  kBadSignature,  // the signature is missing, malformed or not the publisher's
  kNoSerial,      // no readable [Version] CatalogueSerial
  kOlderSerial,   // lower than the highest serial accepted before
  kBadExpiry,     // CatalogueExpires is given but is no date
  kExpired,       // CatalogueExpires lies before today
};

// What the lobby knows when it judges a catalogue.
struct CatalogueTrustState {
  PublisherPublicKey publicKey{};
  bool hasAcceptedSerial = false;  // false before the first signed catalogue
  uint64_t acceptedSerial = 0;     // the highest serial accepted so far
  CatalogueDate today;             // UTC
};

// Judges the catalogue's exact bytes with its signature file's text. On acceptance `serial`
// receives its serial.
CatalogueTrust JudgeCatalogue(const std::string& catalogue, const std::string& signatureText,
                              const CatalogueTrustState& state, uint64_t* serial = nullptr);

// An English description, for the publisher's tool.
const char* DescribeCatalogueTrust(CatalogueTrust trust);

}  // namespace vanto
