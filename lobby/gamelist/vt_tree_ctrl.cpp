/*
 * Paints a subclassed platform tree control entirely itself, while the platform control keeps the
 * items, selection, expansion and scrolling. The look of each row lives in a map from item handle
 * to TreeItemAttr; the public setters fill it, Paint reads it, and the mouse handlers write the
 * hover and quick-button state into it. Those handlers then invalidate, so the next Paint draws
 * the change. Paint renders into an off-screen bitmap: the scroll bars give the canvas, the
 * optional skin background goes down, each visible row gets its strips, icon or glyph, text and
 * quick button, and one blit copies the result to the target. The item height reaches the control
 * only through SubclassTree or a later SetItemHeight.
 */
#include "lobby/gamelist/vt_tree_ctrl.h"

#include <cstring>
#include <vector>

#include "common/startup_timeline.h"
#include "lobby/skin/piece_blit.h"

namespace vanto {

namespace {
// The same 0x5E grey as kTreeGreyText, used for inactive roots and leaves.
constexpr COLORREF kGrey = RGB(94, 94, 94);
// The shadow is drawn first, offset by one pixel to the right and down, in this colour, and the
// text is drawn over it.
constexpr COLORREF kShadow = RGB(255, 255, 255);

RECT ToRect(const TreeRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Icons and fonts live for one paint: each is made at most once per paint and released at
// its end (a paint never loads the same icon twice).
class CPaintResources {
 public:
  // The counter belongs to the control, which resets it at the start of each paint, so it ends up
  // holding that paint's loads.
  explicit CPaintResources(int* iconLoads) : m_iconLoads(iconLoads) {}
  // Runs at the end of Paint's inner block, after the previous font has been selected back into
  // the DC, so none of these fonts is still selected when it is deleted.
  ~CPaintResources() {
    for (auto& icon : m_icons)
      if (icon.second) ::DestroyIcon(icon.second);
    for (auto& font : m_fonts) ::DeleteObject(font.second);
  }
  HICON Icon(WORD id) {
    auto found = m_icons.find(id);
    if (found != m_icons.end()) return found->second;
    // Counted only on a cache miss; a failed load caches null, so the same id is not tried again
    // within that paint.
    ++*m_iconLoads;
    HICON icon = static_cast<HICON>(::LoadImageA(ui::ResourceInstance(), MAKEINTRESOURCEA(id),
                                                 IMAGE_ICON, kTreeIconSize, kTreeIconSize,
                                                 LR_VGACOLOR));
    m_icons[id] = icon;
    return icon;
  }
  HFONT Font(const LOGFONTA& font) {
    // The cache key is the raw bytes of the whole LOGFONTA, so two fonts are shared only when they
    // are equal byte for byte, including the bytes after the face name's terminator.
    std::string key(reinterpret_cast<const char*>(&font), sizeof(font));
    auto found = m_fonts.find(key);
    if (found != m_fonts.end()) return found->second;
    HFONT made = ::CreateFontIndirectA(&font);
    m_fonts[key] = made;
    return made;
  }

 private:
  int* m_iconLoads;
  std::map<WORD, HICON> m_icons;
  std::map<std::string, HFONT> m_fonts;
};

// DT_END_ELLIPSIS shortens text that does not fit the rectangle's width, and the length -1 makes
// DrawTextA read up to the terminating NUL.
void DrawRowText(HDC dc, const char* text, RECT rect, COLORREF color, bool shadow) {
  const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (shadow) {
    RECT offset = rect;
    ::OffsetRect(&offset, 1, 1);
    ::SetTextColor(dc, kShadow);
    ::DrawTextA(dc, text, -1, &offset, format);
  }
  ::SetTextColor(dc, color);
  ::DrawTextA(dc, text, -1, &rect, format);
}
}  // namespace

CVTTreeCtrl::CVTTreeCtrl() = default;

CVTTreeCtrl::~CVTTreeCtrl() {
  // The row picture is owned by the control (see SetRowPicture); the background picture is not
  // deleted here.
  if (m_rowPicture) ::DeleteObject(m_rowPicture);
  DestroyGlyphs();
}

bool CVTTreeCtrl::SubclassTree(HWND tree) {
  if (!SubclassWindow(tree)) return false;
  // Before subclassing, SetItemHeight can only store the height because there is no window yet, so
  // the stored height is sent now.
  SetItemHeight(m_itemHeight);
  return true;
}

// Creates an entry on first use. Its face name stays empty, so Paint draws the row in the window's
// font until a font is set. std::map keeps the returned reference valid while other items are
// added.
TreeItemAttr& CVTTreeCtrl::Attr(HTREEITEM item) {
  auto found = m_attrs.find(item);
  if (found != m_attrs.end()) return found->second;
  TreeItemAttr attr;
  attr.textColor = ::GetSysColor(COLOR_WINDOWTEXT);
  attr.font.lfCharSet = GB2312_CHARSET;
  return m_attrs.emplace(item, attr).first->second;
}

// Looks up without creating, so the paint and mouse paths never add entries.
const TreeItemAttr* CVTTreeCtrl::FindAttr(HTREEITEM item) const {
  auto found = m_attrs.find(item);
  return found == m_attrs.end() ? nullptr : &found->second;
}

bool CVTTreeCtrl::GetItemFont(HTREEITEM item, LOGFONTA& font) const {
  const TreeItemAttr* attr = FindAttr(item);
  if (!attr) return false;
  font = attr->font;
  return true;
}

void CVTTreeCtrl::SetRowPicture(HBITMAP picture) {
  // Setting the same handle again leaves it alone; deleting it would free the bitmap that is about
  // to be kept.
  if (m_rowPicture && m_rowPicture != picture) ::DeleteObject(m_rowPicture);
  m_rowPicture = picture;
}

void CVTTreeCtrl::SetItemHeight(int height) {
  m_itemHeight = height;
  if (m_hWnd) SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(height), 0);
}

void CVTTreeCtrl::DestroyGlyphs() {
  if (m_expandedGlyph) ::DestroyIcon(m_expandedGlyph);
  if (m_collapsedGlyph) ::DestroyIcon(m_collapsedGlyph);
  m_expandedGlyph = m_collapsedGlyph = nullptr;
}

void CVTTreeCtrl::SetSkinName(const std::string& name) {
  // The old glyphs are released before loading the new ones; a failed load leaves a null glyph,
  // and Paint then draws no glyph.
  DestroyGlyphs();
  const GlyphIcons glyphs = GlyphIconsForSkin(name);
  auto load = [](int id) {
    return static_cast<HICON>(::LoadImageA(ui::ResourceInstance(), MAKEINTRESOURCEA(id), IMAGE_ICON,
                                           kTreeGlyphSize, kTreeGlyphSize, LR_VGACOLOR));
  };
  m_expandedGlyph = load(glyphs.expanded);
  m_collapsedGlyph = load(glyphs.collapsed);
}

HTREEITEM CVTTreeCtrl::HitTest(POINT point, UINT* flags) const {
  TVHITTESTINFO info{};
  info.pt = point;
  HTREEITEM item = reinterpret_cast<HTREEITEM>(
      ::SendMessageA(m_hWnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (flags) *flags = info.flags;
  return item;
}

bool CVTTreeCtrl::IsGroupRow(HTREEITEM item) const {
  const TreeItemAttr* attr = FindAttr(item);
  return attr && attr->group;
}

TreeRect CVTTreeCtrl::QuickButtonRect(HTREEITEM item) const {
  RECT row{};
  *reinterpret_cast<HTREEITEM*>(&row) = item;
  // The message fails for a row that is not visible, which gives an empty rectangle that contains
  // no point.
  if (!item || !::SendMessageA(m_hWnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row)))
    return TreeRect{};
  const RECT client = GetClientRect();
  // Uses the same place as the quick button drawn in Paint, so hit tests match the pixels.
  return QuickButtonArea(client.right, row.top, row.bottom, RectWidth(m_quickStartRect),
                         RectHeight(m_quickStartRect));
}

void CVTTreeCtrl::Paint(HDC target) {
  const RECT client = GetClientRect();
  const int width = RectWidth(client);
  const int height = RectHeight(client);
  // A zero-sized client would give a zero-sized bitmap, so nothing is painted.
  if (width <= 0 || height <= 0) return;
  m_iconLoads = 0;
  // Everything is drawn into a memory bitmap and copied in one blit; together with
  // OnEraseBackground returning TRUE, the rows never show half drawn.
  HDC dc = ::CreateCompatibleDC(target);
  HBITMAP bitmap = ::CreateCompatibleBitmap(target, width, height);
  HGDIOBJ previousBitmap = ::SelectObject(dc, bitmap);
  HGDIOBJ previousFont = ::GetCurrentObject(dc, OBJ_FONT);
  ::SetBkMode(dc, TRANSPARENT);
  {
    // This block scope makes the cached icons and fonts live until the previous font is restored,
    // and die before the bitmap is blitted.
    CPaintResources resources(&m_iconLoads);
    HFONT windowFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));

    // Canvas of the scrolled drawing area.
    TreeScrollAxis axes[2];
    const int bars[2] = {SB_HORZ, SB_VERT};
    const LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
    const LONG present[2] = {style & WS_HSCROLL, style & WS_VSCROLL};
    for (int i = 0; i < 2; ++i) {
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_RANGE | SIF_POS;
      // An axis stays absent when the style lacks that bar or GetScrollInfo fails, and
      // ComputeTreeCanvas then uses the client for it.
      if (present[i] && ::GetScrollInfo(m_hWnd, bars[i], &info))
        axes[i] = TreeScrollAxis{true, info.nMin, info.nMax, info.nPos};
    }
    const TreeRect clientRect{client.left, client.top, client.right, client.bottom};
    const TreeCanvas canvas = ComputeTreeCanvas(clientRect, axes[0], axes[1], m_itemHeight);

    // Background (it does not scroll).
    HBRUSH fill = ::CreateSolidBrush(::GetBkColor(dc));
    ::FillRect(dc, &client, fill);
    ::DeleteObject(fill);
    // The two-part background needs mode 3, a picture and both source parts non-empty; otherwise
    // only the solid fill stays.
    if (m_backgroundMode == 3 && m_background && !RectIsEmpty(m_topPart) && !RectIsEmpty(m_bottomPart)) {
      CSelectedPicture picture(m_background);
      // The bottom part is stretched across the width at the client's bottom, and the top part is
      // tiled over everything above it. Both use client coordinates, so they stand still while the
      // rows scroll.
      const int bottomTop = BottomPartTop(height, RectHeight(m_bottomPart));
      const RECT bottom{0, bottomTop, width, bottomTop + RectHeight(m_bottomPart)};
      BlitPieceStretched(dc, bottom, picture.Get(), m_bottomPart);
      BlitPieceTiled(dc, RECT{0, 0, width, bottomTop}, picture.Get(), m_topPart);
    }

    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    // Placeholder mode draws only the first visible row's text, 10 pixels from the left, with no
    // strips, icons or further rows.
    if (m_placeholder) {
      if (item) {
        char text[260] = "";
        TVITEMA tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = sizeof(text);
        SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
        RECT row{};
        *reinterpret_cast<HTREEITEM*>(&row) = item;
        SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row));
        LOGFONTA fallback{};
        fallback.lfHeight = 12;
        fallback.lfQuality = 4;
        fallback.lfCharSet = GB2312_CHARSET;
        std::strcpy(fallback.lfFaceName, "宋体");
        ::SelectObject(dc, windowFont ? windowFont : resources.Font(fallback));
        row.left = 10;
        row.right = width;
        const TreeItemAttr* attr = FindAttr(item);
        DrawRowText(dc, text, row, attr ? attr->textColor : RGB(0, 0, 0), false);
      }
    } else {
      // Marked only when at least one row is visible.
      if (item) MarkStartup(StartupStep::FirstListPaint);
      CSelectedPicture rowPicture(m_rowPicture);
      // The selected strip and root colour show only while the tree has focus, or always with
      // TVS_SHOWSELALWAYS.
      const bool showSelection =
          ::GetFocus() == m_hWnd || (style & TVS_SHOWSELALWAYS) != 0;
      for (; item; item = reinterpret_cast<HTREEITEM>(
                       SendMessage(TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)))) {
        char text[260] = "";
        TVITEMA tv{};
        tv.mask = TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN;
        tv.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = sizeof(text);
        SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
        RECT row{};
        *reinterpret_cast<HTREEITEM*>(&row) = item;
        // The for-loop step still runs on continue, so a row without a rectangle is skipped, not
        // repeated.
        if (!SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row))) continue;
        // Visible rows run downward, so the first row starting at or below the client's bottom
        // ends the loop.
        if (row.top >= height) break;
        const bool hasParent = SendMessage(TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)) != 0;
        const TreeRowShape shape = ShapeOfRow(hasParent, tv.cChildren > 0);
        const bool selectedLook = (tv.state & TVIS_SELECTED) && showSelection;
        const int textLeft = TreeTextLeft(canvas.left, shape);
        const TreeItemAttr* attr = FindAttr(item);
        // The canvas right edge, which is the client right when there is no horizontal bar; the
        // root and selected strips run from x = 2 to one pixel before it.
        const int canvasRight = canvas.left + canvas.width;
        bool quickShown = false;

        if (attr && rowPicture) {
          // The hover strip is drawn only on leaves, and it is also the only thing that lets the
          // quick button be drawn for the row.
          if (attr->hoverState != 0 && shape == TreeRowShape::kLeaf) {
            const int top = CentredTop(row.top, row.bottom, RectHeight(m_hoverRect));
            BlitPieceStretched(dc, RECT{canvas.left + 2, top, canvas.left + 2 + canvas.width - 3,
                                        top + RectHeight(m_hoverRect)},
                               rowPicture.Get(), m_hoverRect);
            quickShown = true;
          }
          if (shape == TreeRowShape::kRoot) {
            const int top = CentredTop(row.top, row.bottom, RectHeight(m_rootRect));
            BlitPieceStretched(dc, RECT{2, top, canvasRight - 1, top + RectHeight(m_rootRect)},
                               rowPicture.Get(), m_rootRect);
          }
        }
        if (shape == TreeRowShape::kLeaf) {
          if (selectedLook && rowPicture) {
            const int top = CentredTop(row.top, row.bottom, RectHeight(m_selectedRect));
            BlitPieceStretched(dc, RECT{2, top, canvasRight - 1, top + RectHeight(m_selectedRect)},
                               rowPicture.Get(), m_selectedRect);
          }
          // A row without attributes uses icon 134, the same id as the TreeItemAttr default. A
          // leaf's text starts at canvas.left + 60, so the 32-pixel icon spans canvas.left + 23 to
          // + 55.
          if (HICON icon = resources.Icon(attr ? attr->iconId : 134))
            ::DrawIconEx(dc, textLeft - kTreeIconOffset, CentredTop(row.top, row.bottom, kTreeIconSize),
                         icon, kTreeIconSize, kTreeIconSize, 0, nullptr, DI_NORMAL);
        } else if (shape == TreeRowShape::kRoot) {
          // A root's text starts at canvas.left + 22, so its 12-pixel glyph spans canvas.left + 5
          // to + 17.
          HICON glyph = (tv.state & TVIS_EXPANDED) ? m_expandedGlyph : m_collapsedGlyph;
          if (glyph)
            ::DrawIconEx(dc, textLeft - kTreeGlyphOffset, CentredTop(row.top, row.bottom, kTreeGlyphSize),
                         glyph, kTreeGlyphSize, kTreeGlyphSize, 0, nullptr, DI_NORMAL);
        }

        HFONT font = windowFont;
        int fontHeight = 12;
        // An attribute font counts only when its face name is set; otherwise the window font's
        // height is used, and 12 is used when there is no window font.
        if (attr && attr->font.lfFaceName[0]) {
          font = resources.Font(attr->font);
          fontHeight = attr->font.lfHeight;
        } else if (windowFont) {
          LOGFONTA logFont{};
          if (::GetObjectA(windowFont, sizeof(logFont), &logFont)) fontHeight = logFont.lfHeight;
        }
        if (font) ::SelectObject(dc, font);
        const TreeRect textRect = TreeRowTextRect(textLeft, canvas.width, row.top, row.bottom, fontHeight);
        RECT rect = ToRect(textRect);
        const COLORREF color = attr ? attr->textColor : ::GetSysColor(COLOR_WINDOWTEXT);
        const bool installed = attr && attr->installed;
        switch (shape) {
          case TreeRowShape::kBranch:
            ::OffsetRect(&rect, -kTreeGroupTextShift, 0);
            DrawRowText(dc, text, rect, color, true);
            break;
          case TreeRowShape::kLeaf:
            // Installed games are drawn plainly and never greyed; the others get a shadow, and
            // grey while the look is inactive.
            if (installed)
              DrawRowText(dc, text, rect, color, false);
            else
              DrawRowText(dc, text, rect, m_inactive ? kGrey : color, true);
            break;
          case TreeRowShape::kRoot:
            DrawRowText(dc, text, rect,
                        m_inactive ? kGrey : (selectedLook ? m_selectedRootColor : color), false);
            break;
        }

        if (quickShown && rowPicture) {
          const RECT& strip = installed ? m_quickStartRect : m_quickDownloadRect;
          // The state height always comes from the start strip, even when the download strip is
          // the source; a 100-high strip gives 25.
          const int stateHeight = RectHeight(m_quickStartRect) / 4;
          const int quickWidth = RectWidth(m_quickStartRect);
          const int top = CentredTop(row.top, row.bottom, stateHeight);
          RECT source = strip;
          // Without the cursor over the button the first state is used; with it, the state one
          // state-height down.
          source.top += attr->quickHover ? stateHeight : 0;
          source.bottom = source.top + stateHeight;
          // These are the same edges as QuickButtonArea: the right edge 3 pixels inside the
          // client, and a state centred on the row.
          BlitPieceCopy(dc, RECT{client.right - quickWidth - 3, top, client.right - 3, top + stateHeight},
                        rowPicture.Get(), source);
        }
      }
    }
    ::SelectObject(dc, previousFont);
  }
  ::BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, previousBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

void CVTTreeCtrl::ClearHover() {
  // Resets every entry, including entries of rows that are no longer visible, so at most the row
  // set afterwards shows hover.
  for (auto& entry : m_attrs) {
    entry.second.hoverState = 0;
    entry.second.quickHover = false;
  }
}

void CVTTreeCtrl::OnMouseMove(UINT, POINT point) {
  // The move is passed on so that the platform tree still sees it.
  SetMsgHandled(false);
  // TrackMouseEvent reports a leave only once, so tracking is armed again only after OnMouseLeave.
  if (m_trackingArmed) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE | TME_HOVER;
    track.hwndTrack = m_hWnd;
    track.dwHoverTime = kHoverTimeMs;
    ::TrackMouseEvent(&track);
    m_trackingArmed = false;
  }
  HTREEITEM hit = HitTest(point);
  bool oldQuick = false;
  if (const TreeItemAttr* old = FindAttr(hit)) oldQuick = old->quickHover;
  ClearHover();
  if (!hit) {
    if (m_hoverItem) {
      m_hoverItem = nullptr;
      Invalidate();
    }
    return;
  }
  auto found = m_attrs.find(hit);
  bool newQuick = false;
  // Group rows and rows without attributes never get hover or a quick button.
  if (found != m_attrs.end() && !found->second.group) {
    found->second.hoverState = 1;
    newQuick = QuickButtonRect(hit).Contains(point.x, point.y);
    found->second.quickHover = newQuick;
  }
  // Repaints only when the hovered row or the quick-button state changes, not on every move.
  if (newQuick != oldQuick || hit != m_hoverItem) Invalidate();
  m_hoverItem = hit;
}

void CVTTreeCtrl::OnMouseLeave() {
  SetMsgHandled(false);
  // The next move after leaving starts leave tracking again.
  m_trackingArmed = true;
  ClearHover();
  m_hoverItem = nullptr;
  Invalidate();
}

void CVTTreeCtrl::OnLeftButtonDown(UINT flags, POINT point) {
  HTREEITEM hit = HitTest(point);
  // Returning before DefWindowProc means a click on a group row or on empty space reaches the
  // platform tree in no way.
  if (!hit || IsGroupRow(hit)) return;  // group rows neither select nor toggle
  DefWindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
  // The platform tree selects only on the label; the whole painted row is the target here.
  if (m_hWnd && reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_CARET, 0)) != hit)
    SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hit));
  // Only rows that have a parent and attributes can press the quick button.
  const bool hasParent = SendMessage(TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(hit)) != 0;
  auto found = m_attrs.find(hit);
  if (!hasParent || found == m_attrs.end()) return;
  if (QuickButtonRect(hit).Contains(point.x, point.y)) {
    // The press state is set here; the next mouse move clears it again through ClearHover.
    found->second.hoverState = 2;
    // The message is posted with both parameters zero, so the receiver must find the row itself,
    // for example from the selection.
    if (m_quickTarget) ::PostMessageA(m_quickTarget, kQuickButtonMessage, 0, 0);
  }
  Invalidate();
}

void CVTTreeCtrl::OnLeftButtonDoubleClick(UINT flags, POINT point) {
  UINT hitFlags = 0;
  HTREEITEM hit = HitTest(point, &hitFlags);
  if (hit && IsGroupRow(hit)) {
    // A group row is only ever expanded here, never collapsed.
    SendMessage(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(hit));
    Invalidate();
    return;
  }
  // The flags must equal TVHT_ONITEMINDENT exactly; the point passed on is still in the tree's
  // client coordinates.
  if (hitFlags == TVHT_ONITEMINDENT) {
    if (m_showMenu) m_showMenu(point);
    return;
  }
  // Every other double click gets the platform tree's default handling.
  SetMsgHandled(false);
}

void CVTTreeCtrl::OnItemExpanding(HTREEITEM item) {
  // Only the two-part background needs a full repaint when a row expands.
  if (m_backgroundMode != 3) return;
  RECT row{};
  *reinterpret_cast<HTREEITEM*>(&row) = item;
  // FALSE asks for the row's full line instead of just its label.
  if (SendMessage(TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row))) Invalidate();
}

LRESULT CVTTreeCtrl::OnScroll(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The background stands still while the rows move: everything is painted again.
  Invalidate();
  return DefWindowProc(msg, wParam, lParam);
}

bool CVTTreeCtrl::AnyScrollRange() const {
  const int bars[2] = {SB_HORZ, SB_VERT};
  for (int bar : bars) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE;
    // A maximum above 0 on either bar means the list can scroll.
    if (::GetScrollInfo(m_hWnd, bar, &info) && info.nMax > 0) return true;
  }
  return false;
}

LRESULT CVTTreeCtrl::OnKeyDown(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The default handling runs first, so the selection and scroll position have already moved when
  // the hover is cleared.
  const LRESULT result = DefWindowProc(msg, wParam, lParam);
  // The range from VK_LEFT to VK_DOWN covers exactly the four arrow keys.
  if (wParam >= VK_LEFT && wParam <= VK_DOWN) {
    ClearHover();
    if (AnyScrollRange()) Invalidate();
  }
  return result;
}

LRESULT CVTTreeCtrl::OnMouseWheel(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The default scroll runs first; the repaint is needed only when there is something to scroll.
  const LRESULT result = DefWindowProc(msg, wParam, lParam);
  if (AnyScrollRange()) Invalidate();
  return result;
}

}  // namespace vanto
