// The two notices of the self-update on real windows: their answers and their skin size.
#include "lobby/update/update_notices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "lobby/skin/client_skin.h"

namespace vanto {
namespace {

std::string ProgramDir() {
  const char* dir = std::getenv("VANTO_PROGRAM_DIR");
  std::string path = dir ? dir : "";
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path + "\\";
}

class UpdateNoticeTest : public ::testing::Test {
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
  static CClientSkin* s_skin;
};

CClientSkin* UpdateNoticeTest::s_skin = nullptr;

// Presses the button `id` of the dialog behind `window` once the button exists (a click
// without its control is ignored by the notices, as Enter and Esc are).
std::thread PressLater(const HWND* window, int id) {
  return std::thread([window, id] {
    HWND button = nullptr;
    for (int i = 0; i < 1000 && !button; ++i) {
      ::Sleep(10);
      if (*window) button = ::GetDlgItem(*window, id);
    }
    ::PostMessageA(*window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  });
}

TEST_F(UpdateNoticeTest, UpdateFailNoticeAnswers) {
  for (int id : {CUpdateFailDlg::kNoId, 1000}) {
    CUpdateFailDlg dialog;
    std::thread user = PressLater(&dialog.m_hWnd, id);
    EXPECT_EQ(dialog.DoModal(nullptr), 2) << id;
    user.join();
  }
}

TEST_F(UpdateNoticeTest, ConfigDownloadFailNoticeClosesWithEitherButton) {
  for (int id : {IDOK, 1000}) {
    CConfigDownloadFailNoticedlg dialog;
    std::thread user = PressLater(&dialog.m_hWnd, id);
    EXPECT_EQ(dialog.DoModal(nullptr), id == IDOK ? IDOK : IDCANCEL) << id;
    user.join();
  }
}

TEST_F(UpdateNoticeTest, UpdateFailNoticeHasItsButtonsAndSkinSize) {
  EXPECT_EQ(CUpdateFailDlg::OfficialPage().substr(CUpdateFailDlg::OfficialPage().size() - 10),
            "/razedozo/");
  CUpdateFailDlg dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  for (int id : {1000, CUpdateFailDlg::kYesId, CUpdateFailDlg::kNoId}) EXPECT_TRUE(dialog.Button(id)) << id;
  RECT size{};
  ASSERT_TRUE(s_skin->FindRect("UpdateFailWnd", size));
  RECT window = dialog.GetWindowRect();
  EXPECT_EQ(window.right - window.left, size.right - size.left);
  EXPECT_EQ(window.bottom - window.top, size.bottom - size.top);
  // The first line of text is drawn at (57, 53): some pixel there differs from the frame.
  const RECT client = dialog.GetClientRect();
  HDC screen = ::GetDC(nullptr);
  HBITMAP canvas = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  HDC dc = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ previous = ::SelectObject(dc, canvas);
  dialog.Paint(dc);
  const COLORREF behind = ::GetPixel(dc, 56, 52);
  int differing = 0;
  for (int x = 57; x < 200; ++x)
    for (int y = 53; y < 69; ++y) differing += ::GetPixel(dc, x, y) != behind;
  EXPECT_GT(differing, 50);
  ::SelectObject(dc, previous);
  ::DeleteDC(dc);
  ::DeleteObject(canvas);
  ::DestroyWindow(dialog.m_hWnd);
}

}  // namespace
}  // namespace vanto
