// Drawing helpers and skinned controls checked on the pixels of memory DCs and real windows.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <vector>

#include "common/win_handles.h"
#include "lobby/skin/button_ex.h"
#include "lobby/skin/client_skin.h"
#include "lobby/skin/skin_draw.h"
#include "lobby/skin/title_bar_wnd.h"
#include "skin_test_files.h"

using namespace vanto;
using namespace vanto::testing;

namespace {
// A 24-bit DIB section filled by a pixel function.
HBITMAP MakePicture(int width, int height, const PixelFunction& pixel) {
  // A negative height makes a top-down DIB, so row 0 of the bits is the top row of the picture.
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = -height;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* rows = static_cast<unsigned char*>(bits);
  // DIB rows are padded to a multiple of four bytes, e.g. width 10 gives 30 bytes, stored in 32.
  const int stride = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, y);
      unsigned char* p = rows + y * stride + 3 * x;
      // The DIB stores each pixel as blue, green, red, the reverse of the COLORREF order.
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  return bitmap;
}

// A memory surface to draw into and read back.
struct Surface {
  // A 1 x 1 monochrome default bitmap is selected until the constructor swaps in the real picture.
  UniqueMemoryDc dc{::CreateCompatibleDC(nullptr)};
  UniqueBitmap bitmap;
  HGDIOBJ old = nullptr;
  Surface(int width, int height) {
    // The surface starts filled with kBlank, so any pixel a draw call leaves untouched can be told
    // apart.
    bitmap.Reset(MakePicture(width, height, [](int, int) { return RGB(1, 2, 3); }));
    old = ::SelectObject(dc.Get(), bitmap.Get());
  }
  // The original bitmap is selected back before the members are destroyed, because GDI cannot
  // delete a bitmap while it is still selected into a DC.
  ~Surface() { ::SelectObject(dc.Get(), old); }
  COLORREF At(int x, int y) const { return ::GetPixel(dc.Get(), x, y); }
};

const COLORREF kBlank = RGB(1, 2, 3);
}  // namespace

TEST(SkinDraw, TiledPieceRepeatsAndIsCutAtTheEdge) {
  // Tile of 10 x 4: column x has colour (x * 20, 100, 0).
  UniqueBitmap picture(MakePicture(30, 10, [](int x, int) { return RGB((x % 10) * 20, 100, x / 10); }));
  CPictureDC source(picture.Get());
  Surface target(40, 10);
  // The destination is 25 x 8 at (5, 1), so the pixel at x shows source column (x - 5) % 10. Rows
  // 0 and 9 lie outside it and must stay blank.
  DrawPieceTiled(target.dc.Get(), RECT{5, 1, 30, 9}, source, RECT{10, 0, 20, 4});
  for (int x = 0; x < 40; ++x) {
    const bool inside = x >= 5 && x < 30;
    const COLORREF expected = inside ? RGB(((x - 5) % 10) * 20, 100, 1) : kBlank;
    EXPECT_EQ(target.At(x, 1), expected) << x;   // 2.5 tiles across 25 pixels
    EXPECT_EQ(target.At(x, 8), expected) << x;   // two rows of 4 fill the 8-pixel height
  }
  EXPECT_EQ(target.At(29, 0), kBlank);
  EXPECT_EQ(target.At(29, 9), kBlank);

  Surface untouched(10, 10);
  // An empty source and an empty destination must both draw nothing. A 1 x 1 source over a
  // destination of INT_MAX pixels must still finish and fill the surface with pixel (0,0) of the
  // picture.
  DrawPieceTiled(untouched.dc.Get(), RECT{0, 0, 10, 10}, source, RECT{0, 0, 0, 4});
  DrawPieceTiled(untouched.dc.Get(), RECT{0, 0, 10, 0}, source, RECT{0, 0, 4, 4});
  DrawPieceTiled(untouched.dc.Get(), RECT{0, 0, 2147483647, 2147483647}, source, RECT{0, 0, 1, 1});
  EXPECT_EQ(untouched.At(5, 5), RGB(0, 100, 0));  // the huge one drew only what shows
  EXPECT_EQ(untouched.At(0, 0), RGB(0, 100, 0));

  Surface copied(10, 10);
  // The source is larger than the 3 x 2 destination. Destination (2,2) takes source (13,0), red 3
  // * 20 = 60; destination (4,3) takes source (15,1), red 100.
  DrawPieceCopy(copied.dc.Get(), RECT{2, 2, 5, 4}, source, RECT{13, 0, 30, 10});
  EXPECT_EQ(copied.At(2, 2), RGB(60, 100, 1));
  EXPECT_EQ(copied.At(4, 3), RGB(100, 100, 1));
  EXPECT_EQ(copied.At(5, 3), kBlank);  // no scaling: only the destination's size is copied
}

TEST(SkinDraw, NinePieceFrameAndCornerHoles) {
  TempProgramFolder program;
  const std::string folder = program.AddSkinFolder("Frame");
  // Picture: nine 4 x 4 cells, cell i coloured (i * 25 + 50, 60, 70); the top-left cell has
  // a near-black corner pixel (49,49,49) and a dark red (50,0,0) next to it.
  WriteFile(folder + "dlg.bmp", MakeBmp(12, 12, [](int x, int y) {
    // Pixels (0,0) and (0,1) are meant to be cut as holes and (1,0) is not. All three lie inside
    // cell 0, which the top-left corner piece uses.
    if (x == 0 && y == 0) return RGB(49, 49, 49);
    if (x == 1 && y == 0) return RGB(50, 0, 0);
    if (x == 0 && y == 1) return RGB(0, 0, 0);
    const int cell = (y / 4) * 3 + x / 4;
    return RGB(cell * 25 + 50, 60, 70);
  }));
  // [Pic] names the picture, [Region] gives source rectangles within it and [Calculate] gives
  // window rectangles. The window is 20 x 14 with 4 x 4 corners, so the edges are longer than
  // their 4-pixel cells and must tile. TestMIDMidInWnd is spelled with odd capitals yet must still
  // be found for the frame to have nine pieces.
  WriteText(folder + "Skin.ini",
            "[Pic]\nDlgBkgUI=dlg.bmp\n[Region]\n"
            "MsgBoxTopLeftBkgInPic=0,0,4,4\nMsgBoxTopMidBkgInPic=4,0,8,4\nMsgBoxTopRightBkgInPic=8,0,12,4\n"
            "MsgBoxMidLeftBkgInPic=0,4,4,8\nMsgBoxMidMidBkgInPic=4,4,8,8\nMsgBoxMidRightBkgInPic=8,4,12,8\n"
            "MsgBoxBottomLeftBkgInPic=0,8,4,12\nMsgBoxBottomMidBkgInPic=4,8,8,12\n"
            "MsgBoxBottomRightBkgInPic=8,8,12,12\n"
            "[Calculate]\nTestWnd=0,0,20,14\n"
            "TestTopLeftInWnd=0,0,4,4\nTestTopMidInWnd=4,0,16,4\nTestTopRightInWnd=16,0,20,4\n"
            "TestMidLeftInWnd=0,4,4,10\nTestMIDMidInWnd=4,4,16,10\nTestMidRightInWnd=16,4,20,10\n"
            "TestBottomLeftInWnd=0,10,4,14\nTestBottomMidInWnd=4,10,16,14\n"
            "TestBottomRightInWnd=16,10,20,14\n");
  CClientSkin skin(program.Path());
  ASSERT_TRUE(skin.LoadSkin("Frame"));
  // Cell numbers follow (y / 4) * 3 + x / 4, so in the checks below (15, 2) falls in the top edge
  // (cell 1) and (1, 9) in the left edge (cell 3).
  const SkinPieceList frame = NinePieceFrame(skin, "Test");
  ASSERT_EQ(frame.size(), 9u);
  Surface target(20, 14);
  DrawSkinPieces(target.dc.Get(), skin.FindPicture("DlgBkgUI"), frame);
  auto cell = [](int i) { return RGB(i * 25 + 50, 60, 70); };
  EXPECT_EQ(target.At(0, 0), RGB(49, 49, 49));
  EXPECT_EQ(target.At(3, 3), cell(0));
  EXPECT_EQ(target.At(15, 2), cell(1));  // top edge tiled over 12 pixels
  EXPECT_EQ(target.At(17, 1), cell(2));
  EXPECT_EQ(target.At(1, 9), cell(3));   // left edge tiled over 6 pixels
  EXPECT_EQ(target.At(10, 7), cell(4));
  EXPECT_EQ(target.At(19, 9), cell(5));
  EXPECT_EQ(target.At(2, 13), cell(6));
  EXPECT_EQ(target.At(9, 11), cell(7));
  EXPECT_EQ(target.At(19, 13), cell(8));

  // Corner holes: 49,49,49 and 0,0,0 are holes, 50,0,0 is not; the top-right piece places
  // the same corner pixels at x 16.
  HRGN region = ::CreateRectRgn(0, 0, 20, 14);
  // TopCornerPieces gives the top-left and top-right pieces, and each one cuts its holes out of
  // the same region in turn.
  for (const SkinPiece& piece : TopCornerPieces(skin, "Test"))
    BuildRegionFromMask(region, skin.FindPicture("DlgBkgUI"), piece.destination, piece.source);
  EXPECT_FALSE(::PtInRegion(region, 0, 0));
  EXPECT_FALSE(::PtInRegion(region, 0, 1));
  EXPECT_TRUE(::PtInRegion(region, 1, 0));
  EXPECT_TRUE(::PtInRegion(region, 3, 3));
  EXPECT_TRUE(::PtInRegion(region, 16, 0));  // the top-right source cell has no dark pixels
  EXPECT_TRUE(::PtInRegion(region, 19, 13));
  // A piece whose pixels are all brighter leaves the rectangle whole; applying the same
  // dark piece twice restores the pixel (XOR).
  HRGN whole = ::CreateRectRgn(0, 0, 20, 14);
  // Source cell (4,4)-(8,8) has no dark pixels, so this call must leave the region unchanged.
  BuildRegionFromMask(whole, skin.FindPicture("DlgBkgUI"), RECT{0, 0, 4, 4}, RECT{4, 4, 8, 8});
  // Applying the dark corner piece twice cuts its holes and then adds them back, which leaves the
  // region as it started.
  BuildRegionFromMask(whole, skin.FindPicture("DlgBkgUI"), RECT{0, 0, 4, 4}, RECT{0, 0, 4, 4});
  BuildRegionFromMask(whole, skin.FindPicture("DlgBkgUI"), RECT{0, 0, 4, 4}, RECT{0, 0, 4, 4});
  // The source starts at (-5,-5), so picture pixel (0,0) lands at (5,5) in the destination. The
  // destination and source both reach far past the region and the picture.
  BuildRegionFromMask(whole, skin.FindPicture("DlgBkgUI"), RECT{0, 0, 90, 90}, RECT{-5, -5, 99, 99});
  HRGN rectangle = ::CreateRectRgn(0, 0, 20, 14);
  EXPECT_FALSE(::PtInRegion(whole, 5, 5));  // the (-5,-5) piece put (0,0) of the picture at 5,5
  // The second identical call toggles the same pixels back, so the region must equal the plain
  // rectangle again.
  BuildRegionFromMask(whole, skin.FindPicture("DlgBkgUI"), RECT{0, 0, 90, 90}, RECT{-5, -5, 99, 99});
  EXPECT_TRUE(::EqualRgn(whole, rectangle));
  ::DeleteObject(region);
  ::DeleteObject(whole);
  ::DeleteObject(rectangle);
}

namespace {
// A parent window that counts the commands and posted messages of its children.
struct Parent : ui::CWindowImpl<Parent> {
  // WM_COMMAND from a child increases this count and records its control id. Messages 2024 to 2026
  // are kept in `posted` in the order they arrive.
  int commands = 0;
  int lastId = 0;
  std::vector<UINT> posted;
  BEGIN_MSG_MAP(Parent)
    MSG_WM_COMMAND(OnCommand)
    MESSAGE_RANGE_HANDLER_EX(2024, 2026, OnTitleMessage)
  END_MSG_MAP()
  void OnCommand(UINT, int id, HWND) {
    ++commands;
    lastId = id;
  }
  LRESULT OnTitleMessage(UINT msg, WPARAM, LPARAM) {
    posted.push_back(msg);
    return 0;
  }
};

// Messages posted by the title bar only reach Parent after this dispatches everything queued for
// the thread.
void PumpMessages() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
}

// Packs client coordinates the way mouse messages carry them; a negative x such as -20 is kept as
// a 16-bit two's-complement value.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// Strip of 30 x 90: images of 22 rows each, coloured by image: 10, 20, 30, 40 in red.
HBITMAP MakeStrip() {
  // Only 88 of the 90 rows fit four images of 22. Rows 88 and 89 get red 50 and belong to no
  // image.
  return MakePicture(30, 90, [](int, int y) { return RGB((y / 22 + 1) * 10, 200, 200); });
}
}  // namespace

// EnumThreadWindows callback: counts windows whose class name matches the tooltip class, ignoring
// case, and returns TRUE so enumeration goes on.
static BOOL CALLBACK CountTooltip(HWND window, LPARAM count) {
  char name[64] = "";
  ::GetClassNameA(window, name, sizeof(name));
  if (::lstrcmpiA(name, TOOLTIPS_CLASSA) == 0) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// Tooltip windows of this thread.
static int TooltipWindows() {
  int count = 0;
  ::EnumThreadWindows(::GetCurrentThreadId(), CountTooltip, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Image indices are 0 normal, 1 hover, 2 pressed or latched and 3 disabled. The button is created
// at 1 x 1 so that SetUp has to resize it.
TEST(ButtonEx, StripSizeImagesAndMouse) {
  Parent parent;
  ASSERT_TRUE(parent.Create(nullptr, RECT{0, 0, 200, 100}, "parent", WS_POPUP));
  UniqueBitmap strip(MakeStrip());
  CButtonEx button;
  ASSERT_TRUE(button.Create(parent, RECT{10, 20, 11, 21}, 1234));
  // SetUp is expected to size the button to the strip's width and a quarter of its height while
  // leaving its position alone.
  button.SetUp(strip.Get(), RECT{0, 0, 30, 90}, "提示");
  const RECT window = button.GetWindowRect();
  EXPECT_EQ(window.right - window.left, 30);
  EXPECT_EQ(window.bottom - window.top, 22);  // 90 / 4, truncated
  const int tooltipsBefore = TooltipWindows();  // the tooltip is made when the mouse first comes
  RECT place{};
  ::GetWindowRect(button, &place);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, 10);  // not moved
  EXPECT_EQ(place.top, 20);

  auto shown = [&] {
    Surface surface(30, 22);
    button.Paint(surface.dc.Get());
    return GetRValue(surface.At(5, 5)) / 10 - 1;  // image index 0..3
  };
  EXPECT_EQ(shown(), 0);
  button.SendMessage(WM_MOUSEMOVE, 0, At(5, 5));
  EXPECT_EQ(::GetCapture(), button.m_hWnd);  // hovering captures
  EXPECT_EQ(TooltipWindows(), tooltipsBefore + 1);
  ASSERT_NE(button.Tooltip(), nullptr);
  char tip[32] = "";
  TOOLINFOA tool{};
  // The tool is looked up by the parent window with the button's handle as its id, so the button
  // must register its tooltip under that pair.
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = parent.m_hWnd;
  tool.uId = reinterpret_cast<UINT_PTR>(button.m_hWnd);
  tool.lpszText = tip;
  ::SendMessageA(button.Tooltip(), TTM_GETTEXTA, sizeof(tip), reinterpret_cast<LPARAM>(&tool));
  EXPECT_STREQ(tip, "提示");
  EXPECT_EQ(shown(), 1);
  button.SetLatched(true);
  EXPECT_EQ(shown(), 2);
  button.SetLatched(false);
  // Disabling must drop the hover capture as well as showing image 3.
  button.Enable(false);
  EXPECT_EQ(shown(), 3);  // disabled image starts at 66
  EXPECT_NE(::GetCapture(), button.m_hWnd);
  button.Enable(true);

  // Press, drag out, release outside: nothing.
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  EXPECT_EQ(shown(), 2);
  button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(-20, 40));
  EXPECT_EQ(shown(), 1);
  button.SendMessage(WM_LBUTTONUP, 0, At(-20, 40));
  EXPECT_EQ(parent.commands, 0);
  EXPECT_NE(::GetCapture(), button.m_hWnd);

  // Press, drag out and back in, release: one command with the control id.
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(50, 5));
  button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(6, 6));
  EXPECT_EQ(shown(), 2);
  button.SendMessage(WM_LBUTTONUP, 0, At(6, 6));
  EXPECT_EQ(parent.commands, 1);
  EXPECT_EQ(parent.lastId, 1234);

  // Hiding releases the capture.
  button.SendMessage(WM_MOUSEMOVE, 0, At(5, 5));
  EXPECT_EQ(::GetCapture(), button.m_hWnd);
  button.ShowWindow(SW_HIDE);
  EXPECT_NE(::GetCapture(), button.m_hWnd);
  parent.DestroyWindow();
}

// main.bmp has three 10-pixel colour bands for the left, middle and right title pieces. At a
// client width of 300, the middle piece runs from 10 to 280 and the close button from 260 to 290.
TEST(TitleBarWnd, PaintsPassesMouseThroughAndPostsCommands) {
  TempProgramFolder program;
  const std::string folder = program.AddSkinFolder("Title");
  WriteFile(folder + "main.bmp", MakeBmp(40, 30, [](int x, int) {
    return x < 10 ? RGB(200, 0, 0) : x < 20 ? RGB(0, 200, 0) : RGB(0, 0, 200);
  }));
  WriteFile(folder + "buttons.bmp", MakeBmp(30, 90, [](int, int y) { return RGB((y / 22 + 1) * 10, 200, 200); }));
  WriteText(folder + "Skin.ini",
            "[Pic]\nMainUI=main.bmp\nButtonUI=buttons.bmp\n[Region]\n"
            "TitleBarLeftInPic=0,0,10,30\nTitleBarMidInPic=10,0,20,30\nTitleBarRightInPic=20,0,40,30\n"
            "CloseBtnInPic=0,0,30,90\nMaxBtnInPic=0,0,30,90\nNormalBtnInPic=0,0,20,80\n"
            "MinBtnInPic=0,0,30,90\nSkinBtnInPic=0,0,30,90\n"
            "[Calculate]\nTitleBarInWnd=0,0,client.width,30\n"
            "TitleBarLeftInWnd=0,0,10,30\nTitleBarMidInWnd=10,0,client.width-20,30\n"
            "TitleBarRightInWnd=client.width-20,0,client.width,30\n"
            "CloseBtnInTitle=client.width-40,2,client.width-10,24\n"
            "MaxBtnInTitle=client.width-75,2,client.width-45,24\n"
            "MinBtnInTitle=client.width-110,2,client.width-80,24\n"
            "SkinBtnInTitle=client.width-145,2,client.width-115,24\n");
  CClientSkin skin(program.Path());
  ASSERT_TRUE(skin.LoadSkin("Title"));
  skin.SetClientSize(300, 200);
  skin.Recalculate();

  Parent parent;
  ASSERT_TRUE(parent.Create(nullptr, RECT{0, 0, 300, 200}, "main", WS_POPUP));
  CTitleBarWnd bar(skin);
  ASSERT_TRUE(bar.Create(parent, 5));
  // The reported height is expected to become the layout's 30 only once Paint has run.
  EXPECT_EQ(bar.TitleHeight(), 76);
  // HTTRANSPARENT sends mouse input on the bar's background on to the window beneath it.
  EXPECT_EQ(bar.SendMessage(WM_NCHITTEST, 0, At(20, 10)), HTTRANSPARENT);

  Surface surface(300, 30);
  bar.Paint(surface.dc.Get());
  EXPECT_EQ(bar.TitleHeight(), 30);
  EXPECT_EQ(surface.At(3, 5), RGB(200, 0, 0));
  EXPECT_EQ(surface.At(150, 5), RGB(0, 200, 0));   // middle tiled
  EXPECT_EQ(surface.At(295, 5), RGB(0, 0, 200));

  RECT close{};
  ::GetWindowRect(bar.Button(CTitleBarWnd::kCloseId), &close);
  ::MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&close), 2);
  EXPECT_EQ(close.left, 260);
  EXPECT_EQ(close.top, 2);

  // Close, maximise and minimise are expected to post 2024, 2025 and 2026 to the parent in that
  // order. They are posted, not sent, which is why PumpMessages is needed before the check.
  for (UINT id : {CTitleBarWnd::kCloseId, CTitleBarWnd::kMaximiseId, CTitleBarWnd::kMinimiseId})
    bar.SendMessage(WM_COMMAND, id, reinterpret_cast<LPARAM>(bar.Button(id).m_hWnd));
  PumpMessages();
  EXPECT_EQ(parent.posted, (std::vector<UINT>{2024, 2025, 2026}));
  EXPECT_TRUE(bar.IsMaximised());
  // While maximised, the maximise button uses the NormalBtnInPic strip, whose right edge is 20
  // rather than 30.
  EXPECT_EQ(bar.Button(CTitleBarWnd::kMaximiseId).Strip().right, 20);  // NormalBtnInPic
  // A command with no control handle still toggles the state back and restores the MaxBtnInPic
  // strip.
  bar.SendMessage(WM_COMMAND, CTitleBarWnd::kMaximiseId, 0);
  EXPECT_FALSE(bar.IsMaximised());
  EXPECT_EQ(bar.Button(CTitleBarWnd::kMaximiseId).Strip().right, 30);

  // A resize moves the buttons to the recalculated rectangles.
  skin.SetClientSize(400, 200);
  skin.Recalculate();
  bar.MoveWindow(RECT{0, 0, 400, 30});
  ::GetWindowRect(bar.Button(CTitleBarWnd::kCloseId), &close);
  ::MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&close), 2);
  EXPECT_EQ(close.left, 360);
  parent.DestroyWindow();
}
