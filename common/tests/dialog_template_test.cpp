#include "common/dialog_template.h"

#include <gtest/gtest.h>

#include <string>

namespace vanto {
namespace {

// A template as windres writes it: extended (DIALOGEX) or classic (DIALOG), with a menu field
// that is empty, an ordinal or a name, a class and a title, and the font when DS_SETFONT is set.
struct TemplateBuilder {
  std::vector<uint8_t> bytes;
  void Word(uint16_t w) {
    bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  void Dword(uint32_t d) {
    Word(static_cast<uint16_t>(d & 0xFFFF));
    Word(static_cast<uint16_t>(d >> 16));
  }
  void Text(const std::u16string& text) {
    for (char16_t c : text) Word(static_cast<uint16_t>(c));
    Word(0);
  }
};

enum class Menu { kNone, kOrdinal, kName };

std::vector<uint8_t> MakeTemplate(bool extended, uint32_t style, Menu menu, uint16_t points) {
  TemplateBuilder b;
  if (extended) {
    b.Word(1);
    b.Word(0xFFFF);
    b.Dword(0);  // help id
    b.Dword(0);  // extended style
    b.Dword(style);
  } else {
    b.Dword(style);
    b.Dword(0);
  }
  b.Word(0);  // no items
  for (int i = 0; i < 4; ++i) b.Word(10);
  if (menu == Menu::kNone) b.Word(0);
  if (menu == Menu::kOrdinal) {
    b.Word(0xFFFF);
    b.Word(7);
  }
  if (menu == Menu::kName) b.Text(u"MENU");
  b.Word(0);  // default class
  b.Text(u"\u6E38\u620F");
  if (style & 0x40) {
    b.Word(points);
    if (extended) {
      b.Word(400);
      b.Word(0x8600);  // italic 0, charset GB2312
    }
    b.Text(u"\u5B8B\u4F53");
  }
  return b.bytes;
}

uint16_t PointSizeAt(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

TEST(DialogTemplate, PointSizeKeepsThePixelsOf96Dpi) {
  const struct { int points, dpi, expected; } cases[] = {
      {9, 96, 9}, {9, 120, 7}, {9, 144, 6}, {9, 168, 5}, {9, 192, 5}, {12, 144, 8}, {1, 300, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScreenPointSize(c.points, c.dpi), c.expected) << c.points << " at " << c.dpi;
}

TEST(DialogTemplate, FontSizeOfEveryTemplateForm) {
  for (bool extended : {true, false}) {
    for (Menu menu : {Menu::kNone, Menu::kOrdinal, Menu::kName}) {
      SCOPED_TRACE(std::string(extended ? "extended" : "classic") + " menu " +
                   std::to_string(static_cast<int>(menu)));
      std::vector<uint8_t> bytes = MakeTemplate(extended, 0x80C00040, menu, 9);
      const std::vector<uint8_t> original = bytes;
      // The font size is the word after the title, the title being the last UTF-16 text before it.
      const size_t at = original.size() - (extended ? 4 : 0) - 2 - 6;
      ASSERT_EQ(PointSizeAt(original, at), 9);
      ASSERT_TRUE(FitTemplateFontToScreen(&bytes, 144));
      EXPECT_EQ(PointSizeAt(bytes, at), 6);
      bytes[at] = original[at];
      EXPECT_EQ(bytes, original);  // nothing else changed
    }
  }
}

TEST(DialogTemplate, WithoutFontOrDamagedNothingChanges) {
  std::vector<uint8_t> noFont = MakeTemplate(true, 0x80C00000, Menu::kNone, 9);
  const std::vector<uint8_t> before = noFont;
  EXPECT_FALSE(FitTemplateFontToScreen(&noFont, 144));
  EXPECT_EQ(noFont, before);
  const std::vector<uint8_t> whole = MakeTemplate(true, 0x80C00040, Menu::kName, 9);
  for (size_t cut = 0; cut + 12 < whole.size(); ++cut) {
    std::vector<uint8_t> shorter(whole.begin(), whole.begin() + static_cast<long>(cut));
    const std::vector<uint8_t> kept = shorter;
    EXPECT_FALSE(FitTemplateFontToScreen(&shorter, 144)) << cut;
    EXPECT_EQ(shorter, kept);
  }
}

}  // namespace
}  // namespace vanto
