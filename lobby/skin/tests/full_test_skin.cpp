/*
 * Builds on-disk skin fixtures and window helpers for the skin tests. WriteFullTestSkin paints
 * three bitmaps through MakeBmp, then fills one ostringstream with a Skin.ini whose [Region]
 * rectangles point into those bitmaps and whose [Calculate] rectangles come from the Frame and
 * Place helpers. CopyShippedSkins mirrors each folder that holds a Skin.ini, from the directory
 * named by VANTO_PROGRAM_DIR into a test program folder. SaveWindowPicture copies a window's
 * screen area into a bmp file, and PumpMessages runs the thread's message loop for a while.
 */
#include "full_test_skin.h"

#include "common/testing/win_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace vanto {
namespace testing {

namespace {

// Writes the size key as 0,0,w,h and then nine InWnd rectangles (left,top,right,bottom) that cut
// the window into 8-pixel borders and a centre; for w=330 and h=170, TopRight becomes 322,0,330,8
// and MidMid becomes 8,8,322,162.
void Frame(std::ostringstream& ini, const std::string& prefix, int w, int h, const char* sizeKey) {
  ini << sizeKey << "=0,0," << w << "," << h << "\n";
  ini << prefix << "TopLeftInWnd=0,0,8,8\n"
      << prefix << "TopMidInWnd=8,0," << w - 8 << ",8\n"
      << prefix << "TopRightInWnd=" << w - 8 << ",0," << w << ",8\n"
      << prefix << "MidLeftInWnd=0,8,8," << h - 8 << "\n"
      << prefix << "MidMidInWnd=8,8," << w - 8 << "," << h - 8 << "\n"
      << prefix << "MidRightInWnd=" << w - 8 << ",8," << w << "," << h - 8 << "\n"
      << prefix << "BottomLeftInWnd=0," << h - 8 << ",8," << h << "\n"
      << prefix << "BottomMidInWnd=8," << h - 8 << "," << w - 8 << "," << h << "\n"
      << prefix << "BottomRightInWnd=" << w - 8 << "," << h - 8 << "," << w << "," << h << "\n";
}

// With the default 60 x 24 size, ChangeNameOKBtn at 150,124 is written as 150,124,210,148.
void Place(std::ostringstream& ini, const char* key, int x, int y, int w = 60, int h = 24) {
  ini << key << "=" << x << "," << y << "," << x + w << "," << y + h << "\n";
}

// Returns the fallback both when the variable is unset and when it is set to an empty string.
std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

}  // namespace

void WriteFullTestSkin(const std::string& programFolder, const std::string& folder,
                       const std::string& displayName, COLORREF tint) {
  // Both CreateDirectoryA results are ignored, so an existing folder is simply reused; the Skin
  // parent has to be created before the skin's own folder.
  const std::string skin = programFolder + "Skin\\" + folder + "\\";
  ::CreateDirectoryA((programFolder + "Skin").c_str(), nullptr);
  ::CreateDirectoryA(skin.c_str(), nullptr);
  const int r = GetRValue(tint), g = GetGValue(tint), b = GetBValue(tint);
  // The 64 x 64 picture holds a 24 x 24 nine-cell frame in 8-pixel cells at the top left
  // (MsgBox*BkgInPic), a 12 x 12 grey block at x 32..43 (EditBorder cells), and a gradient square
  // at 0..31, 32..63 (SkinPreviewInPic).
  WriteFile(skin + "DlgBkgUI.bmp", MakeBmp(64, 64, [&](int x, int y) -> COLORREF {
              if (x < 24 && y < 24) {
                // Only the two top corners of the frame, (0,0) and (23,0), are black.
                if ((x == 0 || x == 23) && y == 0) return RGB(0, 0, 0);
                if (x < 8 || x >= 16 || y < 8 || y >= 16) return tint;
                return RGB(248, 248, 244);
              }
              if (x >= 32 && x < 44 && y < 12) return RGB(120, 120, 120);
              // Red rises from r/2 at x=0 to r*63/64 at x=31, and green falls from g at y=32 to
              // g*33/64 at y=63.
              if (y >= 32 && x < 32) return RGB(r * (32 + x) / 64, g * (64 - y + 32) / 64, b);
              return RGB(200, 200, 200);
            }));
  WriteFile(skin + "ButtonUI.bmp", MakeBmp(200, 200, [&](int x, int y) -> COLORREF {
              // The 20-wide close-button column in the top half uses 20-pixel state rows
              // (CloseBtnInPic is 0,0,20,80); everything else uses 24-pixel rows. For example,
              // y=50 at x=30 gives state 2 and shade 150.
              const int height = x < 20 && y < 100 ? 20 : 24;
              const int state = (y % 100) / height;
              const int shade = 230 - 40 * state;
              // Column 0 is the close button. Columns 1 to 3 are 60 wide; x=150 gives (130)/60+1 =
              // 3. Rows from y=100 down count as column 4, the import-game button.
              const int which = y >= 100 ? 4 : x < 20 ? 0 : (x - 20) / 60 + 1;
              // Draws a dark outline one pixel right of each column start (x = 21, 81, 141) and on
              // the top row of each state, except in the close-button column.
              if ((x % 60 == 21 || y % height == 0) && which > 0) return RGB(r / 2, g / 2, b / 2);
              // Red also depends on the column, so the buttons look different. The modulo wraps
              // it, so 230 + 4*20 = 310 becomes 54.
              return RGB((shade + which * 20) % 256, shade, (shade + r) / 2);
            }));
  // The 24 x 240 picture matches BlandMenuBkgInGather 0,0,24,240.
  WriteFile(skin + "MenuBkg.bmp", MakeBmp(24, 240, [&](int x, int y) -> COLORREF {
              return RGB(r * (240 - y) / 240 + 20, g, b * y / 240);
            }));
  std::ostringstream ini;
  ini << "[NormalDefine]\nSkinName=" << displayName << "\n";
  ini << "[Pic]\nDlgBkgUI=DlgBkgUI.bmp\nButtonUI=ButtonUI.bmp\nMenuBkg=MenuBkg.bmp\n";
  ini << "[Region]\n";
  const char* nine[9] = {"TopLeft", "TopMid", "TopRight", "MidLeft", "MidMid", "MidRight",
                         "BottomLeft", "BottomMid", "BottomRight"};
  // i%3 picks the column and i/3 the row of 8-pixel cells; for example, i=5 (MidRight) gives
  // 16,8,24,16.
  for (int i = 0; i < 9; ++i)
    ini << "MsgBox" << nine[i] << "BkgInPic=" << (i % 3) * 8 << "," << (i / 3) * 8 << ","
        << (i % 3) * 8 + 8 << "," << (i / 3) * 8 + 8 << "\n";
  // The edit border uses 4-pixel cells inside the grey block and has no centre; for example, i=8
  // gives 40,8,44,12.
  for (int i = 0; i < 9; ++i)
    if (i != 4)
      ini << "EditBorder" << nine[i] << "Bkg=" << 32 + (i % 3) * 4 << "," << (i / 3) * 4 << ","
          << 36 + (i % 3) * 4 << "," << (i / 3) * 4 + 4 << "\n";
  // MenuXPBkgColor is near white: each part is 255 minus the component divided by 8, so the tint
  // RGB(40,90,200) gives 250,244,230,0.
  ini << "CloseBtnInPic=0,0,20,80\nMsgBoxOKInPic=20,0,80,96\nMsgBoxCancelInPic=80,0,140,96\n"
         "CloseTxtBtnInPic=140,0,200,96\nImportGameBtnInPic=0,100,60,196\n"
         "SkinPreviewInPic=0,32,32,64\nBlandMenuBkgInGather=0,0,24,240\n"
         "MenuXPBkgColor="
      << (255 - r / 8) << "," << (255 - g / 8) << "," << (255 - b / 8) << ",0\n";
  ini << "[Calculate]\n";
  Frame(ini, "ChangeName", 330, 170, "ChangeNameWnd");
  Place(ini, "ChangeNameCloseBtn", 304, 6, 20, 20);
  Place(ini, "ChangeNameOKBtn", 150, 124);
  Place(ini, "ChangeNameCancelBtn", 232, 124);
  // The eight edge rectangles form a 4-pixel ring around ChangeNameEditCtrl 26,78,304,100.
  ini << "ChangeNameText=24,48,306,66\nChangeNameEditCtrl=26,78,304,100\n"
         "ChangeNameEditTopLeftEdge=22,74,26,78\nChangeNameEditTopMidEdge=26,74,304,78\n"
         "ChangeNameEditTopRightEdge=304,74,308,78\nChangeNameEditMidLeftEdge=22,78,26,100\n"
         "ChangeNameEditMidRightEdge=304,78,308,100\nChangeNameEditBottomLeftEdge=22,100,26,104\n"
         "ChangeNameEditBottomMidEdge=26,100,304,104\nChangeNameEditBottomRightEdge=304,100,308,104\n";
  Frame(ini, "SameName", 320, 140, "SameNameWnd");
  Place(ini, "SameNameCloseBtn", 294, 6, 20, 20);
  Place(ini, "SameNameOKBtn", 240, 100);
  Frame(ini, "NoGameNotice", 330, 160, "NoGameNoticeWnd");
  Place(ini, "NoGameNoticeBtn", 304, 6, 20, 20);
  Place(ini, "NoGameNoticeOKBtn", 150, 120);
  Place(ini, "NoGameNoticeCancelBtn", 232, 120);
  // Here the prefix and the size key are the same string, so the dialog's size is stored under
  // SkinChangeDlg itself.
  Frame(ini, "SkinChangeDlg", 300, 200, "SkinChangeDlg");
  Place(ini, "SkinChangeDlgCloseBtn", 274, 6, 20, 20);
  Place(ini, "SkinChangeDlgTxtCloseBtn", 200, 160);
  Place(ini, "SkinChangeDlgDefSkinBtn", 40, 50, 32, 8);
  Place(ini, "SkinChangeDlgExtraSkinBtn", 160, 50, 32, 8);
  WriteText(skin + "Skin.ini", ini.str());
}

std::vector<std::string> CopyShippedSkins(const std::string& programFolder) {
  std::vector<std::string> names;
  // When the variable is unset or empty, shipped is only the six characters \Skin\, and the size
  // check returns an empty list.
  const std::string shipped = EnvOr("VANTO_PROGRAM_DIR", "") + "\\Skin\\";
  if (shipped.size() <= 6) return names;
  // The variable holds a Unix path; Wine sees it under drive Z:.
  std::string root = shipped;
  for (char& c : root)
    if (c == '/') c = '\\';
  // A path that now starts with a backslash came from an absolute Unix path, and Wine maps such
  // paths under Z:.
  if (root[0] == '\\') root = "Z:" + root;
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA((root + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    // Skips plain files and every name that starts with a dot, which covers . and .. as well.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name[0] == '.') continue;
    // Only folders that contain a Skin.ini count as skins.
    if (::GetFileAttributesA((root + name + "\\Skin.ini").c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    const std::string target = programFolder + "Skin\\" + name + "\\";
    ::CreateDirectoryA((programFolder + "Skin").c_str(), nullptr);
    ::CreateDirectoryA(target.c_str(), nullptr);
    WIN32_FIND_DATAA file;
    HANDLE files = ::FindFirstFileA((root + name + "\\*").c_str(), &file);
    // If listing the folder's files fails, the empty target folder stays, but the skin is not
    // added to the returned names.
    if (files == INVALID_HANDLE_VALUE) continue;
    do {
      // Copies only the top-level files, without descending into subfolders. FALSE lets a copy
      // overwrite an existing file.
      if (!(file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        ::CopyFileA((root + name + "\\" + file.cFileName).c_str(), (target + file.cFileName).c_str(), FALSE);
    } while (::FindNextFileA(files, &file));
    ::FindClose(files);
    // Names come back in the order FindNextFileA reports them.
    names.push_back(name);
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  return names;
}

std::string SaveWindowPicture(HWND window, const std::string& name) {
  RECT rect{};
  // The picture is read from the screen DC, so anything lying over the window ends up in it too.
  if (!::GetWindowRect(window, &rect)) return std::string();
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return std::string();
  std::string folder = testing_support::ScreenshotFolder();
  // The folder's last character is dropped because a backslash is added back when the path is
  // built.
  folder.pop_back();
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;  // bottom-up, as a bmp file stores it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  // bits points into the DIB section's own memory. It is valid only while shot exists, so the
  // pixels must be copied before DeleteObject.
  HBITMAP shot = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, shot);
  ::BitBlt(memory, 0, 0, w, h, screen, rect.left, rect.top, SRCCOPY);
  ::GdiFlush();
  // Each bmp row is padded to a multiple of 4 bytes; for w=101, 303 bytes round up to 304.
  const int stride = (w * 3 + 3) & ~3;
  // 54 bytes is the 14-byte file header plus the 40-byte info header. A 24-bit picture has no
  // palette, so the pixels follow right after.
  std::vector<unsigned char> file(54 + static_cast<std::size_t>(stride) * h);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfSize = static_cast<DWORD>(file.size());
  header.bfOffBits = 54;
  std::memcpy(file.data(), &header, 14);
  std::memcpy(file.data() + 14, &info.bmiHeader, 40);
  std::memcpy(file.data() + 54, bits, static_cast<std::size_t>(stride) * h);
  ::SelectObject(memory, old);
  ::DeleteObject(shot);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  // A picture with the same name replaces the earlier file.
  const std::string path = folder + "\\" + name + ".bmp";
  WriteFile(path, file);
  return path;
}

// The loop body always runs at least once, even for ms=0. The unsigned subtraction of tick counts
// still works when GetTickCount wraps. With the 5 ms sleeps, the wait can overshoot ms by a few
// milliseconds.
void PumpMessages(DWORD ms) {
  const DWORD start = ::GetTickCount();
  do {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(5);
  } while (::GetTickCount() - start < ms);
}

}  // namespace testing
}  // namespace vanto
