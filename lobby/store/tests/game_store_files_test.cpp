// The game store on real profile files and the real registry (under Wine, code page 936).
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lobby/store/game_store.h"
#include "common/testing/test_files.h"

using namespace vanto;

namespace {

using vanto::test_files::ReadAll;
using vanto::test_files::WriteAll;

// Its own key, so the tests never touch the registry values of an installed lobby.
const char kTestKey[] = "Software\\Halvex\\VantoLobbyStoreTest\\";

std::string RegistryValue(const char* name) {
  char value[MAX_PATH] = "";
  DWORD size = sizeof(value);
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTestKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? std::string(value) : "<none>";
}

// A fresh program folder and a fresh registry key for each test.
class StoreFiles : public ::testing::Test {
 protected:
  // The test needs the Chinese code page, because the strings in these tests are multibyte ANSI
  // text and the A-suffixed file functions must read them the same way.
  void SetUp() override {
    EXPECT_EQ(GetACP(), 936u) << "tests expect the Chinese code page";
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The folder name combines the process id and the test name, so parallel runs and separate
    // tests never share files.
    root = std::string(temp) + "vanto_store_" + std::to_string(GetCurrentProcessId()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
    // Clears anything a crashed earlier run left under the same name before the folders are made
    // again.
    Remove(root);
    folder = root + "Lobby\\";
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    // Every test starts with no registry key, which is the state of a first launch.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kTestKey);
    Configure(store, folder);
  }
  void TearDown() override {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kTestKey);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    SetCurrentDirectoryA(temp);  // saving made the program folder current; it must go too
    Remove(root);
  }
  // Points a store at a folder and at the test key. Tests that simulate a second lobby start use
  // it on a fresh CGameStore.
  static void Configure(CGameStore& s, const std::string& programFolder) {
    s.SetProgramFolder(programFolder);
    s.SetRegistryKey(kTestKey);
    s.SetWebSite("http://www.site.example");
  }
  static void Remove(const std::string& dir) {
    // SHFileOperationA needs the path without its trailing backslash and ended by two NULs, so the
    // pushes add the second NUL after the string's own.
    std::string from = dir.substr(0, dir.size() - 1);
    from.push_back('\0');
    from.push_back('\0');
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&op);
  }
  // Creates a small file in the test root, so that FileExists sees a launcher there.
  std::string Touch(const std::string& name) {
    std::string path = root + name;
    WriteAll(path, "MZ");
    return path;
  }

  std::string root, folder;
  CGameStore store;
};

// Builds one list section with the four keys the reader requires. Anything passed in extra adds
// lines, such as the fifth key that makes a section invalid.
std::string Section(int i, const std::string& name, const std::string& type, const std::string& group,
                    const std::string& path, const std::string& extra = "") {
  return "[Game" + std::to_string(i) + "]\r\nName=" + name + "\r\nType=" + type + "\r\nGroup=" + group +
         "\r\nPath=" + path + "\r\n" + extra;
}

}  // namespace

TEST_F(StoreFiles, MissingListIsCreatedWithTheDefaultSkin) {
  // With no list file, the load creates one and returns the default skin name.
  EXPECT_EQ(store.LoadGameStore(), "VoverezOdazor");
  EXPECT_TRUE(store.LocalGames.empty());
  EXPECT_NE(ReadAll(folder + "LocalConfig.ini").find("DefSkin=VoverezOdazor"), std::string::npos);
  // The first start creates the key and records where the list is.
  EXPECT_EQ(RegistryValue("ConfigPath"), folder + "LocalConfig.ini");
}

TEST_F(StoreFiles, ReadsSectionsWithTheirRules) {
  // A 30-character name. The load is expected to keep only its first 20 characters.
  std::string big = "abcdefghijklmnopqrstuvwxyz0123";
  WriteAll(folder + "LocalConfig.ini",
           "[PARAM]\r\nLocalGameCount=7\r\nLastGame=C:\\a.exe\r\nDefSkin=Blue\r\n" +
               Section(1, "One", "PLM", "MMORPG", "C:\\Games\\One\\Launch.exe") +
               // Same launcher in other letter case and with slashes: the first one wins.
               Section(2, "Dup", "PLM", "MMORPG", "c:/games/one/LAUNCH.exe") +
               // A fifth key drops the section.
               Section(3, "Five", "ABC", "MMORPG", "C:\\Five.exe", "Comment=x\r\n") +
               Section(4, big, "ABC", "WEBGAME", "C:\\Four.exe") +
               Section(5, "网页", "HRV", "WEBGAME", "HRV"));
  // The skin comes from DefSkin in [PARAM], even though that key follows the others in the file.
  EXPECT_EQ(store.LoadGameStore(), "Blue");
  // Of the five sections, the duplicate path and the one with a fifth key are dropped, which
  // leaves three entries.
  ASSERT_EQ(store.LocalGames.size(), 3u);  // count 7, only five sections exist
  EXPECT_EQ(store.LocalGames[0].Name, "One");
  EXPECT_EQ(store.LocalGames[1].Name, "abcdefghijklmnopqrst");
  // The group text WEBGAME reads as kGroupWeb.
  EXPECT_EQ(store.LocalGames[1].Group, kGroupWeb);
  // A web entry whose path is a code, not a file, still loads. Only the merge of an old list
  // checks that paths exist on disk.
  EXPECT_EQ(store.LocalGames[2].Name, "网页");
  EXPECT_EQ(store.LastGame, "C:\\a.exe");
  EXPECT_TRUE(store.HasLastGame);
}

TEST_F(StoreFiles, CountOfZeroReadsNoSections) {
  // A count of zero reads no sections, even when [Game1] is present in the file.
  WriteAll(folder + "LocalConfig.ini", "[PARAM]\r\nLocalGameCount=0\r\nLastGame=abcd\r\n" +
                                           Section(1, "One", "PLM", "MMORPG", "C:\\One.exe"));
  store.LoadGameStore();
  EXPECT_TRUE(store.LocalGames.empty());
  // A LastGame of exactly four bytes is not counted, because the check needs more than four.
  EXPECT_FALSE(store.HasLastGame);  // four bytes do not count as a last game
}

TEST_F(StoreFiles, DeleteThenSaveRenumbersWithoutGaps) {
  WriteAll(folder + "LocalConfig.ini",
           "[PARAM]\r\nLocalGameCount=3\r\nLastGame=\r\n" + Section(1, "A", "PLM", "MMORPG", "C:\\A.exe") +
               Section(2, "B", "ABC", "MMORPG", "C:\\B.exe") + Section(3, "C", "HRV", "WEBGAME", "HRV"));
  store.LoadGameStore();
  // The slash and case form of the path still finds C:\B.exe.
  ASSERT_TRUE(store.DeleteLocalGame("c:/b.exe"));
  store.SetLastGame("C:\\A.exe");
  ASSERT_TRUE(store.SaveLocalGameList());
  // The saved text matches exactly: DefSkin is filled with the default, the count drops to 2, and
  // the remaining entries become Game1 and Game2.
  EXPECT_EQ(ReadAll(folder + "LocalConfig.ini"),
            "[PARAM]\r\nDefSkin=VoverezOdazor\r\nLocalGameCount=2\r\nLastGame=C:\\A.exe\r\n"
            "[Game1]\r\nName=A\r\nType=PLM\r\nGroup=MMORPG\r\nPath=C:\\A.exe\r\n"
            "[Game2]\r\nName=C\r\nType=HRV\r\nGroup=WEBGAME\r\nPath=HRV\r\n");
  // The staging file used for the replace is gone after a good save.
  EXPECT_EQ(GetFileAttributesA((folder + "LocalConfig.ini.new").c_str()), INVALID_FILE_ATTRIBUTES);

  // A second store on the same folder reads the renumbered sections back.
  CGameStore again;
  Configure(again, folder);
  again.LoadGameStore();
  ASSERT_EQ(again.LocalGames.size(), 2u);
  EXPECT_EQ(again.LocalGames[1].Name, "C");
}

TEST_F(StoreFiles, FailedSaveKeepsThePreviousList) {
  const std::string original = "[PARAM]\r\nLocalGameCount=1\r\n" + Section(1, "A", "PLM", "MMORPG", "C:\\A.exe");
  WriteAll(folder + "LocalConfig.ini", original);
  store.LoadGameStore();
  // Emptying the list makes the attempted save differ from the file, so any partial write would
  // show in the check below.
  store.LocalGames.clear();
  // The staging file cannot be created: a folder stands in its place.
  CreateDirectoryA((folder + "LocalConfig.ini.new").c_str(), nullptr);
  // The save fails because the staging path cannot be opened as a file.
  EXPECT_FALSE(store.SaveLocalGameList());
  // The old list is untouched, byte for byte.
  EXPECT_EQ(ReadAll(folder + "LocalConfig.ini"), original);
}

TEST_F(StoreFiles, CatalogueSectionsUrlsAndFlagship) {
  // Broken lacks keys and Alpha2 repeats code ABC in another case, so only Alpha and Web should
  // load. In [URL], VTHOME_MAX has four bytes and VTCS is empty.
  WriteAll(folder + "VTConfig.ini",
           "[PARAM]\r\nGameCount=4\r\nGame1=Alpha\r\nGame2=Broken\r\nGame3=Alpha2\r\nGame4=Web\r\n"
           "[Alpha]\r\nGameGroup=MMORPG\r\nGameName=阿尔法\r\nGameGrade=TESTING\r\nGameType=ABC\r\n"
           "GameURLDownLoad=http://d\r\nGameURLDownLoad_MAX=http://dm\r\nGameURLHome=http://h\r\n"
           "GameURLHome_MAX=http://hm\r\nGameLaunchName=Launch.exe\r\n"
           "[Broken]\r\nGameGroup=MMORPG\r\nGameName=x\r\nGameType=BRK\r\n"
           "[Alpha2]\r\nGameGroup=MMORPG\r\nGameName=again\r\nGameGrade=\r\nGameType=abc\r\n"
           "GameURLDownLoad=\r\nGameURLDownLoad_MAX=\r\nGameURLHome=\r\nGameURLHome_MAX=\r\nGameLaunchName=\r\n"
           "[Web]\r\nGameGroup=WEBGAME\r\nGameName=网页\r\nGameGrade=OPERATING\r\nGameType=HRV\r\n"
           "GameURLDownLoad=\r\nGameURLDownLoad_MAX=\r\nGameURLHome=http://hrv\r\nGameURLHome_MAX=\r\nGameLaunchName=\r\n"
           "[URL]\r\nVTHOME=http://home\r\nVTHOME_MAX=abcd\r\nVTGAME=http://game\r\nVTCS=\r\n");
  store.LoadCatalogue();
  ASSERT_EQ(store.Catalogue.size(), 2u);
  EXPECT_EQ(store.Catalogue[0].Name, "阿尔法");
  // GameGrade TESTING sets the Testing flag.
  EXPECT_TRUE(store.Catalogue[0].Testing);
  EXPECT_EQ(store.Catalogue[1].Type, "HRV");
  EXPECT_EQ(store.SiteURLs.size(), 2u);  // values of four bytes or less are ignored
  // The test expects VTHOME under key 2 and VTGAME under key 0.
  EXPECT_EQ(store.SiteURLs[2], "http://home");
  EXPECT_EQ(store.SiteURLs[0], "http://game");
  // The flagship entry goes in front. Its download page is built on the site set in Configure.
  store.EnsureFlagshipEntry();
  ASSERT_EQ(store.Catalogue.size(), 3u);
  EXPECT_EQ(store.Catalogue[0].Type, "PLM");
  EXPECT_EQ(store.Catalogue[0].DownloadPage, "http://www.site.example/razedozo/plm/download_plm.shtml");
}

// A huge count does not make the reader ask for every number. Only names present in the file are
// taken, in numeric order. "GAME2" counts as Game2, but "Game02" does not, so section Z is never
// read.
TEST_F(StoreFiles, DamagedCountsReadOnlyTheGamesThatAreThere) {
  // Counts far above the file's names (and names out of order) take no longer than the file.
  WriteAll(folder + "VTConfig.ini",
           "[PARAM]\r\nGameCount=2000000000\r\nGame7=B\r\nGAME2=A\r\nGame02=Z\r\n"
           "[A]\r\nGameGroup=MMORPG\r\nGameName=a\r\nGameGrade=\r\nGameType=AA\r\nGameURLDownLoad=\r\n"
           "GameURLDownLoad_MAX=\r\nGameURLHome=\r\nGameURLHome_MAX=\r\nGameLaunchName=\r\n"
           "[B]\r\nGameGroup=MMORPG\r\nGameName=b\r\nGameGrade=\r\nGameType=BB\r\nGameURLDownLoad=\r\n"
           "GameURLDownLoad_MAX=\r\nGameURLHome=\r\nGameURLHome_MAX=\r\nGameLaunchName=\r\n"
           "[Z]\r\nGameGroup=MMORPG\r\nGameName=z\r\nGameGrade=\r\nGameType=ZZ\r\nGameURLDownLoad=\r\n"
           "GameURLDownLoad_MAX=\r\nGameURLHome=\r\nGameURLHome_MAX=\r\nGameLaunchName=\r\n");
  WriteAll(folder + "LocalConfig.ini", "[PARAM]\r\nLocalGameCount=2147483647\r\n" +
                                           Section(9, "Nine", "AA", "MMORPG", "C:\\Nine.exe") +
                                           Section(3, "Three", "BB", "MMORPG", "C:\\Three.exe"));
  // The same holds for LocalGameCount in the player's list.
  store.LoadGameStore();  // asking for every count up to two billion would not end in time
  store.LoadCatalogue();
  ASSERT_EQ(store.Catalogue.size(), 2u);
  EXPECT_EQ(store.Catalogue[0].Name, "a");  // Game2 before Game7, as a count from 1 reads them
  EXPECT_EQ(store.Catalogue[1].Name, "b");
  ASSERT_EQ(store.LocalGames.size(), 2u);
  // Section 3 comes before section 9, even though the file lists 9 first.
  EXPECT_EQ(store.LocalGames[0].Name, "Three");
  EXPECT_EQ(store.LocalGames[1].Name, "Nine");
}

TEST_F(StoreFiles, InstallerMarkerRegistersTheGameOnce) {
  // The catalogue's PLM entry launches Launch.exe. The marker below spells the code in lower case.
  WriteAll(folder + "VTConfig.ini",
           "[PARAM]\r\nGameCount=1\r\nGame1=P\r\n[P]\r\nGameGroup=MMORPG\r\nGameName=Orvanta\r\n"
           "GameGrade=\r\nGameType=PLM\r\nGameURLDownLoad=\r\nGameURLDownLoad_MAX=\r\nGameURLHome=\r\n"
           "GameURLHome_MAX=\r\nGameLaunchName=Launch.exe\r\n");
  WriteAll(folder + "GameName", "[Param]\r\nGameType=plm\r\n");
  // The test expects the installed launcher one folder above the program folder, in the root.
  const std::string launcher = Touch("Launch.exe");
  store.LoadGameStore();
  // An entry under a different path takes the catalogue name first, which forces the numbered
  // name.
  store.AddLocalGame({"Orvanta", "PLM", kGroupClient, "C:\\Other\\Launch.exe"});
  store.LoadCatalogue();
  store.EnsureFlagshipEntry();
  store.RegisterInstalledGame();
  // The flag is read once and then cleared.
  ASSERT_TRUE(store.TakeNewGameRegistered());
  EXPECT_FALSE(store.TakeNewGameRegistered());
  ASSERT_EQ(store.LocalGames.size(), 2u);
  EXPECT_EQ(store.LocalGames[1].Name, "Orvanta(1)");  // the name is taken by another entry
  EXPECT_EQ(store.LocalGames[1].Path, launcher);
  EXPECT_EQ(store.NewGamePath, launcher);
  store.DeleteInstallerMarker();
  EXPECT_EQ(GetFileAttributesA((folder + "GameName").c_str()), INVALID_FILE_ATTRIBUTES);
  // With the marker deleted, the call adds nothing.
  store.RegisterInstalledGame();  // no marker any more
  EXPECT_EQ(store.LocalGames.size(), 2u);
}

TEST_F(StoreFiles, FirstLaunchRenamesTheFlagshipOnce) {
  WriteAll(folder + "LocalConfig.ini", "[PARAM]\r\nLocalGameCount=2\r\n" +
                                           Section(1, "Other", "ABC", "MMORPG", "C:\\B.exe") +
                                           Section(2, "Mine", "PLM", "MMORPG", "C:\\A.exe"));
  // The first start has no registry key, so there is no rename, and CheckConfigPath creates the
  // key.
  store.LoadGameStore();  // no key yet: nothing renamed, the key is created
  EXPECT_EQ(store.LocalGames[1].Name, "Mine");
  CGameStore second;
  Configure(second, folder);
  // The second start finds the key without a FirstLaunch value, so it renames the flagship entry
  // (type PLM) and records the value.
  second.LoadGameStore();
  EXPECT_EQ(second.LocalGames[1].Name, "Orvanta之Tessaly");
  EXPECT_EQ(RegistryValue("FirstLaunch"), "1.0.4.6");
  CGameStore third;
  Configure(third, folder);
  // Neither store saved, so the file still says "Mine", and the recorded value prevents a second
  // rename.
  third.LoadGameStore();
  EXPECT_EQ(third.LocalGames[1].Name, "Mine");
}

TEST_F(StoreFiles, MovedProgramFolderMergesTheOldList) {
  // Only Kept and Here exist on disk, so Gone can never be merged.
  const std::string kept = Touch("Kept.exe");
  const std::string oldFolder = root + "Old\\";
  CreateDirectoryA(oldFolder.c_str(), nullptr);
  WriteAll(oldFolder + "LocalConfig.ini",
           "[PARAM]\r\nLocalGameCount=3\r\nLastGame=" + kept + "\r\n" +
               Section(1, "Kept", "ABC", "MMORPG", kept) +
               Section(2, "Gone", "ABC", "MMORPG", root + "Gone.exe") +
               Section(3, "Here", "ABC", "MMORPG", root + "Here.exe"));
  const std::string here = Touch("Here.exe");
  CGameStore before;
  Configure(before, oldFolder);
  // This records the old folder's list path under ConfigPath in the test key.
  before.LoadGameStore();  // the old start recorded its list in the registry

  WriteAll(folder + "LocalConfig.ini", "[PARAM]\r\nLocalGameCount=1\r\n" + Section(1, "Here", "ABC", "MMORPG", here));
  // The recorded path differs from the new one and the old file exists, so the old list is merged.
  store.LoadGameStore();
  ASSERT_EQ(store.LocalGames.size(), 2u);
  EXPECT_EQ(store.LocalGames[0].Name, "Here");
  // Here is already in the current list, Gone is missing on disk, and Kept is added after the
  // current entries.
  EXPECT_EQ(store.LocalGames[1].Name, "Kept");  // the missing launcher stays behind
  // The current list had no LastGame, so the old one is taken.
  EXPECT_EQ(store.LastGame, kept);
  EXPECT_TRUE(store.TakeLastGame());
  EXPECT_FALSE(store.TakeLastGame());
  // After the move, the registry points at the new list.
  EXPECT_EQ(RegistryValue("ConfigPath"), folder + "LocalConfig.ini");
}

TEST_F(StoreFiles, ChineseProgramFolderAndPaths) {
  // Program folder, list path and launcher all hold multibyte characters, so the write and the
  // read-back both go through the ANSI paths.
  const std::string chineseFolder = root + "游戏大厅\\";
  ASSERT_TRUE(CreateDirectoryA(chineseFolder.c_str(), nullptr));
  const std::string launcher = root + "游戏\\Launch.exe";
  CreateDirectoryA((root + "游戏").c_str(), nullptr);
  WriteAll(launcher, "MZ");
  CGameStore chinese;
  Configure(chinese, chineseFolder);
  chinese.LoadGameStore();
  chinese.AddLocalGame({"星海传说", "XHC", kGroupClient, launcher});
  chinese.SetLastGame(launcher);
  ASSERT_TRUE(chinese.SaveLocalGameList());

  CGameStore again;
  Configure(again, chineseFolder);
  again.LoadGameStore();
  ASSERT_EQ(again.LocalGames.size(), 1u);
  EXPECT_EQ(again.LocalGames[0].Name, "星海传说");
  EXPECT_EQ(again.LocalGames[0].Path, launcher);
  // FileExists finds the launcher through its multibyte path after the reload.
  EXPECT_TRUE(again.TakeLastGame());  // the launcher with a Chinese path is found on disk
}

// A list the player made read-only, or that another program holds, is never replaced; nor is
// a list that could not be read at start (its entries would be lost).
TEST_F(StoreFiles, ReadOnlyOrHeldListsAreNotReplaced) {
  const std::string list = folder + "LocalConfig.ini";
  const std::string original = "[PARAM]\r\nLocalGameCount=1\r\n" + Section(1, "A", "PLM", "MMORPG", "C:\\A.exe");
  WriteAll(list, original);
  store.LoadGameStore();
  // A real change, so each save attempt below would alter the file if it got through.
  store.RenameLocalGame("C:\\A.exe", "B");

  ASSERT_TRUE(SetFileAttributesA(list.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(store.SaveLocalGameList());
  // A read-only list is refused with access denied and stays unchanged.
  EXPECT_EQ(store.LastSaveError(), static_cast<unsigned long>(ERROR_ACCESS_DENIED));
  SetFileAttributesA(list.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadAll(list), original);

  // Held open by a program that shares it for reading only.
  HANDLE held = CreateFileA(list.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Another process holds the list open with read-only sharing, so the replace fails and leaves no
  // staging file behind.
  EXPECT_FALSE(store.SaveLocalGameList());
  EXPECT_NE(store.LastSaveError(), 0ul);
  CloseHandle(held);
  EXPECT_EQ(ReadAll(list), original);
  EXPECT_EQ(GetFileAttributesA((list + ".new").c_str()), INVALID_FILE_ATTRIBUTES);
  // Once the handle is closed, the same store saves normally and writes the new name.
  ASSERT_TRUE(store.SaveLocalGameList());  // free again
  EXPECT_NE(ReadAll(list).find("Name=B\r\n"), std::string::npos);

  // Held with no sharing at all while a lobby starts: it reads nothing and must not write.
  WriteAll(list, original);
  // A handle with no sharing makes CanReadExistingFile fail on every attempt, so this load waits
  // about a second and reads nothing.
  held = CreateFileA(list.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  CGameStore blind;
  Configure(blind, folder);
  blind.LoadGameStore();
  CloseHandle(held);
  EXPECT_TRUE(blind.LocalGames.empty());
  // The store that could not read the list refuses to save with ERROR_READ_FAULT, so the file
  // keeps its entry.
  EXPECT_FALSE(blind.SaveLocalGameList());
  EXPECT_EQ(blind.LastSaveError(), static_cast<unsigned long>(ERROR_READ_FAULT));
  EXPECT_EQ(ReadAll(list), original);
}
