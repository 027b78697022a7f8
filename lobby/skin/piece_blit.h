// Copying pieces of a picture selected into a DC: unscaled (cut at the destination), tiled, or
// stretched. Shared by the scroll bars and the game tree.
#pragma once

#include <windows.h>

namespace vanto {

// The rectangle's top-left part, as much as fits into the destination.
void BlitPieceCopy(HDC dc, const RECT& destination, HDC picture, const RECT& source);
// The rectangle repeated left to right and top to bottom, cut at the destination's edges.
void BlitPieceTiled(HDC dc, const RECT& destination, HDC picture, const RECT& source);
// The rectangle scaled to the destination.
void BlitPieceStretched(HDC dc, const RECT& destination, HDC picture, const RECT& source);

inline int RectWidth(const RECT& r) { return r.right - r.left; }
inline int RectHeight(const RECT& r) { return r.bottom - r.top; }
inline bool RectIsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A memory DC holding a picture for the length of one paint (the picture must not be selected
// into another DC meanwhile).
class CSelectedPicture {
 public:
  explicit CSelectedPicture(HBITMAP picture);
  ~CSelectedPicture();
  CSelectedPicture(const CSelectedPicture&) = delete;
  CSelectedPicture& operator=(const CSelectedPicture&) = delete;
  HDC Get() const { return m_dc; }
  explicit operator bool() const { return m_dc != nullptr; }

 private:
  HDC m_dc = nullptr;
  HGDIOBJ m_previous = nullptr;
};

}  // namespace vanto
