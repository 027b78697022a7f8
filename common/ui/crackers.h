// Typed message-map macros: each unpacks wParam/lParam once and calls a handler with typed
// arguments. Inside a handler, SetMsgHandled(false) asks for default processing.
#pragma once

#include <windows.h>
#include <windowsx.h>

// windowsx.h's function-like macros clash with the framework's member names.
#undef SubclassWindow

#define BEGIN_MSG_MAP(theClass)                                                              \
 public:                                                                                     \
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,              \
                            LRESULT& lResult, DWORD dwMsgMapID = 0) override {               \
    (void)hWnd; (void)wParam; (void)lParam; (void)dwMsgMapID;                                \
    lResult = 0;

#define END_MSG_MAP() \
  return FALSE;       \
  }

// Generic handler: LRESULT func(UINT msg, WPARAM, LPARAM).
#define MESSAGE_HANDLER_EX(msg, func)              \
  if (uMsg == (msg)) {                             \
    SetMsgHandled(true);                           \
    lResult = func(uMsg, wParam, lParam);          \
    if (IsMsgHandled()) return TRUE;               \
  }

#define MESSAGE_RANGE_HANDLER_EX(first, last, func) \
  if (uMsg >= (first) && uMsg <= (last)) {          \
    SetMsgHandled(true);                            \
    lResult = func(uMsg, wParam, lParam);           \
    if (IsMsgHandled()) return TRUE;                \
  }

// Hands every message to another map (a base class or a member object).
#define CHAIN_MSG_MAP(theChainClass)                                                   \
  if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                          \
  if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

#define VANTO_MSG_BEGIN(msg) \
  if (uMsg == (msg)) {       \
    SetMsgHandled(true);
#define VANTO_MSG_END()              \
    if (IsMsgHandled()) return TRUE; \
  }

// int func(LPCREATESTRUCT)
#define MSG_WM_CREATE(func) VANTO_MSG_BEGIN(WM_CREATE) \
  lResult = func(reinterpret_cast<LPCREATESTRUCT>(lParam)); VANTO_MSG_END()
// BOOL func(HWND focus, LPARAM initParam)
#define MSG_WM_INITDIALOG(func) VANTO_MSG_BEGIN(WM_INITDIALOG) \
  lResult = func(reinterpret_cast<HWND>(wParam), lParam); VANTO_MSG_END()
// void func()
#define MSG_WM_DESTROY(func) VANTO_MSG_BEGIN(WM_DESTROY) func(); VANTO_MSG_END()
#define MSG_WM_CLOSE(func) VANTO_MSG_BEGIN(WM_CLOSE) func(); VANTO_MSG_END()
#define MSG_WM_MOUSELEAVE(func) VANTO_MSG_BEGIN(WM_MOUSELEAVE) func(); VANTO_MSG_END()
#define MSG_WM_CAPTURECHANGED_VOID(func) VANTO_MSG_BEGIN(WM_CAPTURECHANGED) func(); VANTO_MSG_END()
// void func(HDC) -- HDC is wParam when a caller asks the window to paint into its own DC.
#define MSG_WM_PAINT(func) VANTO_MSG_BEGIN(WM_PAINT) func(reinterpret_cast<HDC>(wParam)); VANTO_MSG_END()
// One paint function for WM_PAINT and WM_PRINTCLIENT: void func(HDC). A WM_PAINT that brings a
// DC in wParam (a caller painting the window into memory) is drawn there; otherwise the paint
// is begun and ended around the call.
#define MSG_WM_PAINT_AND_PRINTCLIENT(func)          \
  VANTO_MSG_BEGIN(WM_PAINT)                         \
  if (HDC given = reinterpret_cast<HDC>(wParam)) {  \
    func(given);                                    \
  } else {                                          \
    PAINTSTRUCT paint;                              \
    HDC target = ::BeginPaint(m_hWnd, &paint);      \
    func(target);                                   \
    ::EndPaint(m_hWnd, &paint);                     \
  }                                                 \
  VANTO_MSG_END()                                   \
  VANTO_MSG_BEGIN(WM_PRINTCLIENT) func(reinterpret_cast<HDC>(wParam)); VANTO_MSG_END()
// void func(HDC, UINT flags)
#define MSG_WM_PRINTCLIENT(func) VANTO_MSG_BEGIN(WM_PRINTCLIENT) \
  func(reinterpret_cast<HDC>(wParam), static_cast<UINT>(lParam)); VANTO_MSG_END()
// BOOL func(HDC)
#define MSG_WM_ERASEBKGND(func) VANTO_MSG_BEGIN(WM_ERASEBKGND) \
  lResult = func(reinterpret_cast<HDC>(wParam)); VANTO_MSG_END()
// void func(UINT type, SIZE size)
#define MSG_WM_SIZE(func) VANTO_MSG_BEGIN(WM_SIZE) \
  func(static_cast<UINT>(wParam), SIZE{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); VANTO_MSG_END()
// void func(POINT)
#define MSG_WM_MOVE(func) VANTO_MSG_BEGIN(WM_MOVE) \
  func(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); VANTO_MSG_END()
// void func(UINT_PTR id)
#define MSG_WM_TIMER(func) VANTO_MSG_BEGIN(WM_TIMER) func(static_cast<UINT_PTR>(wParam)); VANTO_MSG_END()
// void func(UINT notifyCode, int id, HWND control)
#define MSG_WM_COMMAND(func) VANTO_MSG_BEGIN(WM_COMMAND) \
  func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam)); VANTO_MSG_END()
// void func(UINT notifyCode, int id, HWND control) for one command id
#define COMMAND_ID_HANDLER_EX(id, func)                                      \
  if (uMsg == WM_COMMAND && LOWORD(wParam) == (id)) {                        \
    SetMsgHandled(true);                                                     \
    func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam));    \
    lResult = 0;                                                             \
    if (IsMsgHandled()) return TRUE;                                         \
  }
#define COMMAND_RANGE_HANDLER_EX(idFirst, idLast, func)                              \
  if (uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast)) { \
    SetMsgHandled(true);                                                             \
    func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam));            \
    lResult = 0;                                                                     \
    if (IsMsgHandled()) return TRUE;                                                 \
  }
// LRESULT func(LPNMHDR)
#define MSG_WM_NOTIFY(func) VANTO_MSG_BEGIN(WM_NOTIFY) \
  lResult = func(reinterpret_cast<LPNMHDR>(lParam)); VANTO_MSG_END()
// void func(UINT keyFlags, POINT) for mouse buttons and moves
#define VANTO_MOUSE_MSG(msg, func) VANTO_MSG_BEGIN(msg) \
  func(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); VANTO_MSG_END()
#define MSG_WM_MOUSEMOVE(func) VANTO_MOUSE_MSG(WM_MOUSEMOVE, func)
#define MSG_WM_LBUTTONDOWN(func) VANTO_MOUSE_MSG(WM_LBUTTONDOWN, func)
#define MSG_WM_LBUTTONUP(func) VANTO_MOUSE_MSG(WM_LBUTTONUP, func)
#define MSG_WM_LBUTTONDBLCLK(func) VANTO_MOUSE_MSG(WM_LBUTTONDBLCLK, func)
#define MSG_WM_RBUTTONDOWN(func) VANTO_MOUSE_MSG(WM_RBUTTONDOWN, func)
#define MSG_WM_RBUTTONUP(func) VANTO_MOUSE_MSG(WM_RBUTTONUP, func)
#define MSG_WM_MBUTTONDOWN(func) VANTO_MOUSE_MSG(WM_MBUTTONDOWN, func)
// void func(UINT hitTest, POINT screenPoint) for non-client mouse messages
#define VANTO_NC_MOUSE_MSG(msg, func) VANTO_MSG_BEGIN(msg) \
  func(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); VANTO_MSG_END()
#define MSG_WM_NCLBUTTONDOWN(func) VANTO_NC_MOUSE_MSG(WM_NCLBUTTONDOWN, func)
#define MSG_WM_NCLBUTTONDBLCLK(func) VANTO_NC_MOUSE_MSG(WM_NCLBUTTONDBLCLK, func)
#define MSG_WM_NCRBUTTONUP(func) VANTO_NC_MOUSE_MSG(WM_NCRBUTTONUP, func)
// void func(const WINDOWPOS* position)
#define MSG_WM_WINDOWPOSCHANGED(func) VANTO_MSG_BEGIN(WM_WINDOWPOSCHANGED) \
  func(reinterpret_cast<const WINDOWPOS*>(lParam)); VANTO_MSG_END()
// BOOL func(short delta, UINT keyFlags, POINT screenPoint)
#define MSG_WM_MOUSEWHEEL(func) VANTO_MSG_BEGIN(WM_MOUSEWHEEL) \
  lResult = func(GET_WHEEL_DELTA_WPARAM(wParam), GET_KEYSTATE_WPARAM(wParam), \
                 POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); VANTO_MSG_END()
// UINT func(POINT screenPoint)
#define MSG_WM_NCHITTEST(func) VANTO_MSG_BEGIN(WM_NCHITTEST) \
  lResult = func(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); VANTO_MSG_END()
// BOOL func(HWND, UINT hitTest, UINT mouseMsg)
#define MSG_WM_SETCURSOR(func) VANTO_MSG_BEGIN(WM_SETCURSOR) \
  lResult = func(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam)); VANTO_MSG_END()
// void func(MINMAXINFO*)
#define MSG_WM_GETMINMAXINFO(func) VANTO_MSG_BEGIN(WM_GETMINMAXINFO) \
  func(reinterpret_cast<MINMAXINFO*>(lParam)); VANTO_MSG_END()
// void func(BOOL active, DWORD threadId)
#define MSG_WM_ACTIVATEAPP(func) VANTO_MSG_BEGIN(WM_ACTIVATEAPP) \
  func(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam)); VANTO_MSG_END()
// void func(UINT state, BOOL minimized, HWND other)
#define MSG_WM_ACTIVATE(func) VANTO_MSG_BEGIN(WM_ACTIVATE) \
  func(LOWORD(wParam), HIWORD(wParam) != 0, reinterpret_cast<HWND>(lParam)); VANTO_MSG_END()
// BOOL func(HWND sender, COPYDATASTRUCT*)
#define MSG_WM_COPYDATA(func) VANTO_MSG_BEGIN(WM_COPYDATA) \
  lResult = func(reinterpret_cast<HWND>(wParam), reinterpret_cast<PCOPYDATASTRUCT>(lParam)); VANTO_MSG_END()
// BOOL func(UINT source, UINT logOff): may the session end
#define MSG_WM_QUERYENDSESSION(func) VANTO_MSG_BEGIN(WM_QUERYENDSESSION) \
  lResult = func(static_cast<UINT>(wParam), static_cast<UINT>(lParam)); VANTO_MSG_END()
// void func(BOOL ending, UINT logOff)
#define MSG_WM_ENDSESSION(func) VANTO_MSG_BEGIN(WM_ENDSESSION) \
  func(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); VANTO_MSG_END()
// void func(UINT id, POINT) for WM_SYSCOMMAND (id already masked with 0xFFF0)
#define MSG_WM_SYSCOMMAND(func) VANTO_MSG_BEGIN(WM_SYSCOMMAND) \
  func(static_cast<UINT>(wParam) & 0xFFF0, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); VANTO_MSG_END()
// HBRUSH func(HDC, HWND control) for WM_CTLCOLORSTATIC / EDIT / DLG / BTN
#define MSG_WM_CTLCOLORSTATIC(func) VANTO_MSG_BEGIN(WM_CTLCOLORSTATIC) \
  lResult = reinterpret_cast<LRESULT>(func(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam))); VANTO_MSG_END()
#define MSG_WM_CTLCOLOREDIT(func) VANTO_MSG_BEGIN(WM_CTLCOLOREDIT) \
  lResult = reinterpret_cast<LRESULT>(func(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam))); VANTO_MSG_END()
#define MSG_WM_CTLCOLORDLG(func) VANTO_MSG_BEGIN(WM_CTLCOLORDLG) \
  lResult = reinterpret_cast<LRESULT>(func(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam))); VANTO_MSG_END()
// void func(UINT vkey, UINT repeat, UINT flags)
#define MSG_WM_KEYDOWN(func) VANTO_MSG_BEGIN(WM_KEYDOWN) \
  func(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); VANTO_MSG_END()
#define MSG_WM_CHAR(func) VANTO_MSG_BEGIN(WM_CHAR) \
  func(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); VANTO_MSG_END()
// UINT func(MSG*) for WM_GETDLGCODE
#define MSG_WM_GETDLGCODE(func) VANTO_MSG_BEGIN(WM_GETDLGCODE) \
  lResult = func(reinterpret_cast<LPMSG>(lParam)); VANTO_MSG_END()
// void func(int code, short pos, HWND scrollBar) for scroll messages
#define MSG_WM_VSCROLL(func) VANTO_MSG_BEGIN(WM_VSCROLL) \
  func(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam)); VANTO_MSG_END()
#define MSG_WM_HSCROLL(func) VANTO_MSG_BEGIN(WM_HSCROLL) \
  func(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam)); VANTO_MSG_END()
// void func(HWND, POINT screenPoint)
#define MSG_WM_CONTEXTMENU(func) VANTO_MSG_BEGIN(WM_CONTEXTMENU) \
  func(reinterpret_cast<HWND>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); VANTO_MSG_END()
// void func(int id, LPDRAWITEMSTRUCT) / void func(int id, LPMEASUREITEMSTRUCT)
#define MSG_WM_DRAWITEM(func) VANTO_MSG_BEGIN(WM_DRAWITEM) \
  func(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); lResult = TRUE; VANTO_MSG_END()
#define MSG_WM_MEASUREITEM(func) VANTO_MSG_BEGIN(WM_MEASUREITEM) \
  func(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); lResult = TRUE; VANTO_MSG_END()
