// Skin arithmetic: Region values, layout expressions, the layout passes and folder rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/skin/layout_expression.h"
#include "lobby/skin/skin_rules.h"

using namespace vanto;

namespace vanto {
// Lets gtest print a SkinRect as (left, top, right, bottom) in failure messages.
void PrintTo(const SkinRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace vanto

namespace {
SkinRect R(int l, int t, int r, int b) { return SkinRect{l, t, r, b}; }

// Supplies an 800 x 600 client area and two picture rectangles that the expression cases refer to
// by name.
SkinRectTable ExampleTable() {
  SkinRectTable table;
  table.Set("client", R(0, 0, 800, 600));
  table.Set("TitleBarLeftInPic", R(0, 0, 12, 30));
  table.Set("MsgBoxTopLeftBkgInPic", R(4, 6, 14, 26));
  return table;
}
}  // namespace

TEST(SkinAtoi, FollowsTheCRules) {
  // The cases cover leading whitespace, one sign, and stopping at the first non-digit. "- 5" is 0
  // because a space follows the sign. Values out of range clamp to INT_MAX or INT_MIN.
  struct Case { const char* text; int expected; } cases[] = {
      {"12", 12}, {"  12", 12}, {"\t-7x", -7}, {"+5", 5}, {"12px", 12}, {"", 0}, {"abc", 0},
      {"- 5", 0}, {"3 4", 3}, {"0010", 10}, {"2147483647", 2147483647},
      {"99999999999999999999", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"-99999999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(SkinAtoi(c.text), c.expected) << c.text;
}

TEST(ParseFourIntegers, RegionValues) {
  // A value needs at least three commas, and anything after the third comma falls into the fourth
  // field. A failed parse must leave the output unchanged.
  struct Case { const char* text; bool ok; SkinRect expected; } cases[] = {
      {"1,2,3,4", true, R(1, 2, 3, 4)},
      {"  1 , 2 ,3, 4  ", true, R(1, 2, 3, 4)},
      {"1,2,3,4,5", true, R(1, 2, 3, 4)},        // the fourth field "4,5" converts to 4
      {"1,2,3", false, {}},                      // two commas: ignored
      {"", false, {}},
      {",,,", true, R(0, 0, 0, 0)},
      {"-5,+6,7px,x", true, R(-5, 6, 7, 0)},
      {"255,128,0,0", true, R(255, 128, 0, 0)},
      {"99999999999,0,0,-99999999999", true, R(2147483647, 0, 0, -2147483647 - 1)},
  };
  for (const Case& c : cases) {
    // The 9s preset shows whether a failed call wrote anything.
    SkinRect out = R(9, 9, 9, 9);
    EXPECT_EQ(ParseFourIntegers(c.text, out), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(out, c.expected) << c.text;
    else EXPECT_EQ(out, R(9, 9, 9, 9)) << c.text;
  }
}

TEST(EvaluateLayoutExpression, Table) {
  const SkinRectTable table = ExampleTable();
  // Unknown names or attributes give 0, and spaces around the dot still resolve. Operators apply
  // left to right with wrapping: INT_MAX + 1 becomes INT_MIN. Unlike ParseFourIntegers, five
  // fields are rejected.
  struct Case { const char* text; bool ok; SkinRect expected; } cases[] = {
      {"client.left, client.top, client.left + TitleBarLeftInPic.width, TitleBarLeftInPic.height",
       true, R(0, 0, 12, 30)},
      {"client.right - 30, 5, client.right - 5, 20", true, R(770, 5, 795, 20)},
      {"-5, 0, client.width - 10, client.height", true, R(-5, 0, 790, 600)},
      // names and attributes in any letter case
      {"CLIENT.RIGHT, Client.Height, msgboxtopleftbkginpic.LEFT, MsgBoxTopLeftBkgInPic.Top",
       true, R(800, 600, 4, 6)},
      {"client.left+, 0, 0, 0", true, R(0, 0, 0, 0)},                 // empty operand is 0
      {"client.right+, client.bottom-, +3, -", true, R(800, 600, 3, 0)},
      {"10abc, abc, .left, client.", true, R(10, 0, 0, 0)},           // atoi, no dot, dot first
      {"client.middle, nothere.left, client.widthx, client . right", true, R(0, 0, 0, 800)},
      {"1-2-3, 1+2-3+4, 10 - -5, 7 + + 1", true, R(-4, 4, 5, 8)},    // left to right; "- -" has an empty 0
      {"a.b.left, 0,0,0", true, R(0, 0, 0, 0)},                        // attribute "b.left"
      {"2147483647 + 1, 0 - 2147483647 - 2, 0, 0", true, R(-2147483647 - 1, 2147483647, 0, 0)},
      {"1,2,3", false, {}},
      {"1,2,3,4,5", false, {}},
      {"", false, {}},
      {",,,", true, R(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SkinRect out = R(9, 9, 9, 9);
    EXPECT_EQ(EvaluateLayoutExpression(c.text, table, out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.expected : R(9, 9, 9, 9)) << c.text;
  }
}

TEST(SkinRectTable, NamesAreCaseInsensitiveAndCut) {
  SkinRectTable table = ExampleTable();
  SkinRect out;
  // Lookup ignores letter case.
  EXPECT_TRUE(table.Find("msgboxtopleftbkginpic", out));
  EXPECT_EQ(out, R(4, 6, 14, 26));
  SkinRect untouched = R(1, 1, 1, 1);
  EXPECT_FALSE(table.Find("Missing", untouched));
  EXPECT_EQ(untouched, R(1, 1, 1, 1));
  // Names longer than the 259-byte buffers are cut there, in storing and in looking up.
  const std::string longName(400, 'A');
  table.Set(longName, R(1, 2, 3, 4));
  // The 400-byte name was stored cut to 259 bytes, so any name whose first 259 bytes match without
  // regard to case finds it.
  EXPECT_TRUE(table.Find(std::string(259, 'a') + "zzz", out));
  EXPECT_EQ(SkinKey(longName).size(), 259u);
}

TEST(SkinLayout, PassesResolveForwardReferencesOnTheNextPass) {
  SkinLayout layout;
  layout.Rects().Set("ButtonInPic", R(0, 0, 20, 10));
  // An entry whose expression fails is dropped when the list is set, which is why the count is 3.
  // An entry named like a Region rectangle overwrites that rectangle.
  layout.SetCalculateEntries({
      {"Early", "Late.left, Late.top, Late.right, Late.bottom"},  // defined below
      {"Late", "client.right - 100, 10, client.right - 10, 40"},
      {"Bad", "1,2,3"},                                            // not stored
      {"ButtonInPic", "1,1,1,1"},                                  // replaces the Region value
  });
  EXPECT_EQ(layout.CalculateEntryCount(), 3u);
  layout.SetClientSize(800, 600);
  layout.Recalculate();
  SkinRect out;
  ASSERT_TRUE(layout.Rects().Find("early", out));
  // On the first pass Early is evaluated before Late exists, so its names resolve to 0.
  EXPECT_EQ(out, R(0, 0, 0, 0));
  ASSERT_TRUE(layout.Rects().Find("late", out));
  EXPECT_EQ(out, R(700, 10, 790, 40));
  EXPECT_FALSE(layout.Rects().Find("bad", out));
  ASSERT_TRUE(layout.Rects().Find("buttoninpic", out));
  EXPECT_EQ(out, R(1, 1, 1, 1));

  layout.SetClientSize(1000, 700);  // a resize: Early now sees Late of the previous pass
  layout.Recalculate();
  ASSERT_TRUE(layout.Rects().Find("early", out));
  // Early now holds Late's value from the 800-wide pass, while Late itself becomes 1000-100 = 900.
  EXPECT_EQ(out, R(700, 10, 790, 40));
  ASSERT_TRUE(layout.Rects().Find("late", out));
  EXPECT_EQ(out, R(900, 10, 990, 40));
}

TEST(SkinRules, FoldersPicturesAndSectionKeys) {
  // The picture kind comes from the extension without regard to case; .png and a name too short to
  // have an extension give None.
  EXPECT_EQ(PictureKindOf("a\\MainUI.bmp"), SkinPictureKind::Bitmap);
  EXPECT_EQ(PictureKindOf("a\\MainUI.BMP"), SkinPictureKind::Bitmap);
  EXPECT_EQ(PictureKindOf("a\\x.Jpg"), SkinPictureKind::Jpeg);
  EXPECT_EQ(PictureKindOf("a\\x.png"), SkinPictureKind::None);
  EXPECT_EQ(PictureKindOf("pg"), SkinPictureKind::None);

  EXPECT_TRUE(IsCandidateSkinFolder("VoverezOdazor"));
  EXPECT_FALSE(IsCandidateSkinFolder("rodidovur"));
  EXPECT_FALSE(IsCandidateSkinFolder(".svn"));
  EXPECT_FALSE(IsCandidateSkinFolder(""));

  EXPECT_TRUE(IsPlainSkinFolderName("VoverezOdazor"));
  EXPECT_TRUE(IsPlainSkinFolderName("\xB1\x5C"));  // GBK character whose trail byte is '\'
  EXPECT_FALSE(IsPlainSkinFolderName("..\\..\\Windows"));
  EXPECT_FALSE(IsPlainSkinFolderName("\x81/..\x81/.."));  // a lead byte before "/" ends no character
  EXPECT_FALSE(IsPlainSkinFolderName("C:x"));
  EXPECT_FALSE(IsPlainSkinFolderName(".."));
  EXPECT_FALSE(IsPlainSkinFolderName(""));

  // The buffer holds NUL-separated entries and ends at an empty entry, so D after the double NUL
  // is never read. A key is cut at its first '=' and trimmed. B, which has no '=', still counts as
  // a key, while "=x", with an empty key, gives none.
  const char buffer[] = " A = 1\0B\0=x\0\tC\t=2=3\0\0D=4\0";
  EXPECT_EQ(SectionKeys(buffer, sizeof(buffer)), (std::vector<std::string>{"A", "B", "C"}));
  const char unterminated[] = {'K', '=', 'v'};  // walked only up to the given size
  EXPECT_EQ(SectionKeys(unterminated, sizeof(unterminated)), (std::vector<std::string>{"K"}));

  // The current skin is matched without regard to case, and an unknown name falls back to index 0.
  EXPECT_EQ(FindCurrentSkinIndex({"A", "Blue", "C"}, "blue"), 1u);
  EXPECT_EQ(FindCurrentSkinIndex({"A", "Blue"}, "other"), 0u);
}
