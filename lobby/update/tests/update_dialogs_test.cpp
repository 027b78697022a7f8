// The update dialogs on real windows under Wine: the progress bar's pixels, the update dialog
// running the whole procedure against the local publisher server, cancel, and the notices.
#include "lobby/update/update_dialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/win_handles.h"
#include "lobby/skin/client_skin.h"
#include "lobby/update/tests/package_builder.h"
#include "lobby/update/tests/publisher_env.h"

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
enum { kBL, kBM, kBR, kFL, kFM, kFRM, kFR };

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

TEST(WEProgressCtrl, PixelsOfEmptyRunningAndCompleteBars) {
  HWND parent = ::CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(parent);
  CWEProgressCtrl bar;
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

std::string ProgramDir() {
  const char* dir = std::getenv("VANTO_PROGRAM_DIR");
  std::string path = dir ? dir : "";
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path + "\\";
}

class UpdateDialogTest : public ::testing::Test {
 protected:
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
    Publisher::Get().SetFaults("");
    m_paths.folder = test::FreshFolder("update_dialog_program");
    m_paths.version = "1.0.4.8";
    WriteWholeFile(m_paths.LobbyExecutable(), "old lobby");
    WriteWholeFile(m_paths.CrashReporter(), "old reporter");
    ::CreateDirectoryA(m_paths.SkinFolder().c_str(), nullptr);
    WriteWholeFile(m_paths.SkinFolder() + "\\Skin.ini", "old skin");
    std::vector<PackageEntry> entries = {{"VantoGame.exe", "new lobby"},
                                         {"Tellback.exe", "new reporter"},
                                         {"skin/Skin.ini", "new skin"},
                                         {"data.bin", test::NoiseBytes(300000, 9), true}};
    std::string built = m_paths.folder + "built.zip";
    ASSERT_TRUE(test::WritePackage(built, entries));
    Publisher::Get().Put("dlg/VantoGame.zip", ReadWholeFile(built));
    ::DeleteFileA(built.c_str());
    WriteCatalogue(Publisher::Get().Url("/dlg/VantoGame.zip"));
  }

  void WriteCatalogue(const std::string& url) {
    WriteWholeFile(m_paths.Catalogue(), "[Version]\r\nNewVTZoru=1.0.4.9\r\nNewVTZoruUrl1=" + url + "\r\n");
  }

  static CClientSkin* s_skin;
  UpdatePaths m_paths;
};

CClientSkin* UpdateDialogTest::s_skin = nullptr;

TEST_F(UpdateDialogTest, UpdatesAndEndsWithOk) {
  Publisher::Get().SetFaults("/dlg/VantoGame.zip=slowbody:5\n");
  CUpdateDlg dialog(m_paths);
  EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
  EXPECT_TRUE(CUpdateDlg::Updated());
  EXPECT_EQ(dialog.Mirrors(), std::vector<std::string>{Publisher::Get().Url("/dlg/VantoGame.zip")});
  EXPECT_EQ(dialog.Progress().GetPos(), 100);
  EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), "new lobby");
  EXPECT_EQ(ReadWholeFile(m_paths.SkinFolder() + "\\Skin.ini"), "new skin");
}

TEST_F(UpdateDialogTest, FailureEndsWithCancel) {
  WriteCatalogue(Publisher::Get().Url("/dlg/missing.zip"));
  CUpdateDlg dialog(m_paths);
  EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
  EXPECT_FALSE(CUpdateDlg::Updated());
  EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), "old lobby");

  // A catalogue without mirrors fails at once.
  WriteWholeFile(m_paths.Catalogue(), "[Version]\r\nNewVTZoru=1.0.4.9\r\n");
  CUpdateDlg empty(m_paths);
  EXPECT_EQ(empty.DoModal(nullptr), IDCANCEL);
  EXPECT_TRUE(empty.Mirrors().empty());
}

TEST_F(UpdateDialogTest, CancelDuringTheDownload) {
  Publisher::Get().SetFaults("/dlg/VantoGame.zip=slowbody:40\n");
  CUpdateDlg dialog(m_paths);
  std::atomic<bool> stop{false};
  std::thread user([&] {
    DWORD received = 0;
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
  EXPECT_LT(::GetTickCount() - start, 5000u);
  EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), "old lobby");
  EXPECT_FALSE(FileExists(m_paths.BackupFolder()));
}

// "取消更新" while the mirror holds the request without answering: the dialog and its update
// thread end at once, not after WinINet's time-outs.
TEST_F(UpdateDialogTest, CancelWhileTheMirrorNeverAnswers) {
  Publisher::Get().SetFaults("/dlg/VantoGame.zip=hold:100\n");
  DWORD start = 0;
  {
    CUpdateDlg dialog(m_paths);
    std::thread user([&] {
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
  EXPECT_LT(::GetTickCount() - start, 8000u);
  EXPECT_FALSE(CUpdateDlg::Updated());
  EXPECT_EQ(ReadWholeFile(m_paths.LobbyExecutable()), "old lobby");
}

TEST_F(UpdateDialogTest, UpdateDialogDrawsItsFrameTitleAndBar) {
  WriteCatalogue(Publisher::Get().Url("/dlg/missing.zip"));
  Publisher::Get().SetFaults("/dlg/missing.zip=slow:800\n");
  CUpdateDlg dialog(m_paths);
  ASSERT_TRUE(dialog.Create(nullptr));
  RECT size{};
  ASSERT_TRUE(s_skin->FindRect("MsgBoxInWnd", size));
  RECT client = dialog.GetClientRect();
  EXPECT_EQ(client.right, size.right - size.left);
  // Without an owner it stands in the middle of the work area.
  RECT work{}, placed = dialog.GetWindowRect();
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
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
