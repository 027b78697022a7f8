/*
 * Builds owner-drawn pop-up menus whose item objects live in CMenuXP and whose addresses travel
 * through Windows as item data. Track creates a hidden helper window as the menu's owner, so the
 * measure and draw messages come back to the same CMenuXP's MeasureItem and DrawItem. These paint
 * the background, side column, selection, icon or tick, and text in the stored colours.
 * SetUpFromSkin and the Append calls come before Track, and Recreate or DestroyMenu frees the
 * items together with the HMENU. Four such menus live in SkinMenu, and ShowSkinMenu refills menu 3
 * with the installed skins each time it opens it.
 */
#include "lobby/skin/menu_xp.h"

#include <algorithm>

#include "common/gbk_text.h"
#include "common/ui/window.h"
#include "lobby/skin/client_skin.h"
#include "lobby/skin/skin_draw.h"

namespace vanto {

namespace {

// The hidden window that owns a menu while it is shown: it measures and draws the items, so
// the window that asked for the menu needs no code for it.
class CMenuOwnerWnd : public ui::CWindowImpl<CMenuOwnerWnd> {
 public:
  static const char* GetWndClassName() { return "VantoMenuXPOwner"; }
  CMenuXP* menu = nullptr;

  // Only measure and draw messages are routed; when menu is unset or rejects the item,
  // SetMsgHandled(false) leaves the message to default processing.
  BEGIN_MSG_MAP(CMenuOwnerWnd)
    MSG_WM_MEASUREITEM(OnMeasureItem)
    MSG_WM_DRAWITEM(OnDrawItem)
  END_MSG_MAP()

 private:
  void OnMeasureItem(int, LPMEASUREITEMSTRUCT measure) {
    if (!menu || !menu->MeasureItem(measure)) SetMsgHandled(false);
  }
  void OnDrawItem(int, LPDRAWITEMSTRUCT draw) {
    if (!menu || !menu->DrawItem(draw)) SetMsgHandled(false);
  }
};

// Uses the system menu font from the non-client metrics and falls back to
// CreateSkinFont(FW_NORMAL) when that query fails; the destructor deletes whichever font results.
HFONT CreateMenuFont() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof(metrics);
  if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
    return ::CreateFontIndirectA(&metrics.lfMenuFont);
  return CreateSkinFont(FW_NORMAL);
}

}  // namespace

// Colours start from the system scheme, and m_menu starts as an empty pop-up for AppendText and
// AppendSeparator to fill.
CMenuXP::CMenuXP()
    : m_backColor(::GetSysColor(COLOR_MENU)),
      m_selectedColor(::GetSysColor(COLOR_HIGHLIGHT)),
      m_textColor(::GetSysColor(COLOR_MENUTEXT)),
      m_selectedTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_greyTextColor(::GetSysColor(COLOR_GRAYTEXT)) {
  m_font = CreateMenuFont();
  m_menu = ::CreatePopupMenu();
}

CMenuXP::~CMenuXP() {
  DestroyMenu();
  if (m_font) ::DeleteObject(m_font);
}

// The HMENU goes before m_items is cleared, because each owner-drawn item's data is a pointer into
// m_items.
void CMenuXP::DestroyMenu() {
  if (m_menu) ::DestroyMenu(m_menu);  // sub-menus go with it
  m_menu = nullptr;
  m_items.clear();
}

void CMenuXP::Recreate() {
  DestroyMenu();
  m_menu = ::CreatePopupMenu();
  // Dropping the side picture here means a menu without SetSideBitmap fills its side column with
  // m_lightColor.
  m_sidePicture = nullptr;
  m_sideSource = RECT{};
}

bool CMenuXP::SetUpFromSkin(const CClientSkin& skin) {
  Recreate();
  m_backColor = skin.FindColor("MenuXPBkgColor", RGB(255, 255, 255));
  m_selectedColor = RGB(102, 153, 255);
  HBITMAP side = skin.FindPicture("MenuBkg");
  // Returns before SetSideBitmap, so without MenuBkg the side column keeps the light colour left
  // by Recreate.
  if (!side) return false;
  RECT source{};
  skin.FindRect("BlandMenuBkgInGather", source);
  SetSideBitmap(side, source);
  return true;
}

void CMenuXP::AppendText(UINT id, const std::string& text, bool checked, HICON icon) {
  if (!m_menu) return;
  // The item object's address becomes the owner-draw item data; m_items owns it until DestroyMenu,
  // so the pointer stays valid while the menu exists.
  m_items.push_back(std::make_unique<CMenuXPText>(id, text, icon));
  ::AppendMenuA(m_menu, MF_OWNERDRAW | (checked ? MF_CHECKED : MF_UNCHECKED), id,
                reinterpret_cast<LPCSTR>(m_items.back().get()));
}

void CMenuXP::AppendSeparator() {
  if (!m_menu) return;
  m_items.push_back(std::make_unique<CMenuXPSeparator>());
  ::AppendMenuA(m_menu, MF_OWNERDRAW | MF_SEPARATOR, 0, reinterpret_cast<LPCSTR>(m_items.back().get()));
}

bool CMenuXP::MeasureItem(MEASUREITEMSTRUCT* measure) {
  if (!measure || measure->CtlType != ODT_MENU) return false;
  auto* item = reinterpret_cast<CMenuXPItem*>(measure->itemData);
  // itemData is used as an item only after it is found among this menu's own items, so items of
  // any other menu are refused.
  auto found = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == item; });
  if (found == m_items.end()) return false;
  if (item->IsSeparator()) {
    measure->itemWidth = kSideWidth;
    measure->itemHeight = kSeparatorHeight;
    return true;
  }
  const std::string& text = static_cast<CMenuXPText*>(item)->Text();
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, m_font);
  RECT extent{};
  ::DrawTextA(dc, text.c_str(), -1, &extent, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // Width is the side column, 8 pixels before the text, the text and 24 after: a 60-pixel text
  // gives 24 + 8 + 60 + 24 = 116. Height is the text height plus 8, at least kItemHeight: 13 gives
  // 22 and 20 gives 28.
  measure->itemWidth = static_cast<UINT>(kSideWidth + 8 + (extent.right - extent.left) + 24);
  // The system menu font grows with the screen's DPI: the row grows with it.
  const int textHeight = extent.bottom - extent.top;
  measure->itemHeight = static_cast<UINT>(textHeight + 8 > kItemHeight ? textHeight + 8 : kItemHeight);
  return true;
}

bool CMenuXP::DrawItem(const DRAWITEMSTRUCT* draw) {
  if (!draw || draw->CtlType != ODT_MENU) return false;
  auto* item = reinterpret_cast<CMenuXPItem*>(draw->itemData);
  auto found = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == item; });
  if (found == m_items.end()) return false;

  HDC dc = draw->hDC;
  const RECT rect = draw->rcItem;
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const bool grey = (draw->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const bool checked = (draw->itemState & ODS_CHECKED) != 0;

  HBRUSH back = ::CreateSolidBrush(m_backColor);
  ::FillRect(dc, &rect, back);
  ::DeleteObject(back);

  // The side column: the matching band of the side picture (or the light colour without one).
  RECT side{rect.left, rect.top, rect.left + kSideWidth, rect.bottom};
  if (m_sidePicture) {
    CPictureDC picture(m_sidePicture);
    const int sourceHeight = m_sideSource.bottom - m_sideSource.top;
    // The offset continues the picture from row to row. With a 100-pixel source, an item at top
    // 130 starts 30 rows down, so stacked items show one continuous band.
    const int offset = sourceHeight > 0 ? rect.top % sourceHeight : 0;
    RECT source{m_sideSource.left, m_sideSource.top + offset, m_sideSource.right, m_sideSource.bottom};
    DrawPieceTiled(dc, side, picture, source.bottom > source.top ? source : m_sideSource);
  } else {
    HBRUSH light = ::CreateSolidBrush(m_lightColor);
    ::FillRect(dc, &side, light);
    ::DeleteObject(light);
  }

  // Separators get only the background and side column, then an etched line across the middle of
  // the area right of the column.
  if (item->IsSeparator()) {
    RECT line{rect.left + kSideWidth + 4, rect.top + (rect.bottom - rect.top) / 2, rect.right - 2,
              rect.bottom};
    ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return true;
  }

  const auto* text = static_cast<const CMenuXPText*>(item);
  // Selection covers everything right of the side column and is not drawn for grey or disabled
  // items.
  if (selected && !grey) {
    RECT band{rect.left + kSideWidth, rect.top, rect.right, rect.bottom};
    HBRUSH selection = ::CreateSolidBrush(m_selectedColor);
    ::FillRect(dc, &band, selection);
    ::DeleteObject(selection);
    HBRUSH frame = ::CreateSolidBrush(m_frameColor);
    ::FrameRect(dc, &band, frame);
    ::DeleteObject(frame);
  }

  // An icon takes precedence, so a checked item with an icon shows no tick.
  if (text->Icon()) {
    ::DrawIconEx(dc, side.left + (kSideWidth - 16) / 2, rect.top + (rect.bottom - rect.top - 16) / 2,
                 text->Icon(), 16, 16, 0, nullptr, DI_NORMAL);
  } else if (checked) {
    // A tick of three parallel one-pixel lines in an 8 x 8 box centred in the side column.
    const int x = side.left + (kSideWidth - 8) / 2;
    const int y = rect.top + (rect.bottom - rect.top - 8) / 2;
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    for (int d = 0; d < 3; ++d) {
      // Each pass draws the two-segment stroke one pixel lower, thickening it to three lines.
      POINT tick[3] = {{x, y + 2 + d}, {x + 2, y + 4 + d}, {x + 7, y - 1 + d}};
      ::Polyline(dc, tick, 3);
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
  }

  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, grey ? m_greyTextColor : selected ? m_selectedTextColor : m_textColor);
  HGDIOBJ oldFont = ::SelectObject(dc, m_font);
  RECT area{rect.left + kSideWidth + 8, rect.top, rect.right - 8, rect.bottom};
  const std::string& all = text->Text();
  // The first tab that is not inside a two-byte character.
  std::size_t tab = std::string::npos;
  // A lead byte and the byte after it are stepped over together, so the scan moves by whole
  // two-byte characters.
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (IsGbkLeadByte(static_cast<unsigned char>(all[i]))) {
      ++i;
      continue;
    }
    if (all[i] == '\t') {
      tab = i;
      break;
    }
  }
  // With no tab, substr(0, npos) keeps the whole text and nothing is drawn right-aligned; both
  // parts share one area.
  const std::string left = all.substr(0, tab);
  ::DrawTextA(dc, left.c_str(), -1, &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (tab != std::string::npos) {
    const std::string right = all.substr(tab + 1);
    ::DrawTextA(dc, right.c_str(), -1, &area, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
  ::SelectObject(dc, oldFont);
  return true;
}

UINT CMenuXP::Track(HWND owner, POINT screen) {
  if (!m_menu) return 0;
  // The helper is a local, so the menu's draw messages reach this object only during this call.
  // TPM_RETURNCMD makes TrackPopupMenu return the command rather than send it.
  CMenuOwnerWnd helper;
  helper.menu = this;
  if (!helper.Create(nullptr, RECT{0, 0, 0, 0}, "", WS_POPUP, WS_EX_TOOLWINDOW)) return 0;
  // The menu closes properly on a click elsewhere only while its owner is in the foreground.
  ::SetForegroundWindow(helper.m_hWnd);
  const UINT command = static_cast<UINT>(::TrackPopupMenu(
      m_menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0,
      helper.m_hWnd, nullptr));
  ::PostMessageA(helper.m_hWnd, WM_NULL, 0, 0);
  helper.DestroyWindow();
  // Posted rather than sent, so the owner handles the command after Track has returned and the
  // helper is gone.
  if (command && owner) ::PostMessageA(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  return command;
}

CMenuXP& SkinMenu(int index) {
  // Four menus last for the program's life; an out-of-range index such as -1 or 7 falls back to
  // menu 3.
  static CMenuXP menus[4];
  return menus[index >= 0 && index < 4 ? index : 3];
}

void BuildSkinMenu(CMenuXP& menu, const CClientSkin& skin) {
  if (!menu.SetUpFromSkin(skin)) return;  // without MenuBkg the menu stays empty
  const auto& skins = skin.SkinList();
  // Commands run from 200 to 299; an item is checked when SamePath matches its folder with the
  // loaded skin.
  for (std::size_t i = 0; i < skins.size() && i < 100; ++i)
    menu.AppendText(static_cast<UINT>(200 + i), skins[i].displayName,
                    SamePath(skins[i].folderName, skin.LoadedSkinName()));
}

UINT ShowSkinMenu(const CClientSkin& skin, HWND owner, const RECT& barOnScreen) {
  // The same menu object is rebuilt on each showing, so the list and its tick follow the current
  // skins.
  CMenuXP& menu = SkinMenu(3);
  BuildSkinMenu(menu, skin);
  return menu.Track(owner, POINT{barOnScreen.left, barOnScreen.bottom});
}

}  // namespace vanto
