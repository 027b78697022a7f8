#include "publisher/catalogue_signing.h"

#include "lobby/update/profile_text.h"
#include "lobby/update/sha256.h"
#include "lobby/update/update_paths.h"

namespace vanto {

namespace {
std::string VersionValue(const std::string& catalogue, const char* key) {
  std::string value;
  FindProfileValue(catalogue, "Version", key, &value);
  return value;
}
}  // namespace

std::vector<std::string> SigningProblems(const std::string& catalogue, const CatalogueDate& today) {
  std::vector<std::string> problems;
  if (VersionValue(catalogue, "NewVTZoru").empty())
    problems.push_back("[Version] NewVTZoru is missing: the lobby takes no file without it for a catalogue");
  std::string serial;
  if (!FindProfileValue(catalogue, "Version", "CatalogueSerial", &serial))
    problems.push_back("[Version] CatalogueSerial is missing: raise it with every catalogue");
  else if (!ParseCatalogueSerial(serial, nullptr))
    problems.push_back("[Version] CatalogueSerial \"" + serial + "\" is not a decimal number of 1 to 19 digits");
  std::string expires;
  if (FindProfileValue(catalogue, "Version", "CatalogueExpires", &expires)) {
    CatalogueDate date;
    if (!ParseCatalogueDate(expires, &date))
      problems.push_back("[Version] CatalogueExpires \"" + expires + "\" is not a date YYYY-MM-DD");
    else if (date < today)
      problems.push_back("[Version] CatalogueExpires " + expires + " has passed (today is " +
                         FormatCatalogueDate(today) + " UTC)");
  }
  std::string digest;
  bool hasDigest = FindProfileValue(catalogue, "Version", "NewVTZoruSha256", &digest);
  bool hasMirrors = false;
  for (const char* key : {"NewVTZoruUrl1", "NewVTZoruUrl2", "NewVTZoruUrl3"})
    hasMirrors = hasMirrors || IsUsableMirrorUrl(VersionValue(catalogue, key));
  if (hasDigest && !IsSha256Hex(digest))
    problems.push_back("[Version] NewVTZoruSha256 is not 64 hexadecimal digits");
  else if (hasMirrors && !hasDigest)
    problems.push_back("package mirrors (NewVTZoruUrl1 to 3) but no NewVTZoruSha256: give the "
                       "package with --package");
  return problems;
}

}  // namespace vanto
