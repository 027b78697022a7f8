// URL cracking of the crash client, the cookie URL made from its parts, and the encoded upload
// path, on any text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "reporter/upload_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vanto::fuzz::Input input(data, size);
  const std::string url = input.Text();
  vanto::UrlParts parts;
  if (vanto::ParseUrl(url, &parts)) {
    if (parts.host.empty() || parts.port < 1 || parts.port > 65535 || parts.path.empty() || parts.path[0] != '/')
      std::abort();
    vanto::CookieUrl(parts.scheme, parts.host, parts.port, parts.path);
  }
  const std::string a = input.Text(), b = input.Text(), c = input.Rest();
  const std::string path = vanto::CrashUploadPath(a, b, c);
  if (path.size() > vanto::kMaxUploadPathLength) std::abort();
  for (char ch : vanto::PercentEncode(a))
    if (!((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '%')) std::abort();
  return 0;
}
