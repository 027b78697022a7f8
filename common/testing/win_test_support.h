// Helpers of the tests on real windows: message pumping, screenshots.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include "common/testing/test_files.h"

namespace vanto {
namespace testing_support {

using test_files::WindowsFolderFromEnv;

// Where tests save pictures of windows, with a trailing backslash: VANTO_SCREENSHOT_DIR when set
// (the runs at other screen DPIs), else "screenshots" in the build folder. Made when missing.
inline std::string ScreenshotFolder() {
  std::string folder = WindowsFolderFromEnv("VANTO_SCREENSHOT_DIR");
  if (folder.empty()) folder = WindowsFolderFromEnv("VANTO_BINARY_DIR") + "screenshots\\";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// Handles the thread's messages for `ms` milliseconds.
inline void PumpMessages(DWORD ms) {
  const DWORD end = ::GetTickCount() + ms;
  do {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    if (ms) ::Sleep(1);
  } while (static_cast<LONG>(end - ::GetTickCount()) > 0);
}

// A 24-bit top-down copy of `source` (a DC) of the given size, written as a .bmp file.
inline bool SaveDcAsBmp(HDC source, int x, int y, int width, int height, const std::string& path) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HDC memory = ::CreateCompatibleDC(source);
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) {
    ::DeleteDC(memory);
    return false;
  }
  HGDIOBJ previous = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
  ::GdiFlush();
  const int stride = ((width * 3) + 3) & ~3;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  file.bfSize = file.bfOffBits + stride * height;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(info.bmiHeader));
  out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(stride) * height);
  ::SelectObject(memory, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  return static_cast<bool>(out);
}

// The text of the tooltip a skinned button (or any control) shows: the tool registered for
// `control` (by window handle) in the tooltip window `tooltip`; empty when there is none.
inline std::string ToolTipText(HWND tooltip, HWND control) {
  if (!tooltip || !control) return std::string();
  char text[1024] = "";
  TOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = ::GetParent(control);
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text;
  ::SendMessageA(tooltip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
  return text;
}

// Paints a window (WM_PRINTCLIENT) into a memory bitmap and reads pixels from it.
class CPaintedWindow {
 public:
  explicit CPaintedWindow(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    m_width = client.right;
    m_height = client.bottom;
    HDC screen = ::GetDC(nullptr);
    m_dc = ::CreateCompatibleDC(screen);
    m_bitmap = ::CreateCompatibleBitmap(screen, m_width > 0 ? m_width : 1, m_height > 0 ? m_height : 1);
    ::ReleaseDC(nullptr, screen);
    m_previous = ::SelectObject(m_dc, m_bitmap);
    ::SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(m_dc), PRF_CLIENT);
  }
  ~CPaintedWindow() {
    ::SelectObject(m_dc, m_previous);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
  }
  COLORREF Pixel(int x, int y) const { return ::GetPixel(m_dc, x, y); }
  HDC Dc() const { return m_dc; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  int m_width = 0, m_height = 0;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_previous = nullptr;
};

}  // namespace testing_support
}  // namespace vanto
