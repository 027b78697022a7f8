/*
 * Draws a scroll bar from eight bitmap pieces and reports mouse input to its parent as WM_HSCROLL
 * or WM_VSCROLL. Paint builds each frame in a memory bitmap from the layout and copies it to the
 * screen in one step. A press on an arrow or the track sends its scroll code at once and repeats
 * through a delay timer and then a repeat timer. A press on the thumb starts a drag that sends
 * track positions as the cursor moves. Releasing the button, or losing the capture, ends the press
 * in Stop.
 */
#include "lobby/skin/skin_scroll_bar.h"

#include <algorithm>

#include "lobby/skin/piece_blit.h"

namespace vanto {

// Each table lists skin names in the same order as the Piece enum below, so entry i names the
// rectangle that Paint reads as m_pieces[i].
const char* const kHorizontalScrollPieces[kScrollPieceCount] = {
    "HSBArrawLeft",  "HSBArrawRight", "HSBShaftLeft",   "HSBShaftCenter",
    "HSBShaftRight", "HSBThumbLeft",  "HSBThumbCenter", "HSBThumbRight"};
const char* const kVerticalScrollPieces[kScrollPieceCount] = {
    "VSBArrawUp",     "VSBArrawDown", "VSBShaftTop",    "VSBShaftCenter",
    "VSBShaftBottom", "VSBThumbTop",  "VSBThumbCenter", "VSBThumbBottom"};

namespace {
// These are indices into m_pieces, so their order has to match the name tables above.
enum Piece { kArrow1, kArrow2, kTrackStart, kTrackMiddle, kTrackEnd, kThumbStart, kThumbMiddle, kThumbEnd };

// A span [from, to) along the bar as a rectangle across its whole thickness.
RECT Span(bool vertical, const RECT& client, int from, int to) {
  return vertical ? RECT{client.left, from, client.right, to}
                  : RECT{from, client.top, to, client.bottom};
}

int PieceLength(bool vertical, const RECT& piece) {
  return vertical ? RectHeight(piece) : RectWidth(piece);
}

// Start piece, tiled middle, end piece; the ends give way when the span is short.
void DrawThreePart(HDC dc, HDC picture, bool vertical, const RECT& client, int from, int to,
                   const RECT& start, const RECT& middle, const RECT& end, bool stretchMiddle) {
  // An empty or reversed span draws nothing.
  if (to <= from) return;
  const int length = to - from;
  // The start piece takes at most half the span and the end piece takes what is left. For a span
  // of 10 with 8-pixel pieces, each end gets 5 and the middle is empty. For a span of 20 with a
  // 4-pixel start and a 6-pixel end, the middle covers the 10 pixels between them.
  int startLength = std::min(PieceLength(vertical, start), length / 2);
  int endLength = std::min(PieceLength(vertical, end), length - startLength);
  BlitPieceCopy(dc, Span(vertical, client, from, from + startLength), picture, start);
  const RECT middleSpan = Span(vertical, client, from + startLength, to - endLength);
  if (stretchMiddle)
    BlitPieceStretched(dc, middleSpan, picture, middle);
  else
    BlitPieceTiled(dc, middleSpan, picture, middle);
  // The end piece is drawn from its far edge so a cut keeps the visible edge.
  RECT endSource = end;
  // For example, an 8-pixel end piece with right = 100 that is cut to 5 pixels is read from 95 to
  // 100.
  if (vertical)
    endSource.top = end.bottom - endLength;
  else
    endSource.left = end.right - endLength;
  BlitPieceCopy(dc, Span(vertical, client, to - endLength, to), picture, endSource);
}
}  // namespace

HWND CSkinScrollBar::Create(HWND parent, const RECT& rect, UINT id, DWORD style) {
  // Only SBS_VERT and WS_VISIBLE are read from style, and the bar is always created as a child.
  m_vertical = (style & SBS_VERT) != 0;
  return ui::CWindowImpl<CSkinScrollBar>::Create(parent, rect, "", WS_CHILD | (style & WS_VISIBLE),
                                                 0, id);
}

void CSkinScrollBar::SetPicture(HBITMAP picture, const RECT pieces[kScrollPieceCount]) {
  m_picture = picture;
  std::copy(pieces, pieces + kScrollPieceCount, m_pieces);
  // Before Create there is no window to invalidate, but the pieces still apply at the first paint.
  if (m_hWnd) Invalidate();
}

void CSkinScrollBar::SetScrollValues(const ScrollValues& values, bool redraw) {
  // The old track position is read before the assignment so that it can be put back during a drag.
  // Without that, a periodic update from the parent would move the thumb away from the cursor.
  const int trackPosition = m_values.trackPosition;
  m_values = values;
  // While the thumb is dragged it stays where the cursor holds it.
  if (m_pressed == static_cast<int>(ScrollPart::kThumb)) m_values.trackPosition = trackPosition;
  if (redraw && m_hWnd) Invalidate();
}

int CSkinScrollBar::Length() const {
  const RECT client = GetClientRect();
  return m_vertical ? RectHeight(client) : RectWidth(client);
}

ScrollBarLayout CSkinScrollBar::Layout() const {
  return ComputeScrollBarLayout(Length(), kThickness, m_values);
}

void CSkinScrollBar::Paint(HDC target) {
  const RECT client = GetClientRect();
  if (RectIsEmpty(client)) return;
  // Drawing goes to a memory bitmap and reaches the window in one BitBlt, so the parts never show
  // half drawn. The previous object is selected back before the bitmap is deleted.
  HDC dc = ::CreateCompatibleDC(target);
  HBITMAP bitmap = ::CreateCompatibleBitmap(target, RectWidth(client), RectHeight(client));
  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  ::FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  CSelectedPicture picture(m_picture);
  if (picture) {
    const ScrollBarLayout layout = Layout();
    const int h = layout.arrow;
    const int length = layout.length;
    const int firstArrowEnd = h;
    // With no room for a track, the second arrow starts where the first ends and takes all the
    // rest. For a length of 20 with h = 15, it covers 15 to 20.
    const int secondArrowStart = layout.track == 0 ? h : length - h;
    BlitPieceStretched(dc, Span(m_vertical, client, 0, firstArrowEnd), picture.Get(), m_pieces[kArrow1]);
    BlitPieceStretched(dc, Span(m_vertical, client, secondArrowStart, length), picture.Get(),
                       m_pieces[kArrow2]);
    if (layout.track > 0) {
      DrawThreePart(dc, picture.Get(), m_vertical, client, h, length - h, m_pieces[kTrackStart],
                    m_pieces[kTrackMiddle], m_pieces[kTrackEnd], false);
      // A disabled bar shows its track but no thumb.
      if (layout.thumbLength > 0 && IsWindowEnabled(m_hWnd)) {
        const int from = h + layout.thumbOffset;
        DrawThreePart(dc, picture.Get(), m_vertical, client, from, from + layout.thumbLength,
                      m_pieces[kThumbStart], m_pieces[kThumbMiddle], m_pieces[kThumbEnd], true);
      }
    }
  }
  ::BitBlt(target, 0, 0, RectWidth(client), RectHeight(client), dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

// The code goes in the low word and the position in the high word of wParam, and the bar's own
// handle goes in lParam.
void CSkinScrollBar::Send(int code, int position) {
  const UINT msg = m_vertical ? WM_VSCROLL : WM_HSCROLL;
  ::SendMessageA(GetParent(), msg, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(m_hWnd));
}

void CSkinScrollBar::OnLeftButtonDown(UINT, POINT point) {
  const ScrollBarLayout layout = Layout();
  const ScrollPart part = HitTestScrollBar(layout, Along(point));
  // The capture keeps the moves and the button-up coming here even when the cursor leaves the bar.
  m_pressed = static_cast<int>(part);
  ::SetCapture(m_hWnd);
  if (part == ScrollPart::kThumb) {
    // The grab offset is the cursor's distance from the thumb's start. With arrow 15, thumbOffset
    // 40 and the cursor at 62, it is 7.
    m_grabOffset = Along(point) - layout.arrow - layout.thumbOffset;
    m_values.trackPosition = m_values.position;
    return;
  }
  Send(ScrollCodeOfPart(part));
  // After a press on an arrow or the track, the first repeat comes after kDelayMs and later ones
  // every kRepeatMs, through OnTimer.
  SetTimer(kDelayTimer, kDelayMs);
}

void CSkinScrollBar::OnMouseMove(UINT, POINT point) {
  if (m_pressed != static_cast<int>(ScrollPart::kThumb)) return;
  const ScrollBarLayout layout = Layout();
  // Subtracting the grab offset keeps the same point of the thumb under the cursor. With the
  // cursor now at 72, arrow 15 and grabOffset 7, the thumb offset becomes 50.
  const int position =
      PositionFromThumbOffset(layout, m_values, Along(point) - layout.arrow - m_grabOffset);
  // A move that gives the same position sends nothing and does not repaint.
  if (position == m_values.trackPosition) return;
  m_values.trackPosition = position;
  Invalidate();
  Send(kScrollThumbTrack, position);
}

void CSkinScrollBar::OnLeftButtonUp(UINT, POINT) {
  // A button-up with no press on this bar is ignored.
  if (m_pressed < 0) return;
  Stop();
}

void CSkinScrollBar::Stop() {
  // This guards against reentry, because Send and ReleaseCapture run other handlers while Stop is
  // still running.
  if (m_stopping) return;
  m_stopping = true;
  const bool dragging = m_pressed == static_cast<int>(ScrollPart::kThumb);
  // The position is read before any state is cleared. If there is no track position it falls back
  // to the current one.
  const int position = m_values.trackPosition >= 0 ? m_values.trackPosition : m_values.position;
  // m_pressed is cleared before the capture is released, so the WM_CAPTURECHANGED that follows
  // finds no press in OnCaptureChanged.
  m_pressed = -1;
  KillTimer(kDelayTimer);
  KillTimer(kRepeatTimer);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // Only a thumb drag ends with a final position message. Arrow and track presses just stop
  // repeating.
  if (dragging) {
    m_values.trackPosition = -1;
    m_values.position = position;
    Send(kScrollThumbPosition, position);
    Invalidate();
  }
  m_stopping = false;
}

// Losing the capture during a press ends it as if the button had come up.
void CSkinScrollBar::OnCaptureChanged() {
  if (m_pressed >= 0) Stop();
}

void CSkinScrollBar::OnTimer(UINT_PTR id) {
  // The delay timer fires once and is replaced by the repeat timer, and this same call already
  // counts as the first repeat.
  if (id == kDelayTimer) {
    KillTimer(kDelayTimer);
    SetTimer(kRepeatTimer, kRepeatMs);
    id = kRepeatTimer;
  }
  if (id != kRepeatTimer || m_pressed < 0) return;
  // Repeats only while the button stays down over the part first pressed.
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ::ScreenToClient(m_hWnd, &cursor);
  const RECT client = GetClientRect();
  // With the cursor outside the bar, repeating pauses without ending the press, and it resumes
  // when the cursor comes back over the part first pressed.
  if (!::PtInRect(&client, cursor)) return;
  const ScrollPart part = HitTestScrollBar(Layout(), Along(cursor));
  if (static_cast<int>(part) == m_pressed) Send(ScrollCodeOfPart(part));
}

}  // namespace vanto
