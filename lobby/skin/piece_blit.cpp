/*
 * Copies a rectangle of a picture held in a memory DC into a destination DC, either once, repeated
 * or scaled. CSelectedPicture provides that memory DC for a bitmap and restores it afterwards.
 */
#include "lobby/skin/piece_blit.h"

#include <algorithm>

namespace vanto {

void BlitPieceCopy(HDC dc, const RECT& destination, HDC picture, const RECT& source) {
  // Only the overlap of both sizes is copied from the source's top-left: a 50 x 20 destination and
  // a 30 x 40 source copy 30 x 20.
  const int width = std::min(RectWidth(destination), RectWidth(source));
  const int height = std::min(RectHeight(destination), RectHeight(source));
  if (width <= 0 || height <= 0 || !picture) return;
  ::BitBlt(dc, destination.left, destination.top, width, height, picture, source.left, source.top,
           SRCCOPY);
}

void BlitPieceTiled(HDC dc, const RECT& destination, HDC picture, const RECT& source) {
  const int pieceWidth = RectWidth(source);
  const int pieceHeight = RectHeight(source);
  if (pieceWidth <= 0 || pieceHeight <= 0 || !picture) return;
  // Every tile restarts at the source's top-left, and the last row and column are cut: width 70
  // with a 30-pixel piece draws 30, 30 and 10.
  for (int y = destination.top; y < destination.bottom; y += pieceHeight) {
    const int height = std::min(pieceHeight, static_cast<int>(destination.bottom - y));
    for (int x = destination.left; x < destination.right; x += pieceWidth) {
      const int width = std::min(pieceWidth, static_cast<int>(destination.right - x));
      ::BitBlt(dc, x, y, width, height, picture, source.left, source.top, SRCCOPY);
    }
  }
}

void BlitPieceStretched(HDC dc, const RECT& destination, HDC picture, const RECT& source) {
  // Nothing is drawn when either rectangle is empty; scaling uses COLORONCOLOR, which drops pixels
  // rather than blending them.
  if (RectIsEmpty(destination) || RectIsEmpty(source) || !picture) return;
  ::SetStretchBltMode(dc, COLORONCOLOR);
  ::StretchBlt(dc, destination.left, destination.top, RectWidth(destination),
               RectHeight(destination), picture, source.left, source.top, RectWidth(source),
               RectHeight(source), SRCCOPY);
}

CSelectedPicture::CSelectedPicture(HBITMAP picture) {
  if (!picture) return;
  m_dc = ::CreateCompatibleDC(nullptr);
  // The previous object is kept so the destructor can select it back, releasing the picture before
  // the DC is deleted.
  if (m_dc) m_previous = ::SelectObject(m_dc, picture);
}

CSelectedPicture::~CSelectedPicture() {
  if (!m_dc) return;
  ::SelectObject(m_dc, m_previous);
  ::DeleteDC(m_dc);
}

}  // namespace vanto
