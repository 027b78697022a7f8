/*
 * Implements the crash upload rules that need no network. Query values are percent-encoded into
 * the fixed upload path, the bug number is read from the server's "SN=" answer, and the multipart
 * body is assembled with file bytes supplied by the caller's callback. URLs are split into scheme,
 * credentials, host, port and path, and a cookie URL is rebuilt from those parts. ParseUrl and
 * CookieUrl both use DefaultPort, so a port left out when parsing and a port dropped when
 * rebuilding agree. The functions keep no state; the only shared value is the boundary constant,
 * which the body builder and the sender's Content-Type header both use.
 */
#include "reporter/upload_rules.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace vanto {

const char kMultipartBoundary[] = "--MULTI-PARTS-FORM-DATA-BOUNDARY";

namespace {
// Uses explicit ranges instead of std::isalnum, so the result does not depend on the C locale.
bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWithIgnoreCase(const std::string& text, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}
}  // namespace

std::string PercentEncode(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Reserves the worst case, where every byte becomes three.
  out.reserve(value.size() * 3);
  for (unsigned char c : value) {
    if (IsAsciiAlnum(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high nibble, then the low one; a space (0x20) becomes "%20". The unsigned char keeps c
      // >> 4 within 0..15.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string CrashUploadPath(const std::string& smallInfo, const std::string& attachText, const std::string& version) {
  std::string path = "/crash/crash_upload.asp?action=upfiles&short_desc=" + PercentEncode(smallInfo) +
                     "&attach_text=" + PercentEncode(attachText) + "&version=" + PercentEncode(version);
  // The limit counts encoded bytes, so each non-alphanumeric input byte uses three of the 2043.
  if (path.size() > kMaxUploadPathLength) path.resize(kMaxUploadPathLength);
  return path;
}

int ParseBugNumber(const std::string& answer) {
  // On an answer shorter than three characters, compare sees the whole string, which is unequal,
  // so the result is -1 without an exception.
  if (answer.compare(0, 3, "SN=") != 0) return -1;
  std::size_t bar = answer.find('|', 3);
  if (bar == std::string::npos) return -1;
  long long number = 0;
  // Stops at the '|' or at the first non-digit: "SN=123|ok" gives 123, "SN=12a|" gives 12 and
  // "SN=|x" gives 0.
  for (std::size_t i = 3; i < bar && answer[i] >= '0' && answer[i] <= '9'; ++i) {
    number = number * 10 + (answer[i] - '0');
    if (number > 0x7FFFFFFF) number = 0x7FFFFFFF;  // a number past the integer range stays valid
  }
  return static_cast<int>(number);
}

std::string BuildMultipartBody(const std::vector<PostArgument>& arguments,
                               const std::function<void(const std::string& path, std::string& body)>& appendFile) {
  std::string body;
  // Each argument becomes one part: a delimiter line, a Content-Disposition header, a blank line,
  // the content, then CRLF. Names and values are inserted without escaping.
  for (const PostArgument& a : arguments) {
    body += "--";
    body += kMultipartBoundary;
    body += "\r\nContent-Disposition: form-data; name=\"" + a.name + "\"";
    if (a.isFile) {
      body += "; filename=\"" + a.value + "\"\r\n\r\n";
      // The callback appends the raw file bytes between the part's blank line and its closing
      // CRLF.
      appendFile(a.value, body);
      body += "\r\n";
    } else {
      body += "\r\n\r\n" + a.value + "\r\n";
    }
  }
  // The closing delimiter carries an extra trailing "--".
  body += "--";
  body += kMultipartBoundary;
  body += "--\r\n";
  return body;
}

unsigned DefaultPort(UrlScheme scheme) {
  switch (scheme) {
    case UrlScheme::Ftp: return 21;
    case UrlScheme::Https: return 443;
    default: return 80;
  }
}

bool ParseUrl(const std::string& url, UrlParts* parts) {
  UrlParts result;
  // "https" must be tested first, because every https URL also starts with "http". Anything else,
  // including a URL without a scheme, counts as FTP.
  result.scheme = StartsWithIgnoreCase(url, "https") ? UrlScheme::Https
                  : StartsWithIgnoreCase(url, "http") ? UrlScheme::Http
                                                      : UrlScheme::Ftp;
  std::size_t start = url.find("://");
  // Without "://", the authority starts at the beginning of the string.
  start = start == std::string::npos ? 0 : start + 3;
  std::size_t slash = url.find('/', start);
  std::string authority = url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
  result.path = slash == std::string::npos ? "/" : url.substr(slash);
  std::size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    std::string credentials = authority.substr(0, at);
    authority.erase(0, at + 1);
    std::size_t colon = credentials.find(':');
    result.user = credentials.substr(0, colon);
    if (colon != std::string::npos) result.password = credentials.substr(colon + 1);
  }
  std::size_t colon = authority.rfind(':');
  if (colon != std::string::npos) {
    std::string port = authority.substr(colon + 1);
    authority.erase(colon);
    // At most five digits keeps std::stoul from throwing, so "99999" still parses and is then
    // rejected by the range check.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned value = static_cast<unsigned>(std::stoul(port));
    if (value == 0 || value > 65535) return false;
    result.port = value;
  }
  if (authority.empty()) return false;
  result.host = authority;
  // A port of 0 remains only when the URL named none, since an explicit 0 was rejected. *parts is
  // assigned only after every check passes, so on false the caller's struct is untouched.
  if (result.port == 0) result.port = DefaultPort(result.scheme);
  *parts = result;
  return true;
}

std::string CookieUrl(UrlScheme scheme, const std::string& host, unsigned port, const std::string& path) {
  std::string url = (scheme == UrlScheme::Https ? "https://" : "http://") + host;
  if (port != 0 && port != DefaultPort(scheme)) url += ":" + std::to_string(port);
  return url + path;
}

std::string VersionFromFileText(const std::string& text) {
  // Without a line break, the whole text is the line.
  std::string line = text.substr(0, text.find_first_of("\r\n"));
  // The line is cut before the '|' is searched, so a '|' past the 31st character is not found and
  // the result is empty. "1.2.3|x" gives "1.2.3".
  if (line.size() > 31) line.resize(31);
  std::size_t bar = line.find('|');
  return bar == std::string::npos ? std::string() : line.substr(0, bar);
}

}  // namespace vanto
