// The start-up catalogue download and version check against the three mirrors of the local
// publisher server.
#include "lobby/update/catalogue_check.h"

#include <gtest/gtest.h>

#include "lobby/update/tests/publisher_env.h"

namespace vanto {
namespace {

using test::FileExists;
using test::Publisher;
using test::ReadWholeFile;
using test::WriteWholeFile;

const char kRemote[] = "plmtest/VantoGame/VTConfig.ini";
const char kOldCatalogue[] = "[Version]\r\nNewVTZoru=1.0.4.6\r\n[Game1]\r\nName=old\r\n";

std::string Catalogue(const std::string& version) {
  return "[Version]\r\nNewVTZoru=" + version + "\r\n[Game1]\r\nName=new " + version + "\r\n";
}

class CatalogueCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Publisher::Get().Available()) << "run inside tools/publisher_server.py";
    Publisher::Get().SetFaults("");
    for (int i = 1; i <= 3; ++i) Publisher::Get().RemoveFromMirror(i, kRemote);
    m_folder = test::FreshFolder("catalogue_program");
    WriteWholeFile(m_folder + "VTConfig.ini", kOldCatalogue);
    m_mirrors.clear();
    for (int i = 1; i <= 3; ++i)
      m_mirrors.push_back(Publisher::Get().MirrorBase(i) + kCataloguePath);
  }

  UINT Check() {
    CAutoDownload download;
    UINT message = RunCatalogueDownload(m_folder, m_mirrors, "1.0.4.8", download, &m_version);
    EXPECT_FALSE(FileExists(m_folder + "VTConfig.ini.vt"));  // the temporary never survives
    return message;
  }

  // How often each mirror was asked for the catalogue since the log was last read.
  std::vector<int> MirrorRequests() {
    std::string log = Publisher::Get().Read("requests.log");
    std::vector<int> counts(3, 0);
    size_t from = m_logRead;
    for (size_t at = log.find('\n', from); at != std::string::npos; at = log.find('\n', from)) {
      std::string line = log.substr(from, at - from);
      for (int i = 0; i < 3; ++i)
        if (line.rfind("mirror" + std::to_string(i + 1) + " GET " + kCataloguePath, 0) == 0) ++counts[i];
      from = at + 1;
    }
    m_logRead = from;
    return counts;
  }

  std::string m_folder;
  std::vector<std::string> m_mirrors;
  CatalogueVersion m_version;
  size_t m_logRead = 0;
};

TEST_F(CatalogueCheckTest, CurrentAndNewerLobby) {
  struct Case { const char* announced; UINT message; } cases[] = {
      {"1.0.4.8", kMsgCatalogueCurrent},
      {"1.0.4.10", kMsgUpdateNeeded},
      {"1.0.5", kMsgCatalogueCurrent},
      {"2", kMsgCatalogueCurrent},
      {"1.1", kMsgCatalogueCurrent},
      {"1.0.4.9", kMsgUpdateNeeded},
  };
  for (const auto& c : cases) {
    Publisher::Get().PutOnMirror(1, kRemote, Catalogue(c.announced));
    EXPECT_EQ(Check(), c.message) << c.announced;
    EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), Catalogue(c.announced));
    EXPECT_EQ(m_version.announced, c.announced);
  }
  EXPECT_EQ(m_version.announcedKey, "00001.00000.00004.00009");
}

TEST_F(CatalogueCheckTest, NextMirrorAfterAFailedDownload) {
  MirrorRequests();
  // Mirror 1 has no file (404), mirror 2 is cut off, mirror 3 delivers.
  Publisher::Get().PutOnMirror(2, kRemote, Catalogue("1.0.4.8"));
  Publisher::Get().PutOnMirror(3, kRemote, Catalogue("1.0.4.12"));
  Publisher::Get().SetFaults(std::string("mirror2:") + kCataloguePath + "=cut\n");
  EXPECT_EQ(Check(), kMsgUpdateNeeded);
  EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), Catalogue("1.0.4.12"));
  EXPECT_EQ(MirrorRequests(), (std::vector<int>{1, 1, 1}));

  // A delivering first mirror: the others are not asked.
  Publisher::Get().PutOnMirror(1, kRemote, Catalogue("1.0.4.8"));
  EXPECT_EQ(Check(), kMsgCatalogueCurrent);
  EXPECT_EQ(MirrorRequests(), (std::vector<int>{1, 0, 0}));
}

// Mirror 1 accepts the request and never answers (a captive portal, a broken proxy): after the
// downloader's time-out the next mirror is asked, long before the held connection is given up.
TEST_F(CatalogueCheckTest, MirrorThatNeverAnswersGivesWayToTheNext) {
  MirrorRequests();
  Publisher::Get().PutOnMirror(1, kRemote, Catalogue("1.0.4.10"));
  Publisher::Get().PutOnMirror(2, kRemote, Catalogue("1.0.4.8"));
  Publisher::Get().SetFaults(std::string("mirror1:") + kCataloguePath + "=hold:100\n");
  const DWORD start = ::GetTickCount();
  EXPECT_EQ(Check(), kMsgCatalogueCurrent);
  EXPECT_LT(::GetTickCount() - start, 60000u);
  EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), Catalogue("1.0.4.8"));
  EXPECT_EQ(MirrorRequests(), (std::vector<int>{1, 1, 0}));
}

TEST_F(CatalogueCheckTest, InvalidCatalogueEndsTheLoopAndKeepsTheOldFile) {
  struct Case { const char* name; std::string content; const char* fault; } cases[] = {
      {"error page", "", "invalid"},
      {"empty file", "", ""},
      {"no section", "NewVTZoru=1.0.4.9\r\n", ""},
      {"no version key", "[Game1]\r\nName=x\r\n", ""},
      {"empty version", "[Version]\r\nNewVTZoru=\r\n", ""},
  };
  for (const auto& c : cases) {
    MirrorRequests();
    Publisher::Get().PutOnMirror(1, kRemote, c.content);
    Publisher::Get().PutOnMirror(2, kRemote, Catalogue("1.0.4.9"));
    Publisher::Get().SetFaults(*c.fault ? std::string("mirror1:") + kCataloguePath + "=" + c.fault + "\n" : "");
    EXPECT_EQ(Check(), kMsgCatalogueDownloadFailed) << c.name;
    EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), kOldCatalogue) << c.name;
    EXPECT_EQ(MirrorRequests(), (std::vector<int>{1, 0, 0})) << c.name;
  }
}

TEST_F(CatalogueCheckTest, NoMirrorDelivers) {
  Publisher::Get().SetFaults("*=404\n");
  EXPECT_EQ(Check(), kMsgCatalogueDownloadFailed);
  EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), kOldCatalogue);
  // Without a local catalogue nothing is created either.
  ::DeleteFileA((m_folder + "VTConfig.ini").c_str());
  EXPECT_EQ(Check(), kMsgCatalogueDownloadFailed);
  EXPECT_FALSE(FileExists(m_folder + "VTConfig.ini"));
}

TEST_F(CatalogueCheckTest, MirrorUrlsFromServersIni) {
  WriteWholeFile(m_folder + "Servers.ini",
                 "[Servers]\r\nCatalogueMirror1=" + Publisher::Get().MirrorBase(1) +
                     "\r\nCatalogueMirror2=" + Publisher::Get().MirrorBase(2) + "/\r\n" +
                     "CatalogueMirror3=" + Publisher::Get().MirrorBase(3) + "\r\n");
  EXPECT_EQ(CatalogueMirrorUrls(m_folder), m_mirrors);
}

// The worker answers the window with SendMessageA.
struct AnswerWindow {
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == kMsgCatalogueCurrent || msg == kMsgUpdateNeeded || msg == kMsgCatalogueDownloadFailed) {
      Answers().push_back(msg);
      return 0;
    }
    return ::DefWindowProcA(hwnd, msg, w, l);
  }
  static std::vector<UINT>& Answers() {
    static std::vector<UINT> answers;
    return answers;
  }
  static HWND Create() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "CatalogueAnswerTest";
    ::RegisterClassA(&wc);
    return ::CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                           wc.hInstance, nullptr);
  }
};

TEST_F(CatalogueCheckTest, WorkerSendsOneAnswerToTheWindow) {
  HWND window = AnswerWindow::Create();
  ASSERT_TRUE(window);
  Publisher::Get().PutOnMirror(1, kRemote, Catalogue("1.0.4.10"));
  AnswerWindow::Answers().clear();
  {
    CCatalogueWorker worker;
    ASSERT_TRUE(worker.Start(window, m_folder, m_mirrors, "1.0.4.8"));
    EXPECT_TRUE(worker.Wait());  // handles the sent answer while waiting
    EXPECT_EQ(worker.Version().announced, "1.0.4.10");
  }
  EXPECT_EQ(AnswerWindow::Answers(), std::vector<UINT>{kMsgUpdateNeeded});

  // A worker destroyed during a slow download ends without an answer.
  Publisher::Get().PutOnMirror(1, kRemote, Catalogue("1.0.4.8") + std::string(200000, ';'));
  Publisher::Get().SetFaults(std::string("mirror1:") + kCataloguePath + "=slowbody:50\n");
  AnswerWindow::Answers().clear();
  DWORD start = ::GetTickCount();
  {
    CCatalogueWorker worker;
    ASSERT_TRUE(worker.Start(window, m_folder, m_mirrors, "1.0.4.8"));
    ::Sleep(200);
  }
  EXPECT_LT(::GetTickCount() - start, 3000u);
  EXPECT_TRUE(AnswerWindow::Answers().empty());
  EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), Catalogue("1.0.4.10"));

  // Closing the lobby while a mirror holds the request without answering ends at once too.
  Publisher::Get().SetFaults(std::string("mirror1:") + kCataloguePath + "=hold:100\n");
  MirrorRequests();
  start = ::GetTickCount();
  {
    CCatalogueWorker worker;
    ASSERT_TRUE(worker.Start(window, m_folder, m_mirrors, "1.0.4.8"));
    for (int i = 0; i < 500 && MirrorRequests()[0] == 0; ++i) ::Sleep(10);
    ::Sleep(100);
  }
  EXPECT_LT(::GetTickCount() - start, 8000u);
  EXPECT_TRUE(AnswerWindow::Answers().empty());
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace vanto
