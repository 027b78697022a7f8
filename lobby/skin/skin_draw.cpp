/*
 * Provides the GDI helpers behind skinned windows. Skin names are resolved once into SkinPiece
 * lists, either nine-piece frames, edit borders or top corners. DrawSkinPieces then draws a list
 * from one picture DC, copying or tiling each piece, usually into a CMemDC surface that is copied
 * to the window when it goes out of scope. ApplyWindowShape starts from the client rectangle and
 * XORs out the near-black pixels of the corner pieces through BuildRegionFromMask. The font
 * helpers give the text font those windows draw with.
 */
#include "lobby/skin/skin_draw.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/win_handles.h"
#include "lobby/skin/client_skin.h"

namespace vanto {

namespace {
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
}  // namespace

// An empty rectangle or a failed allocation leaves m_memory null, so Get returns the target and
// drawing goes straight onto it.
CMemDC::CMemDC(HDC target, const RECT& rect) : m_target(target), m_rect(rect) {
  if (Width(rect) <= 0 || Height(rect) <= 0) return;
  m_memory = ::CreateCompatibleDC(target);
  m_bitmap = ::CreateCompatibleBitmap(target, Width(rect), Height(rect));
  if (!m_memory || !m_bitmap) {  // out of memory: paint straight onto the target
    if (m_memory) ::DeleteDC(m_memory);
    if (m_bitmap) ::DeleteObject(m_bitmap);
    m_memory = nullptr;
    m_bitmap = nullptr;
    return;
  }
  // The window origin is moved to the rectangle's corner so that callers draw in target
  // coordinates. For example, with rect at (10,20), drawing at (10,20) lands on bitmap pixel
  // (0,0).
  m_previous = ::SelectObject(m_memory, m_bitmap);
  ::SetWindowOrgEx(m_memory, rect.left, rect.top, nullptr);
}

// The previous bitmap is selected back before the surface bitmap is deleted, because a bitmap
// still selected into a DC is not deleted.
CMemDC::~CMemDC() {
  if (!m_memory) return;
  ::BitBlt(m_target, m_rect.left, m_rect.top, Width(m_rect), Height(m_rect), m_memory,
           m_rect.left, m_rect.top, SRCCOPY);
  ::SelectObject(m_memory, m_previous);
  ::DeleteObject(m_bitmap);
  ::DeleteDC(m_memory);
}

// With a null picture the DC keeps its default bitmap and m_previous stays null, so the destructor
// only deletes the DC.
CPictureDC::CPictureDC(HBITMAP picture) {
  m_dc = ::CreateCompatibleDC(nullptr);
  if (m_dc && picture) m_previous = ::SelectObject(m_dc, picture);
}

CPictureDC::~CPictureDC() {
  if (!m_dc) return;
  if (m_previous) ::SelectObject(m_dc, m_previous);
  ::DeleteDC(m_dc);
}

void DrawPieceCopy(HDC dc, const RECT& destination, HDC picture, const RECT& source) {
  ::BitBlt(dc, destination.left, destination.top, Width(destination), Height(destination), picture,
           source.left, source.top, SRCCOPY);
}

// Widths are taken in 64 bits because skin rectangles may hold any 32-bit values.
void DrawPieceTiled(HDC dc, const RECT& destination, HDC picture, const RECT& source) {
  const std::int64_t dw = static_cast<std::int64_t>(destination.right) - destination.left;
  const std::int64_t dh = static_cast<std::int64_t>(destination.bottom) - destination.top;
  const std::int64_t sw = static_cast<std::int64_t>(source.right) - source.left;
  const std::int64_t sh = static_cast<std::int64_t>(source.bottom) - source.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // Only the tiles that can show are drawn: a skin's rectangles may be far larger than the
  // window (in logical coordinates of `dc`).
  RECT visible{};
  if (::GetClipBox(dc, &visible) == ERROR) return;
  RECT area{};
  if (!::IntersectRect(&area, &destination, &visible)) return;
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, destination.left, destination.top, destination.right, destination.bottom);
  // Tiling starts at the first tile column and row that reach the visible area. For example, with
  // destination.left 0, tile width 16 and visible area from x 40, firstColumn is 2, so the first
  // tile is drawn at x 32 and covers 40. The clip set above cuts the last tiles at the
  // destination's edge, and RestoreDC removes that clip again.
  const std::int64_t firstColumn = (area.left - destination.left) / sw;
  const std::int64_t firstRow = (area.top - destination.top) / sh;
  for (std::int64_t y = destination.top + firstRow * sh; y < area.bottom; y += sh)
    for (std::int64_t x = destination.left + firstColumn * sw; x < area.right; x += sw)
      ::BitBlt(dc, static_cast<int>(x), static_cast<int>(y), static_cast<int>(sw),
               static_cast<int>(sh), picture, source.left, source.top, SRCCOPY);
  ::RestoreDC(dc, saved);
}

void BuildRegionFromMask(HRGN region, HBITMAP picture, const RECT& destination, const RECT& source) {
  BITMAP info{};
  if (!region || !picture || !::GetObjectA(picture, sizeof(info), &info)) return;
  const int pictureWidth = info.bmWidth, pictureHeight = std::abs(info.bmHeight);
  // Pixels outside the picture read as not black, so only the overlap can make holes.
  const std::int64_t left = source.left, top = source.top;
  // x0..x1 and y0..y1 are the piece columns and rows that fall inside the picture. For example,
  // source.left -3 with a picture 20 wide and a destination 10 wide gives x0 3 and x1 10, so
  // picture columns 0 to 6 are read.
  const std::int64_t x0 = std::max<std::int64_t>(0, -left), y0 = std::max<std::int64_t>(0, -top);
  const std::int64_t x1 = std::min<std::int64_t>(
      static_cast<std::int64_t>(destination.right) - destination.left, pictureWidth - left);
  const std::int64_t y1 = std::min<std::int64_t>(
      static_cast<std::int64_t>(destination.bottom) - destination.top, pictureHeight - top);
  if (x1 <= x0 || y1 <= y0) return;

  // The overlap copied into a 32-bit top-down surface (blue, green, red, unused).
  // Both lie inside the picture now, so they fit in int.
  const int width = static_cast<int>(x1 - x0), rows = static_cast<int>(y1 - y0);
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = -rows;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // A top-down 32-bit DIB lets row y - y0 and pixel x - x0 be indexed directly in memory.
  UniqueBitmap surface(::CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!surface || !bits) return;
  {
    CPictureDC from(picture);
    CPictureDC to(surface.Get());
    // The picture is selected into `from` here, which is why it may not be selected in another DC
    // at the same time.
    if (!from.Get() || !to.Get()) return;
    ::BitBlt(to, 0, 0, width, rows, from, static_cast<int>(left + x0), static_cast<int>(top + y0),
             SRCCOPY);
    ::GdiFlush();
  }
  // GdiFlush has already run inside the block, so the copied pixels are in `bits` before they are
  // read.
  const auto* pixels = static_cast<const std::uint32_t*>(bits);

  std::vector<RECT> holes;
  for (int y = static_cast<int>(y0); y < y1; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y - y0) * width;
    int runStart = -1;
    // The extra pass at x == x1 counts as no hole and closes a run that reaches the right edge.
    // For example, holes at 2, 3 and 4 become one rectangle from left + 2 to left + 5.
    for (int x = static_cast<int>(x0); x <= x1; ++x) {
      bool hole = false;
      if (x < x1) {
        const std::uint32_t p = row[x - x0];
        // Blue is the low byte, then green, then red.
        hole = (p & 0xFF) < 50 && ((p >> 8) & 0xFF) < 50 && ((p >> 16) & 0xFF) < 50;
      }
      if (hole && runStart < 0) runStart = x;
      if (!hole && runStart >= 0) {
        holes.push_back(RECT{destination.left + runStart, destination.top + y, destination.left + x,
                             destination.top + y + 1});
        runStart = -1;
      }
    }
  }
  if (holes.empty()) return;
  // The pixels of one piece are distinct, so XOR-ing them one by one equals XOR-ing their union.
  std::vector<unsigned char> data(sizeof(RGNDATAHEADER) + holes.size() * sizeof(RECT));
  auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
  rgn->rdh.dwSize = sizeof(RGNDATAHEADER);
  rgn->rdh.iType = RDH_RECTANGLES;
  rgn->rdh.nCount = static_cast<DWORD>(holes.size());
  rgn->rdh.nRgnSize = static_cast<DWORD>(holes.size() * sizeof(RECT));
  rgn->rdh.rcBound = RECT{0, 0, 0, 0};  // computed by the system
  std::copy(holes.begin(), holes.end(), reinterpret_cast<RECT*>(rgn->Buffer));
  UniqueRegion holeRegion(::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), rgn));
  // ApplyWindowShape's region starts as the full client rectangle, so holes lying inside it are
  // removed by the XOR.
  if (holeRegion) ::CombineRgn(region, region, holeRegion.Get(), RGN_XOR);
}

// A piece is added only when both names resolve, so the list can be shorter than the names asked
// for.
void AddSkinPiece(SkinPieceList& pieces, const CClientSkin& skin, std::string_view destination,
                  std::string_view source, bool tiled) {
  SkinPiece piece;
  piece.tiled = tiled;
  if (skin.FindRect(destination, piece.destination) && skin.FindRect(source, piece.source))
    pieces.push_back(piece);
}

namespace {
const char* const kNinePositions[9] = {"TopLeft",    "TopMid",    "TopRight",
                                       "MidLeft",    "MidMid",    "MidRight",
                                       "BottomLeft", "BottomMid", "BottomRight"};
bool IsCorner(int i) { return i == 0 || i == 2 || i == 6 || i == 8; }

std::string Join(std::string_view a, std::string_view b, std::string_view c) {
  std::string s(a);
  s += b;
  s += c;
  return s;
}
}  // namespace

// Positions are paired by index. For example, with prefix "SkinChangeDlg", i = 1 pairs
// SkinChangeDlgTopMidInWnd with MsgBoxTopMidBkgInPic as a tiled piece. Only indices 0, 2, 6 and 8
// are copied.
SkinPieceList NinePieceFrame(const CClientSkin& skin, std::string_view prefix,
                             std::string_view suffix) {
  SkinPieceList pieces;
  for (int i = 0; i < 9; ++i)
    AddSkinPiece(pieces, skin, Join(prefix, kNinePositions[i], suffix),
                 Join("MsgBox", kNinePositions[i], "BkgInPic"), !IsCorner(i));
  return pieces;
}

// For example, i = 0 pairs prefix + TopLeftEdge with EditBorderTopLeftBkg. Index 4 is skipped, so
// at most eight pieces result.
SkinPieceList EditBorderFrame(const CClientSkin& skin, std::string_view prefix) {
  SkinPieceList pieces;
  for (int i = 0; i < 9; ++i) {
    if (i == 4) continue;  // the edit control itself fills the middle
    AddSkinPiece(pieces, skin, Join(prefix, kNinePositions[i], "Edge"),
                 Join("EditBorder", kNinePositions[i], "Bkg"), !IsCorner(i));
  }
  return pieces;
}

SkinPieceList TopCornerPieces(const CClientSkin& skin, std::string_view prefix,
                              std::string_view suffix) {
  SkinPieceList pieces;
  AddSkinPiece(pieces, skin, Join(prefix, "TopLeft", suffix), "MsgBoxTopLeftBkgInPic", false);
  AddSkinPiece(pieces, skin, Join(prefix, "TopRight", suffix), "MsgBoxTopRightBkgInPic", false);
  return pieces;
}

// One picture DC serves every piece, and pieces draw in list order, so later ones cover earlier
// ones where they overlap.
void DrawSkinPieces(HDC dc, HBITMAP picture, const SkinPieceList& pieces) {
  if (!picture || pieces.empty()) return;
  CPictureDC source(picture);
  for (const SkinPiece& piece : pieces) {
    if (piece.tiled) DrawPieceTiled(dc, piece.destination, source, piece.source);
    else DrawPieceCopy(dc, piece.destination, source, piece.source);
  }
}

void ApplyWindowShape(HWND window, HBITMAP picture, const SkinPieceList& corners) {
  RECT client{};
  ::GetClientRect(window, &client);
  // The region starts at (0,0) in client size, and corner destinations are placed in those same
  // coordinates.
  HRGN region = ::CreateRectRgn(0, 0, client.right, client.bottom);
  if (!region) return;
  for (const SkinPiece& corner : corners)
    BuildRegionFromMask(region, picture, corner.destination, corner.source);
  if (!::SetWindowRgn(window, region, TRUE)) ::DeleteObject(region);  // else the window owns it
}

HFONT CreateSkinFont(int weight) {
  LOGFONTA font{};
  font.lfHeight = 12;
  font.lfWeight = weight;
  font.lfCharSet = GB2312_CHARSET;
  font.lfQuality = 4;  // ANTIALIASED_QUALITY, as the lobby's own fonts
  lstrcpynA(font.lfFaceName, "宋体", LF_FACESIZE);
  return ::CreateFontIndirectA(&font);
}

// The window's font is copied with only its weight changed. The skin font is used when the window
// has no font or its description cannot be read, and the caller deletes whichever is returned.
HFONT CreateWindowFont(HWND window, int weight) {
  LOGFONTA font{};
  HFONT own = window ? reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0)) : nullptr;
  if (!own || !::GetObjectA(own, sizeof(font), &font)) return CreateSkinFont(weight);
  font.lfWeight = weight;
  return ::CreateFontIndirectA(&font);
}

}  // namespace vanto
