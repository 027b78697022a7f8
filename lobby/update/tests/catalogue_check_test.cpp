// The start-up catalogue download and version check against the three mirrors of the local
// publisher server: the unsigned catalogues of a lobby built without key, then signed ones over
// HTTPS.
#include "lobby/update/catalogue_check.h"

#include <gtest/gtest.h>

#include "lobby/update/catalogue_serial.h"
#include "lobby/update/tests/folder_listing.h"
#include "lobby/update/tests/publisher_env.h"
#include "publisher/publisher_keys.h"

namespace vanto {
namespace {

using test::FileExists;
using test::Publisher;
using test::ReadWholeFile;
using test::WriteWholeFile;

// Path of the catalogue on each mirror's storage; the downloader asks for it under kCataloguePath,
// and MirrorRequests counts those GET lines in the server's request log.
const char kRemote[] = "plmtest/VantoGame/VTConfig.ini";
const char kOldCatalogue[] = "[Version]\r\nNewVTZoru=1.0.4.6\r\n[Game1]\r\nName=old\r\n";

// The version also appears in the game name, so each version gives different file content and a
// byte comparison shows which mirror's catalogue was installed.
std::string Catalogue(const std::string& version) {
  return "[Version]\r\nNewVTZoru=" + version + "\r\n[Game1]\r\nName=new " + version + "\r\n";
}

class CatalogueCheckTest : public ::testing::Test {
 protected:
  // Every test starts with no faults, no catalogue on any of the three mirrors (so each answers
  // 404), and a fresh folder holding kOldCatalogue. m_mirrors is filled in mirror order 1, 2, 3,
  // which is the order the tests expect the check to try them in.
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
    UINT message = RunCatalogueDownload(m_folder, m_mirrors, "1.0.4.8", m_trust, download, &m_version);
    EXPECT_FALSE(FileExists(m_folder + "VTConfig.ini.vt"));  // the temporary never survives
    return message;
  }

  // How often each mirror was asked for the catalogue since the log was last read.
  std::vector<int> MirrorRequests() {
    // The whole log is read on each call, but only complete lines after m_logRead are counted. A
    // test therefore calls this once before acting, to discard earlier requests. A last line
    // without its '\n' is left for the next call, because `from` only advances past newlines.
    std::string log = Publisher::Get().Read("requests.log");
    std::vector<int> counts(3, 0);
    size_t from = m_logRead;
    for (size_t at = log.find('\n', from); at != std::string::npos; at = log.find('\n', from)) {
      std::string line = log.substr(from, at - from);
      for (int i = 0; i < 3; ++i)
        if (line == "mirror" + std::to_string(i + 1) + " GET " + kCataloguePath) ++counts[i];
      from = at + 1;
    }
    // The next call starts after the last complete line counted here.
    m_logRead = from;
    return counts;
  }

  std::string m_folder;
  std::vector<std::string> m_mirrors;
  CatalogueTrustSettings m_trust;  // unsigned catalogues, as a lobby built without key
  CatalogueVersion m_version;
  // Byte offset in requests.log up to which lines have been counted.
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
  // Discards the requests logged by earlier tests.
  MirrorRequests();
  // Mirror 1 has no file (404), mirror 2 is cut off, mirror 3 delivers.
  Publisher::Get().PutOnMirror(2, kRemote, Catalogue("1.0.4.8"));
  Publisher::Get().PutOnMirror(3, kRemote, Catalogue("1.0.4.12"));
  // Faults are lines of the form "mirrorN:<path>=<fault>"; here mirror 2 is cut off mid-answer.
  Publisher::Get().SetFaults(std::string("mirror2:") + kCataloguePath + "=cut\n");
  EXPECT_EQ(Check(), kMsgUpdateNeeded);
  EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), Catalogue("1.0.4.12"));
  // Each failed mirror is asked once only: no retries before moving on.
  EXPECT_EQ(MirrorRequests(), (std::vector<int>{1, 1, 1}));

  // A delivering first mirror: the others are not asked.
  Publisher::Get().PutOnMirror(1, kRemote, Catalogue("1.0.4.8"));
  EXPECT_EQ(Check(), kMsgCatalogueCurrent);
  // The first mirror that delivers ends the search.
  EXPECT_EQ(MirrorRequests(), (std::vector<int>{1, 0, 0}));
}

// Mirror 1 accepts the request and never answers (a captive portal, a broken proxy): after the
// downloader's time-out the next mirror is asked, long before the held connection is given up.
TEST_F(CatalogueCheckTest, MirrorThatNeverAnswersGivesWayToTheNext) {
  MirrorRequests();
  Publisher::Get().PutOnMirror(1, kRemote, Catalogue("1.0.4.10"));
  Publisher::Get().PutOnMirror(2, kRemote, Catalogue("1.0.4.8"));
  // Mirror 1 holds the request without answering. The bound below is the only limit this test puts
  // on how long the check may wait.
  Publisher::Get().SetFaults(std::string("mirror1:") + kCataloguePath + "=hold:100\n");
  const DWORD start = ::GetTickCount();
  EXPECT_EQ(Check(), kMsgCatalogueCurrent);
  // The unsigned subtraction of tick counts stays correct across a wrap of GetTickCount.
  EXPECT_LT(::GetTickCount() - start, 60000u);
  EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), Catalogue("1.0.4.8"));
  // Mirror 3 is never asked, since mirror 2 delivered.
  EXPECT_EQ(MirrorRequests(), (std::vector<int>{1, 1, 0}));
}

// A mirror that answers with something that is not a catalogue stops the search, even though
// mirror 2 holds a valid one. The result is a failed download, and the old file stays. "error
// page" serves an empty file with the "invalid" fault; the other cases serve malformed content
// directly.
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
    // A fault line is set only when the case has one; otherwise faults are cleared so no earlier
    // case's fault remains.
    Publisher::Get().SetFaults(*c.fault ? std::string("mirror1:") + kCataloguePath + "=" + c.fault + "\n" : "");
    EXPECT_EQ(Check(), kMsgCatalogueDownloadFailed) << c.name;
    EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), kOldCatalogue) << c.name;
    EXPECT_EQ(MirrorRequests(), (std::vector<int>{1, 0, 0})) << c.name;
  }
}

TEST_F(CatalogueCheckTest, NoMirrorDelivers) {
  // "*" applies the 404 fault to every mirror.
  Publisher::Get().SetFaults("*=404\n");
  EXPECT_EQ(Check(), kMsgCatalogueDownloadFailed);
  EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), kOldCatalogue);
  // Without a local catalogue nothing is created either.
  ::DeleteFileA((m_folder + "VTConfig.ini").c_str());
  EXPECT_EQ(Check(), kMsgCatalogueDownloadFailed);
  EXPECT_FALSE(FileExists(m_folder + "VTConfig.ini"));
}

// Mirror 2's base is written with a trailing slash, yet the URLs must equal m_mirrors, so the
// extra slash does not double.
TEST_F(CatalogueCheckTest, MirrorUrlsFromServersIni) {
  WriteWholeFile(m_folder + "Servers.ini",
                 "[Servers]\r\nCatalogueMirror1=" + Publisher::Get().MirrorBase(1) +
                     "\r\nCatalogueMirror2=" + Publisher::Get().MirrorBase(2) + "/\r\n" +
                     "CatalogueMirror3=" + Publisher::Get().MirrorBase(3) + "\r\n");
  EXPECT_EQ(CatalogueMirrorUrls(m_folder), m_mirrors);
}

// The worker answers the window with SendMessageA.
struct AnswerWindow {
  // Records only the three answer messages of the check; every other message goes to default
  // handling.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == kMsgCatalogueCurrent || msg == kMsgUpdateNeeded || msg == kMsgCatalogueDownloadFailed) {
      Answers().push_back(msg);
      return 0;
    }
    return ::DefWindowProcA(hwnd, msg, w, l);
  }
  // A function-local static, because Proc is a plain callback with no object. Tests clear it
  // before each use.
  static std::vector<UINT>& Answers() {
    static std::vector<UINT> answers;
    return answers;
  }
  // HWND_MESSAGE makes a message-only window, which never shows but still receives sent messages
  // on this thread.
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
    ASSERT_TRUE(worker.Start(window, m_folder, m_mirrors, "1.0.4.8", m_trust));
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
    ASSERT_TRUE(worker.Start(window, m_folder, m_mirrors, "1.0.4.8", m_trust));
    ::Sleep(200);
  }
  // Destroying the worker must abort the download quickly rather than wait for the slow body.
  EXPECT_LT(::GetTickCount() - start, 3000u);
  EXPECT_TRUE(AnswerWindow::Answers().empty());
  // Still the catalogue from the first part: an aborted download installs nothing.
  EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), Catalogue("1.0.4.10"));

  // Closing the lobby while a mirror holds the request without answering ends at once too.
  Publisher::Get().SetFaults(std::string("mirror1:") + kCataloguePath + "=hold:100\n");
  MirrorRequests();
  start = ::GetTickCount();
  {
    CCatalogueWorker worker;
    ASSERT_TRUE(worker.Start(window, m_folder, m_mirrors, "1.0.4.8", m_trust));
    // Waits up to 500 × 10 ms for mirror 1's request to reach the log, so the worker is destroyed
    // while the request is really being held.
    for (int i = 0; i < 500 && MirrorRequests()[0] == 0; ++i) ::Sleep(10);
    ::Sleep(100);
  }
  EXPECT_LT(::GetTickCount() - start, 8000u);
  EXPECT_TRUE(AnswerWindow::Answers().empty());
  ::DestroyWindow(window);
}

// A signed lobby and its publisher, over HTTPS.
class SignedCatalogueTest : public CatalogueCheckTest {
 protected:
  // Where the accepted serial is kept, under HKEY_LOCAL_MACHINE. It is deleted before and after
  // each test so no serial carries over.
  static constexpr const char* kRegistryKey = "Software\\VantoTests\\CatalogueTrust";

  // Switches the mirrors to HTTPS and removes leftover signatures. It fixes a deterministic seed
  // and "today" so expiry results do not depend on the clock, and records a previously accepted
  // catalogue with serial 20.
  void SetUp() override {
    CatalogueCheckTest::SetUp();
    ASSERT_TRUE(Publisher::Get().HasTls()) << "the server has no HTTPS ports (tools/test-ca.sh)";
    for (int i = 1; i <= 3; ++i) {
      m_mirrors[i - 1] = Publisher::Get().SecureMirrorBase(i) + kCataloguePath;
      Publisher::Get().RemoveFromMirror(i, std::string(kRemote) + ".sig");
    }
    for (uint8_t i = 0; i < 32; ++i) m_seed[i] = uint8_t(i * 7 + 1);
    m_trust.signatureRequired = true;
    m_trust.publicKey = PublicKeyOfSeed(m_seed);
    m_trust.registryKey = kRegistryKey;
    m_trust.today = {2025, 6, 15};
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRegistryKey);
    // The lobby has accepted a signed catalogue before, of serial 20.
    WriteWholeFile(m_folder + "VTConfig.ini.sig", SignCatalogue(kOldCatalogue, m_seed));
    ASSERT_TRUE(RaiseAcceptedSerial(kRegistryKey, 20));
  }
  void TearDown() override { ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRegistryKey); }

  // Serial 21 is one above the accepted 20. `extra` lines go inside the Version section, before
  // Game1.
  static std::string Signed(const std::string& version, const std::string& extra = "") {
    return "[Version]\r\nNewVTZoru=" + version + "\r\nCatalogueSerial=21\r\n" + extra +
           "[Game1]\r\nName=signed " + version + "\r\n";
  }

  // Serves `catalogue` with `signature` (none when empty) on mirror `index`.
  void Serve(int index, const std::string& catalogue, const std::string& signature) {
    Publisher::Get().PutOnMirror(index, kRemote, catalogue);
    // Removes any signature served earlier, so "none" really means the mirror answers 404 for the
    // .sig.
    if (signature.empty()) Publisher::Get().RemoveFromMirror(index, std::string(kRemote) + ".sig");
    else Publisher::Get().PutOnMirror(index, std::string(kRemote) + ".sig", signature);
  }

  // Returns 0 and fails the test if the serial cannot be read.
  uint64_t AcceptedSerial() {
    uint64_t serial = 0;
    EXPECT_TRUE(ReadAcceptedSerial(kRegistryKey, &serial));
    return serial;
  }

  PublisherSeed m_seed;
};

TEST_F(SignedCatalogueTest, SignedCatalogueOverHttpsIsInstalledWithItsSignature) {
  // Expiring on the fixed "today" is still accepted.
  const std::string catalogue = Signed("1.0.4.9", "CatalogueExpires=2025-06-15\r\n");
  const std::string signature = SignCatalogue(catalogue, m_seed);
  Serve(1, catalogue, signature);
  MirrorRequests();
  EXPECT_EQ(Check(), kMsgUpdateNeeded);
  EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), catalogue);
  EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini.sig"), signature);
  // The signature's temporary file is gone, like the catalogue's.
  EXPECT_FALSE(FileExists(m_folder + "VTConfig.ini.sig.vt"));
  EXPECT_EQ(AcceptedSerial(), 21u);
  EXPECT_EQ(MirrorRequests(), (std::vector<int>{1, 0, 0}));
  // The signature is fetched from the same mirror that delivered the catalogue.
  EXPECT_NE(Publisher::Get().Read("requests.log").find("mirror1 GET /plmtest/VantoGame/VTConfig.ini.sig"),
            std::string::npos);
  // The same catalogue again is current, not a rollback.
  Serve(1, Signed("1.0.4.8"), SignCatalogue(Signed("1.0.4.8"), m_seed));
  EXPECT_EQ(Check(), kMsgCatalogueCurrent);
  EXPECT_EQ(AcceptedSerial(), 21u);
}

TEST_F(SignedCatalogueTest, RefusedCataloguesAreFailedDownloadsThatChangeNothing) {
  PublisherSeed other = m_seed;
  // A key that differs from the publisher's in one bit.
  other[5] ^= 0x10;
  const std::string good = Signed("1.0.4.9");
  // Serial 19, below the accepted 20.
  const std::string older = "[Version]\r\nNewVTZoru=1.0.4.9\r\nCatalogueSerial=19\r\n";
  // Expired the day before the fixed "today".
  const std::string expired = Signed("1.0.4.9", "CatalogueExpires=2025-06-14\r\n");
  std::string changed = good;
  changed[changed.find("1.0.4.9") + 6] = '8';
  struct Case { const char* what; std::string catalogue, signature, tls; } cases[] = {
      {"a byte changed after signing", changed, SignCatalogue(good, m_seed), ""},
      {"signed with another key", good, SignCatalogue(good, other), ""},
      {"no signature", good, "", ""},
      {"an older serial", older, SignCatalogue(older, m_seed), ""},
      {"expired", expired, SignCatalogue(expired, m_seed), ""},
      {"signature too large", good, SignCatalogue(good, m_seed) + std::string(5000, ' '), ""},
      {"certificate for another name", good, SignCatalogue(good, m_seed), "wrongname"},
      {"certificate from an unknown CA", good, SignCatalogue(good, m_seed), "unknownca"},
  };
  for (const Case& c : cases) {
    // The same refused answer on all three mirrors, so the check runs out of mirrors.
    for (int i = 1; i <= 3; ++i) Serve(i, c.catalogue, c.signature);
    Publisher::Get().SetFaults(c.tls.empty() ? "" : "tls=" + c.tls + "\n");
    // Hashes of every file, taken before and after, show that neither the catalogue nor its .sig
    // was touched.
    const auto before = test::HashedListing(m_folder);
    MirrorRequests();
    EXPECT_EQ(Check(), kMsgCatalogueDownloadFailed) << c.what;
    EXPECT_EQ(test::HashedListing(m_folder), before) << c.what;
    EXPECT_EQ(AcceptedSerial(), 20u) << c.what;
    // Every mirror was tried (a refused certificate never gets as far as the request).
    if (c.tls.empty()) {
      EXPECT_EQ(MirrorRequests(), (std::vector<int>{1, 1, 1})) << c.what;
    }
  }
  // Over all the cases, every mirror was reached over TLS.
  std::string log = Publisher::Get().Read("requests.log");
  for (int i = 1; i <= 3; ++i)
    EXPECT_NE(log.find("mirror" + std::to_string(i) + " TLS"), std::string::npos) << "mirror " << i;

  // A refused first mirror, a good second one: the catalogue of the second is installed.
  Publisher::Get().SetFaults("mirror1:tls=unknownca\n");
  Serve(1, good, SignCatalogue(good, m_seed));
  Serve(2, good, SignCatalogue(good, m_seed));
  EXPECT_EQ(Check(), kMsgUpdateNeeded);
  EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), good);
  Publisher::Get().SetFaults("");
  // A refused signature (mirror 1) and an expired catalogue (mirror 2) pass the search on, unlike
  // an invalid catalogue. The valid catalogue from mirror 3 is installed.
  Serve(1, changed, SignCatalogue(good, m_seed));
  Serve(2, expired, SignCatalogue(expired, m_seed));
  Serve(3, Signed("1.0.4.8"), SignCatalogue(Signed("1.0.4.8"), m_seed));
  EXPECT_EQ(Check(), kMsgCatalogueCurrent);
  EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), Signed("1.0.4.8"));
}

// The signature and serial are valid, but there is no NewVTZoru. The search stops at mirror 1, and
// serial 22 is not recorded.
TEST_F(SignedCatalogueTest, SignedButInvalidCatalogueEndsTheLoop) {
  // Signed, but no catalogue: as an invalid answer of an unsigned lobby, the search ends.
  const std::string noVersion = "[Version]\r\nCatalogueSerial=22\r\n[Game1]\r\nName=x\r\n";
  Serve(1, noVersion, SignCatalogue(noVersion, m_seed));
  Serve(2, Signed("1.0.4.9"), SignCatalogue(Signed("1.0.4.9"), m_seed));
  MirrorRequests();
  EXPECT_EQ(Check(), kMsgCatalogueDownloadFailed);
  EXPECT_EQ(ReadWholeFile(m_folder + "VTConfig.ini"), kOldCatalogue);
  EXPECT_EQ(MirrorRequests(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(AcceptedSerial(), 20u);
}

}  // namespace
}  // namespace vanto
