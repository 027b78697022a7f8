// Crash upload request and answer rules.
#include <gtest/gtest.h>

#include <map>

#include "reporter/upload_rules.h"

namespace vanto {
namespace {

// Only ASCII letters and digits pass unchanged, and even marks like - _ . ~ are escaped; every
// other byte, NUL and 0xFF included, becomes % followed by two uppercase hexadecimal digits.
TEST(PercentEncode, LettersAndDigitsStayEveryOtherByteIsEscaped) {
  EXPECT_EQ(PercentEncode(""), "");
  EXPECT_EQ(PercentEncode("a b"), "a%20b");
  EXPECT_EQ(PercentEncode("AZaz09"), "AZaz09");
  EXPECT_EQ(PercentEncode("-_.~/?&=%+"), "%2D%5F%2E%7E%2F%3F%26%3D%25%2B");
  EXPECT_EQ(PercentEncode("提示"), "%CC%E1%CA%BE");  // GBK bytes, uppercase hexadecimal
  EXPECT_EQ(PercentEncode(std::string("\0\xff", 2)), "%00%FF");
}

// The fields come in a fixed order, short_desc, attach_text and then version, each one
// percent-encoded; an empty value still appears with its name.
TEST(CrashUploadPath, ValuesInOrderAndTheLengthLimit) {
  EXPECT_EQ(CrashUploadPath("Access violation", "a b", ""),
            "/crash/crash_upload.asp?action=upfiles&short_desc=Access%20violation&attach_text=a%20b&version=");
  EXPECT_EQ(CrashUploadPath("", "", "1.0"), "/crash/crash_upload.asp?action=upfiles&short_desc=&attach_text=&version=1%2E0");
  // A small-info text of 1023 bytes, encoded, is longer than the path allows.
  std::string longInfo(1023, '.');
  std::string path = CrashUploadPath(longInfo, "mail@example.com", "");
  EXPECT_EQ(path.size(), kMaxUploadPathLength);
  EXPECT_EQ(path.compare(0, 50, "/crash/crash_upload.asp?action=upfiles&short_desc="), 0);
  EXPECT_EQ(path.find("attach_text"), std::string::npos);
}

TEST(ParseBugNumber, AnswersOfTheServer) {
  // A number is read only when the answer starts exactly with uppercase SN= and a bar follows
  // somewhere after it; digits stop at the first non-digit, an empty or negative number yields 0,
  // and overflow clamps to the int maximum.
  const std::pair<const char*, int> kCases[] = {
      {"SN=1234|OK", 1234}, {"SN=1234", -1},        {"SN=|OK", 0},           {"SN=12ab|x", 12},
      {"sn=5|OK", -1},      {" SN=5|OK", -1},       {"<html>garbage</html>", -1}, {"", -1},
      {"SN=", -1},          {"SN=7|", 7},           {"SN=99999999999|OK", 0x7FFFFFFF}, {"SN=-5|OK", 0},
      {"SN=42|OK|more", 42},
  };
  for (const auto& [answer, expected] : kCases) EXPECT_EQ(ParseBugNumber(answer), expected) << answer;
}

TEST(MultipartBody, ExactBytes) {
  // The archive bytes contain a NUL, so the length is given explicitly to keep all 13 bytes.
  std::map<std::string, std::string> files = {{"C:\\Crash\\crash01.zip", std::string("PK\x03\x04zip\0bytes", 13)}};
  auto appendFile = [&](const std::string& path, std::string& body) {
    if (files.count(path)) body += files[path];
  };
  // The third member marks a file field: its value is a path handed to appendFile, and a path
  // appendFile does not know still gets a part with an empty body.
  std::vector<PostArgument> arguments = {{"note", "hello", false},
                                         {"f[]", "C:\\Crash\\crash01.zip", true},
                                         {"gone", "C:\\missing.zip", true}};
  std::string body = BuildMultipartBody(arguments, appendFile);
  std::string expected =
      "----MULTI-PARTS-FORM-DATA-BOUNDARY\r\n"
      "Content-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n"
      "----MULTI-PARTS-FORM-DATA-BOUNDARY\r\n"
      "Content-Disposition: form-data; name=\"f[]\"; filename=\"C:\\Crash\\crash01.zip\"\r\n\r\n" +
      files["C:\\Crash\\crash01.zip"] +
      "\r\n"
      "----MULTI-PARTS-FORM-DATA-BOUNDARY\r\n"
      "Content-Disposition: form-data; name=\"gone\"; filename=\"C:\\missing.zip\"\r\n\r\n\r\n"
      "----MULTI-PARTS-FORM-DATA-BOUNDARY--\r\n";
  EXPECT_EQ(body, expected);
  // With no arguments, only the closing boundary is written.
  EXPECT_EQ(BuildMultipartBody({}, appendFile), "----MULTI-PARTS-FORM-DATA-BOUNDARY--\r\n");
}

TEST(ParseUrl, SchemesHostsPortsAndCredentials) {
  UrlParts p;
  ASSERT_TRUE(ParseUrl("http://crash.example/", &p));
  EXPECT_EQ(p.scheme, UrlScheme::Http);
  EXPECT_EQ(p.host, "crash.example");
  EXPECT_EQ(p.port, 80u);
  EXPECT_EQ(p.path, "/");
  ASSERT_TRUE(ParseUrl("https://u:pw@host.example:8443/crash/", &p));
  EXPECT_EQ(p.scheme, UrlScheme::Https);
  EXPECT_EQ(p.user, "u");
  EXPECT_EQ(p.password, "pw");
  EXPECT_EQ(p.host, "host.example");
  EXPECT_EQ(p.port, 8443u);
  EXPECT_EQ(p.path, "/crash/");
  // The scheme is matched without regard to case, and a missing path becomes /.
  ASSERT_TRUE(ParseUrl("HTTP://127.0.0.1:8080", &p));
  EXPECT_EQ(p.scheme, UrlScheme::Http);
  EXPECT_EQ(p.port, 8080u);
  EXPECT_EQ(p.path, "/");
  ASSERT_TRUE(ParseUrl("ftp://files.example", &p));
  EXPECT_EQ(p.scheme, UrlScheme::Ftp);
  EXPECT_EQ(p.port, 21u);
  // Rejected cases are a missing host, port 0, a port as large as 99999 and a port containing
  // non-digits.
  EXPECT_FALSE(ParseUrl("http://", &p));
  EXPECT_FALSE(ParseUrl("http://host:0/", &p));
  EXPECT_FALSE(ParseUrl("http://host:99999/", &p));
  EXPECT_FALSE(ParseUrl("http://host:8x/", &p));
}

TEST(CookieUrl, PortOnlyWhenNotTheDefault) {
  EXPECT_EQ(CookieUrl(UrlScheme::Http, "h", 80, "/a"), "http://h/a");
  EXPECT_EQ(CookieUrl(UrlScheme::Http, "h", 8080, "/a"), "http://h:8080/a");
  EXPECT_EQ(CookieUrl(UrlScheme::Https, "h", 443, "/"), "https://h/");
  // The port is left out only when it equals the scheme's own default, so port 80 stays in an
  // https URL.
  EXPECT_EQ(CookieUrl(UrlScheme::Https, "h", 80, "/"), "https://h:80/");
}

TEST(VersionText, FirstLineCutAtTheBar) {
  EXPECT_EQ(VersionFromFileText("1.0.4.8|build 77\r\nnext"), "1.0.4.8");
  EXPECT_EQ(VersionFromFileText("1.0.4.8\r\n"), "");
  EXPECT_EQ(VersionFromFileText(""), "");
  // Only the text before a bar on the first line counts; a missing bar gives an empty version, and
  // so does a bar past 31 characters.
  EXPECT_EQ(VersionFromFileText(std::string(40, '9') + "|x"), "");  // the bar lies past 31 characters
}

}  // namespace
}  // namespace vanto
