/*
 * Judges a downloaded catalogue's bytes in a fixed order: the signature first, then its [Version]
 * CatalogueSerial against the highest accepted one, then an optional CatalogueExpires date against
 * today. The serial and date parsers used there are strict, and the first failing step decides the
 * CatalogueTrust result.
 */
#include "lobby/update/catalogue_trust.h"

#include <cstdio>

#include "common/profile_file.h"

namespace vanto {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: a year divisible by 100 is leap only when it is also divisible by 400, so 2000
  // has a 29th of February and 2100 does not; month must already be 1 to 12.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}
}  // namespace

std::string CatalogueVersionValue(const std::string& catalogue, const char* key) {
  return CProfileFile(catalogue).GetString("Version", key, 1024);
}

bool ParseCatalogueSerial(const std::string& text, uint64_t* serial) {
  // At most 19 digits, so the largest value, nineteen nines, stays below 2^64 and the loop cannot
  // overflow; leading zeros are accepted.
  if (text.empty() || text.size() > 19) return false;
  uint64_t number = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    number = number * 10 + uint64_t(c - '0');
  }
  if (serial) *serial = number;
  return true;
}

bool ParseCatalogueDate(const std::string& text, CatalogueDate* date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!IsDigit(text[i])) return false;
  CatalogueDate parsed;
  parsed.year = std::stoi(text.substr(0, 4));
  parsed.month = std::stoi(text.substr(5, 2));
  parsed.day = std::stoi(text.substr(8, 2));
  // Digits alone pass the format check, so the calendar range is tested here: a thirtieth of
  // February or a year 0000 is refused.
  if (parsed.year < 1 || parsed.month < 1 || parsed.month > 12 || parsed.day < 1 ||
      parsed.day > DaysInMonth(parsed.year, parsed.month))
    return false;
  if (date) *date = parsed;
  return true;
}

std::string FormatCatalogueDate(const CatalogueDate& date) {
  char text[32];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

CatalogueTrust JudgeCatalogue(const std::string& catalogue, const std::string& signatureText,
                              const CatalogueTrustState& state, uint64_t* serial) {
  // Nothing of the catalogue is read before its signature holds.
  if (!VerifyCatalogueSignature(catalogue, signatureText, state.publicKey))
    return CatalogueTrust::kBadSignature;
  // The profile is parsed from the same bytes the signature covered.
  const CProfileFile file(catalogue);
  uint64_t number = 0;
  if (!ParseCatalogueSerial(file.GetString("Version", "CatalogueSerial", 1024), &number))
    return CatalogueTrust::kNoSerial;
  // Strictly lower only: an equal serial, such as the same catalogue fetched again, is accepted.
  if (state.hasAcceptedSerial && number < state.acceptedSerial) return CatalogueTrust::kOlderSerial;
  const std::string expiresText = file.GetString("Version", "CatalogueExpires", 1024);
  // A catalogue without CatalogueExpires never expires.
  if (!expiresText.empty()) {
    CatalogueDate expires;
    if (!ParseCatalogueDate(expiresText, &expires)) return CatalogueTrust::kBadExpiry;
    if (expires < state.today) return CatalogueTrust::kExpired;
  }
  if (serial) *serial = number;
  return CatalogueTrust::kAccepted;
}

const char* DescribeCatalogueTrust(CatalogueTrust trust) {
  switch (trust) {
    case CatalogueTrust::kAccepted: return "good signature";
    case CatalogueTrust::kBadSignature: return "the signature is missing, malformed or not made with this key";
    case CatalogueTrust::kNoSerial: return "[Version] CatalogueSerial is missing or not a decimal number";
    case CatalogueTrust::kOlderSerial: return "CatalogueSerial is lower than one accepted before";
    case CatalogueTrust::kBadExpiry: return "[Version] CatalogueExpires is not a date YYYY-MM-DD";
    case CatalogueTrust::kExpired: return "the catalogue has expired (CatalogueExpires)";
  }
  return "";
}

}  // namespace vanto
