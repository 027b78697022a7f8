// The update procedure and the package unpacking, on real folders, with the package served by
// the local publisher server.
#include "lobby/update/update_flow.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>
#include <zlib.h>

#include <atomic>
#include <thread>

#include "common/testing/test_files.h"
#include "common/version.h"
#include "lobby/update/package_unpack.h"
#include "lobby/update/package_version.h"
#include "lobby/update/sha256.h"
#include "lobby/update/tests/folder_listing.h"
#include "lobby/update/tests/package_builder.h"
#include "lobby/update/tests/publisher_env.h"
#include "publisher/publisher_keys.h"

namespace vanto {
namespace {

using test::FileExists;
using test::PackageEntry;
using test::Publisher;
using test::ReadWholeFile;
using test::WriteWholeFile;

// Maps a Unix path onto Wine's Z: drive: "/build/probe.exe" gives "Z:\build\probe.exe", with no
// trailing backslash.
std::string WindowsPath(std::string unixPath) {
  for (char& c : unixPath)
    if (c == '/') c = '\\';
  return "Z:" + unixPath;
}

// Each test starts from a fresh program folder holding an old lobby, an old reporter and a Default
// skin with two files. It serves packages through the publisher and runs CUpdateFlow with the
// settings held in the m_ fields below.
class UpdateFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Publisher::Get().Available()) << "run inside tools/publisher_server.py";
    Publisher::Get().SetFaults("");
    // Some tests call SetUp again inside their loops to reset the folder and the fault switches
    // between cases.
    SetUpProgramIn("update_flow_program");
  }

  // The present lobby, reporter and skin in a fresh program folder of this name.
  void SetUpProgramIn(const std::string& name) {
    m_paths.folder = test::FreshFolder(name);
    m_paths.version = "1.0.4.8";
    WriteWholeFile(m_paths.LobbyExecutable(), "old lobby");
    WriteWholeFile(m_paths.CrashReporter(), "old reporter");
    ::CreateDirectoryA(m_paths.SkinFolder().c_str(), nullptr);
    ::CreateDirectoryA((m_paths.SkinFolder() + "\\Default").c_str(), nullptr);
    WriteWholeFile(m_paths.SkinFolder() + "\\Default\\Skin.ini", "old skin");
    WriteWholeFile(m_paths.SkinFolder() + "\\Default\\old.bmp", "old picture");
  }

  // Holds the lobby, the reporter, folder entries for skin/ and skin/Default/, the skin's Skin.ini
  // and a 50000-byte noise file. Tests edit entries by index, so the order matters.
  static std::vector<PackageEntry> GoodEntries() {
    return {{"VantoGame.exe", "new lobby"},
            {"Tellback.exe", "new reporter"},
            {"skin/", ""},
            {"skin/Default/", ""},
            {"skin/Default/Skin.ini", "new skin"},
            {"data.bin", test::NoiseBytes(50000, 7), true}};
  }

  // Serves `entries` as /pkg/<name>.zip and returns its URL.
  std::string Serve(const std::string& name, const std::vector<PackageEntry>& entries) {
    // Builds the zip locally, reads its bytes, deletes the local copy and puts the bytes under
    // www\pkg. m_packageBytes keeps the last package served for later comparisons and digests;
    // each Serve overwrites it.
    std::string local = name + ".built.zip";
    EXPECT_TRUE(test::WritePackage(local, entries));
    std::string bytes = ReadWholeFile(local);
    ::DeleteFileA(local.c_str());
    Publisher::Get().Put("pkg/" + name + ".zip", bytes);
    m_packageBytes = bytes;
    return Publisher::Get().Url("/pkg/" + name + ".zip");
  }

  UpdateResult RunUpdate(const std::vector<std::string>& mirrors,
                         UpdateFault fault = UpdateFault::kNone) {
    // A fresh CAutoDownload for each run, so no state carries over from an earlier run.
    CAutoDownload download;
    CUpdateFlow flow(m_paths, download);
    flow.mirrors = mirrors;
    flow.fault = fault;
    flow.expectedSha256 = m_expectedSha256;
    flow.digestRequired = m_digestRequired;
    flow.announcedVersion = m_announcedVersion;
    // The counters are never reset, so they add up across runs within one test.
    flow.onDownloadStart = [this] { ++m_timerStarts; };
    flow.onDownloadEnd = [this] { ++m_timerStops; };
    return flow.Run();
  }

  // Checks that every old file is intact and that no extraction folder or download file is left.
  // `what` labels each failure with the case.
  void ExpectOldProgram(const std::string& what) {
    EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), "old lobby") << what;
    EXPECT_EQ(ReadWholeFile(m_paths.SkinFolder() + "\\Default\\Skin.ini"), "old skin") << what;
    EXPECT_EQ(ReadWholeFile(m_paths.SkinFolder() + "\\Default\\old.bmp"), "old picture") << what;
    EXPECT_FALSE(FileExists(m_paths.ExtractionFolder())) << what;
    EXPECT_FALSE(FileExists(m_paths.DownloadFile())) << what;
  }

  // How often the server was asked for `path` since the last call.
  int Requests(const std::string& path) {
    // Counts lines ending in " <path>\n" found after m_logRead, then moves m_logRead to the log's
    // end, so each call sees only new requests. The space and the newline keep "/pkg/next.zip"
    // from matching inside a longer path.
    std::string log = Publisher::Get().Read("requests.log");
    int count = 0;
    for (size_t at = log.find(" " + path + "\n", m_logRead); at != std::string::npos;
         at = log.find(" " + path + "\n", at + 1))
      ++count;
    m_logRead = log.size();
    return count;
  }

  UpdatePaths m_paths;
  std::string m_packageBytes;
  std::string m_expectedSha256;
  bool m_digestRequired = false;
  std::string m_announcedVersion;
  int m_timerStarts = 0, m_timerStops = 0;
  size_t m_logRead = 0;
};

TEST_F(UpdateFlowTest, WholeUpdateReplacesLobbyReporterAndSkinAndRestarts) {
  std::vector<PackageEntry> entries = GoodEntries();
  // The restart probe stands in for the new lobby, so the restart can be checked as well as the
  // install.
  entries[0].content = ReadWholeFile(WindowsPath(VANTO_RESTART_PROBE));
  ASSERT_GT(entries[0].content.size(), 1000u);
  std::string url = Serve("whole", entries);
  ASSERT_EQ(RunUpdate({url}), UpdateResult::kSucceeded);
  // One download over one mirror: the start and end callbacks each fire once.
  EXPECT_EQ(m_timerStarts, 1);
  EXPECT_EQ(m_timerStops, 1);
  EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), entries[0].content);
  EXPECT_EQ(ReadWholeFile(m_paths.CrashReporter()), "new reporter");
  EXPECT_EQ(ReadWholeFile(m_paths.SkinFolder() + "\\Default\\Skin.ini"), "new skin");
  EXPECT_FALSE(FileExists(m_paths.SkinFolder() + "\\Default\\old.bmp"));
  // Backups under Patch\1.0.4.8; the package stays, the download and extraction go.
  EXPECT_EQ(ReadWholeFile(m_paths.folder + "Patch\\1.0.4.8\\VantoGame.exe.bak"), "old lobby");
  EXPECT_EQ(ReadWholeFile(m_paths.folder + "Patch\\1.0.4.8\\skin\\Default\\Skin.ini"), "old skin");
  EXPECT_EQ(ReadWholeFile(m_paths.Package()), m_packageBytes);
  EXPECT_FALSE(FileExists(m_paths.DownloadFile()));
  EXPECT_FALSE(FileExists(m_paths.ExtractionFolder()));

  // The lobby restarts from the new executable of its folder, told which lobby it replaces.
  ASSERT_TRUE(StartNewLobby(m_paths.folder));
  char leftOver[16] = "";
  // GetEnvironmentVariableA returns 0 when the variable does not exist. kReplacedLobbyVariable
  // must not be left set in this test's process.
  EXPECT_EQ(::GetEnvironmentVariableA(kReplacedLobbyVariable, leftOver, sizeof(leftOver)), 0u);
  std::string marker = m_paths.folder + "restarted.txt";
  // The probe writes restarted.txt into its current directory, which must be the program folder.
  // The loop waits up to 500 x 20 ms, about 10 s.
  for (int i = 0; i < 500 && ReadWholeFile(marker).empty(); ++i) ::Sleep(20);
  std::string ranFrom = ReadWholeFile(marker);
  ASSERT_FALSE(ranFrom.empty());
  // The expected text is the probe's own path, a newline, then this process's id. The compare
  // ignores case, since the two paths may differ only in case.
  EXPECT_EQ(_stricmp(ranFrom.c_str(), (m_paths.LobbyExecutable() + "\n" +
                                        std::to_string(::GetCurrentProcessId())).c_str()), 0)
      << ranFrom;
}

// "D:\游戏\...", the usual place of our players' lobbies: every path, the package's too, is
// in the system code page.
TEST_F(UpdateFlowTest, ProgramFolderWithChineseName) {
  // The folder name is taken in the system code page, so every path the flow builds carries these
  // bytes.
  SetUpProgramIn("update_flow_游戏 大厅");
  std::string url = Serve("chinese", GoodEntries());
  ASSERT_EQ(RunUpdate({url}), UpdateResult::kSucceeded);
  EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), "new lobby");
  EXPECT_EQ(ReadWholeFile(m_paths.CrashReporter()), "new reporter");
  EXPECT_EQ(ReadWholeFile(m_paths.SkinFolder() + "\\Default\\Skin.ini"), "new skin");
  EXPECT_EQ(ReadWholeFile(m_paths.folder + "Patch\\1.0.4.8\\VantoGame.exe.bak"), "old lobby");
}

TEST_F(UpdateFlowTest, FailureAtEachStepRestoresTheLobbyAndSkin) {
  // backupKept is true only for the install steps. A failure there leaves the backup folder after
  // rolling back, while earlier steps leave none.
  struct Case { UpdateFault fault; const char* name; bool backupKept; } cases[] = {
      {UpdateFault::kCopyPackage, "copy package", false},
      {UpdateFault::kCreateBackupRoot, "backup root", false},
      {UpdateFault::kCreateBackupFolder, "backup folder", false},
      {UpdateFault::kBackupExecutable, "backup executable", false},
      {UpdateFault::kBackupSkin, "backup skin", false},
      {UpdateFault::kCreateExtractionFolder, "extraction folder", false},
      {UpdateFault::kUnpack, "unpack", false},
      {UpdateFault::kInstallExecutable, "install executable", true},
      {UpdateFault::kInstallReporter, "install reporter", true},
      {UpdateFault::kInstallSkin, "install skin", true},
  };
  std::string url = Serve("faults", GoodEntries());
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(RunUpdate({url}, c.fault), UpdateResult::kFailed) << c.name;
    ExpectOldProgram(c.name);
    EXPECT_EQ(FileExists(m_paths.BackupFolder()), c.backupKept) << c.name;
  }
}

TEST_F(UpdateFlowTest, PackageSizeLimit) {
  // One stored entry sized so the whole archive has exactly the wanted size.
  auto sized = [&](size_t wanted) {
    std::vector<PackageEntry> entries = GoodEntries();
    entries.back().content = test::NoiseBytes(1000, 3);
    std::string probe = m_paths.folder + "probe.zip";
    test::WritePackage(probe, entries);
    size_t overhead = ReadWholeFile(probe).size() - 1000;
    ::DeleteFileA(probe.c_str());
    entries.back().content = test::NoiseBytes(wanted - overhead, 3);
    return entries;
  };
  std::string small = Serve("small", sized(40959));
  ASSERT_EQ(m_packageBytes.size(), 40959u);
  // 40959 bytes is refused and 40960 is accepted, so the smallest package the flow takes is 40960
  // bytes.
  EXPECT_EQ(RunUpdate({small}), UpdateResult::kFailed);
  ExpectOldProgram("40959 bytes");
  EXPECT_FALSE(FileExists(m_paths.BackupFolder()));

  std::string enough = Serve("enough", sized(40960));
  ASSERT_EQ(m_packageBytes.size(), 40960u);
  EXPECT_EQ(RunUpdate({enough}), UpdateResult::kSucceeded);
  EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), "new lobby");
}

TEST_F(UpdateFlowTest, PackageWithoutSkinRollsBack) {
  std::vector<PackageEntry> entries = GoodEntries();
  // Removes the three skin entries ("skin/", "skin/Default/" and its Skin.ini), leaving the lobby,
  // the reporter and data.bin.
  entries.erase(entries.begin() + 2, entries.begin() + 5);
  std::string url = Serve("noskin", entries);
  EXPECT_EQ(RunUpdate({url}), UpdateResult::kFailed);
  ExpectOldProgram("no skin");
  // The reporter goes back too: a failed update leaves the programs of one version.
  EXPECT_EQ(ReadWholeFile(m_paths.CrashReporter()), "old reporter");
}

// A lobby the player made read-only is not replaced: the update fails and rolls back.
TEST_F(UpdateFlowTest, ReadOnlyLobbyIsKept) {
  std::string url = Serve("readonly", GoodEntries());
  ASSERT_TRUE(::SetFileAttributesA(m_paths.LobbyExecutable().c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(RunUpdate({url}), UpdateResult::kFailed);
  ::SetFileAttributesA(m_paths.LobbyExecutable().c_str(), FILE_ATTRIBUTE_NORMAL);
  ExpectOldProgram("read-only lobby");
  EXPECT_EQ(ReadWholeFile(m_paths.CrashReporter()), "old reporter");
}

TEST_F(UpdateFlowTest, EntriesLeavingTheFolderFailTheUpdate) {
  // The names escape in five ways: a parent step, a nested parent step, a backslash parent step, a
  // rooted name and a drive-absolute name.
  const char* names[] = {"../escaped.txt", "skin/../../escaped.txt", "..\\escaped.txt",
                         "/escaped.txt", "C:\\escaped.txt"};
  for (const char* name : names) {
    SetUp();
    std::vector<PackageEntry> entries = GoodEntries();
    // The bad entry goes in second, after the lobby and before everything else.
    entries.insert(entries.begin() + 1, {name, "escaped"});
    std::string url = Serve("escape", entries);
    EXPECT_EQ(RunUpdate({url}), UpdateResult::kFailed) << name;
    ExpectOldProgram(name);
    EXPECT_FALSE(FileExists(m_paths.folder + "escaped.txt")) << name;
    EXPECT_FALSE(FileExists("C:\\escaped.txt")) << name;
    EXPECT_FALSE(FileExists(m_paths.BackupFolder())) << name;
  }
}

TEST_F(UpdateFlowTest, AnnouncedDigestMustMatch) {
  std::string url = Serve("digest", GoodEntries());
  std::string digest = Sha256::HexOf(m_packageBytes.data(), m_packageBytes.size());
  // A wrong digest fails before any backup, and the downloaded package is not kept as the package.
  m_expectedSha256 = std::string(64, '0');
  EXPECT_EQ(RunUpdate({url}), UpdateResult::kFailed);
  ExpectOldProgram("wrong digest");
  EXPECT_FALSE(FileExists(m_paths.BackupFolder()));
  EXPECT_FALSE(FileExists(m_paths.Package()));

  // The same digest in upper-case hex is accepted, so the comparison ignores case.
  for (char& c : digest) c = char(toupper(c));
  m_expectedSha256 = digest;
  EXPECT_EQ(RunUpdate({url}), UpdateResult::kSucceeded);
  EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), "new lobby");
}

// The lobbies the build makes: this version, and the next one the demo updates to.
std::string BuiltLobby(bool next) {
  // next selects the next version's lobby from the binary folder; otherwise the lobby of this
  // build in the program folder.
  return next ? test_files::WindowsFolderFromEnv("VANTO_BINARY_DIR") + "next\\VantoGame.exe"
              : test_files::WindowsFolderFromEnv("VANTO_PROGRAM_DIR") + "VantoGame.exe";
}

TEST_F(UpdateFlowTest, RefusedPackagesLeaveTheProgramFolderAsItWas) {
  // The program now claims the built version, so an announced version can be compared with it.
  m_paths.version = VANTO_VERSION_TEXT;
  ASSERT_EQ(ReadFileVersion(BuiltLobby(false)), VANTO_VERSION_TEXT);
  ASSERT_EQ(ReadFileVersion(BuiltLobby(true)), VANTO_NEXT_VERSION_TEXT);
  std::vector<PackageEntry> entries = GoodEntries();
  entries[0].content = ReadWholeFile(BuiltLobby(true));
  const std::string next = Serve("next", entries);
  const std::string nextDigest = Sha256::HexOf(m_packageBytes.data(), m_packageBytes.size());
  entries[0].content = ReadWholeFile(BuiltLobby(false));
  const std::string same = Serve("same", entries);
  const std::string sameDigest = Sha256::HexOf(m_packageBytes.data(), m_packageBytes.size());
  entries.erase(entries.begin());
  const std::string noLobby = Serve("nolobby", entries);
  const std::string noLobbyDigest = Sha256::HexOf(m_packageBytes.data(), m_packageBytes.size());

  // downloaded says whether the package was fetched. Refusals decided from the catalogue alone,
  // such as a required digest that is missing or an announced version that is not newer, come
  // before any request.
  struct Case {
    const char* what;
    std::string url, digest, announced;
    bool required;
    bool downloaded;
  } cases[] = {
      {"a digest that differs", next, sameDigest, VANTO_NEXT_VERSION_TEXT, true, true},
      {"a lobby of another version", same, sameDigest, VANTO_NEXT_VERSION_TEXT, true, true},
      {"no lobby in the package", noLobby, noLobbyDigest, VANTO_NEXT_VERSION_TEXT, true, true},
      {"no digest in a signed catalogue", next, "", VANTO_NEXT_VERSION_TEXT, true, false},
      {"the running version announced", same, sameDigest, VANTO_VERSION_TEXT, true, false},
      {"an older version announced", same, sameDigest, "1.0.4.7", false, false},
  };
  for (const Case& c : cases) {
    m_expectedSha256 = c.digest;
    m_announcedVersion = c.announced;
    m_digestRequired = c.required;
    // HashedListing snapshots the program folder. A refused package must leave it byte for byte as
    // it was.
    const auto before = test::HashedListing(m_paths.folder);
    // This call only moves the log mark, so the count below covers just this case's run.
    Requests("/pkg/next.zip");
    EXPECT_EQ(RunUpdate({c.url}), UpdateResult::kFailed) << c.what;
    EXPECT_EQ(test::HashedListing(m_paths.folder), before) << c.what;
    // Keeps the path from "/pkg/" on: ".../pkg/same.zip" gives "/pkg/same.zip".
    std::string path = c.url.substr(c.url.find("/pkg/"));
    EXPECT_EQ(Requests(path), c.downloaded ? 1 : 0) << c.what;
  }

  // The package the catalogue vouches for, holding the announced lobby, is installed.
  m_expectedSha256 = nextDigest;
  m_announcedVersion = VANTO_NEXT_VERSION_TEXT;
  m_digestRequired = true;
  ASSERT_EQ(RunUpdate({next}), UpdateResult::kSucceeded);
  EXPECT_EQ(ReadFileVersion(m_paths.LobbyExecutable()), VANTO_NEXT_VERSION_TEXT);
}

TEST_F(UpdateFlowTest, OrderOnlyFromTheVerifiedCatalogue) {
  // A seed that is all zero except its first byte gives a key pair different from the dialogs'
  // fixed one.
  PublisherSeed seed{};
  seed[0] = 9;
  const PublisherPublicKey key = PublicKeyOfSeed(seed);
  const std::string catalogue = m_paths.Catalogue();
  const std::string text = "[Version]\r\nNewVTZoru=1.0.4.9\r\nCatalogueSerial=4\r\n"
                            "NewVTZoruUrl1=https://a.example/VantoGame.zip\r\nNewVTZoruSha256=" +
                            std::string(64, 'b') + "\r\n";
  WriteWholeFile(catalogue, text);
  WriteWholeFile(catalogue + ".sig", SignCatalogue(text, seed));
  UpdateOrder order = ReadUpdateOrder(catalogue, &key);
  EXPECT_EQ(order.mirrors, std::vector<std::string>{"https://a.example/VantoGame.zip"});
  EXPECT_EQ(order.expectedSha256, std::string(64, 'b'));
  EXPECT_EQ(order.announcedVersion, "1.0.4.9");

  // The catalogue changed on disk after it was accepted, or its signature is gone.
  WriteWholeFile(catalogue, text + "NewVTZoruUrl2=https://evil.example/VantoGame.zip\r\n");
  // A line added after signing makes the verified read return no mirrors.
  EXPECT_TRUE(ReadUpdateOrder(catalogue, &key).mirrors.empty());
  // Without a key the catalogue is read unchecked, and both URLs come back, the added one too.
  EXPECT_EQ(ReadUpdateOrder(catalogue, nullptr).mirrors.size(), 2u) << "a lobby built without key";
  WriteWholeFile(catalogue, text);
  ::DeleteFileA((catalogue + ".sig").c_str());
  UpdateOrder unsigned_ = ReadUpdateOrder(catalogue, &key);
  // Once the signature file is deleted, all three fields come back empty.
  EXPECT_TRUE(unsigned_.mirrors.empty() && unsigned_.expectedSha256.empty() &&
              unsigned_.announcedVersion.empty());
}

TEST_F(UpdateFlowTest, MirrorsInOrder) {
  std::string url = Serve("mirrors", GoodEntries());
  Publisher::Get().SetFaults("/pkg/cut.zip=cut\n");
  // cut.zip holds the good bytes, so its failure can only come from the cut switch.
  Publisher::Get().Put("pkg/cut.zip", m_packageBytes);
  // First mirror cut off, second missing, third good.
  EXPECT_EQ(RunUpdate({Publisher::Get().Url("/pkg/cut.zip"), Publisher::Get().Url("/pkg/none.zip"), url}),
            UpdateResult::kSucceeded);
  EXPECT_EQ(ReadWholeFile(m_paths.Package()), m_packageBytes);

  // SetUp clears the faults, so the cut switch is set again.
  SetUp();
  Publisher::Get().SetFaults("/pkg/cut.zip=cut\n");
  EXPECT_EQ(RunUpdate({Publisher::Get().Url("/pkg/cut.zip"), Publisher::Get().Url("/pkg/none.zip")}),
            UpdateResult::kFailed);
  ExpectOldProgram("every mirror failed");
  // An empty mirror list fails without touching the program.
  EXPECT_EQ(RunUpdate({}), UpdateResult::kFailed);
  ExpectOldProgram("no mirror");
}

TEST_F(UpdateFlowTest, HttpsMirrorWithARefusedCertificateIsAFailedMirror) {
  ASSERT_TRUE(Publisher::Get().HasTls()) << "the server has no HTTPS ports (tools/test-ca.sh)";
  // Put writes under www\, which every port serves, so the main port and mirror 1 offer the same
  // file.
  Serve("secure", GoodEntries());
  // The main port's certificate comes from an unknown CA; mirror 1 serves the same file.
  Publisher::Get().SetFaults("main:tls=unknownca\n");
  EXPECT_EQ(RunUpdate({Publisher::Get().SecureUrl("/pkg/secure.zip"),
                       Publisher::Get().SecureMirrorBase(1) + "/pkg/secure.zip"}),
            UpdateResult::kSucceeded);
  EXPECT_EQ(ReadWholeFile(m_paths.Package()), m_packageBytes);
  std::string log = Publisher::Get().Read("requests.log");
  // The log must show the refused TLS attempt on the main port and the successful request on
  // mirror 1.
  EXPECT_NE(log.find("main TLS"), std::string::npos);
  EXPECT_NE(log.find("mirror1 GET /pkg/secure.zip"), std::string::npos);
}

TEST_F(UpdateFlowTest, CancelDuringTheDownload) {
  std::string url = Serve("slow", GoodEntries());
  Publisher::Get().SetFaults("/pkg/slow.zip=slowbody:30\n");
  CAutoDownload download;
  CUpdateFlow flow(m_paths, download);
  // Two identical mirrors, so a second request would show in the log if the flow moved on after
  // the cancel.
  flow.mirrors = {url, url};
  std::atomic<bool> cancelled{false};
  flow.isCancelled = [&] { return cancelled.load(); };
  std::thread canceller([&] {
    DWORD received = 0;
    // Waits up to 500 x 10 ms for the first received bytes, so the cancel lands mid-download.
    for (int i = 0; i < 500 && received == 0; ++i) {
      ::Sleep(10);
      download.GetSizeInfo(nullptr, nullptr, &received);
    }
    // The flag is set before Cancel, so it is already true when the aborted download returns to
    // the flow.
    cancelled = true;  // what the dialog's cancel path does
    download.Cancel();
  });
  EXPECT_EQ(flow.Run(), UpdateResult::kCancelled);
  canceller.join();
  ExpectOldProgram("cancelled");
  EXPECT_FALSE(FileExists(m_paths.BackupFolder()));
  // The second mirror is not tried once the user has cancelled.
  std::string log = Publisher::Get().Read("requests.log");
  // The first request must exist, and no later occurrence of the path may follow it.
  size_t first = log.find("/pkg/slow.zip");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("/pkg/slow.zip", first + 1), std::string::npos);
}

TEST_F(UpdateFlowTest, MirrorListAndDigestFromTheCatalogue) {
  std::string catalogue = m_paths.Catalogue();
  WriteWholeFile(catalogue,
                 "[Version]\r\nNewVTZoru=1.0.5.0\r\nNewVTZoruUrl1=http://\r\n"
                 "NewVTZoruUrl2=http://b.example/VantoGame.zip\r\nNewVTZoruUrl3=http://c.example/z\r\n"
                 "NewVTZoruSha256=" + std::string(64, 'a') + "\r\n");
  EXPECT_EQ(ReadPackageMirrors(catalogue),
            (std::vector<std::string>{"http://b.example/VantoGame.zip", "http://c.example/z"}));
  EXPECT_EQ(ReadPackageDigest(catalogue), std::string(64, 'a'));
  // "abc" is not a 64-character digest, so it is read as no digest. The URL is still returned.
  WriteWholeFile(catalogue, "[Version]\r\nNewVTZoruUrl1=http://a.example/p.zip\r\nNewVTZoruSha256=abc\r\n");
  EXPECT_EQ(ReadPackageMirrors(catalogue), std::vector<std::string>{"http://a.example/p.zip"});
  EXPECT_EQ(ReadPackageDigest(catalogue), "");
  // Both an empty catalogue and a missing one give no mirrors.
  WriteWholeFile(catalogue, "");
  EXPECT_TRUE(ReadPackageMirrors(catalogue).empty());
  ::DeleteFileA(catalogue.c_str());
  EXPECT_TRUE(ReadPackageMirrors(catalogue).empty());
}

class UnpackTest : public ::testing::Test {
 protected:
  // Each test gets a fresh folder with the package path and an empty "out" target inside it.
  void SetUp() override {
    m_folder = test::FreshFolder("unpack_files");
    m_package = m_folder + "p.zip";
    m_target = m_folder + "out";
    ::CreateDirectoryA(m_target.c_str(), nullptr);
  }
  std::string m_folder, m_package, m_target;
};

TEST_F(UnpackTest, FoldersFilesAndChineseNames) {
  const std::string chinese = "皮肤";  // GBK bytes
  // 600000 bytes in all: 300000 of noise and 300000 of one repeated letter.
  std::string big = test::NoiseBytes(300000, 11) + std::string(300000, 'x');
  ASSERT_TRUE(test::WritePackage(m_package, {{"a/", ""},
                                             {"a/b/c.txt", "deep"},  // parents created as needed
                                             {chinese + "/", ""},
                                             {chinese + "/" + chinese + ".ini", "gbk"},
                                             {"big.bin", big},
                                             {"empty.txt", ""}}));
  ASSERT_TRUE(UnpackPackage(m_package, m_target));
  EXPECT_EQ(ReadWholeFile(m_target + "\\a\\b\\c.txt"), "deep");
  EXPECT_EQ(ReadWholeFile(m_target + "\\" + chinese + "\\" + chinese + ".ini"), "gbk");
  EXPECT_EQ(ReadWholeFile(m_target + "\\big.bin"), big);
  EXPECT_TRUE(FileExists(m_target + "\\empty.txt"));
}

TEST_F(UnpackTest, BadArchives) {
  // libzip writes no file for an archive without entries: the end record alone.
  WriteWholeFile(m_package, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  // An archive with no entries unpacks as success, writing nothing.
  EXPECT_TRUE(UnpackPackage(m_package, m_target)) << "an archive without entries";
  EXPECT_FALSE(UnpackPackage(m_folder + "missing.zip", m_target));
  WriteWholeFile(m_package, "this is no zip archive at all");
  EXPECT_FALSE(UnpackPackage(m_package, m_target));

  // A damaged entry: the stored bytes changed after the checksum was written.
  std::string data = test::NoiseBytes(5000, 5);
  ASSERT_TRUE(test::WritePackage(m_package, {{"good.txt", "fine"}, {"data.bin", data, true}}));
  std::string bytes = ReadWholeFile(m_package);
  // The first 64 data bytes locate the stored entry inside the archive. Flipping the byte 100 past
  // them, inside the 5000 data bytes, makes the stored checksum fail.
  size_t at = bytes.find(data.substr(0, 64));
  ASSERT_NE(at, std::string::npos);
  bytes[at + 100] ^= 0x55;
  WriteWholeFile(m_package, bytes);
  EXPECT_FALSE(UnpackPackage(m_package, m_target));
}

// A zip of `count` entries that all share one deflated block of `rawSize` zero bytes, their
// directory entries stating `statedSize` (a directory can lie).
std::string BombPackage(int count, std::uint32_t rawSize, std::uint32_t statedSize) {
  const std::string zeros(rawSize, '\0');
  std::string packed(compressBound(rawSize) + 64, '\0');
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  stream.avail_in = rawSize;
  stream.next_out = reinterpret_cast<Bytef*>(&packed[0]);
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  // The CRC is taken over the real zeros while the sizes written beside it state statedSize, so
  // only the directory can lie.
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), rawSize));
  // put16 and put32 append values least significant byte first.
  auto put16 = [](std::string& b, unsigned v) { b += char(v & 0xFF); b += char((v >> 8) & 0xFF); };
  auto put32 = [&](std::string& b, std::uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); };
  std::string local, central;
  for (int i = 0; i < count; ++i) {
    const std::string name = "bomb" + std::to_string(i) + ".bin";
    // The offset is taken before appending, so it points at the start of this entry's local
    // header, as the directory entry needs.
    const std::uint32_t offset = static_cast<std::uint32_t>(local.size());
    put32(local, 0x04034b50); put16(local, 20); put16(local, 0); put16(local, 8); put32(local, 0);
    put32(local, crc); put32(local, static_cast<std::uint32_t>(packed.size())); put32(local, statedSize);
    put16(local, static_cast<unsigned>(name.size())); put16(local, 0);
    // Every entry carries the same packed block, so a small file inflates to count x rawSize.
    local += name + packed;
    put32(central, 0x02014b50); put16(central, 20); put16(central, 20); put16(central, 0); put16(central, 8);
    put32(central, 0); put32(central, crc); put32(central, static_cast<std::uint32_t>(packed.size()));
    put32(central, statedSize); put16(central, static_cast<unsigned>(name.size())); put16(central, 0);
    put16(central, 0); put16(central, 0); put16(central, 0); put32(central, 0); put32(central, offset);
    central += name;
  }
  std::string end;
  // The end record gives the entry count twice, the directory's size, and the directory's offset,
  // which is the length of all local parts.
  put32(end, 0x06054b50); put16(end, 0); put16(end, 0); put16(end, count); put16(end, count);
  put32(end, static_cast<std::uint32_t>(central.size())); put32(end, static_cast<std::uint32_t>(local.size()));
  put16(end, 0);
  return local + central + end;
}

// Sums file sizes below a folder recursively, skipping "." and "..". A folder that cannot be
// listed counts 0.
std::uint64_t FolderBytes(const std::string& folder) {
  std::uint64_t bytes = 0;
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      bytes += FolderBytes(folder + "\\" + name);
    else
      bytes += (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  return bytes;
}

// A zip bomb fills no disk and takes no memory: refused before anything is written, or cut at
// the size its directory states.
TEST_F(UnpackTest, ZipBombsFillNoDisk) {
  const struct {
    const char* what;
    int count;
    std::uint32_t raw, stated;
  } kBombs[] = {
      {"600 entries of 1 MB of zeros", 600, 1u << 20, 1u << 20},
      {"an entry stating 4 GB", 1, 1u << 20, 0xFFFFFFF0u},
      {"an entry stating less than it inflates to", 1, 8u << 20, 1000},
  };
  for (const auto& bomb : kBombs) {
    SCOPED_TRACE(bomb.what);
    const std::string bytes = BombPackage(bomb.count, bomb.raw, bomb.stated);
    // Each bomb stays under 4 MB on disk, so the danger lies only in unpacking it.
    EXPECT_LT(bytes.size(), 4u << 20);
    WriteWholeFile(m_package, bytes);
    PROCESS_MEMORY_COUNTERS before{};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &before, sizeof(before));
    const DWORD start = ::GetTickCount();
    EXPECT_FALSE(UnpackPackage(m_package, m_target));
    PROCESS_MEMORY_COUNTERS after{};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &after, sizeof(after));
    // The target is shared by the three bombs. Only a stated size under 4096 allows up to 4096
    // written bytes; the others must leave the folder empty.
    EXPECT_LE(FolderBytes(m_target), bomb.stated < 4096 ? 4096u : 0u);
    // Peak pagefile use may grow by less than 64 MB during the refusal.
    EXPECT_LT(after.PeakPagefileUsage, before.PeakPagefileUsage + (64u << 20));
    std::printf("%s: refused in %lu ms\n", bomb.what, static_cast<unsigned long>(::GetTickCount() - start));
  }
}

}  // namespace
}  // namespace vanto
