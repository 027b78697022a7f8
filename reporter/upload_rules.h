// Rules of the crash upload request and answer that need no network: the multipart form body,
// percent-encoding of query values, the request path, the answer's bug number, URL parts.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vanto {

// Boundary parameter of the form; delimiter lines are "--" + this, so they start with four '-'.
extern const char kMultipartBoundary[];

// Request paths longer than this are cut (the server's limit for a request line).
constexpr std::size_t kMaxUploadPathLength = 2043;

struct PostArgument {
  std::string name;
  std::string value;  // for a file argument: the path of the file to send
  bool isFile = false;
};

// Letters and digits stay, every other byte becomes "%XX" (uppercase hexadecimal).
std::string PercentEncode(const std::string& value);

// "/crash/crash_upload.asp?action=upfiles&short_desc=..&attach_text=..&version=.." with the
// values encoded, cut to kMaxUploadPathLength characters.
std::string CrashUploadPath(const std::string& smallInfo, const std::string& attachText, const std::string& version);

// Bug number of the server's answer "SN=<n>|...": the leading digits after "SN=" (none give
// 0). -1 when the answer does not start with "SN=" or has no '|'.
int ParseBugNumber(const std::string& answer);

// The multipart/form-data body; `appendFile` appends a file's bytes (nothing when it cannot
// be opened).
std::string BuildMultipartBody(const std::vector<PostArgument>& arguments,
                               const std::function<void(const std::string& path, std::string& body)>& appendFile);

enum class UrlScheme { Ftp = 0, Http = 1, Https = 2 };

unsigned DefaultPort(UrlScheme scheme);

struct UrlParts {
  UrlScheme scheme = UrlScheme::Http;
  std::string user, password, host;
  unsigned port = 0;  // the scheme's default when the URL names none
  std::string path;   // from the first '/' after the host ("/" when there is none)
};

// Splits "scheme://[user[:password]@]host[:port][/path]". The scheme is HTTPS when the URL starts
// with "https", HTTP when it starts with "http", FTP otherwise. False when there is no host or
// the port is not a number from 1 to 65535.
bool ParseUrl(const std::string& url, UrlParts* parts);

// URL a cookie is set for: scheme, host, ":port" only when not the scheme's default, path.
std::string CookieUrl(UrlScheme scheme, const std::string& host, unsigned port, const std::string& path);

// The version text: first line of the version file, at most 31 characters, cut at its first
// '|'; empty when the line has no '|'.
std::string VersionFromFileText(const std::string& text);

}  // namespace vanto
