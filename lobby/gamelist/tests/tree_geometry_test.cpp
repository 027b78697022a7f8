/*
 * Checks the game tree's geometry helpers against fixed numbers: row shapes and text offsets, the
 * scrolled canvas for a table of scroll-bar states, the text and quick-button rectangles with
 * their centring, and the background's bottom part and skin glyph ids.
 */
#include "lobby/gamelist/tree_geometry.h"

#include <gtest/gtest.h>

namespace vanto {
namespace {

TEST(TreeGeometry, ShapesAndTextLefts) {
  EXPECT_EQ(ShapeOfRow(false, false), TreeRowShape::kRoot);
  EXPECT_EQ(ShapeOfRow(false, true), TreeRowShape::kRoot);
  EXPECT_EQ(ShapeOfRow(true, true), TreeRowShape::kBranch);
  EXPECT_EQ(ShapeOfRow(true, false), TreeRowShape::kLeaf);
  // The text left edges are the canvas left plus 22, 41 or 60 by shape, so a branch on a canvas at
  // -5 gives 36.
  EXPECT_EQ(TreeTextLeft(0, TreeRowShape::kRoot), 22);
  EXPECT_EQ(TreeTextLeft(-5, TreeRowShape::kBranch), 36);
  EXPECT_EQ(TreeTextLeft(0, TreeRowShape::kLeaf), 60);
}

TEST(TreeGeometry, CanvasTable) {
  // A 200 x 300 client; with an item height of 32 each row counts 33 pixels towards the canvas
  // height.
  const TreeRect client{0, 0, 200, 300};
  // Traced cases: scrolled two rows gives top -(32*2) = -64 and height (32+1)*(20+1) = 693; a
  // horizontal range up to 399 gives width max(200, 400) = 400 and left -50; a range up to 3 needs
  // only 4*33 = 132, so the client height of 300 stays.
  const struct {
    const char* name;
    TreeScrollAxis h, v;
    TreeCanvas expected;
  } cases[] = {
      {"no scroll information", {}, {}, {0, 200, 0, 300}},
      {"untouched vertical bar counts as zero", {}, {true, 0, 100, 0}, {0, 200, 0, 300}},
      {"scrolled down two rows", {}, {true, 0, 20, 2}, {0, 200, -64, 21 * 33}},
      {"short list keeps client height", {}, {true, 0, 3, 0}, {0, 200, 0, 300}},
      {"horizontal scroll", {true, 0, 399, 50}, {}, {-50, 400, 0, 300}},
      {"narrow horizontal range", {true, 0, 10, 0}, {}, {0, 200, 0, 300}},
  };
  for (const auto& c : cases) {
    // Labels any failure inside the loop with the case's name.
    SCOPED_TRACE(c.name);
    const TreeCanvas canvas = ComputeTreeCanvas(client, c.h, c.v, 32);
    EXPECT_EQ(canvas.left, c.expected.left);
    EXPECT_EQ(canvas.width, c.expected.width);
    EXPECT_EQ(canvas.top, c.expected.top);
    EXPECT_EQ(canvas.height, c.expected.height);
  }
}

TEST(TreeGeometry, TextRectAndCentring) {
  const TreeRect text = TreeRowTextRect(60, 200, 32, 64, -14);
  EXPECT_EQ(text.left, 60);
  EXPECT_EQ(text.right, 200);
  // (64 - 14 - 32 - 2) / 2 = 8, so the top is 41; the +14 call gives the same top because the sign
  // of the font height is dropped.
  EXPECT_EQ(text.top, 32 + 1 + (64 - 14 - 32 - 2) / 2);
  EXPECT_EQ(text.bottom, 63);
  EXPECT_EQ(TreeRowTextRect(60, 200, 32, 64, 14).top, text.top);
  EXPECT_EQ(CentredTop(32, 64, 12), 42);
  // (32 - 33) / 2 is -1 / 2, which truncates to 0, so the top stays at the row top.
  EXPECT_EQ(CentredTop(0, 32, 33), 0);  // integer division towards zero
}

TEST(TreeGeometry, QuickButtonArea) {
  // A strip of 4 states, 40 x 100: each state 25 high.
  const TreeRect area = QuickButtonArea(200, 32, 64, 40, 100);
  EXPECT_EQ(area.right, 197);
  EXPECT_EQ(area.left, 157);
  // The state height is 100 / 4 = 25, and (64 - 25 - 32) / 2 = 3 puts the top at 35.
  EXPECT_EQ(area.top, 32 + (64 - 25 - 32) / 2);
  EXPECT_EQ(area.bottom, area.top + 25);
  EXPECT_TRUE(area.Contains(157, area.top));
  // The right and bottom edges are excluded, so x = 197 misses, while the left edge at 157 hits.
  EXPECT_FALSE(area.Contains(197, area.top));
  EXPECT_FALSE(area.Contains(156, area.top));
  // An empty strip gives an empty area that holds no point.
  EXPECT_TRUE(QuickButtonArea(200, 0, 32, 0, 0).IsEmpty());
  // A width of 0 gives left = right = 197, and a zero height does the same for top and bottom, so
  // no point is contained.
  EXPECT_FALSE(QuickButtonArea(200, 0, 32, 0, 0).Contains(197, 16));
}

TEST(TreeGeometry, BottomPartAndGlyphs) {
  EXPECT_EQ(BottomPartTop(300, 100), 200);
  // A bottom part taller than the client is clamped to start at the client's top.
  EXPECT_EQ(BottomPartTop(300, 500), 0);
  EXPECT_EQ(GlyphIconsForSkin("VoverezOdazor").expanded, 152);
  // A lower-case name still matches, so the skin name comparison ignores case.
  EXPECT_EQ(GlyphIconsForSkin("voverezodazor").collapsed, 151);
  EXPECT_EQ(GlyphIconsForSkin("Other").expanded, 191);
  // An empty name, like any other non-matching name, gets the default glyph pair.
  EXPECT_EQ(GlyphIconsForSkin("").collapsed, 190);
}

}  // namespace
}  // namespace vanto
