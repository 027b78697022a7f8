// The browser pane on real windows, with a stand-in page host: page sizes, finished
// navigations and forwarded wheel turns arrive as the page would send them.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "common/testing/drawn_text.h"
#include "common/testing/win_test_support.h"
#include "lobby/skin/client_skin.h"
#include "lobby/skin/tests/skin_test_files.h"
#include "lobby/browser/web_browse_wnd.h"

using namespace vanto;
using namespace vanto::testing;

namespace {

// Records what the pane asks of its page; its window is a plain child of the pane.
class StandInPage : public CBrowserPageHost {
 public:
  // When failCreation is set, the pane is left with no page window at all. Otherwise the page is a
  // 10 by 10 child whose client size the pane later changes; PageSize reads that size back.
  HWND CreatePage(HWND parent) override {
    if (failCreation) return nullptr;
    window = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
                               nullptr, nullptr, nullptr);
    return window;
  }
  void SetPageOwner(HWND o) override { owner = o; }
  void NavigatePage(const std::string& url) override { navigated.push_back(url); }
  void ScrollPageTo(int x, int y) override { scrolls.emplace_back(x, y); }
  // Stays -1 until the pane chooses. It becomes 1 when the pane draws skinned bars and 0 when the
  // page keeps its own.
  void SetPaneScrollBars(bool paneDrawsBars) override { paneBars = paneDrawsBars ? 1 : 0; }

  SIZE PageSize() const {
    RECT r{};
    ::GetClientRect(window, &r);
    return SIZE{r.right, r.bottom};
  }
  // (-1, -1) means no scroll was ever asked for, which keeps it apart from a real request for (0,
  // 0).
  std::pair<int, int> LastScroll() const { return scrolls.empty() ? std::make_pair(-1, -1) : scrolls.back(); }

  bool failCreation = false;
  HWND window = nullptr;
  HWND owner = nullptr;
  std::vector<std::string> navigated;
  std::vector<std::pair<int, int>> scrolls;
  int paneBars = -1;
};

// GetWindowRect gives screen coordinates. Mapping the RECT as two POINTs turns them into the
// parent's client coordinates.
RECT WindowRectIn(HWND child, HWND parent) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Only the child's own WS_VISIBLE bit is read. IsWindowVisible would report false here, because
// the WS_POPUP parent is never shown.
bool Visible(HWND w) { return (::GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; }

// A skin with the bar pieces and the pane's background piece.
class PaneSkin {
 public:
  // dlg.bmp is green on its left half and blue on its right. The background region 0,0,10,10 picks
  // only the green half, so every painted background pixel in the tests is expected to be green.
  PaneSkin() {
    const std::string folder = program.AddSkinFolder("Pane");
    WriteFile(folder + "buttons.bmp", MakeBmp(60, 60, [](int, int) { return RGB(10, 20, 30); }));
    WriteFile(folder + "dlg.bmp", MakeBmp(20, 20, [](int x, int) {
      return x < 10 ? RGB(0, 128, 0) : RGB(0, 0, 128);
    }));
    std::string ini = "[Pic]\nButtonUI=buttons.bmp\nDlgBkgUI=dlg.bmp\n[Region]\n"
                      "BrowseEdgeMidMidInPic=0,0,10,10\n";
    // Every horizontal and vertical bar piece is 15 by 15. The tests expect each bar to take 15
    // pixels from the pane, so 800 by 600 becomes 785 by 585.
    for (int i = 0; i < kScrollPieceCount; ++i) {
      ini += std::string(kHorizontalScrollPieces[i]) + "=0,0,15,15\n";
      ini += std::string(kVerticalScrollPieces[i]) + "=0,0,15,15\n";
    }
    WriteText(folder + "Skin.ini", ini);
    skin = std::make_unique<CClientSkin>(program.Path());
    // loaded is false when LoadSkin fails; every test that uses this skin asserts on it first.
    loaded = skin->LoadSkin("Pane");
  }
  TempProgramFolder program;
  std::unique_ptr<CClientSkin> skin;
  bool loaded = false;
};

class BrowserPane : public ::testing::Test {
 protected:
  void Create(CClientSkin* skin, int width = 800, int height = 600) {
    // The 1000 by 800 popup is never shown; it only hosts the pane, which has control id 130.
    parent = ::CreateWindowExA(0, "STATIC", "main", WS_POPUP, 0, 0, 1000, 800, nullptr, nullptr,
                               nullptr, nullptr);
    // An ASSERT inside this helper leaves only the helper. The test goes on unless it checks for
    // fatal failures.
    ASSERT_TRUE(parent);
    ASSERT_TRUE(pane.Create(parent, RECT{0, 0, width, height}, 130, page, skin));
  }
  void TearDown() override {
    // The pane may already have been destroyed by the test, so m_hWnd is checked. It is destroyed
    // before its parent.
    if (pane.m_hWnd) pane.DestroyWindow();
    if (parent) ::DestroyWindow(parent);
  }
  LRESULT Send(UINT msg, WPARAM w, LPARAM l) { return pane.SendMessage(msg, w, l); }

  StandInPage page;
  CWebBrowseWnd pane;
  HWND parent = nullptr;
};

TEST_F(BrowserPane, TallPageNeedsBothBarsAndScrollsToItsEnd) {
  PaneSkin skin;
  ASSERT_TRUE(skin.loaded);
  Create(skin.skin.get());
  // Creating the pane with a skin hands the page its owner window. It also tells the page that the
  // pane draws the bars, but keeps them hidden until a size arrives.
  EXPECT_EQ(page.owner, pane.m_hWnd);
  EXPECT_EQ(page.paneBars, 1);
  EXPECT_FALSE(Visible(pane.HorizontalBar()));
  EXPECT_FALSE(Visible(pane.VerticalBar()));

  // A 2000-high page in an 800 by 600 pane needs the vertical bar. That bar then narrows the width
  // to 785, which is less than 800, so the horizontal bar is needed too.
  Send(kPageSizeMessage, 800, 2000);
  EXPECT_TRUE(Visible(pane.HorizontalBar()));
  EXPECT_TRUE(Visible(pane.VerticalBar()));
  EXPECT_EQ(page.PageSize().cx, 785);
  EXPECT_EQ(page.PageSize().cy, 585);
  const RECT vertical = WindowRectIn(pane.VerticalBar(), pane);
  EXPECT_EQ(vertical.left, 785);
  EXPECT_EQ(vertical.bottom, 585);
  const RECT horizontal = WindowRectIn(pane.HorizontalBar(), pane);
  EXPECT_EQ(horizontal.top, 585);
  EXPECT_EQ(horizontal.right, 785);
  EXPECT_EQ(pane.VerticalBar().Values().maximum, 2000);
  EXPECT_EQ(pane.VerticalBar().Values().page, 585);
  EXPECT_EQ(page.LastScroll(), std::make_pair(0, 0));

  struct Step { UINT msg; int code; int position; int x; int y; };
  // Vertical trace: a line moves by 3 and a page by 50, so 0 goes to 3, then 53, then 3, then 0. A
  // second line up stays clamped at 0. Bottom is 2000 - 585 = 1415, and a line down there stays at
  // 1415. The horizontal range is 800 - 785 = 15, so one page step reaches 10 and the next clamps
  // at 15. Thumb position 5000 clamps to 1415.
  const Step steps[] = {
      {WM_VSCROLL, SB_LINEDOWN, 0, 0, 3},       {WM_VSCROLL, SB_PAGEDOWN, 0, 0, 53},
      {WM_VSCROLL, SB_PAGEUP, 0, 0, 3},         {WM_VSCROLL, SB_LINEUP, 0, 0, 0},
      {WM_VSCROLL, SB_LINEUP, 0, 0, 0},         {WM_VSCROLL, SB_THUMBTRACK, 700, 0, 700},
      {WM_VSCROLL, SB_BOTTOM, 0, 0, 1415},      {WM_VSCROLL, SB_LINEDOWN, 0, 0, 1415},
      {WM_HSCROLL, SB_PAGEDOWN, 0, 10, 1415},   {WM_HSCROLL, SB_PAGEDOWN, 0, 15, 1415},
      {WM_HSCROLL, SB_TOP, 0, 0, 1415},         {WM_VSCROLL, SB_THUMBPOSITION, 5000, 0, 1415},
      {WM_VSCROLL, SB_TOP, 0, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "code " << s.code);
    Send(s.msg, MAKEWPARAM(s.code, s.position), 0);
    EXPECT_EQ(pane.State().scrollX, s.x);
    EXPECT_EQ(pane.State().scrollY, s.y);
  }
  // The final SB_TOP has to reach the page as a scroll request to (0, 0).
  EXPECT_EQ(page.LastScroll(), std::make_pair(0, 0));
  Send(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  EXPECT_EQ(page.LastScroll(), std::make_pair(0, 2000 - 585));
  EXPECT_EQ(pane.VerticalBar().Values().position, 2000 - 585);

  // Wheel forwarded by the page: 50 a notch; over the pane itself: 10.
  Send(kPageWheelMessage, MAKEWPARAM(0, WHEEL_DELTA), 0);
  // Starting from 1415, a forwarded notch up gives 1365. A pane notch up gives 1355 and a pane
  // notch down 1365. A forwarded notch down reaches 1415, which is exactly the maximum.
  EXPECT_EQ(pane.State().scrollY, 1365);
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(pane.State().scrollY, 1355);
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(pane.State().scrollY, 1365);
  Send(kPageWheelMessage, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(pane.State().scrollY, 1415);

  // A finished navigation forgets the size: no bars, page back to the whole pane.
  Send(kPageNavigatedMessage, 0, 0);
  EXPECT_FALSE(Visible(pane.HorizontalBar()));
  EXPECT_FALSE(Visible(pane.VerticalBar()));
  EXPECT_EQ(page.PageSize().cx, 800);
  EXPECT_EQ(page.PageSize().cy, 600);
  // With the size forgotten there is no range left. The position is reset to 0, and a later wheel
  // turn cannot move it.
  EXPECT_EQ(pane.State().scrollY, 0);
  Send(kPageWheelMessage, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(pane.State().scrollY, 0);
}

TEST_F(BrowserPane, SmallAndBadSizesShowNoBarsAndClampToZero) {
  PaneSkin skin;
  ASSERT_TRUE(skin.loaded);
  Create(skin.skin.get());
  // Each size fits in 800 by 600, including an exact fit and zero or negative sizes. None of them
  // needs a bar, and every scroll code and wheel turn must leave both positions at 0.
  const std::pair<int, int> sizes[] = {{300, 200}, {0, 0}, {-1, -5000}, {800, 600}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.first << " x " << size.second);
    Send(kPageSizeMessage, static_cast<WPARAM>(size.first), static_cast<LPARAM>(size.second));
    EXPECT_FALSE(Visible(pane.HorizontalBar()));
    EXPECT_FALSE(Visible(pane.VerticalBar()));
    EXPECT_EQ(page.PageSize().cx, 800);
    EXPECT_EQ(page.PageSize().cy, 600);
    for (int code : {SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM}) {
      Send(WM_VSCROLL, MAKEWPARAM(code, 0), 0);
      Send(WM_HSCROLL, MAKEWPARAM(code, 0), 0);
    }
    Send(kPageWheelMessage, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(pane.State().scrollX, 0);
    EXPECT_EQ(pane.State().scrollY, 0);
  }
  // A huge page: the bar takes it, scrolling to the end stays within the clamp.
  Send(kPageSizeMessage, static_cast<WPARAM>(INT_MAX), static_cast<LPARAM>(INT_MAX));
  EXPECT_TRUE(Visible(pane.VerticalBar()));
  Send(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  // The INT_MAX size is held to kLargestPageExtent. Bottom is that extent minus the 585-pixel
  // view, because both bars are shown.
  EXPECT_EQ(pane.State().scrollY, kLargestPageExtent - 585);

  // A pane thinner than a bar: nothing negative reaches the page.
  pane.MoveWindow(RECT{0, 0, 10, 10});
  Send(kPageSizeMessage, 800, 2000);
  EXPECT_EQ(page.PageSize().cx, 0);
  EXPECT_EQ(page.PageSize().cy, 0);
}

TEST_F(BrowserPane, WithoutTheButtonPictureThePageKeepsItsOwnBars) {
  Create(nullptr);
  // With no skin the pane draws no bars, so the page is told to keep its own and gets the whole
  // pane.
  EXPECT_EQ(page.paneBars, 0);
  Send(kPageSizeMessage, 800, 2000);
  EXPECT_FALSE(Visible(pane.HorizontalBar()));
  EXPECT_FALSE(Visible(pane.VerticalBar()));
  // The page takes the whole pane; forwarded wheel turns still scroll it to its end.
  EXPECT_EQ(page.PageSize().cx, 800);
  EXPECT_EQ(page.PageSize().cy, 600);
  // Forty notches of 50 would pass 2000. With no bars taking room, the end is 2000 - 600 = 1400.
  for (int i = 0; i < 40; ++i) Send(kPageWheelMessage, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(page.LastScroll(), std::make_pair(0, 1400));
}

TEST_F(BrowserPane, NavigatesSwallowsEnterAndEscapeAndSurvivesAMissingPage) {
  Create(nullptr);
  pane.Navigate("http://127.0.0.1/game.html");
  // An empty address is ignored: it is neither forwarded nor counted, and the earlier Url stays.
  pane.Navigate("");
  EXPECT_EQ(page.navigated, std::vector<std::string>{"http://127.0.0.1/game.html"});
  EXPECT_EQ(pane.Url(), "http://127.0.0.1/game.html");
  EXPECT_EQ(pane.Navigations(), 1);
  // IDOK and IDCANCEL commands must not close the pane the way a dialog would close.
  Send(WM_COMMAND, IDOK, 0);
  Send(WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(::IsWindow(pane.m_hWnd));
  pane.DestroyWindow();

  StandInPage failing;
  failing.failCreation = true;
  CWebBrowseWnd alone;
  // Creation still succeeds when the page cannot be made. Later navigations and scrolls then never
  // reach the page host.
  ASSERT_TRUE(alone.Create(parent, RECT{0, 0, 400, 300}, 130, failing, nullptr));
  alone.Navigate("http://127.0.0.1/");
  alone.SendMessage(kPageSizeMessage, 800, 2000);
  alone.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  EXPECT_TRUE(failing.navigated.empty());
  EXPECT_TRUE(failing.scrolls.empty());
  alone.DestroyWindow();
}

TEST_F(BrowserPane, PaintsTheSkinBackgroundAndTakesANewSkin) {
  PaneSkin skin;
  ASSERT_TRUE(skin.loaded);
  Create(skin.skin.get(), 100, 80);
  HDC screen = ::GetDC(nullptr);
  // The screen DC is needed only to create a compatible memory DC and bitmap, so it is released
  // right after. The old bitmap is selected back before the bitmap is deleted.
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 100, 80);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  pane.Paint(dc);
  EXPECT_EQ(::GetPixel(dc, 3, 3), RGB(0, 128, 0));
  // The 10-pixel green piece is repeated across the 100 by 80 pane, so its far corner is green
  // too.
  EXPECT_EQ(::GetPixel(dc, 93, 73), RGB(0, 128, 0));  // tiled to the corner
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);

  // Once the skin is unloaded, RefreshSkin drops the skinned bars and hands bar drawing back to
  // the page.
  skin.skin->UnloadSkin();
  pane.RefreshSkin();
  EXPECT_EQ(page.paneBars, 0);
  EXPECT_FALSE(pane.BarsSkinned());
}

// Addresses without a scheme are loaded as http addresses.
TEST_F(BrowserPane, AddressesWithoutASchemeAreLoadedAsHttp) {
  Create(nullptr);
  pane.Navigate("www.example.com/game/x.html");
  ASSERT_FALSE(page.navigated.empty());
  EXPECT_EQ(page.navigated.back(), "http://www.example.com/game/x.html");
  EXPECT_EQ(pane.Url(), "http://www.example.com/game/x.html");
  // An all-blank address trims to empty, so nothing new is forwarded.
  pane.Navigate("   ");
  EXPECT_EQ(page.navigated.size(), 1u);
}

// A page that cannot be shown (no HTML engine): the pane says so on its skinned background,
// with the address and a link to the default browser, and follows later addresses.
TEST_F(BrowserPane, WithoutAnEngineThePaneShowsAMessageTheAddressAndALink) {
  PaneSkin skin;
  ASSERT_TRUE(skin.loaded);
  Create(skin.skin.get());
  pane.Navigate("http://127.0.0.1/game.html");
  EXPECT_FALSE(pane.PageUnavailable());
  // This message switches the pane to its message display and hides the page window.
  Send(kPageUnavailableMessage, 0, 0);
  EXPECT_TRUE(pane.PageUnavailable());
  EXPECT_FALSE(Visible(page.window));
  // Each of the three lines is drawn centred on a single line within its own MessageRect slot. The
  // title is bold black, the address normal black, and the link blue in the link font.
  const UINT centred = DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX;
  HFONT bold = testing_support::WindowTextFont(nullptr, FW_BOLD);
  HFONT normal = testing_support::WindowTextFont(nullptr, FW_NORMAL);
  HFONT link = testing_support::WindowTextFont(nullptr, FW_NORMAL, true);
  {
    testing_support::CPaintedWindow painted(pane);
    EXPECT_TRUE(testing_support::IsTextDrawn(painted.Dc(), pane.MessageRect(0), "无法显示网页", bold,
                                             RGB(0, 0, 0), centred));
    EXPECT_TRUE(testing_support::IsTextDrawn(painted.Dc(), pane.MessageRect(1), "http://127.0.0.1/game.html",
                                             normal, RGB(0, 0, 0), centred));
    EXPECT_TRUE(testing_support::IsTextDrawn(painted.Dc(), pane.MessageRect(2), "在浏览器中打开", link,
                                             RGB(0, 0, 255), centred));
    // Another text is not seen there.
    EXPECT_FALSE(testing_support::IsTextDrawn(painted.Dc(), pane.MessageRect(0), "在浏览器中打开", bold,
                                              RGB(0, 0, 0), centred));
    // The skin's background around it.
    EXPECT_EQ(painted.Pixel(3, 3), RGB(0, 128, 0));
  }
  pane.Navigate("www.example.com/next.html");
  {
    testing_support::CPaintedWindow painted(pane);
    EXPECT_TRUE(testing_support::IsTextDrawn(painted.Dc(), pane.MessageRect(1),
                                             "http://www.example.com/next.html", normal, RGB(0, 0, 0), centred));
  }
  ::DeleteObject(bold);
  ::DeleteObject(normal);
  ::DeleteObject(link);
}

}  // namespace
