// Whether a text is drawn where a window paints it: the pixels the text covers when drawn alone
// (same font, same place, same layout) must show the text colour in the window's painting.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

namespace vanto {
namespace testing_support {

// The font the lobby's windows draw their texts in: the window's own font, else 12-pixel 宋体
// (GB2312), at `weight`; `underline` for links. The caller deletes it.
inline HFONT WindowTextFont(HWND window, int weight, bool underline = false) {
  LOGFONTA font{};
  HFONT own = window ? reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0)) : nullptr;
  if (!own || !::GetObjectA(own, sizeof(font), &font)) {
    font = LOGFONTA{};
    font.lfHeight = 12;
    font.lfQuality = 4;
    font.lfCharSet = GB2312_CHARSET;
    lstrcpynA(font.lfFaceName, "宋体", LF_FACESIZE);
  }
  font.lfWeight = weight;
  font.lfUnderline = underline ? TRUE : FALSE;
  return ::CreateFontIndirectA(&font);
}

// The share (0 to 1) of the text's inked pixels that show `color` (within a margin for smoothed
// edges) in `painted` (a DC holding the window's painting, client coordinates). 0 when the text
// inks nothing at all in `rect`.
inline double DrawnTextMatch(HDC painted, const RECT& rect, const std::string& text, HFONT font,
                             COLORREF color, UINT format = DT_LEFT | DT_TOP | DT_NOPREFIX) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return 0;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC mask = ::CreateCompatibleDC(painted);
  HBITMAP bitmap = ::CreateDIBSection(mask, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) {
    ::DeleteDC(mask);
    return 0;
  }
  HGDIOBJ oldBitmap = ::SelectObject(mask, bitmap);
  RECT local{0, 0, width, height};
  ::FillRect(mask, &local, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::SetBkMode(mask, TRANSPARENT);
  ::SetTextColor(mask, RGB(0, 0, 0));
  HGDIOBJ oldFont = ::SelectObject(mask, font);
  ::DrawTextA(mask, text.c_str(), -1, &local, format);
  ::GdiFlush();
  int inked = 0, matching = 0;
  const auto* pixels = static_cast<const DWORD*>(bits);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const DWORD m = pixels[y * width + x];
      if ((m & 0xFF) + ((m >> 8) & 0xFF) + ((m >> 16) & 0xFF) > 3 * 70) continue;  // not inked
      ++inked;
      const COLORREF p = ::GetPixel(painted, rect.left + x, rect.top + y);
      if (std::abs(GetRValue(p) - GetRValue(color)) <= 90 && std::abs(GetGValue(p) - GetGValue(color)) <= 90 &&
          std::abs(GetBValue(p) - GetBValue(color)) <= 90)
        ++matching;
    }
  }
  ::SelectObject(mask, oldFont);
  ::SelectObject(mask, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(mask);
  return inked ? static_cast<double>(matching) / inked : 0;
}

// True when the text is drawn there (most of its ink shows the colour).
inline bool IsTextDrawn(HDC painted, const RECT& rect, const std::string& text, HFONT font,
                        COLORREF color, UINT format = DT_LEFT | DT_TOP | DT_NOPREFIX) {
  return DrawnTextMatch(painted, rect, text, font, color, format) >= 0.85;
}

}  // namespace testing_support
}  // namespace vanto
