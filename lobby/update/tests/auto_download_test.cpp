// CAutoDownload against the local publisher server under Wine.
#include "lobby/update/auto_download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "lobby/update/tests/publisher_env.h"

namespace vanto {
namespace {

using test::FileExists;
using test::Publisher;
using test::ReadWholeFile;

// Each test starts with a fresh folder and no server faults. Record collects every status the
// callback sees and can ask for a cancel once a chosen status has been seen a chosen number of
// times.
class AutoDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fails at once when the publisher server is not reachable, since every test fetches from it.
    ASSERT_TRUE(Publisher::Get().Available()) << "run inside tools/publisher_server.py";
    m_folder = test::FreshFolder("auto_download_files");
    m_target = m_folder + "file.bin";
    // Clears the server's fault list so that faults set by an earlier test do not carry over.
    Publisher::Get().SetFaults("");
  }

  // Downloads `path` of the main port synchronously; the events reach `events`.
  int Fetch(CAutoDownload& download, const std::string& path, AutoDownloadCallback callback = Record) {
    // EXPECT rather than ASSERT lets the helper still return the status, which the caller then
    // compares.
    EXPECT_TRUE(download.Start(Publisher::Get().Url(path).c_str(), m_target.c_str(), this, callback));
    EXPECT_TRUE(download.Run(true));
    return download.GetStatus();
  }

  // The callback gets `this` as its context; a true return asks the download to cancel.
  static int Record(void* self, CAutoDownload* download) {
    auto* test = static_cast<AutoDownloadTest*>(self);
    test->m_events.push_back(download->GetStatus());
    EXPECT_EQ(download->GetPhase(), PhaseOfStatus(download->GetStatus()));
    // Cancels only at the m_cancelAfter-th event with status m_cancelAt: with
    // kDownloadTransferring and 4 it cancels on the fourth block. The default of -1 matches no
    // status.
    return test->m_cancelAt == download->GetStatus() && ++test->m_seenCancelStatus >= test->m_cancelAfter;
  }

  bool Saw(int status) const {
    for (int event : m_events)
      if (event == status) return true;
    return false;
  }

  std::string m_folder, m_target;
  std::vector<int> m_events;
  int m_cancelAt = -1, m_cancelAfter = 1, m_seenCancelStatus = 0;
};

TEST_F(AutoDownloadTest, WholeFileWithLength) {
  CAutoDownload download;
  EXPECT_EQ(Fetch(download, "/gen/50000.bin"), kDownloadComplete);
  EXPECT_EQ(download.GetPhase(), kPhaseFinished);
  bool known = false;
  DWORD total = 0, received = 0;
  // Every output pointer is filled; the server sent a Content-Length, so the size is known.
  download.GetSizeInfo(&known, &total, &received);
  EXPECT_TRUE(known);
  EXPECT_EQ(total, 50000u);
  EXPECT_EQ(received, 50000u);
  EXPECT_EQ(ReadWholeFile(m_target), test::GeneratedBytes(50000));
  // The events in their order: accepted, worker created, answer 200, blocks, complete.
  ASSERT_GE(m_events.size(), 5u);
  EXPECT_EQ(m_events[0], kDownloadAccepted);
  EXPECT_EQ(m_events[1], kDownloadThreadCreated);
  EXPECT_TRUE(Saw(kDownloadStatusOk));
  EXPECT_EQ(m_events.back(), kDownloadComplete);
  // Apart from repeated block events, no status is reported twice in a row.
  for (size_t i = 1; i < m_events.size(); ++i)
    if (m_events[i] != kDownloadTransferring) EXPECT_NE(m_events[i], m_events[i - 1]) << i;
  // The URL parts as Start cracked them.
  EXPECT_STREQ(download.GetUrl(), Publisher::Get().Url("/gen/50000.bin").c_str());
  EXPECT_EQ(download.GetHostName(), "127.0.0.1");
  EXPECT_EQ(download.GetUrlPath(), "/gen/50000.bin");
  EXPECT_EQ(download.GetScheme(), INTERNET_SCHEME_HTTP);
}

// A plain HTTPS download first, then three certificate faults served by the same server.
TEST_F(AutoDownloadTest, HttpsWithTheCertificateChecked) {
  ASSERT_TRUE(Publisher::Get().HasTls()) << "the server has no HTTPS ports (tools/test-ca.sh)";
  CAutoDownload download;
  const std::string url = Publisher::Get().SecureUrl("/gen/50000.bin");
  // A download may run with no callback and no context.
  ASSERT_TRUE(download.Start(url.c_str(), m_target.c_str(), nullptr, nullptr));
  EXPECT_EQ(download.GetScheme(), INTERNET_SCHEME_HTTPS);
  // Without a port in the URL, cracking picks the HTTPS port.
  CAutoDownload defaults;
  // This object is only started, never run, so the host is not contacted.
  ASSERT_TRUE(defaults.Start("https://update.example/VantoGame.zip", m_target.c_str(), nullptr, nullptr));
  EXPECT_EQ(defaults.GetPort(), INTERNET_DEFAULT_HTTPS_PORT);
  ASSERT_TRUE(download.Run(true));
  EXPECT_EQ(download.GetStatus(), kDownloadComplete);
  EXPECT_EQ(ReadWholeFile(m_target), test::GeneratedBytes(50000));

  // A certificate that does not hold is a failed download: the send fails, nothing is kept.
  struct Case { const char* mode; std::vector<DWORD> errors; } cases[] = {
      {"wrongname", {ERROR_INTERNET_SEC_CERT_CN_INVALID}},
      {"unknownca", {ERROR_INTERNET_INVALID_CA, ERROR_INTERNET_SEC_CERT_ERRORS}},
      {"expired", {ERROR_INTERNET_SEC_CERT_DATE_INVALID, ERROR_INTERNET_SEC_CERT_ERRORS}},
  };
  for (const Case& c : cases) {
    Publisher::Get().SetFaults(std::string("tls=") + c.mode + "\n");
    // Reset lets the same object start again for each certificate mode.
    download.Reset();
    ASSERT_TRUE(download.Start(url.c_str(), m_target.c_str(), nullptr, nullptr));
    ASSERT_TRUE(download.Run(true));
    EXPECT_EQ(download.GetStatus(), kDownloadSendFailed) << c.mode;
    // For two of the modes, either of two WinINet errors is accepted.
    EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), download.GetInternetError()), c.errors.end())
        << c.mode << ": error " << download.GetInternetError();
    // Nothing of the body reaches the target.
    EXPECT_EQ(ReadWholeFile(m_target), "") << c.mode;
  }
}

TEST_F(AutoDownloadTest, QueryBelongsToThePath) {
  CAutoDownload download;
  // The query string stays part of the request path.
  EXPECT_EQ(Fetch(download, "/gen/100.bin?a=1&b=2"), kDownloadComplete);
  EXPECT_EQ(download.GetUrlPath(), "/gen/100.bin?a=1&b=2");
}

TEST_F(AutoDownloadTest, WithoutContentLength) {
  // The server leaves out Content-Length for this file.
  Publisher::Get().SetFaults("/gen/30000.bin=nolength\n");
  CAutoDownload download;
  EXPECT_EQ(Fetch(download, "/gen/30000.bin"), kDownloadComplete);
  bool known = true;
  // The outputs are seeded with other values so the test sees GetSizeInfo write unknown and 0.
  DWORD total = 1, received = 0;
  download.GetSizeInfo(&known, &total, &received);
  EXPECT_FALSE(known);
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(received, 30000u);
  EXPECT_EQ(ReadWholeFile(m_target), test::GeneratedBytes(30000));
}

TEST_F(AutoDownloadTest, ServerRefusals) {
  struct Case { const char* fault; int status; } cases[] = {
      {"404", kDownloadHttpError},
      {"500", kDownloadHttpError},
      {"401", kDownloadAuthRequired},
      {"407", kDownloadProxyAuthRequired},
  };
  for (const auto& c : cases) {
    // Each case makes the server answer this file with the given status code.
    Publisher::Get().SetFaults(std::string("/gen/1000.bin=") + c.fault + "\n");
    CAutoDownload download;
    EXPECT_EQ(Fetch(download, "/gen/1000.bin"), c.status) << c.fault;
    EXPECT_EQ(download.GetPhase(), kPhaseFailed);
    // The file was created before the request and is left empty (and closed: it can go).
    EXPECT_TRUE(FileExists(m_target)) << c.fault;
    EXPECT_EQ(ReadWholeFile(m_target), "") << c.fault;
    EXPECT_TRUE(::DeleteFileA(m_target.c_str())) << c.fault;
  }
  CAutoDownload download;
  // A path the server does not serve also ends as a plain HTTP error.
  EXPECT_EQ(Fetch(download, "/no/such/file.zip"), kDownloadHttpError);
}

TEST_F(AutoDownloadTest, BodyCutOffIsAFailureNotACompleteFile) {
  // The server closes the connection before the whole body is sent.
  Publisher::Get().SetFaults("/gen/200000.bin=cut\n");
  CAutoDownload download;
  EXPECT_EQ(Fetch(download, "/gen/200000.bin"), kDownloadReadFailed);
  EXPECT_EQ(download.GetPhase(), kPhaseFailed);
  DWORD received = 0;
  // Null pointers are accepted for the values that are not wanted.
  download.GetSizeInfo(nullptr, nullptr, &received);
  EXPECT_LT(received, 200000u);
}

TEST_F(AutoDownloadTest, RejectedUrlsCreateNothing) {
  // Empty, unparsable, hostless and unknown-scheme URLs.
  const char* urls[] = {"", "not a url", "http://", "gopher//x", "unknown://host/file"};
  for (const char* url : urls) {
    CAutoDownload download;
    m_events.clear();
    EXPECT_FALSE(download.Start(url, m_target.c_str(), this, Record)) << url;
    EXPECT_EQ(download.GetStatus(), kDownloadRejected) << url;
    EXPECT_EQ(download.GetPhase(), kPhaseStarting) << url;
    // The callback still hears the rejection, exactly once, and nothing else.
    EXPECT_EQ(m_events, std::vector<int>{kDownloadRejected}) << url;
    EXPECT_FALSE(FileExists(m_target)) << url;
  }
  CAutoDownload download;
  // A valid URL with an empty target path is rejected too.
  EXPECT_FALSE(download.Start(Publisher::Get().Url("/gen/10.bin").c_str(), "", nullptr, nullptr));
  EXPECT_EQ(download.GetStatus(), kDownloadRejected);
}

TEST_F(AutoDownloadTest, LocalFileThatCannotBeCreated) {
  CAutoDownload download;
  // These folders do not exist, so creating the file fails.
  m_target = m_folder + "missing\\folder\\file.bin";
  EXPECT_EQ(Fetch(download, "/gen/10.bin"), kDownloadFileFailed);
  // rfind from position 0 is a prefix test: the text must start with this message and the path.
  EXPECT_EQ(download.GetErrorText().rfind("Failed in create local file: " + m_target + ", Error:", 0), 0u)
      << download.GetErrorText();
}

TEST_F(AutoDownloadTest, CancelBeforeTheBodyLeavesTheEmptyFile) {
  // Cancels at the worker's first event, before it resolves the host.
  m_cancelAt = kDownloadThreadCreated;
  CAutoDownload download;
  EXPECT_EQ(Fetch(download, "/gen/50000.bin"), kDownloadCancelled);
  EXPECT_EQ(download.GetPhase(), kPhaseFailed);
  EXPECT_TRUE(FileExists(m_target));
  EXPECT_EQ(ReadWholeFile(m_target), "");
}

TEST_F(AutoDownloadTest, CallbackCancellingDuringTheBodyDeletesThePartialFile) {
  // slowbody:5 slows the body enough that several block events arrive; the fourth one cancels.
  Publisher::Get().SetFaults("/gen/400000.bin=slowbody:5\n");
  m_cancelAt = kDownloadTransferring;
  m_cancelAfter = 4;
  CAutoDownload download;
  EXPECT_EQ(Fetch(download, "/gen/400000.bin"), kDownloadCancelled);
  EXPECT_FALSE(FileExists(m_target));
  DWORD received = 0;
  download.GetSizeInfo(nullptr, nullptr, &received);
  // Some, but not all, of the bytes arrived before the cancel.
  EXPECT_GT(received, 0u);
  EXPECT_LT(received, 400000u);
}

TEST_F(AutoDownloadTest, CancelFromTheOwnerDuringTheBody) {
  Publisher::Get().SetFaults("/gen/400000.bin=slowbody:20\n");
  CAutoDownload download;
  ASSERT_TRUE(download.Start(Publisher::Get().Url("/gen/400000.bin").c_str(), m_target.c_str(),
                             nullptr, nullptr));
  // Run(false) returns at once and leaves the worker running.
  ASSERT_TRUE(download.Run(false));
  DWORD received = 0;
  // Waits at most about five seconds for the first bytes.
  for (int i = 0; i < 500 && received == 0; ++i) {
    ::Sleep(10);
    download.GetSizeInfo(nullptr, nullptr, &received);
  }
  EXPECT_GT(received, 0u);
  download.Cancel();
  // Cancel only asks; this loop waits for the worker to reach an end phase.
  for (int i = 0; i < 500 && download.GetPhase() < kPhaseFinished; ++i) ::Sleep(10);
  EXPECT_EQ(download.GetStatus(), kDownloadCancelled);
  download.Reset();  // waits for the worker
  EXPECT_FALSE(FileExists(m_target));
  // The speed reads as zero or more after the cancel and the reset.
  EXPECT_GT(download.GetSpeed(), -1);
}

// A server that accepts the request and never answers: the transfer waiting for it ends soon
// after Cancel, not after WinINet's time-outs. Cancel may come again, and after the end.
TEST_F(AutoDownloadTest, CancelWhileTheServerNeverAnswers) {
  // The server keeps the request open without answering.
  Publisher::Get().SetFaults("/gen/101.bin=hold:60\n");
  CAutoDownload download;
  ASSERT_TRUE(download.Start(Publisher::Get().Url("/gen/101.bin").c_str(), m_target.c_str(),
                             this, Record));
  DWORD cancelled = 0;
  // A second thread cancels while Run blocks this one.
  std::thread user([&] {
    // Until the request has reached the server; the worker then waits for the answer.
    for (int i = 0; i < 1000 && Publisher::Get().Read("requests.log").find("/gen/101.bin") ==
                                    std::string::npos; ++i)
      ::Sleep(10);
    ::Sleep(100);
    // The tick is taken just before Cancel, which is then called twice in a row.
    cancelled = ::GetTickCount();
    download.Cancel();
    download.Cancel();
  });
  ASSERT_TRUE(download.Run(true));
  const DWORD ended = ::GetTickCount();
  user.join();
  // The tick difference is unsigned: Run must have ended within 5000 ms of the cancel.
  EXPECT_LT(ended - cancelled, 5000u);
  EXPECT_EQ(download.GetStatus(), kDownloadCancelled);
  EXPECT_EQ(m_events.back(), kDownloadCancelled);
  // Cancel after the end, then Reset, which puts the status back to 0.
  download.Cancel();
  download.Reset();
  EXPECT_EQ(download.GetStatus(), 0);
  // The same object serves the next file.
  EXPECT_EQ(Fetch(download, "/gen/2000.bin"), kDownloadComplete);
}

TEST_F(AutoDownloadTest, SpeedAndRemainingTimeDuringASlowBody) {
  // slowbody:20 pauses the body so that a speed can be measured.
  Publisher::Get().SetFaults("/gen/102400.bin=slowbody:20\n");
  CAutoDownload download;
  EXPECT_EQ(Fetch(download, "/gen/102400.bin"), kDownloadComplete);
  EXPECT_GT(download.GetSpeed(), 0);
  // 102400 × 1000 / 100 = 1024000 bytes per second, the speed of the whole file in exactly 100 ms.
  EXPECT_LT(download.GetSpeed(), 102400 * 1000 / 100);  // ten 20 ms pauses at least
  // Nothing remains once the body is complete.
  EXPECT_EQ(download.GetRemainingTime(), 0);
}

TEST_F(AutoDownloadTest, TimeOutWhileWorking) {
  Publisher::Get().SetFaults("/gen/100.bin=slow:1600\n");
  CAutoDownload download;
  // The time-out reads -1 before any is set.
  EXPECT_EQ(download.GetTimeOut(), -1);
  ASSERT_TRUE(download.Start(Publisher::Get().Url("/gen/100.bin").c_str(), m_target.c_str(), this, Record));
  // Set between Start and Run, while the server's slow:1600 fault delays the answer.
  download.SetTimeOut(1);
  ASSERT_TRUE(download.Run(true));
  EXPECT_EQ(download.GetStatus(), kDownloadTimedOut);
  EXPECT_EQ(download.GetPhase(), kPhaseFailed);
}

TEST_F(AutoDownloadTest, ResetBringsBackTheInitialFields) {
  CAutoDownload download;
  // Before any URL, the port is 80 and the scheme is -1.
  EXPECT_EQ(download.GetPort(), 80);
  EXPECT_EQ(download.GetScheme(), -1);
  EXPECT_EQ(Fetch(download, "/gen/1000.bin"), kDownloadComplete);
  // The server's port replaced the default.
  EXPECT_NE(download.GetPort(), 80);
  download.SetTimeOut(5);
  download.Reset();
  EXPECT_EQ(download.GetStatus(), 0);
  EXPECT_EQ(download.GetPhase(), kPhaseStarting);
  EXPECT_EQ(download.GetPort(), 80);
  EXPECT_EQ(download.GetScheme(), -1);
  EXPECT_EQ(download.GetTimeOut(), -1);
  EXPECT_STREQ(download.GetUrl(), "");
  bool known = true;
  DWORD total = 1, received = 1;
  download.GetSizeInfo(&known, &total, &received);
  EXPECT_FALSE(known);
  EXPECT_EQ(total + received, 0u);
  // The same object serves the next file.
  EXPECT_EQ(Fetch(download, "/gen/2000.bin"), kDownloadComplete);
  // The reused object writes the new file's bytes, not leftovers from the last file.
  EXPECT_EQ(ReadWholeFile(m_target), test::GeneratedBytes(2000));
}

// The trace window: a top-level window with the fixed title that receives WM_COPYDATA lines.
struct TraceWindow {
  // Checks the header words and the declared byte count of each WM_COPYDATA, then keeps the text
  // found 12 bytes in; other messages go to the default procedure.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_COPYDATA) {
      auto* data = reinterpret_cast<COPYDATASTRUCT*>(l);
      const DWORD* header = static_cast<const DWORD*>(data->lpData);
      EXPECT_EQ(header[0], 1u);
      EXPECT_EQ(header[1], 0u);
      EXPECT_EQ(header[2], 1u);
      const char* text = static_cast<const char*>(data->lpData) + 12;
      EXPECT_EQ(data->cbData, std::strlen(text) + 9);
      Lines().push_back(text);
      // TRUE tells the sender that the data was handled.
      return TRUE;
    }
    return ::DefWindowProcA(hwnd, msg, w, l);
  }
  static std::vector<std::string>& Lines() {
    // A function-local static shared by both runs; the test clears it before each one.
    static std::vector<std::string> lines;
    return lines;
  }
};

TEST_F(AutoDownloadTest, TraceLinesOnlyWhenSwitchedOn) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = TraceWindow::Proc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "AutoDownloadTraceTest";
  ::RegisterClassA(&wc);
  // Created with the fixed title from the comment above; its size and position do not matter.
  HWND window = ::CreateWindowA(wc.lpszClassName, "{74680574-FCAD-40bc-B9D7-3BED3B0EA4C2}", 0,
                                0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(window);
  // One run with tracing off and one with it on, both against the same window.
  for (bool on : {false, true}) {
    TraceWindow::Lines().clear();
    CAutoDownload download;
    download.SetTrace(on);
    ASSERT_TRUE(download.Start(Publisher::Get().Url("/gen/100.bin").c_str(), m_target.c_str(), nullptr, nullptr));
    ASSERT_TRUE(download.Run(false));
    // The worker sends to this thread: handle messages until it has ended.
    for (int i = 0; i < 1000 && download.GetPhase() < kPhaseFinished; ++i) {
      // PeekMessage delivers the worker's sent WM_COPYDATA to Proc; the 5 ms sleeps cap the wait
      // at about five seconds.
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
      ::Sleep(5);
    }
    EXPECT_EQ(download.GetStatus(), kDownloadComplete);
    if (!on) {
      // With tracing off, no line arrives.
      EXPECT_TRUE(TraceWindow::Lines().empty());
    } else {
      std::vector<std::string> expected = {"After InternetConnect", "After HttpOpenRequest",
                                           "After HttpSendRequest", "After HttpQueryInfo",
                                           "Get File Information"};
      // With tracing on, exactly these five lines arrive, in this order.
      EXPECT_EQ(TraceWindow::Lines(), expected);
    }
  }
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace vanto
