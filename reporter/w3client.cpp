/*
 * Wraps WinINet's chain of session, connection and request handles. Connect opens the session and
 * the connection, and Request opens a request on that connection and sends a GET, a form POST or a
 * multipart POST. Response and StatusCode then read from the request handle that the last
 * successful Request left behind. Every failure goes through Fail, which passes the current
 * server, port, scheme and path to the overridable OnError and returns false. Post arguments and
 * cookies persist across requests, so each later request sends them again, and timeouts are
 * applied as each handle is created.
 */
#include "reporter/w3client.h"

#include <cstdio>

namespace vanto {

namespace {

// HttpOpenRequestA takes this list up to its terminating null.
const char* const kAcceptTypes[] = {"*/*", nullptr};

// Appends a file's bytes in pieces of 1024; a file that cannot be opened adds nothing.
void AppendFileBytes(const std::string& path, std::string& body) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  UniqueFile holder(file);
  char piece[1024];
  // Stops on a read error or on a zero-byte read, which marks end of file; an error mid-file
  // leaves the bytes read so far in the body.
  DWORD read = 0;
  while (ReadFile(file, piece, sizeof(piece), &read, nullptr) && read > 0) body.append(piece, read);
}

}  // namespace

void W3Client::ApplyTimeouts(HINTERNET handle) const {
  // Set on every level: some WinINet versions copy them down to new handles, others do not.
  DWORD timeout = m_timeoutMs;
  // All three limits get the same value.
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
    InternetSetOptionA(handle, option, &timeout, sizeof(timeout));
}

// Returns false so that callers can write `return Fail(...)` in one step.
bool W3Client::Fail(const char* what, const std::string& objectPath) {
  OnError(what, m_server, m_port, m_scheme, objectPath);
  return false;
}

bool W3Client::ConnectUrl(const std::string& url, const std::string& user, const std::string& password,
                          const std::string& userAgent) {
  UrlParts parts;
  if (!ParseUrl(url, &parts)) return Fail("connect failed...", "");
  // Arguments take precedence; the URL's user or password is used only where the argument is
  // empty.
  return Connect(parts.host, parts.port, user.empty() ? parts.user : user, password.empty() ? parts.password : password,
                 parts.scheme, userAgent);
}

bool W3Client::Connect(const std::string& host, unsigned port, const std::string& user, const std::string& password,
                       UrlScheme scheme, const std::string& userAgent) {
  // Releases the old handles first, so no request or connection to the previous server outlives
  // the fields that now describe the new one.
  Close();
  m_server = host;
  m_user = user;
  m_password = password;
  m_scheme = scheme;
  m_port = port ? port : DefaultPort(scheme);
  m_internet.Reset(InternetOpenA(userAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!m_internet) return Fail("open internet failed...", "");
  ApplyTimeouts(m_internet.Get());
  bool ftp = scheme == UrlScheme::Ftp;
  // Empty credentials are passed as null, so WinINet applies its own defaults; FTP uses passive
  // mode.
  m_connection.Reset(InternetConnectA(m_internet.Get(), host.c_str(), static_cast<INTERNET_PORT>(m_port),
                                      user.empty() ? nullptr : user.c_str(), password.empty() ? nullptr : password.c_str(),
                                      ftp ? INTERNET_SERVICE_FTP : INTERNET_SERVICE_HTTP,
                                      ftp ? INTERNET_FLAG_PASSIVE : 0, 0));
  if (!m_connection) return Fail("connect failed...", "");
  ApplyTimeouts(m_connection.Get());
  if (InternetAttemptConnect(0) != ERROR_SUCCESS) return Fail("connect failed...", "");
  return true;
}

void W3Client::AddPostArgument(const std::string& name, const std::string& value, bool isFile) {
  m_postArguments.push_back({name, value, isFile});
}

// Duplicate names are kept, and every cookie is set again on each request.
void W3Client::AddCookie(const std::string& name, const std::string& value) { m_cookies.emplace_back(name, value); }

HINTERNET W3Client::OpenRequest(const char* verb, const std::string& objectPath, const std::string& referrer) {
  DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_FORMS_SUBMIT;
  if (m_scheme == UrlScheme::Https) flags |= INTERNET_FLAG_SECURE;
  HINTERNET request = HttpOpenRequestA(m_connection.Get(), verb, objectPath.c_str(), "HTTP/1.0",
                                       referrer.empty() ? nullptr : referrer.c_str(),
                                       const_cast<const char**>(kAcceptTypes), flags, 0);
  if (!request) return nullptr;
  ApplyTimeouts(request);
  if (!HttpAddRequestHeadersA(request, "Accept: */*\r\n", static_cast<DWORD>(-1),
                              HTTP_ADDREQ_FLAG_REPLACE | HTTP_ADDREQ_FLAG_ADD)) {
    // The request is not yet owned by m_request, so it is closed here. Request then reports its
    // own failure as well, so OnError is called twice.
    InternetCloseHandle(request);
    Fail("additional header failed...", objectPath);
    return nullptr;
  }
  std::string cookieUrl = CookieUrl(m_scheme, m_server, m_port, objectPath);
  for (const auto& [name, value] : m_cookies) {
    if (!InternetSetCookieA(cookieUrl.c_str(), name.c_str(), value.c_str())) {
      InternetCloseHandle(request);
      Fail("add cookie failed...", objectPath);
      return nullptr;
    }
  }
  return request;
}

bool W3Client::SendMultipart(HINTERNET request, const std::string& objectPath) {
  // ADD_IF_NEW leaves any Content-Type that is already set in place.
  std::string contentType = std::string("Content-Type: multipart/form-data; boundary=") + kMultipartBoundary + "\r\n";
  if (!HttpAddRequestHeadersA(request, contentType.c_str(), static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW))
    return Fail("additional header failed...", objectPath);
  // The whole body, including all file contents, is built in memory before sending.
  std::string body = BuildMultipartBody(m_postArguments, AppendFileBytes);
  char length[64];
  std::snprintf(length, sizeof(length), "Content-Length: %u\r\n", static_cast<unsigned>(body.size()));
  if (!HttpAddRequestHeadersA(request, length, static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW))
    return Fail("additional header failed...", objectPath);
  // Starts the request with no body buffer; the body then follows through InternetWriteFile.
  INTERNET_BUFFERSA buffers{};
  buffers.dwStructSize = sizeof(buffers);
  if (!HttpSendRequestExA(request, &buffers, nullptr, HSR_INITIATE, 0)) return Fail("request failed...", objectPath);
  std::size_t sent = 0;
  while (sent < body.size()) {
    DWORD written = 0;
    // Writes at most 1 MiB per call: a 2.5 MiB body takes three writes when each is accepted in
    // full. A zero-byte write counts as failure, which keeps the loop from spinning.
    DWORD piece = static_cast<DWORD>(std::min<std::size_t>(body.size() - sent, 1 << 20));
    if (!InternetWriteFile(request, body.data() + sent, piece, &written) || written == 0)
      return Fail("request failed...", objectPath);
    sent += written;
  }
  // Ends the send, after which the response can be read.
  if (!HttpEndRequestA(request, nullptr, HSR_INITIATE, 0)) return Fail("request failed...", objectPath);
  return true;
}

// Names and values are joined with '=' and '&' as they are, without encoding. The file flag is not
// consulted, so a file argument sends its path as the value.
bool W3Client::SendForm(HINTERNET request, const std::string& objectPath) {
  std::string body;
  for (const PostArgument& a : m_postArguments) {
    if (!body.empty()) body += '&';
    body += a.name + "=" + a.value;
  }
  const char* header = "Content-Type: application/x-www-form-urlencoded\r\n";
  // An empty body is sent as a null pointer with length 0.
  if (!HttpSendRequestA(request, header, static_cast<DWORD>(-1), body.empty() ? nullptr : &body[0],
                        static_cast<DWORD>(body.size()))) {
    // "The connection with the server was reset" after the request went out still delivered it.
    if (GetLastError() != 12168) return Fail("request failed...", objectPath);
  }
  return true;
}

bool W3Client::Request(const std::string& objectPath, RequestKind kind, const std::string& referrer) {
  if (!m_connection) return Fail("handle not opened...", objectPath);
  // Drops the previous request first, so a failed Request leaves no handle and Response then
  // reports "handle not opened".
  m_request.Reset();
  // kPost and kPostMultipart both use POST.
  const char* verb = kind == kGet ? "GET" : "POST";
  HINTERNET request = OpenRequest(verb, objectPath, referrer);
  if (!request) return Fail("request failed...", objectPath);
  // From here, m_request owns the handle, so every failure path below releases it.
  m_request.Reset(request);
  bool ok;
  if (kind == kPostMultipart) {
    ok = SendMultipart(request, objectPath);
  } else if (kind == kPost) {
    ok = SendForm(request, objectPath);
  } else {
    // Fail returns false, so this yields false only after reporting.
    ok = HttpSendRequestA(request, nullptr, 0, nullptr, 0) || Fail("request failed...", objectPath);
  }
  if (!ok) {
    m_request.Reset();
    return false;
  }
  // Updated only on success; Response and StatusCode report failures with this path.
  m_lastObjectPath = objectPath;
  return true;
}

unsigned long W3Client::Response(void* buffer, unsigned long size) {
  if (!m_request) {
    Fail("handle not opened...", m_lastObjectPath);
    return 0;
  }
  DWORD read = 0;
  // True with 0 bytes read marks the end of the response; because a failure also returns 0, the
  // caller can tell the two apart only through OnError.
  if (!InternetReadFile(m_request.Get(), buffer, size, &read)) {
    Fail("response failed...", m_lastObjectPath);
    return 0;
  }
  return read;
}

unsigned long W3Client::StatusCode() {
  // Without a request, returns 0 without reporting, unlike Response.
  if (!m_request) return 0;
  DWORD status = 0, size = sizeof(status);
  if (!HttpQueryInfoA(m_request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
    Fail("query status code failed...", m_lastObjectPath);
    return 0;
  }
  return status;
}

void W3Client::Close() {
  // Closes child handles before their parents.
  m_request.Reset();
  m_connection.Reset();
  m_internet.Reset();
}

}  // namespace vanto
