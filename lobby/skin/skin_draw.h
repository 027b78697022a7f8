// Drawing skin pieces: an off-screen surface for one paint, the two ways of putting a picture
// piece into a window, nine-piece frames and window shapes cut by near-black corner pixels.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

namespace vanto {

class CClientSkin;

// Off-screen surface for one paint of `rect` on `target`: draw into it in the target's
// coordinates; on destruction it is copied to the same place on the target.
class CMemDC {
 public:
  CMemDC(HDC target, const RECT& rect);
  ~CMemDC();
  CMemDC(const CMemDC&) = delete;
  CMemDC& operator=(const CMemDC&) = delete;
  HDC Get() const { return m_memory ? m_memory : m_target; }
  operator HDC() const { return Get(); }

 private:
  HDC m_target;
  RECT m_rect;
  HDC m_memory = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_previous = nullptr;
};

// A memory DC with a picture selected, for drawing several pieces of one picture.
class CPictureDC {
 public:
  explicit CPictureDC(HBITMAP picture);
  ~CPictureDC();
  CPictureDC(const CPictureDC&) = delete;
  CPictureDC& operator=(const CPictureDC&) = delete;
  HDC Get() const { return m_dc; }
  operator HDC() const { return m_dc; }

 private:
  HDC m_dc = nullptr;
  HGDIOBJ m_previous = nullptr;
};

// Copies source's top-left corner at the destination's size (no scaling).
void DrawPieceCopy(HDC dc, const RECT& destination, HDC picture, const RECT& source);
// Repeats the source over the destination from its top-left corner, cut at its edges.
void DrawPieceTiled(HDC dc, const RECT& destination, HDC picture, const RECT& source);

// XORs into `region` a 1 x 1 rectangle at (destination.left + x, destination.top + y) for
// every pixel (source.left + x, source.top + y) of `picture` whose red, green and blue are all
// below 50. `picture` must not be selected into another DC at the time.
void BuildRegionFromMask(HRGN region, HBITMAP picture, const RECT& destination, const RECT& source);

// A destination rectangle, a source rectangle and how to draw it, resolved from skin names
// when a window is set up (not at each paint).
struct SkinPiece {
  RECT destination{};
  RECT source{};
  bool tiled = false;
};
using SkinPieceList = std::vector<SkinPiece>;

// Adds a piece when both names are in the skin (a missing one would draw nothing anyway).
void AddSkinPiece(SkinPieceList& pieces, const CClientSkin& skin, std::string_view destination,
                  std::string_view source, bool tiled);

// The nine pieces of a dialog frame: destinations prefix + TopLeft/TopMid/.../BottomRight +
// suffix, sources MsgBoxTopLeftBkgInPic ... MsgBoxBottomRightBkgInPic; corners copied, edges
// and middle tiled.
SkinPieceList NinePieceFrame(const CClientSkin& skin, std::string_view prefix,
                             std::string_view suffix = "InWnd");
// The eight pieces around an edit box: prefix + TopLeftEdge ... from EditBorder...Bkg.
SkinPieceList EditBorderFrame(const CClientSkin& skin, std::string_view prefix);
// The two top corner pieces of a dialog frame, for its window shape.
SkinPieceList TopCornerPieces(const CClientSkin& skin, std::string_view prefix,
                              std::string_view suffix = "InWnd");

void DrawSkinPieces(HDC dc, HBITMAP picture, const SkinPieceList& pieces);

// Cuts the window's shape: its client rectangle minus the near-black pixels of the corner
// pieces (each piece's source read from `picture`, placed at its destination).
void ApplyWindowShape(HWND window, HBITMAP picture, const SkinPieceList& corners);

// The dialogs' fallback font: 12-pixel 宋体, GB2312 characters, at `weight`.
HFONT CreateSkinFont(int weight);
// The font the skinned dialogs draw their texts in: the window's own font (its template's) at
// `weight`, else the fallback above. The caller deletes it.
HFONT CreateWindowFont(HWND window, int weight);

}  // namespace vanto
