// The crash upload against the local publisher server (its crash endpoint parses the multipart
// form and saves the archive) and against a raw socket that records the request bytes.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "reporter/crash_upload.h"
#include "reporter/tests/test_corpus.h"
#include "reporter/tests/zip_test_util.h"
#include "reporter/upload_rules.h"
#include "reporter/w3client.h"
#include "reporter/zip_win32.h"

namespace vanto {
namespace {

// Returns "" for an unset variable, so callers such as HavePublisher treat an unset variable and
// an empty one alike.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A port nobody listens on: bound once, then released.
unsigned FreePort() {
  // Binding to port 0 lets the system choose a free loopback port, which getsockname reads back.
  // After closesocket the port is free but not reserved, so a test using it expects nobody to be
  // listening there.
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  int length = sizeof(address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  closesocket(s);
  return ntohs(address.sin_port);
}

// One-connection HTTP listener on 127.0.0.1: keeps the request bytes, sends a fixed answer.
class RawServer {
 public:
  // Binds to port 0 on loopback so the system picks the port, reads the port back for Port(), and
  // starts Serve on its own thread. The backlog of 1 matches the single connection Serve accepts.
  explicit RawServer(std::string answer) : m_answer(std::move(answer)) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(m_listener, 1);
    int length = sizeof(address);
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  // join waits for Serve, or for the empty thread left by Request. Serve ends within its select
  // wait and receive timeout even if no client ever connects.
  ~RawServer() {
    closesocket(m_listener);
    m_thread.join();
  }
  unsigned Port() const { return m_port; }
  // Waits for the request to be complete (bounded).
  std::string Request() {
    // Joining first makes m_request complete and no longer written by Serve. The empty thread put
    // in its place keeps the destructor's join valid.
    m_thread.join();
    m_thread = std::thread([] {});
    return m_request;
  }

 private:
  void Serve() {
    // Bounded: one connection, five seconds.
    fd_set set;
    FD_ZERO(&set);
    FD_SET(m_listener, &set);
    timeval wait{5, 0};
    // Winsock ignores select's first argument. Anything other than exactly one ready socket,
    // including the five-second timeout, ends Serve without reading.
    if (select(0, &set, nullptr, nullptr, &wait) != 1) return;
    SOCKET client = accept(m_listener, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    // The receive timeout keeps recv from blocking forever when the client sends less than it
    // announced.
    DWORD timeout = 5000;
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    char buffer[65536];
    // expected stays npos, so reading goes on, until both the header end and Content-Length have
    // been seen. Then the total is headers plus body: headers ending at offset 180 with
    // Content-Length 1000 give 180 + 4 + 1000 = 1184 bytes.
    std::size_t expected = std::string::npos;
    while (m_request.size() < expected) {
      int n = recv(client, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      m_request.append(buffer, n);
      std::size_t headerEnd = m_request.find("\r\n\r\n");
      std::size_t lengthAt = m_request.find("Content-Length: ");
      if (headerEnd != std::string::npos && lengthAt != std::string::npos)
        expected = headerEnd + 4 + std::strtoul(m_request.c_str() + lengthAt + 16, nullptr, 10);
    }
    // The answer goes out only after the full request has arrived or the client stopped sending;
    // shutdown then ends both directions before the socket closes.
    send(client, m_answer.data(), static_cast<int>(m_answer.size()), 0);
    shutdown(client, SD_BOTH);
    closesocket(client);
  }

  std::string m_answer;
  SOCKET m_listener;
  unsigned m_port = 0;
  std::thread m_thread;
  std::string m_request;
};

// Fixture for the upload tests. Each test gets its own folder holding the archive and Servers.ini,
// and the publisher-backed tests share the server's root directory and its faults file.
class CrashUploadTest : public ::testing::Test {
 protected:
  // Winsock must be started once before FreePort and RawServer create sockets.
  static void SetUpTestSuite() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  void SetUp() override {
    // An empty root means the publisher server is not running. The publisher tests then skip, and
    // SetFaults writes nothing.
    publisherRoot = Env("VANTO_PUBLISHER_ROOT_WIN");
    folder = testing::TestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The trailing separator lets callers append file names directly, as WriteServers and
    // MakeArchive do.
    folder += "\\";
    // Clears any fault that an earlier test left in the shared faults.txt.
    SetFaults("");
  }
  bool HavePublisher() const { return !publisherRoot.empty(); }
  void WriteServers(const std::string& first, const std::string& second) {
    // Servers.ini goes into the folder that MakeRequest sets as programFolder. An empty argument
    // leaves that server's entry blank.
    std::ofstream ini(folder + "Servers.ini", std::ios::trunc);
    ini << "[Servers]\r\nCrashServer1=" << first << "\r\nCrashServer2=" << second << "\r\n";
  }
  void UsePublisher() {
    // The second server is the first entry of the comma-separated mirror list, so "8101,8102"
    // gives port 8101. Without a comma, find returns npos and the whole string is used.
    std::string mirrors = Env("VANTO_PUBLISHER_MIRRORS");
    WriteServers("http://127.0.0.1:" + Env("VANTO_PUBLISHER_PORT"),
                 "http://127.0.0.1:" + mirrors.substr(0, mirrors.find(',')));
  }
  void SetFaults(const std::string& line) {
    // The file is truncated each time, so it holds only the newest fault line; "" leaves one empty
    // line.
    if (HavePublisher()) std::ofstream(publisherRoot + "\\faults.txt", std::ios::trunc) << line << "\n";
  }
  // A small crash archive; returns its path.
  std::string MakeArchive(const std::string& name) {
    // The dump and log bytes are also saved as dump.expected and info.expected, so
    // CheckWithReaders can compare the extracted entries with them.
    std::string path = folder + name;
    HZIP zip = CreateZip(const_cast<char*>(path.c_str()), 0, ZIP_FILENAME);
    std::vector<std::uint8_t> dump = testing::DumpLikeBinary(60000, 1), log = testing::LogText(30000, 2);
    ZipAdd(zip, "dump.dmp", dump.data(), static_cast<unsigned>(dump.size()), ZIP_MEMORY);
    ZipAdd(zip, "info.txt", log.data(), static_cast<unsigned>(log.size()), ZIP_MEMORY);
    CloseZip(zip);
    testing::WriteWholeFile(folder + "dump.expected", dump);
    testing::WriteWholeFile(folder + "info.expected", log);
    return path;
  }
  CrashUploadRequest MakeRequest(const std::string& archive) {
    CrashUploadRequest request;
    request.archivePath = archive;
    request.smallInfo = "Access violation at 0x0040A1B2 (读取 0x00000000)";
    request.attachText = "a b 联系我: player@example.com";
    request.programFolder = folder;
    request.timeoutMs = 3000;
    return request;
  }
  std::string CrashFolder(int bug) const { return publisherRoot + "\\crash\\" + std::to_string(bug) + "\\"; }

  std::string publisherRoot, folder;
};

TEST_F(CrashUploadTest, ArchiveAndQueryArriveIntactAtTheServer) {
  if (!HavePublisher()) GTEST_SKIP() << "runs inside the publisher server";
  UsePublisher();
  std::string archive = MakeArchive("crash12_31_23_59.zip");
  CrashUploadRequest request = MakeRequest(archive);
  int bug = UploadCrashReport(request);
  ASSERT_GT(bug, 1000);
  std::string saved = CrashFolder(bug);
  // The server records the multipart filename, which is the archive's full local path, not its
  // bare name.
  EXPECT_EQ(testing::ReadTextFile(saved + "filename.txt"), archive);  // the full local path as the part's filename
  EXPECT_TRUE(testing::ReadWholeFile(saved + "crash12_31_23_59.zip") == testing::ReadWholeFile(archive));
  // query.txt lists the query parameters one per line, so the non-ASCII description and the attach
  // text must arrive unchanged; version is sent empty.
  EXPECT_EQ(testing::ReadTextFile(saved + "query.txt"), "action=upfiles\nshort_desc=" + request.smallInfo +
                                               "\nattach_text=" + request.attachText + "\nversion=\n");
  // The body the server received, byte for byte.
  std::string body = BuildMultipartBody({{"f[]", archive, true}}, [](const std::string& path, std::string& out) {
    std::vector<std::uint8_t> bytes = testing::ReadWholeFile(path);
    out.append(bytes.begin(), bytes.end());
  });
  // Rebuilding the body from the same archive with BuildMultipartBody must give exactly the bytes
  // the server saved as request.bin.
  EXPECT_EQ(testing::ReadTextFile(saved + "request.bin"), body);
  // The saved copy must also pass the independent readers with both entries intact.
  EXPECT_EQ(testing::CheckWithReaders(saved + "crash12_31_23_59.zip", {{"dump.dmp", folder + "dump.expected"},
                                                                       {"info.txt", folder + "info.expected"}}),
            "");
}

TEST_F(CrashUploadTest, OverHttpsWithTheCertificateChecked) {
  if (!HavePublisher()) GTEST_SKIP() << "runs inside the publisher server";
  // This is an assertion, not a skip: with the publisher running, a missing TLS port counts as a
  // failure.
  ASSERT_FALSE(Env("VANTO_PUBLISHER_TLS_PORT").empty()) << "the server has no HTTPS ports";
  const std::string secure = "https://127.0.0.1:" + Env("VANTO_PUBLISHER_TLS_PORT");
  // Both servers are the HTTPS endpoint, so a refused certificate cannot be bypassed through the
  // second server.
  WriteServers(secure, secure);
  std::string archive = MakeArchive("crash01_02_03_04.zip");
  int bug = UploadCrashReport(MakeRequest(archive));
  ASSERT_GT(bug, 1000);
  EXPECT_TRUE(testing::ReadWholeFile(CrashFolder(bug) + "crash01_02_03_04.zip") == testing::ReadWholeFile(archive));
  // A certificate that does not hold: nothing is sent, the upload fails.
  for (const char* fault : {"tls=wrongname", "tls=unknownca"}) {
    // Each fault makes the server present a certificate with the wrong name or an unknown issuer,
    // and the upload must then return -1.
    SetFaults(fault);
    EXPECT_EQ(UploadCrashReport(MakeRequest(archive)), -1) << fault;
  }
  SetFaults("");
  // The next success getting exactly bug + 1 shows that the two refused uploads were never given a
  // number.
  EXPECT_EQ(UploadCrashReport(MakeRequest(archive)), bug + 1);  // the refused ones got no number
}

TEST_F(CrashUploadTest, CodePage1258UsesTheSecondServer) {
  if (!HavePublisher()) GTEST_SKIP() << "runs inside the publisher server";
  UsePublisher();
  CrashUploadRequest request = MakeRequest(MakeArchive("vn.zip"));
  // With code page 1258 the request is expected in the log as mirror1, the second server. With 950
  // it is expected as main.
  request.codePage = 1258;
  request.smallInfo = "x";
  request.attachText = "";
  EXPECT_GT(UploadCrashReport(request), 1000);
  // requests.log accumulates across uploads, so each check looks for its line anywhere in the log.
  std::string log = testing::ReadTextFile(publisherRoot + "\\requests.log");
  EXPECT_NE(log.find("mirror1 POST /crash/crash_upload.asp?action=upfiles&short_desc=x&attach_text=&version=\n"),
            std::string::npos)
      << log;
  request.codePage = 950;
  EXPECT_GT(UploadCrashReport(request), 1000);
  log = testing::ReadTextFile(publisherRoot + "\\requests.log");
  EXPECT_NE(log.find("main POST /crash/crash_upload.asp?action=upfiles&short_desc=x&attach_text=&version=\n"),
            std::string::npos);
}

TEST_F(CrashUploadTest, LongShortDescriptionCutsThePath) {
  if (!HavePublisher()) GTEST_SKIP() << "runs inside the publisher server";
  UsePublisher();
  CrashUploadRequest request = MakeRequest(MakeArchive("long.zip"));
  // A 1023-character description makes the request path longer than kMaxUploadPathLength, and the
  // uploader must cut it to exactly that length.
  request.smallInfo = std::string(1023, '#');
  EXPECT_GT(UploadCrashReport(request), 1000);
  std::string log = testing::ReadTextFile(publisherRoot + "\\requests.log");
  // rfind takes the newest main request. Offset 10 skips "main POST ", and the substring runs to
  // the end of that line.
  std::size_t at = log.rfind("main POST ");
  ASSERT_NE(at, std::string::npos);
  std::string path = log.substr(at + 10, log.find('\n', at) - at - 10);
  EXPECT_EQ(path.size(), kMaxUploadPathLength);
}

TEST_F(CrashUploadTest, FailedUploadsGiveMinusOneWithoutHanging) {
  if (!HavePublisher()) GTEST_SKIP() << "runs inside the publisher server";
  std::string archive = MakeArchive("fail.zip");
  CrashUploadRequest request = MakeRequest(archive);
  // A shorter timeout keeps each faulty upload well inside the 12-second bound checked below.
  request.timeoutMs = 1500;
  // Nobody listening.
  WriteServers("http://127.0.0.1:" + std::to_string(FreePort()), "");
  EXPECT_EQ(UploadCrashReport(request), -1);
  UsePublisher();
  // Each fault makes the crash endpoint misbehave in its own way. Whatever it does, the upload
  // must give -1 and return in under 12 seconds.
  for (const char* fault : {"garbage", "nobar", "refuse", "500", "hold:20"}) {
    SetFaults(std::string("/crash/crash_upload.asp=") + fault);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(UploadCrashReport(request), -1) << fault;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 12.0) << fault;
  }
  SetFaults("");
  // A failed attempt leaves the archive usable, so the same request succeeds once the faults are
  // cleared.
  EXPECT_GT(UploadCrashReport(request), 1000);  // the same archive goes through afterwards
}

TEST_F(CrashUploadTest, ThreadReportsTheBugNumber) {
  if (!HavePublisher()) GTEST_SKIP() << "runs inside the publisher server";
  UsePublisher();
  CrashUploadJob job;
  job.request = MakeRequest(MakeArchive("thread.zip"));
  // CrashUploadThreadProc gets the job through its parameter and leaves the result in
  // job.bugNumber. The 20-second wait keeps the job alive while the thread uses it.
  HANDLE thread = CreateThread(nullptr, 0, CrashUploadThreadProc, &job, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  ResumeThread(thread);
  EXPECT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
  // Starting at 1 keeps a failed GetExitCodeThread from passing the zero check.
  DWORD code = 1;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  EXPECT_EQ(code, 0u);
  EXPECT_GT(job.bugNumber, 1000);
}

TEST_F(CrashUploadTest, RequestLineAndHeadersOnTheWire) {
  // The fixed HTTP/1.0 reply carries SN=4321 in its body, and the uploader must return that number
  // as the bug number.
  RawServer server("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nSN=4321|OK");
  WriteServers("http://127.0.0.1:" + std::to_string(server.Port()), "");
  std::string archive = MakeArchive("wire.zip");
  CrashUploadRequest request = MakeRequest(archive);
  request.smallInfo = "s";
  // The space in the attach text must reach the wire as %20 in the query.
  request.attachText = "a b";
  EXPECT_EQ(UploadCrashReport(request), 4321);
  std::string wire = server.Request();
  EXPECT_EQ(wire.rfind("POST /crash/crash_upload.asp?action=upfiles&short_desc=s&attach_text=a%20b&version= HTTP/1.0\r\n", 0), 0u)
      << wire.substr(0, 200);
  // Keeping the CRLF that ends the last header lets every header be found in the form
  // "\r\n<header>\r\n".
  std::string headers = wire.substr(0, wire.find("\r\n\r\n") + 2);
  EXPECT_NE(headers.find("\r\nAccept: */*\r\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("\r\nContent-Type: multipart/form-data; boundary=--MULTI-PARTS-FORM-DATA-BOUNDARY\r\n"),
            std::string::npos);
  EXPECT_NE(headers.find("\r\nUser-Agent: Mozilla/4.0 (compatible; )\r\n"), std::string::npos);
  std::string body = wire.substr(wire.find("\r\n\r\n") + 4);
  // Content-Length must equal the number of body bytes that actually arrived after the blank line.
  EXPECT_NE(headers.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
  // The body starts with two dashes and the boundary, then the part header naming the full local
  // path, then the archive itself, which begins with the local header signature "PK\x03\x04".
  EXPECT_EQ(body.rfind("----MULTI-PARTS-FORM-DATA-BOUNDARY\r\nContent-Disposition: form-data; name=\"f[]\"; filename=\"" +
                           archive + "\"\r\n\r\nPK\x03\x04",
                       0),
            0u);
  // The last 40 bytes are: CRLF (2), the closing delimiter of "--" (2), the 32-character boundary
  // and "--" (2), then a final CRLF (2), so 2 + 2 + 32 + 2 + 2 = 40.
  EXPECT_EQ(body.substr(body.size() - 40), "\r\n----MULTI-PARTS-FORM-DATA-BOUNDARY--\r\n");
}

TEST_F(CrashUploadTest, W3ClientRefusesRequestsWithoutAConnection) {
  // A client that never connected must refuse to send, return no response bytes and reject a URL
  // that has no host.
  W3Client client;
  EXPECT_FALSE(client.Request("/x", W3Client::kPostMultipart));
  char buffer[16];
  EXPECT_EQ(client.Response(buffer, sizeof(buffer)), 0u);
  EXPECT_FALSE(client.ConnectUrl("http://", "", "", "agent"));
}

}  // namespace
}  // namespace vanto
