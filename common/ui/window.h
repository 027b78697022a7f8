// A small window framework in the manner of WTL, shared by the lobby and the reporter.
//
//   class CMyWnd : public vanto::ui::CWindowImpl<CMyWnd> {
//    public:
//     BEGIN_MSG_MAP(CMyWnd)
//       MSG_WM_PAINT_AND_PRINTCLIENT(Paint)
//       COMMAND_ID_HANDLER_EX(IDOK, OnOk)
//     END_MSG_MAP()
//   };
//
// Message maps are typed (see crackers.h); a handler that wants default processing calls
// SetMsgHandled(false). Windows created by the framework (CWindowImpl), dialogs made from
// resource templates (CDialogImpl, dialog.h) and subclassed child controls (SubclassWindow)
// all go through one dispatch path, which also stops C++ exceptions at the window procedure.
#pragma once

#include <windows.h>

namespace vanto {
namespace ui {

// Thin, non-owning HWND wrapper with the calls every window needs.
class CWindow {
 public:
  HWND m_hWnd = nullptr;

  CWindow() = default;
  explicit CWindow(HWND hwnd) : m_hWnd(hwnd) {}
  operator HWND() const { return m_hWnd; }
  bool IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }

  LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, msg, w, l); }
  BOOL PostMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageA(m_hWnd, msg, w, l); }
  RECT GetClientRect() const { RECT r{}; ::GetClientRect(m_hWnd, &r); return r; }
  RECT GetWindowRect() const { RECT r{}; ::GetWindowRect(m_hWnd, &r); return r; }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  HWND GetParent() const { return ::GetParent(m_hWnd); }
  BOOL ShowWindow(int cmd) const { return ::ShowWindow(m_hWnd, cmd); }
  BOOL Invalidate(BOOL erase = FALSE) const { return ::InvalidateRect(m_hWnd, nullptr, erase); }
  BOOL InvalidateRect(const RECT& r, BOOL erase = FALSE) const { return ::InvalidateRect(m_hWnd, &r, erase); }
  BOOL UpdateWindow() const { return ::UpdateWindow(m_hWnd); }
  BOOL MoveWindow(const RECT& r, BOOL repaint = TRUE) const {
    return ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
  }
  BOOL SetWindowText(const char* text) const { return ::SetWindowTextA(m_hWnd, text); }
  BOOL DestroyWindow() { return ::DestroyWindow(m_hWnd); }
  UINT_PTR SetTimer(UINT_PTR id, UINT ms) const { return ::SetTimer(m_hWnd, id, ms, nullptr); }
  BOOL KillTimer(UINT_PTR id) const { return ::KillTimer(m_hWnd, id); }
  BOOL EnableWindow(BOOL enable) const { return ::EnableWindow(m_hWnd, enable); }
  // Gives the window this size, centred over its owner (over the work area without one).
  BOOL CentreOverOwner(int width, int height) const {
    RECT around{};
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (!owner || !::GetWindowRect(owner, &around)) ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &around, 0);
    return ::SetWindowPos(m_hWnd, nullptr, around.left + (around.right - around.left - width) / 2,
                          around.top + (around.bottom - around.top - height) / 2, width, height,
                          SWP_NOZORDER | SWP_NOACTIVATE);
  }
};

// Receives the messages of one window. Implemented by the message-map macros.
class CMessageMap {
 public:
  virtual ~CMessageMap() = default;
  virtual BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& result, DWORD mapId = 0) = 0;
};

// Called when a C++ exception reaches a window procedure. The default raises a structured
// exception, so that the process's crash filter sees it like any other fault. The
// exception's text (what()) is handed over, or null when it is not a std::exception.
using EscapedExceptionHook = void (*)(const char* what);
void SetEscapedExceptionHook(EscapedExceptionHook hook);
void ReportEscapedException(const char* what);

// Code of the structured exception raised by the default hook.
constexpr DWORD kEscapedCppExceptionCode = 0xE0564E54;  // "VNT"

// Module that holds the dialog templates and other resources (the executable by default).
HINSTANCE ResourceInstance();
void SetResourceInstance(HINSTANCE instance);

class CWindowImplRoot : public CWindow, public CMessageMap {
 public:
  ~CWindowImplRoot() override;

  // Within a message handler: whether the handler took the message (true unless it said no).
  bool IsMsgHandled() const { return m_msgHandled; }
  void SetMsgHandled(bool handled) { m_msgHandled = handled; }

  // Subclasses an existing window (a child control of a dialog, for example): its messages go
  // through this object's message map first, then to its original window procedure.
  BOOL SubclassWindow(HWND hwnd);
  HWND UnsubclassWindow();

  // The object behind a window handle made by this framework, or null.
  static CWindowImplRoot* FromHandle(HWND hwnd);

 protected:
  // Called once after the window has been destroyed (WM_NCDESTROY); the handle is cleared.
  virtual void OnFinalMessage(HWND) {}

  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

  // Shared dispatch: message map, default processing, exception barrier, final message.
  static LRESULT Dispatch(CWindowImplRoot* self, HWND hwnd, UINT msg, WPARAM wParam,
                          LPARAM lParam, bool* handled);
  void Attach(HWND hwnd);

  WNDPROC m_superWindowProc = ::DefWindowProcA;
  bool m_msgHandled = true;
  bool m_isDialog = false;
  const MSG* m_currentMsg = nullptr;

  friend LRESULT CALLBACK WindowProcThunk(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT CALLBACK SubclassProcThunk(HWND, UINT, WPARAM, LPARAM);
  friend INT_PTR CALLBACK DialogProcThunk(HWND, UINT, WPARAM, LPARAM);
  friend class CDialogImplRoot;
};

LRESULT CALLBACK WindowProcThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SubclassProcThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers (once) a window class whose procedure is the framework's.
ATOM RegisterFrameworkClass(const char* className, UINT classStyle, HCURSOR cursor,
                            HBRUSH background);

// Base of windows created by code. T may define
//   static const char* GetWndClassName();   (default "VantoWindow")
//   static UINT GetClassStyle();            (default CS_DBLCLKS)
//   static HBRUSH GetBackground();          (default none: the window paints everything)
template <class T>
class CWindowImpl : public CWindowImplRoot {
 public:
  static const char* GetWndClassName() { return "VantoWindow"; }
  static UINT GetClassStyle() { return CS_DBLCLKS; }
  static HBRUSH GetBackground() { return nullptr; }

  HWND Create(HWND parent, const RECT& rect, const char* title, DWORD style, DWORD exStyle = 0,
              UINT_PTR id = 0) {
    RegisterFrameworkClass(T::GetWndClassName(), T::GetClassStyle(),
                           ::LoadCursor(nullptr, IDC_ARROW), T::GetBackground());
    HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(id) : nullptr;
    return ::CreateWindowExA(exStyle, T::GetWndClassName(), title, style, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent, menu,
                             ::GetModuleHandleA(nullptr), static_cast<CWindowImplRoot*>(this));
  }
};

}  // namespace ui
}  // namespace vanto

#include "common/ui/crackers.h"
