// The lobby's and the reporter's writes against a really full disk: a small file system of the
// test's own (tools/with-small-disk.sh) seen as a drive, filled up to a chosen number of free
// bytes. Each write either succeeds whole or fails by its ordinary failure path, and what was
// on the disk before stays as it was: the list, the catalogue, the lobby and its skin, the
// crash archives. Read-only files are kept the same way.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lobby/store/game_store.h"
#include "lobby/store/local_list_text.h"
#include "lobby/update/catalogue_check.h"
#include "lobby/update/tests/package_builder.h"
#include "common/testing/test_files.h"
#include "lobby/update/tests/publisher_env.h"
#include "lobby/update/update_flow.h"
#include "reporter/kept_reports.h"
#include "reporter/report_builder.h"

namespace vanto {
namespace {

using test::FileExists;
using test::NoiseBytes;
using test::Publisher;
using test::ReadWholeFile;
using test::WriteWholeFile;

std::string Drive() {
  const char* drive = std::getenv("VANTO_SMALL_DISK");
  return drive ? drive : "";
}

std::uint64_t FreeBytes() {
  ULARGE_INTEGER free{};
  ::GetDiskFreeSpaceExA(Drive().c_str(), &free, nullptr, nullptr);
  return free.QuadPart;
}

void RemoveTree(const std::string& path) {
  std::string from = path;
  while (!from.empty() && from.back() == '\\') from.pop_back();
  from.append(2, '\0');
  SHFILEOPSTRUCTA operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  ::SHFileOperationA(&operation);
}

class DiskFull : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Drive().empty()) << "runs inside tools/with-small-disk.sh";
    ASSERT_TRUE(Publisher::Get().Available()) << "runs inside tools/publisher_server.py";
    m_filler = Drive() + "filler.bin";
    ::DeleteFileA(m_filler.c_str());
    m_folder = Drive() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
    RemoveTree(m_folder);
    ASSERT_TRUE(::CreateDirectoryA(m_folder.c_str(), nullptr));
  }
  void TearDown() override {
    ::DeleteFileA(m_filler.c_str());
    RemoveTree(m_folder);
  }

  // Fills the disk, then gives back `leave` bytes (rounded to the file system's pages).
  void Fill(std::uint64_t leave) {
    ::DeleteFileA(m_filler.c_str());
    HANDLE file = ::CreateFileA(m_filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string block(64 * 1024, 'f');
    std::uint64_t size = 0;
    for (;;) {
      DWORD written = 0;
      if (!::WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) || !written) break;
      size += written;
    }
    for (DWORD step = 4096; step; step /= 2) {  // the last pages
      DWORD written = 0;
      while (::WriteFile(file, block.data(), step, &written, nullptr) && written) size += written;
    }
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size > leave ? size - leave : 0);
    ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    ::SetEndOfFile(file);
    ::CloseHandle(file);
  }
  void Unfill() { ::DeleteFileA(m_filler.c_str()); }

  std::string m_filler, m_folder;
};

TEST_F(DiskFull, TheDriveIsReallySmall) {
  Fill(0);
  EXPECT_LT(FreeBytes(), 8192u);
  HANDLE file = ::CreateFileA((m_folder + "x").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string block(64 * 1024, 'x');
  DWORD written = 0;
  const BOOL ok = ::WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr);
  const DWORD error = ::GetLastError();
  ::CloseHandle(file);
  EXPECT_TRUE(!ok || written < block.size());
  if (!ok) {
    EXPECT_TRUE(error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) << error;
  }
}

// The player's list: a save that does not fit fails and leaves the list as it was.
TEST_F(DiskFull, ListSave) {
  std::vector<LocalGame> games;
  for (int i = 0; i < 100; ++i)
    games.push_back({"游戏" + std::to_string(i), "T", kGroupClient, m_folder + "g" + std::to_string(i) + ".exe"});
  const std::string original = FormatLocalGameList("VoverezOdazor", "", games);
  WriteWholeFile(m_folder + "LocalConfig.ini", original);
  CGameStore store;
  store.SetProgramFolder(m_folder);
  store.SetRegistryKey("Software\\Halvex\\VantoLobbyDiskFullTest\\");
  store.LoadGameStore();
  ASSERT_EQ(store.LocalGames.size(), 100u);
  store.RenameLocalGame(m_folder + "g0.exe", "新名字");
  // From nothing free to room for the new list: a failed save leaves the old one.
  int failed = 0;
  for (std::uint64_t leave = 0; leave <= 16 * 1024; leave += 4096) {
    SCOPED_TRACE(leave);
    Fill(leave);
    if (!store.SaveLocalGameList()) {
      ++failed;
      EXPECT_NE(store.LastSaveError(), 0ul);
      EXPECT_TRUE(ReadWholeFile(m_folder + "LocalConfig.ini") == original) << "the list changed";
    } else {
      EXPECT_NE(ReadWholeFile(m_folder + "LocalConfig.ini").find("Name=新名字\r\n"), std::string::npos);
    }
    EXPECT_FALSE(FileExists(m_folder + "LocalConfig.ini.new"));
  }
  EXPECT_GT(failed, 0);
  Unfill();
  ASSERT_TRUE(store.SaveLocalGameList());
  EXPECT_NE(ReadWholeFile(m_folder + "LocalConfig.ini").find("Name=新名字\r\n"), std::string::npos);
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Halvex\\VantoLobbyDiskFullTest");
}

// The catalogue: a download that does not fit is a failed download; the old catalogue stays.
TEST_F(DiskFull, CatalogueInstall) {
  std::string fresh = "[PARAM]\r\nGameCount=0\r\n[Version]\r\nNewVTZoru=1.0.4.8\r\n[Filler]\r\n";
  for (int i = 0; fresh.size() < 120 * 1024; ++i) fresh += "Line" + std::to_string(i) + "=" + std::string(80, 'x') + "\r\n";
  Publisher::Get().PutOnMirror(1, "plmtest/VantoGame/VTConfig.ini", fresh);
  const std::string old = "[PARAM]\r\nGameCount=0\r\n[Version]\r\nNewVTZoru=1.0.4.7\r\n";
  const std::string catalogue = m_folder + "VTConfig.ini";
  WriteWholeFile(catalogue, old);
  const std::vector<std::string> mirrors = {Publisher::Get().MirrorBase(1) + kCataloguePath};
  for (std::uint64_t leave : {0, 16 * 1024, 64 * 1024, 112 * 1024}) {
    SCOPED_TRACE(leave);
    Fill(leave);
    CAutoDownload download;
    EXPECT_EQ(RunCatalogueDownload(m_folder, mirrors, "1.0.4.8", CatalogueTrustSettings(), download, nullptr), kMsgCatalogueDownloadFailed);
    EXPECT_TRUE(ReadWholeFile(catalogue) == old) << "the catalogue changed";
    EXPECT_FALSE(FileExists(catalogue + ".vt"));
  }
  Unfill();
  Fill(1024 * 1024);
  CAutoDownload download;
  EXPECT_EQ(RunCatalogueDownload(m_folder, mirrors, "1.0.4.8", CatalogueTrustSettings(), download, nullptr), kMsgCatalogueCurrent);
  EXPECT_TRUE(ReadWholeFile(catalogue) == fresh) << "the new catalogue is not in place";

  // A catalogue the player made read-only is not replaced.
  WriteWholeFile(catalogue, old);
  ASSERT_TRUE(::SetFileAttributesA(catalogue.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(RunCatalogueDownload(m_folder, mirrors, "1.0.4.8", CatalogueTrustSettings(), download, nullptr), kMsgCatalogueDownloadFailed);
  ::SetFileAttributesA(catalogue.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(ReadWholeFile(catalogue) == old) << "the read-only catalogue was replaced";
  EXPECT_FALSE(FileExists(catalogue + ".vt"));
}

// The self-update at every fill level from nothing to enough: it succeeds whole or fails, and
// a failure leaves the lobby, the reporter and the skin as they were.
TEST_F(DiskFull, Update) {
  // The new lobby is much larger than the old one: some fill levels let the package unpack
  // but not the new files take the old ones' places.
  const std::string newLobby = NoiseBytes(400 * 1024, 1), newReporter = NoiseBytes(60 * 1024, 2);
  const std::string newPicture = NoiseBytes(80 * 1024, 3);
  const std::string package = Drive() + "package.zip";
  ASSERT_TRUE(test::WritePackage(package, {{"VantoGame.exe", newLobby},
                                           {"Tellback.exe", newReporter},
                                           {"skin/", ""},
                                           {"skin/Default/", ""},
                                           {"skin/Default/Skin.ini", "[NormalDefine]\r\nSkinName=new\r\n"},
                                           {"skin/Default/a.bmp", newPicture}}));
  const std::string packageBytes = ReadWholeFile(package);
  ::DeleteFileA(package.c_str());
  Publisher::Get().Put("pkg/VantoGame.zip", packageBytes);
  const std::string oldLobby = NoiseBytes(20 * 1024, 4), oldReporter = NoiseBytes(50 * 1024, 5);
  const std::string oldPicture = NoiseBytes(70 * 1024, 6);

  int succeeded = 0, failed = 0;
  // Fill levels at every step of the update, closely around the one where the new files no
  // longer fit while the package still unpacks.
  std::vector<std::uint64_t> levels = {0, 256 * 1024, 512 * 1024, 1024 * 1024, 1536 * 1024, 3072 * 1024};
  for (std::uint64_t leave = 1700 * 1024; leave <= 2400 * 1024; leave += 50 * 1024) levels.push_back(leave);
  for (std::uint64_t leave : levels) {
    SCOPED_TRACE(leave);
    RemoveTree(m_folder);
    ::CreateDirectoryA(m_folder.c_str(), nullptr);
    UpdatePaths paths;
    paths.folder = m_folder;
    paths.version = "1.0.4.8";
    WriteWholeFile(paths.LobbyExecutable(), oldLobby);
    WriteWholeFile(paths.CrashReporter(), oldReporter);
    ::CreateDirectoryA(paths.SkinFolder().c_str(), nullptr);
    ::CreateDirectoryA((paths.SkinFolder() + "\\Default").c_str(), nullptr);
    WriteWholeFile(paths.SkinFolder() + "\\Default\\a.bmp", oldPicture);
    Fill(leave);

    CAutoDownload download;
    CUpdateFlow flow(paths, download);
    flow.mirrors = {Publisher::Get().Url("/pkg/VantoGame.zip")};
    const UpdateResult result = flow.Run();
    Unfill();
    if (result == UpdateResult::kSucceeded) {
      ++succeeded;
      EXPECT_TRUE(ReadWholeFile(paths.LobbyExecutable()) == newLobby) << "newlobby";
      EXPECT_TRUE(ReadWholeFile(paths.CrashReporter()) == newReporter) << "newreporter";
      EXPECT_TRUE(ReadWholeFile(paths.SkinFolder() + "\\Default\\a.bmp") == newPicture) << "newpicture";
    } else {
      ++failed;
      EXPECT_EQ(result, UpdateResult::kFailed);
      EXPECT_TRUE(ReadWholeFile(paths.LobbyExecutable()) == oldLobby) << "oldlobby";
      EXPECT_TRUE(ReadWholeFile(paths.CrashReporter()) == oldReporter) << "oldreporter";
      EXPECT_TRUE(ReadWholeFile(paths.SkinFolder() + "\\Default\\a.bmp") == oldPicture) << "oldpicture";
      EXPECT_FALSE(FileExists(paths.SkinFolder() + "\\Default\\Skin.ini"));
      EXPECT_FALSE(FileExists(paths.DownloadFile()));
    }
  }
  std::printf("update: %d fill levels failed cleanly, %d succeeded\n", failed, succeeded);
  EXPECT_GT(failed, 2);
  EXPECT_GT(succeeded, 0);
}

// The crash archive and the copy kept for later: cut short by the disk, neither is left half
// written, and the reporter is told so.
TEST_F(DiskFull, ReportArchive) {
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  const std::string source = std::string(temp) + "vanto_disk_full_dump.dmp";
  WriteWholeFile(source, NoiseBytes(300 * 1024, 7));
  int refused = 0, built = 0;
  for (std::uint64_t leave : {0, 8 * 1024, 100 * 1024, 1024 * 1024}) {
    SCOPED_TRACE(leave);
    RemoveTree(m_folder + "Crash");
    Fill(leave);
    CrashReportInputs inputs;
    inputs.title = "RazeDozo exception";
    inputs.dumpPath = source;
    inputs.currentDirectory = m_folder;
    std::string told;
    CrashReportResult result = BuildCrashReport(inputs, [&told](const char* message) { told = message; });
    if (result.zipPath.empty()) {
      ++refused;
      EXPECT_EQ(told, "Create Crash zip file error!");
      EXPECT_TRUE(test_files::FileNamesIn(m_folder + "Crash\\").empty());
    } else {
      ++built;
      EXPECT_TRUE(told.empty());
    }
    KeptReport fields;
    fields.created = KeptReportClock();
    auto kept = CKeptReport::Keep(m_folder + "Kept\\", source, fields);
    if (!kept) {
      for (const std::string& name : test_files::FileNamesIn(m_folder + "Kept\\"))
        EXPECT_EQ(name.find(".zip"), std::string::npos) << "a half archive was left: " << name;
    } else {
      EXPECT_TRUE(ReadWholeFile(kept->ArchivePath()) == ReadWholeFile(source));
      kept->Remove();
    }
    Unfill();
  }
  ::DeleteFileA(source.c_str());
  EXPECT_GT(refused, 0);
  EXPECT_GT(built, 0);
}

}  // namespace
}  // namespace vanto
