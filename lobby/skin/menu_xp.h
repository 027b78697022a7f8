// CMenuXP: an owner-drawn pop-up menu in the skin's colours, with a side picture, a tick for
// checked items and etched separators. The lobby's context menus and the skin menu are built
// anew each time they open.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace vanto {

class CClientSkin;

// The data behind one owner-drawn item.
class CMenuXPItem {
 public:
  explicit CMenuXPItem(UINT id) : m_id(id) {}
  virtual ~CMenuXPItem() = default;
  UINT Id() const { return m_id; }
  virtual bool IsSeparator() const { return false; }

 private:
  UINT m_id;
};

// A text item: the text before a tab is drawn left-aligned, the part after it (a shortcut)
// right-aligned.
class CMenuXPText : public CMenuXPItem {
 public:
  CMenuXPText(UINT id, std::string text, HICON icon = nullptr)
      : CMenuXPItem(id), m_text(std::move(text)), m_icon(icon) {}
  const std::string& Text() const { return m_text; }
  HICON Icon() const { return m_icon; }

 private:
  std::string m_text;
  HICON m_icon;
};

class CMenuXPSeparator : public CMenuXPItem {
 public:
  CMenuXPSeparator() : CMenuXPItem(0) {}
  bool IsSeparator() const override { return true; }
};

class CMenuXP {
 public:
  // Widths of the side column (picture, tick, icon) and heights of the items.
  static constexpr int kSideWidth = 24;
  static constexpr int kItemHeight = 22;
  static constexpr int kSeparatorHeight = 8;

  CMenuXP();
  ~CMenuXP();
  CMenuXP(const CMenuXP&) = delete;
  CMenuXP& operator=(const CMenuXP&) = delete;

  // Destroys the pop-up menu and its items and creates a new empty one.
  void Recreate();
  // The set-up every lobby menu uses: recreate; background MenuXPBkgColor (white when missing),
  // selection RGB(102, 153, 255); side picture MenuBkg at BlandMenuBkgInGather when the skin
  // has that picture. Returns whether it has.
  bool SetUpFromSkin(const CClientSkin& skin);

  void SetBackColor(COLORREF color) { m_backColor = color; }
  void SetSelectedColor(COLORREF color) { m_selectedColor = color; }
  void SetSideBitmap(HBITMAP picture, const RECT& source) {
    m_sidePicture = picture;
    m_sideSource = source;
  }

  // Appends an owner-drawn text item, optionally checked.
  void AppendText(UINT id, const std::string& text, bool checked = false, HICON icon = nullptr);
  void AppendSeparator();

  HMENU Handle() const { return m_menu; }
  int ItemCount() const { return static_cast<int>(m_items.size()); }
  COLORREF BackColor() const { return m_backColor; }
  COLORREF SelectedColor() const { return m_selectedColor; }
  COLORREF TextColor() const { return m_textColor; }
  HBITMAP SidePicture() const { return m_sidePicture; }

  // Answers for an item of this menu; false for any other item.
  bool MeasureItem(MEASUREITEMSTRUCT* measure);
  bool DrawItem(const DRAWITEMSTRUCT* draw);

  // Shows the menu with its top-left corner at `screen`; the chosen command reaches `owner`
  // as WM_COMMAND (posted). Returns the chosen command, 0 when none.
  UINT Track(HWND owner, POINT screen);

 private:
  void DestroyMenu();

  HMENU m_menu = nullptr;
  std::vector<std::unique_ptr<CMenuXPItem>> m_items;
  HFONT m_font = nullptr;
  COLORREF m_backColor;
  COLORREF m_selectedColor;
  COLORREF m_textColor;
  COLORREF m_selectedTextColor;
  COLORREF m_greyTextColor;
  COLORREF m_frameColor = RGB(41, 99, 215);
  COLORREF m_lightColor = RGB(213, 222, 238);
  HBITMAP m_sidePicture = nullptr;
  RECT m_sideSource{};
};

// The menus the skin object keeps for the windows that show them (0: installed game,
// 1: available game, 2: web game, 3: skin menu).
CMenuXP& SkinMenu(int index);

// The skin menu of the title bar: one checked or unchecked item per installed skin (command
// 200 + index, at most 100), opened below the bar's left edge. Empty when the skin has no
// picture MenuBkg. Returns the chosen command (0 when none).
void BuildSkinMenu(CMenuXP& menu, const CClientSkin& skin);
UINT ShowSkinMenu(const CClientSkin& skin, HWND owner, const RECT& barOnScreen);

}  // namespace vanto
