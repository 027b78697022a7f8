// The update dialogs on real windows under Wine: the progress bar's pixels, the update dialog
// running the whole procedure against the local publisher server, cancel, and the notices.
#include "lobby/update/update_dialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "common/testing/test_files.h"
#include "common/testing/win_test_support.h"
#include "common/win_handles.h"
#include "lobby/skin/client_skin.h"
#include "lobby/update/sha256.h"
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

// A picture with each progress piece in its own colour, 6 pixels wide and 14 high.
const COLORREF kColors[7] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0),
                             RGB(0, 200, 200), RGB(200, 0, 200), RGB(90, 90, 90)};
// These indexes select both a colour in kColors and a piece in ColouredPieces, in the same order.
enum { kBL, kBM, kBR, kFL, kFM, kFRM, kFR };

// Builds a 42 x 14 bitmap of seven 6-pixel strips, strip i painted kColors[i], and points each
// piece rectangle at its strip. A pixel's colour in the painted bar then tells which piece was
// drawn there; kFL, for example, is the strip from x 18 to 24.
UniqueBitmap ColouredPieces(HDC screen, ProgressPieces* pieces) {
  UniqueBitmap bitmap(::CreateCompatibleBitmap(screen, 42, 14));
  UniqueMemoryDc dc(::CreateCompatibleDC(screen));
  SelectObjectScope select(dc.Get(), bitmap.Get());
  PieceRect* all[7] = {&pieces->backgroundLeft, &pieces->backgroundMid, &pieces->backgroundRight,
                       &pieces->foregroundLeft, &pieces->foregroundMid,
                       &pieces->foregroundRightInMid, &pieces->foregroundRight};
  for (int i = 0; i < 7; ++i) {
    *all[i] = PieceRect{i * 6, 0, i * 6 + 6, 14};
    RECT r{i * 6, 0, i * 6 + 6, 14};
    UniqueBrush brush(::CreateSolidBrush(kColors[i]));
    ::FillRect(dc.Get(), &r, brush.Get());
  }
  return bitmap;
}

// Paints the bar into a 200 x 14 memory canvas and reads row 7, the middle of the height, at
// chosen x positions.
TEST(WEProgressCtrl, PixelsOfEmptyRunningAndCompleteBars) {
  HWND parent = ::CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(parent);
  CWEProgressCtrl bar;
  // The outer rectangle is 202 x 16. The asserts below expect a 200 x 14 client, so the frame
  // takes one pixel on each side.
  ASSERT_TRUE(bar.Create(parent, RECT{10, 10, 212, 26}, 5));  // client 200 x 14 inside the frame
  RECT client = bar.GetClientRect();
  ASSERT_EQ(client.right, 200);
  ASSERT_EQ(client.bottom, 14);
  HDC screen = ::GetDC(nullptr);
  ProgressPieces pieces;
  UniqueBitmap picture = ColouredPieces(screen, &pieces);
  bar.SetRange(0, 100);
  bar.SetPicture(picture.Get());
  bar.SetPieces(pieces);

  UniqueBitmap canvas(::CreateCompatibleBitmap(screen, 200, 14));
  UniqueMemoryDc dc(::CreateCompatibleDC(screen));
  ::ReleaseDC(nullptr, screen);
  SelectObjectScope select(dc.Get(), canvas.Get());
  struct Probe { int x; int piece; };
  // With range 0..100 and 200 pixels, position 50 gives a foreground end f = 100, and position 98
  // gives f = 196. The track's right cap is 6 pixels wide, starting at 194, and the in-progress
  // cap is stopped there. At 100 the complete cap kFR covers 194 to 200.
  struct Case { int position; std::vector<Probe> probes; } cases[] = {
      // Empty: left cap and in-progress cap, then the track.
      {0, {{2, kFL}, {8, kFRM}, {13, kBM}, {100, kBM}, {197, kBR}}},
      // Half: f = 100, the middle stretched to 94, the cap up to 100.
      {50, {{2, kFL}, {50, kFM}, {93, kFM}, {95, kFRM}, {99, kFRM}, {101, kBM}, {197, kBR}}},
      // f = 196 would run under the track's right cap: the cap stops at 194.
      {98, {{2, kFL}, {187, kFM}, {189, kFRM}, {193, kFRM}, {195, kBR}}},
      // Complete: the full cap flush right.
      {100, {{2, kFL}, {150, kFM}, {193, kFM}, {194, kFR}, {199, kFR}}},
  };
  for (const auto& c : cases) {
    bar.SetPos(c.position);
    EXPECT_EQ(bar.GetPos(), c.position);
    bar.Paint(dc.Get());
    // A failure message names the position and the x, so one wrong case can be told from the
    // others.
    for (const Probe& probe : c.probes)
      EXPECT_EQ(::GetPixel(dc.Get(), probe.x, 7), kColors[probe.piece])
          << "position " << c.position << " x " << probe.x;
  }
  // Without a picture nothing but white.
  bar.SetPicture(nullptr);
  bar.Paint(dc.Get());
  EXPECT_EQ(::GetPixel(dc.Get(), 100, 7), RGB(255, 255, 255));
  ::DestroyWindow(parent);
}

// Turns the Unix path in VANTO_PROGRAM_DIR into a Wine drive Z: path with a trailing backslash:
// "/opt/vanto" gives "Z:\opt\vanto\". If the variable is unset the result is "Z:\".
std::string ProgramDir() {
  const char* dir = std::getenv("VANTO_PROGRAM_DIR");
  std::string path = dir ? dir : "";
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path + "\\";
}

class UpdateDialogTest : public ::testing::Test {
 protected:
  // The skin is loaded once for the suite and shared through s_skin. SetUp checks IsLoaded so that
  // a failed load shows in every test.
  static void SetUpTestSuite() {
    s_skin = new CClientSkin(ProgramDir());
    s_skin->SelectSkin("");
    ASSERT_TRUE(s_skin->LoadSkin(s_skin->CurrentSkinName()));
  }
  static void TearDownTestSuite() {
    delete s_skin;
    s_skin = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(Publisher::Get().Available());
    ASSERT_TRUE(s_skin->IsLoaded());
    // faults.txt stays in the publisher folder between tests, so switches left by an earlier test
    // are cleared here.
    Publisher::Get().SetFaults("");
    m_paths.folder = test::FreshFolder("update_dialog_program");
    m_paths.version = "1.0.4.8";
    WriteWholeFile(m_paths.LobbyExecutable(), "old lobby");
    WriteWholeFile(m_paths.CrashReporter(), "old reporter");
    ::CreateDirectoryA(m_paths.SkinFolder().c_str(), nullptr);
    WriteWholeFile(m_paths.SkinFolder() + "\\Skin.ini", "old skin");
    // The next lobby the build makes: the update checks the version it carries.
    m_nextLobby = ReadWholeFile(test_files::WindowsFolderFromEnv("VANTO_BINARY_DIR") + "next\\VantoGame.exe");
    // ReadWholeFile returns an empty string for a missing file. The size check stops a test from
    // running with no real lobby.
    ASSERT_GT(m_nextLobby.size(), 100000u);
    std::vector<PackageEntry> entries = {{"VantoGame.exe", m_nextLobby},
                                         {"Tellback.exe", "new reporter"},
                                         {"skin/Skin.ini", "new skin"},
                                         {"data.bin", test::NoiseBytes(300000, 9), true}};
    std::string built = m_paths.folder + "built.zip";
    ASSERT_TRUE(test::WritePackage(built, entries));
    const std::string package = ReadWholeFile(built);
    Publisher::Get().Put("dlg/VantoGame.zip", package);
    // The digest is taken over the exact bytes served, so the catalogue's SHA-256 matches what the
    // dialog downloads.
    m_digest = Sha256::HexOf(package.data(), package.size());
    ::DeleteFileA(built.c_str());
    // A fixed seed gives the same key pair on every run. Dialog() hands the public half to each
    // dialog.
    m_seed.fill(3);
    m_key = PublicKeyOfSeed(m_seed);
    WriteCatalogue(Publisher::Get().Url("/dlg/VantoGame.zip"));
  }

  // The catalogue the lobby accepted, with its signature beside it.
  void WriteCatalogue(const std::string& url) {
    // The same text is signed just below. Any later change to the file on disk no longer matches
    // its .sig.
    const std::string text = "[Version]\r\nNewVTZoru=" VANTO_NEXT_VERSION_TEXT "\r\nCatalogueSerial=1\r\n"
                             "NewVTZoruUrl1=" + url + "\r\nNewVTZoruSha256=" + m_digest + "\r\n";
    WriteWholeFile(m_paths.Catalogue(), text);
    WriteWholeFile(m_paths.Catalogue() + ".sig", SignCatalogue(text, m_seed));
  }

  // A dialog that checks the catalogue with this test's publisher key.
  std::unique_ptr<CUpdateDlg> Dialog() {
    // The dialog keeps a pointer to m_key, so the fixture must outlive it. It does, because each
    // test's dialog is local to that test.
    auto dialog = std::make_unique<CUpdateDlg>(m_paths);
    dialog->SetPublisherKey(&m_key);
    return dialog;
  }

  std::string m_nextLobby, m_digest;
  PublisherSeed m_seed;
  PublisherPublicKey m_key;

  static CClientSkin* s_skin;
  UpdatePaths m_paths;
};

CClientSkin* UpdateDialogTest::s_skin = nullptr;

// Updated() is static and reports the outcome of the procedure. Mirrors() must hold exactly the
// one URL named in the catalogue.
TEST_F(UpdateDialogTest, UpdatesAndEndsWithOk) {
  Publisher::Get().SetFaults("/dlg/VantoGame.zip=slowbody:5\n");
  auto dialog = Dialog();
  EXPECT_EQ(dialog->DoModal(nullptr), IDOK);
  EXPECT_TRUE(CUpdateDlg::Updated());
  EXPECT_EQ(dialog->Mirrors(), std::vector<std::string>{Publisher::Get().Url("/dlg/VantoGame.zip")});
  EXPECT_EQ(dialog->Progress().GetPos(), 100);
  EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), m_nextLobby);
  EXPECT_EQ(ReadWholeFile(m_paths.SkinFolder() + "\\Skin.ini"), "new skin");
}

// missing.zip was never put on the server, so the download fails, the dialog ends with IDCANCEL
// and the old lobby stays.
TEST_F(UpdateDialogTest, FailureEndsWithCancel) {
  WriteCatalogue(Publisher::Get().Url("/dlg/missing.zip"));
  auto dialog = Dialog();
  EXPECT_EQ(dialog->DoModal(nullptr), IDCANCEL);
  EXPECT_FALSE(CUpdateDlg::Updated());
  EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), "old lobby");

  // A catalogue without mirrors fails at once.
  WriteWholeFile(m_paths.Catalogue(), "[Version]\r\nNewVTZoru=1.0.4.9\r\n");
  // The catalogue is signed correctly but names no URL, so the dialog has no mirror to try.
  WriteWholeFile(m_paths.Catalogue() + ".sig", SignCatalogue(ReadWholeFile(m_paths.Catalogue()), m_seed));
  auto empty = Dialog();
  EXPECT_EQ(empty->DoModal(nullptr), IDCANCEL);
  EXPECT_TRUE(empty->Mirrors().empty());

  // So does one whose signature does not hold for it: it names no mirror it can be believed on.
  WriteCatalogue(Publisher::Get().Url("/dlg/VantoGame.zip"));
  // The signature covers another text, so the catalogue's mirror is not used: Mirrors() stays
  // empty and the lobby is untouched.
  WriteWholeFile(m_paths.Catalogue() + ".sig", SignCatalogue("another catalogue", m_seed));
  auto forged = Dialog();
  EXPECT_EQ(forged->DoModal(nullptr), IDCANCEL);
  EXPECT_TRUE(forged->Mirrors().empty());
  EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), "old lobby");
}

TEST_F(UpdateDialogTest, CancelDuringTheDownload) {
  Publisher::Get().SetFaults("/dlg/VantoGame.zip=slowbody:40\n");
  auto owned = Dialog();
  CUpdateDlg& dialog = *owned;
  // stop lets the user thread end its wait early if DoModal returns before any byte arrives.
  std::atomic<bool> stop{false};
  std::thread user([&] {
    DWORD received = 0;
    // The thread polls every 10 ms, up to 1000 times (about 10 s), until the download reports
    // received bytes. It then posts a cancel click, which the modal loop on the main thread
    // handles like a real one.
    for (int i = 0; i < 1000 && !stop && received == 0; ++i) {
      ::Sleep(10);
      dialog.Download().GetSizeInfo(nullptr, nullptr, &received);
    }
    ::PostMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(CUpdateDlg::kCancelId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, CUpdateDlg::kCancelId)));
  });
  DWORD start = ::GetTickCount();
  EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
  stop = true;
  user.join();
  EXPECT_FALSE(CUpdateDlg::Updated());
  // The whole run, cancel included, must take under 5000 ms. Unsigned subtraction still gives the
  // right difference if the tick count wraps.
  EXPECT_LT(::GetTickCount() - start, 5000u);
  EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), "old lobby");
  // No backup folder means the cancel came before any file was moved.
  EXPECT_FALSE(FileExists(m_paths.BackupFolder()));
}

// "取消更新" while the mirror holds the request without answering: the dialog and its update
// thread end at once, not after WinINet's time-outs.
TEST_F(UpdateDialogTest, CancelWhileTheMirrorNeverAnswers) {
  Publisher::Get().SetFaults("/dlg/VantoGame.zip=hold:100\n");
  DWORD start = 0;
  {
    auto owned = Dialog();
    CUpdateDlg& dialog = *owned;
    std::thread user([&] {
      // The thread waits until requests.log names the package, so the request has reached the
      // server, then 200 ms more before clicking cancel.
      for (int i = 0; i < 1000 && Publisher::Get().Read("requests.log").find("/dlg/VantoGame.zip") ==
                                      std::string::npos; ++i)
        ::Sleep(10);
      ::Sleep(200);
      start = ::GetTickCount();
      ::PostMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(CUpdateDlg::kCancelId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, CUpdateDlg::kCancelId)));
    });
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    user.join();
  }  // the dialog's end waits for its update thread
  // start is set by the user thread at the click and read only after join. The 8000 ms bound
  // covers DoModal's return and the dialog's destruction.
  EXPECT_LT(::GetTickCount() - start, 8000u);
  EXPECT_FALSE(CUpdateDlg::Updated());
  EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), "old lobby");
}

// Both picture buttons say what they do when the mouse rests on them.
TEST_F(UpdateDialogTest, CloseAndCancelButtonsHaveTheirTooltips) {
  WriteCatalogue(Publisher::Get().Url("/dlg/missing.zip"));
  Publisher::Get().SetFaults("/dlg/missing.zip=slow:800\n");
  CUpdateDlg dialog(m_paths);
  // Create shows the dialog non-modally, so its controls can be inspected while it runs.
  ASSERT_TRUE(dialog.Create(nullptr));
  const struct {
    int id;
    const char* tip;
  } buttons[] = {{CUpdateDlg::kCloseId, "关闭"}, {CUpdateDlg::kCancelId, "取消更新"}};
  for (const auto& button : buttons) {
    // A null result means the control is not a CButtonEx. The failure message names the control
    // id.
    auto* control = dynamic_cast<CButtonEx*>(ui::CWindowImplRoot::FromHandle(dialog.GetDlgItem(button.id)));
    ASSERT_NE(control, nullptr) << button.id;
    EXPECT_EQ(testing_support::ToolTipText(control->Tooltip(), control->m_hWnd), button.tip) << button.id;
  }
  // The cancel is sent synchronously so the procedure ends before the dialog goes out of scope.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CUpdateDlg::kCancelId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(dialog.GetDlgItem(CUpdateDlg::kCancelId)));
}

TEST_F(UpdateDialogTest, UpdateDialogDrawsItsFrameTitleAndBar) {
  WriteCatalogue(Publisher::Get().Url("/dlg/missing.zip"));
  Publisher::Get().SetFaults("/dlg/missing.zip=slow:800\n");
  auto owned = Dialog();
  CUpdateDlg& dialog = *owned;
  ASSERT_TRUE(dialog.Create(nullptr));
  RECT size{};
  // The skin's MsgBoxInWnd rectangle gives the dialog's size, and the client width must equal that
  // rectangle's width.
  ASSERT_TRUE(s_skin->FindRect("MsgBoxInWnd", size));
  RECT client = dialog.GetClientRect();
  EXPECT_EQ(client.right, size.right - size.left);
  // Without an owner it stands in the middle of the work area.
  RECT work{}, placed = dialog.GetWindowRect();
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // Centring is checked by comparing edge sums within 1 pixel. A work area from 0 to 1920 and a
  // 400-wide dialog at 760..1160 both sum to 1920.
  EXPECT_NEAR(placed.left + placed.right, work.left + work.right, 1);
  EXPECT_NEAR(placed.top + placed.bottom, work.top + work.bottom, 1);
  EXPECT_TRUE(::GetDlgItem(dialog.m_hWnd, CUpdateDlg::kCloseId));
  EXPECT_TRUE(::GetDlgItem(dialog.m_hWnd, CUpdateDlg::kCancelId));
  ASSERT_TRUE(dialog.Progress().IsWindow());
  HDC screen = ::GetDC(nullptr);
  UniqueBitmap canvas(::CreateCompatibleBitmap(screen, client.right, client.bottom));
  UniqueMemoryDc dc(::CreateCompatibleDC(screen));
  ::ReleaseDC(nullptr, screen);
  {
    SelectObjectScope select(dc.Get(), canvas.Get());
    dialog.Paint(dc.Get());
    // Some pixel of the title's area differs from the frame behind it.
    COLORREF behind = ::GetPixel(dc.Get(), 149, 25);
    bool text = false;
    for (int x = 10; x < 90 && !text; ++x)
      for (int y = 8; y < 26 && !text; ++y) text = ::GetPixel(dc.Get(), x, y) != behind;
    EXPECT_TRUE(text);
    // The percentage in its colour, drawn by the dialog over its own background.
    const RECT percent = dialog.PercentArea();
    EXPECT_GT(percent.right, percent.left);
    bool percentDrawn = false;
    // The percentage area must be non-empty and hold at least one pixel exactly in kLabelColor.
    for (int x = percent.left; x < percent.right && !percentDrawn; ++x)
      for (int y = percent.top; y < percent.bottom && !percentDrawn; ++y)
        percentDrawn = ::GetPixel(dc.Get(), x, y) == CUpdateDlg::kLabelColor;
    EXPECT_TRUE(percentDrawn);
  }
  ::SendMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(CUpdateDlg::kCloseId, BN_CLICKED), 0);
  EXPECT_FALSE(CUpdateDlg::Updated());
  ::DestroyWindow(dialog.m_hWnd);
}

}  // namespace
}  // namespace vanto
