// W3Client: a small HTTP (and FTP connection) client over WinINet with GET, form POST and
// multipart form POST, post arguments, file parts and cookies.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <string>
#include <utility>
#include <vector>

#include "common/win_handles.h"
#include "reporter/upload_rules.h"

namespace vanto {

struct InternetHandleTraits {
  using Handle = HINTERNET;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::InternetCloseHandle(h); }
};

class W3Client {
 public:
  enum RequestKind { kGet = 0, kPost = 1, kPostMultipart = 2 };

  W3Client() = default;
  virtual ~W3Client() { Close(); }
  W3Client(const W3Client&) = delete;
  W3Client& operator=(const W3Client&) = delete;

  // Splits `url` and connects; a user name or password in the URL serves when none is given.
  bool ConnectUrl(const std::string& url, const std::string& user, const std::string& password,
                  const std::string& userAgent);
  // `port` 0 = the scheme's default.
  bool Connect(const std::string& host, unsigned port, const std::string& user, const std::string& password,
               UrlScheme scheme, const std::string& userAgent);

  void AddPostArgument(const std::string& name, const std::string& value, bool isFile = false);
  void ClearPostArguments() { m_postArguments.clear(); }
  void AddCookie(const std::string& name, const std::string& value);

  // Runs the request; remembers the path on success, drops the request handle on failure.
  bool Request(const std::string& objectPath, RequestKind kind = kGet, const std::string& referrer = "");
  // One InternetReadFile call into `buffer`; bytes read (0 on failure).
  unsigned long Response(void* buffer, unsigned long size);
  // HTTP status of the last request (0 when unknown).
  unsigned long StatusCode();
  void Close();

  // Time limit of connecting, sending and each wait for the answer, in milliseconds; applies
  // to the next Connect. A server that holds the connection without answering then fails
  // the request instead of keeping the upload thread forever.
  void SetTimeout(unsigned long milliseconds) { m_timeoutMs = milliseconds; }

  const std::string& LastObjectPath() const { return m_lastObjectPath; }

 protected:
  // Failures end here with the request's facts; the client itself records nothing.
  virtual void OnError(const char* what, const std::string& server, unsigned port, UrlScheme scheme,
                       const std::string& objectPath) {}

 private:
  bool Fail(const char* what, const std::string& objectPath);
  void ApplyTimeouts(HINTERNET handle) const;
  HINTERNET OpenRequest(const char* verb, const std::string& objectPath, const std::string& referrer);
  bool SendMultipart(HINTERNET request, const std::string& objectPath);
  bool SendForm(HINTERNET request, const std::string& objectPath);

  UniqueResource<InternetHandleTraits> m_internet, m_connection, m_request;
  std::string m_server, m_user, m_password, m_lastObjectPath;
  unsigned m_port = 0;
  UrlScheme m_scheme = UrlScheme::Http;
  std::vector<PostArgument> m_postArguments;
  std::vector<std::pair<std::string, std::string>> m_cookies;
  unsigned long m_timeoutMs = 30000;
};

}  // namespace vanto
