// Geometry of the game tree's rows: canvas of the scrolled drawing area, text and icon places by
// row shape, the quick button of a row, the background parts. No Win32.
#pragma once

#include <cstdint>
#include <string>

namespace vanto {

struct TreeRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Root = no parent; branch = has children or is a root; leaf = everything else.
enum class TreeRowShape { kRoot, kBranch, kLeaf };
TreeRowShape ShapeOfRow(bool hasParent, bool hasChildren);

// Left edge of a row's text on the canvas.
int TreeTextLeft(int canvasLeft, TreeRowShape shape);
// A game icon's left edge lies this far left of the text; a root's glyph this far.
constexpr int kTreeIconOffset = 37;
constexpr int kTreeGlyphOffset = 17;
constexpr int kTreeIconSize = 32;
constexpr int kTreeGlyphSize = 12;
// Group rows draw their text this much further left.
constexpr int kTreeGroupTextShift = 22;

// One axis of a scroll bar as the tree reports it.
struct TreeScrollAxis {
  bool present = false;
  int minimum = 0;
  int maximum = 0;
  int position = 0;
};

struct TreeCanvas {
  int left = 0;
  int width = 0;
  int top = 0;
  int height = 0;
};

TreeCanvas ComputeTreeCanvas(const TreeRect& client, const TreeScrollAxis& horizontal,
                             const TreeScrollAxis& vertical, int itemHeight);

// Top of a `height`-pixel piece centred on the row.
int CentredTop(int rowTop, int rowBottom, int height);

// The text rectangle of a row whose font is `fontHeight` high (the sign is ignored).
TreeRect TreeRowTextRect(int textLeft, int canvasWidth, int rowTop, int rowBottom, int fontHeight);

// The quick button of a row: as wide as the quick-start strip, a quarter of its height, its
// right edge 3 pixels inside the client's right edge, centred on the row.
TreeRect QuickButtonArea(int clientRight, int rowTop, int rowBottom, int stripWidth, int stripHeight);

// Where the background's bottom part goes: at the bottom of the client, never above its top.
int BottomPartTop(int clientHeight, int bottomPartHeight);

// The expand glyphs of a skin: {expanded, collapsed} icon ids.
struct GlyphIcons {
  int expanded;
  int collapsed;
};
GlyphIcons GlyphIconsForSkin(const std::string& skinName);

// Colour of grey texts (unavailable games, and every text but installed games while the lobby
// is inactive), as 0x00BBGGRR.
constexpr std::uint32_t kTreeGreyText = 0x005E5E5E;

}  // namespace vanto
