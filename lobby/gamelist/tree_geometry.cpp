/*
 * Pure integer geometry for the game tree, with no window calls. CVTTreeCtrl feeds in client
 * sizes, scroll-bar state, row rectangles and skin piece sizes, and it draws and hit-tests at the
 * places returned here. Because painting and mouse handling both take the quick button's place
 * from QuickButtonArea, a click always lands where the button was drawn.
 */
#include "lobby/gamelist/tree_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "common/gbk_text.h"

namespace vanto {

TreeRowShape ShapeOfRow(bool hasParent, bool hasChildren) {
  // A row without a parent is a root whether or not it has children.
  if (!hasParent) return TreeRowShape::kRoot;
  return hasChildren ? TreeRowShape::kBranch : TreeRowShape::kLeaf;
}

int TreeTextLeft(int canvasLeft, TreeRowShape shape) {
  switch (shape) {
    case TreeRowShape::kRoot: return canvasLeft + 22;
    case TreeRowShape::kBranch: return canvasLeft + 41;
    case TreeRowShape::kLeaf: return canvasLeft + 60;
  }
  // Reached only for a value outside the three enumerators.
  return canvasLeft;
}

TreeCanvas ComputeTreeCanvas(const TreeRect& client, const TreeScrollAxis& horizontal,
                             const TreeScrollAxis& vertical, int itemHeight) {
  TreeCanvas canvas;
  if (horizontal.present) {
    // When scrolled, the canvas origin moves left by the scroll position, and its width covers the
    // whole range 0..maximum inclusive, but never less than the client.
    canvas.left = -horizontal.position;
    canvas.width = std::max(client.Width(), horizontal.maximum + 1);
  } else {
    canvas.left = client.left;
    canvas.width = client.Width();
  }
  if (vertical.present) {
    // The tree reports an untouched bar as 0 .. 100: nothing to scroll.
    const int maximum = (vertical.minimum == 0 && vertical.maximum == 100) ? 0 : vertical.maximum;
    // The vertical position counts rows, so it is scaled by the item height to get pixels.
    canvas.top = -(itemHeight * vertical.position);
    // Each row is counted as itemHeight + 1 pixels; with 32 and a maximum of 20, the height is 33
    // * 21 = 693.
    canvas.height = std::max(client.Height(), (itemHeight + 1) * (maximum + 1));
  } else {
    canvas.top = client.top;
    canvas.height = client.Height();
  }
  return canvas;
}

int CentredTop(int rowTop, int rowBottom, int height) {
  // Division truncates towards zero, and a piece taller than the row gets a top at or above
  // rowTop.
  return rowTop + (rowBottom - height - rowTop) / 2;
}

TreeRect TreeRowTextRect(int textLeft, int canvasWidth, int rowTop, int rowBottom, int fontHeight) {
  TreeRect rect;
  rect.left = textLeft;
  rect.right = canvasWidth;
  // The text is centred inside a row inset by one pixel at top and bottom; abs is used because a
  // LOGFONT height may be negative.
  rect.top = rowTop + 1 + (rowBottom - std::abs(fontHeight) - rowTop - 2) / 2;
  rect.bottom = rowBottom - 1;
  return rect;
}

TreeRect QuickButtonArea(int clientRight, int rowTop, int rowBottom, int stripWidth, int stripHeight) {
  TreeRect area;
  // The strip stacks four button states, so one state is a quarter of its height.
  const int height = stripHeight / 4;
  area.right = clientRight - 3;
  area.left = area.right - stripWidth;
  area.top = CentredTop(rowTop, rowBottom, height);
  area.bottom = area.top + height;
  return area;
}

int BottomPartTop(int clientHeight, int bottomPartHeight) {
  // Clamped so that the bottom part never starts above the client's top when it is taller than the
  // client.
  return std::max(0, clientHeight - bottomPartHeight);
}

GlyphIcons GlyphIconsForSkin(const std::string& skinName) {
  // SamePath is used for the comparison; the tests show that it ignores case.
  if (SamePath(skinName, "VoverezOdazor")) return GlyphIcons{152, 151};
  return GlyphIcons{191, 190};
}

}  // namespace vanto
