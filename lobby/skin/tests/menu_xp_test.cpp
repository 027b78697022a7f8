// Owner-drawn menus: items drawn into a memory surface, the skin menu, and real menus opened
// and chosen from (pictures of them in every skin).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "full_test_skin.h"
#include "lobby/skin/client_skin.h"
#include "lobby/skin/menu_xp.h"

using namespace vanto;
using namespace vanto::testing;

namespace {

// The whole suite shares one throw-away folder with two test skins and one CClientSkin. These are
// created once in SetUpTestSuite and freed in TearDownTestSuite, so a test that loads another skin
// has to reload TestBlue afterwards.
class MenuXP : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TempProgramFolder;
    WriteFullTestSkin(folder->Path(), "TestBlue", "测试蓝", RGB(40, 90, 200));
    WriteFullTestSkin(folder->Path(), "TestGreen", "测试绿", RGB(30, 150, 90));
    skin = new CClientSkin(folder->Path());
    skin->SelectSkin("TestBlue");
    skin->EnumerateSkins();
    ASSERT_TRUE(skin->LoadSkin("TestBlue"));
  }
  static void TearDownTestSuite() {
    delete skin;
    delete folder;
  }
  static TempProgramFolder* folder;
  static CClientSkin* skin;
};
TempProgramFolder* MenuXP::folder = nullptr;
CClientSkin* MenuXP::skin = nullptr;

// These globals pass data between TrackWithKeys and DriveMenu, because a thread timer callback
// gets no user pointer.
HWND g_menuWindow = nullptr;
std::vector<UINT> g_keys;
std::string g_pictureName;
std::string g_picture;

// Polls until the popup menu window of the system menu class "#32768" is visible, then kills its
// own timer so it acts once per menu. It repaints, waits 50 ms, saves the picture if a name was
// given, and posts the keys for the menu's modal loop to handle.
void CALLBACK DriveMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND menu = ::FindWindowA("#32768", nullptr);
  if (!menu || !::IsWindowVisible(menu)) return;
  ::KillTimer(nullptr, timer);
  g_menuWindow = menu;
  ::RedrawWindow(menu, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ::Sleep(50);
  if (!g_pictureName.empty()) g_picture = SaveWindowPicture(menu, g_pictureName);
  for (UINT key : g_keys) ::PostMessageA(menu, WM_KEYDOWN, key, 0);
}

// Opens the menu, presses `keys` in it and returns the chosen command.
UINT TrackWithKeys(CMenuXP& menu, HWND owner, std::vector<UINT> keys, const std::string& picture = "") {
  g_keys = std::move(keys);
  g_pictureName = picture;
  g_picture.clear();
  g_menuWindow = nullptr;
  // A timer with no window is delivered through the thread's queue, so DriveMenu runs while
  // Track's menu loop dispatches messages.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, DriveMenu);
  const UINT command = menu.Track(owner, POINT{200, 150});
  ::KillTimer(nullptr, timer);
  return command;
}

}  // namespace

TEST_F(MenuXP, ItemsAreDrawnInTheSkinsColours) {
  CMenuXP menu;
  // Each item is measured and drawn by calling MeasureItem and DrawItem directly, the way
  // WM_MEASUREITEM and WM_DRAWITEM would, into a 200 x 100 memory bitmap. The item tops add up:
  // item, item, separator, item.
  ASSERT_TRUE(menu.SetUpFromSkin(*skin));
  EXPECT_EQ(menu.BackColor(), skin->FindColor("MenuXPBkgColor", 0));
  EXPECT_EQ(menu.SelectedColor(), RGB(102, 153, 255));
  menu.AppendText(300, "重新命名");
  // The true argument makes the item checked, which the MF_CHECKED check below confirms.
  menu.AppendText(301, "导入游戏", true);
  menu.AppendSeparator();
  menu.AppendText(302, "开始游戏\tCtrl+S");
  ASSERT_EQ(::GetMenuItemCount(menu.Handle()), 4);
  EXPECT_TRUE(::GetMenuState(menu.Handle(), 301, MF_BYCOMMAND) & MF_CHECKED);

  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP canvas = ::CreateCompatibleBitmap(screen, 200, 100);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, canvas);
  int top = 0;
  std::vector<RECT> rects;
  for (int i = 0; i < 4; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA | MIIM_ID;
    ASSERT_TRUE(::GetMenuItemInfoA(menu.Handle(), i, TRUE, &info));
    // The item data read back from the menu is what lets MeasureItem recognise the item as its
    // own; the foreign item below, with data 12345, is refused.
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, info.wID, 0, 0, info.dwItemData};
    ASSERT_TRUE(menu.MeasureItem(&measure));
    EXPECT_EQ(measure.itemHeight, static_cast<UINT>(i == 2 ? CMenuXP::kSeparatorHeight : CMenuXP::kItemHeight));
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemID = info.wID;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = (i == 0 ? ODS_SELECTED : 0) | (i == 1 ? ODS_CHECKED : 0);
    draw.hDC = dc;
    draw.rcItem = RECT{0, top, 200, top + static_cast<int>(measure.itemHeight)};
    draw.itemData = info.dwItemData;
    ASSERT_TRUE(menu.DrawItem(&draw));
    rects.push_back(draw.rcItem);
    top += measure.itemHeight;
  }
  // Selected item: the selection colour inside its frame; plain item: the background.
  EXPECT_EQ(::GetPixel(dc, 190, rects[0].top + 3), RGB(102, 153, 255));
  EXPECT_EQ(::GetPixel(dc, 190, rects[3].top + 3), menu.BackColor());
  // The tick: black pixels in the 8 x 8 box of the checked item's side column only.
  auto blackInBox = [&](const RECT& r) {
    int count = 0;
    // The box is centred in the side column. The scan takes one extra row above and two below, so
    // a tick that is off by a pixel still counts.
    const int x = (CMenuXP::kSideWidth - 8) / 2, y = r.top + (r.bottom - r.top - 8) / 2;
    for (int yy = y - 1; yy < y + 10; ++yy)
      for (int xx = x; xx < x + 8; ++xx)
        if (::GetPixel(dc, xx, yy) == RGB(0, 0, 0)) ++count;
    return count;
  };
  EXPECT_GE(blackInBox(rects[1]), 15);
  EXPECT_EQ(blackInBox(rects[0]), 0);
  // The separator's etched line across the middle; the side picture on the left.
  const int middle = rects[2].top + CMenuXP::kSeparatorHeight / 2;
  EXPECT_NE(::GetPixel(dc, 100, middle), menu.BackColor());
  EXPECT_EQ(::GetPixel(dc, 100, middle - 2), menu.BackColor());
  EXPECT_NE(::GetPixel(dc, 5, rects[3].top + 3), menu.BackColor());
  // Text to the left, the shortcut after the tab to the right.
  auto darkIn = [&](int x0, int x1, const RECT& r) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = x0; x < x1; ++x)
        if (GetRValue(::GetPixel(dc, x, y)) < 90) ++count;
    return count;
  };
  EXPECT_GT(darkIn(CMenuXP::kSideWidth + 8, CMenuXP::kSideWidth + 40, rects[3]), 10);
  // The shortcut text after the tab is expected in the right part of the item, at x 150..191.
  EXPECT_GT(darkIn(150, 192, rects[3]), 10);

  // Items of another menu are not answered.
  MEASUREITEMSTRUCT foreign{ODT_MENU, 0, 1, 0, 0, 12345};
  EXPECT_FALSE(menu.MeasureItem(&foreign));
  ::SelectObject(dc, old);
  ::DeleteObject(canvas);
  ::DeleteDC(dc);
}

TEST_F(MenuXP, SkinMenuListsEverySkinAndChecksTheLoadedOne) {
  CMenuXP menu;
  // Builds one item per skin, with command ids starting at 200 in SkinList order; only the loaded
  // skin is checked.
  BuildSkinMenu(menu, *skin);
  ASSERT_EQ(::GetMenuItemCount(menu.Handle()), 2);
  for (int i = 0; i < 2; ++i) {
    const bool loaded = skin->SkinList()[i].folderName == "TestBlue";
    EXPECT_EQ((::GetMenuState(menu.Handle(), 200 + i, MF_BYCOMMAND) & MF_CHECKED) != 0, loaded);
  }
  // A skin without the menu picture: the menu stays empty.
  TempProgramFolder bare;
  WriteFullTestSkin(bare.Path(), "Bare", "无图", RGB(90, 90, 90));
  ::DeleteFileA((bare.Path() + "Skin\\Bare\\MenuBkg.bmp").c_str());
  {
    CClientSkin other(bare.Path());
    other.EnumerateSkins();
    ASSERT_TRUE(other.LoadSkin("Bare"));
    // Rebuilding the same menu from a skin without MenuBkg.bmp leaves 0 items, so the earlier two
    // must be removed.
    BuildSkinMenu(menu, other);
    EXPECT_EQ(::GetMenuItemCount(menu.Handle()), 0);
  }
}

TEST_F(MenuXP, ChosenCommandReachesTheOwner) {
  HWND owner = ::CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
  CMenuXP menu;
  menu.SetUpFromSkin(*skin);
  menu.AppendText(300, "重新命名");
  menu.AppendText(301, "导入游戏");
  menu.AppendText(302, "开始游戏");
  // The first VK_DOWN highlights 300 and the second highlights 301. Track returns the command and
  // also posts WM_COMMAND to the owner.
  EXPECT_EQ(TrackWithKeys(menu, owner, {VK_DOWN, VK_DOWN, VK_RETURN}), 301u);
  MSG msg{};
  ASSERT_TRUE(::PeekMessageA(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(msg.wParam), 301);
  // Escape makes Track return 0, and nothing is posted to the owner.
  EXPECT_EQ(TrackWithKeys(menu, owner, {VK_ESCAPE}), 0u);
  EXPECT_FALSE(::PeekMessageA(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  ::DestroyWindow(owner);
}

TEST_F(MenuXP, PicturesOfTheMenusInEverySkin) {
  // Copies the shipped skins into the shared folder and re-enumerates. Without shipped skins, the
  // two test skins are pictured instead.
  std::vector<std::string> skins = CopyShippedSkins(folder->Path());
  skin->EnumerateSkins();
  if (skins.empty()) skins = {"TestBlue", "TestGreen"};
  HWND owner = ::CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
  for (const std::string& name : skins) {
    ASSERT_TRUE(skin->LoadSkin(name));
    CMenuXP menu;
    menu.SetUpFromSkin(*skin);
    for (UINT id : {300u, 301u, 302u, 303u, 304u})
      menu.AppendText(id, id == 300 ? "重新命名" : id == 301 ? "导入游戏" : id == 302 ? "开始游戏"
                                                     : id == 303 ? "修改路径" : "删除游戏");
    // Takes a picture of the command menu with its second item highlighted, and then one of the
    // skin menu built from the same skin.
    TrackWithKeys(menu, owner, {VK_DOWN, VK_DOWN, VK_ESCAPE}, "menu_installed_" + name);
    EXPECT_FALSE(g_picture.empty());
    BuildSkinMenu(menu, *skin);
    TrackWithKeys(menu, owner, {VK_ESCAPE}, "menu_skins_" + name);
    EXPECT_FALSE(g_picture.empty());
  }
  ::DestroyWindow(owner);
  // Reloads TestBlue because the skin object is shared with the other tests in the suite.
  ASSERT_TRUE(skin->LoadSkin("TestBlue"));
}
