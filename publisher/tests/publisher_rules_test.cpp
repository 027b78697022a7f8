// What the publisher's tool refuses to sign.
#include "publisher/catalogue_signing.h"

#include <gtest/gtest.h>

namespace vanto {
namespace {

const CatalogueDate kToday{2025, 6, 15};
const std::string kDigest(64, 'a');

std::string Catalogue(const std::string& version) {
  return "[PARAM]\r\nGameCount=0\r\n\r\n[Version]\r\n" + version;
}

TEST(SigningProblems, WhatIsRefused) {
  struct Case { std::string version; size_t problems; const char* what; } cases[] = {
      {"NewVTZoru=1.0.4.9\r\nCatalogueSerial=7\r\n", 0, "version and serial"},
      {"NewVTZoru=1.0.4.9\r\nCatalogueSerial=7\r\nCatalogueExpires=2025-06-15\r\n", 0, "expires today"},
      {"NewVTZoru=1.0.4.9\r\nCatalogueSerial=7\r\nNewVTZoruUrl1=https://u.example/VantoGame.zip\r\n"
       "NewVTZoruSha256=" + kDigest + "\r\n", 0, "mirrors with their digest"},
      {"NewVTZoru=1.0.4.9\r\nCatalogueSerial=7\r\nNewVTZoruUrl1=http://\r\n", 0, "unusable mirror URL"},
      {"CatalogueSerial=7\r\n", 1, "no NewVTZoru"},
      {"NewVTZoru=\r\nCatalogueSerial=7\r\n", 1, "empty NewVTZoru"},
      {"NewVTZoru=1.0.4.9\r\n", 1, "no serial"},
      {"NewVTZoru=1.0.4.9\r\nCatalogueSerial=seven\r\n", 1, "serial not a number"},
      {"NewVTZoru=1.0.4.9\r\nCatalogueSerial=7\r\nCatalogueExpires=2025-06-14\r\n", 1, "expired"},
      {"NewVTZoru=1.0.4.9\r\nCatalogueSerial=7\r\nCatalogueExpires=soon\r\n", 1, "expiry no date"},
      {"NewVTZoru=1.0.4.9\r\nCatalogueSerial=7\r\nNewVTZoruUrl3=https://u.example/VantoGame.zip\r\n", 1,
       "mirror without digest"},
      {"NewVTZoru=1.0.4.9\r\nCatalogueSerial=7\r\nNewVTZoruSha256=abc\r\n", 1, "digest too short"},
      {"", 2, "empty [Version]"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems = SigningProblems(Catalogue(c.version), kToday);
    EXPECT_EQ(problems.size(), c.problems) << c.what << (problems.empty() ? "" : ": " + problems[0]);
  }
  EXPECT_EQ(SigningProblems("", kToday).size(), 2u);
}

TEST(SetProfileValue, KeepsEveryOtherByte) {
  struct Case { const char* what; std::string before, after; } cases[] = {
      {"rewritten in place", "[Version]\r\nNewVTZoru=1\r\nKey = old \r\n[URL]\r\nA=b\r\n",
       "[Version]\r\nNewVTZoru=1\r\nKey =new\r\n[URL]\r\nA=b\r\n"},
      {"added after the last entry", "[Version]\r\nNewVTZoru=1\r\n\r\n[URL]\r\nA=b\r\n",
       "[Version]\r\nNewVTZoru=1\r\nKey=new\r\n\r\n[URL]\r\nA=b\r\n"},
      {"last line without line end", "[Version]\nNewVTZoru=1", "[Version]\nNewVTZoru=1\nKey=new\n"},
      {"section added", "[URL]\r\nA=b\r\n", "[URL]\r\nA=b\r\n\r\n[Version]\r\nKey=new\r\n"},
      {"empty file", "", "[Version]\nKey=new\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetProfileValue(c.before, "Version", "Key", "new"), c.after) << c.what;
    EXPECT_EQ(CatalogueVersionValue(c.after, "Key"), "new") << c.what;
  }
}

}  // namespace
}  // namespace vanto
