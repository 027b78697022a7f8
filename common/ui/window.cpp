/*
 * Links window handles to framework objects and runs every message through one path. Attach stores
 * the object as a window property. WindowProcThunk (framework classes, attaching on WM_NCCREATE)
 * and SubclassProcThunk (subclassed windows) look that property up, pass the message to Dispatch,
 * and forward unhandled messages to m_superWindowProc. Dispatch keeps nested messages from
 * disturbing an outer handler's state and turns escaping C++ exceptions into a call to the
 * escaped-exception hook. On WM_NCDESTROY each thunk cuts the link before OnFinalMessage runs.
 */
#include "common/ui/window.h"

#include <exception>

namespace vanto {
namespace ui {

namespace {
const char kObjectProp[] = "VantoGame.WindowObject";

void RaiseEscapedException(const char* what) {
  // The exception text pointer is the single exception argument and may be null.
  ULONG_PTR arguments[1] = {reinterpret_cast<ULONG_PTR>(what)};
  ::RaiseException(kEscapedCppExceptionCode, EXCEPTION_NONCONTINUABLE, 1, arguments);
}

EscapedExceptionHook g_escapedExceptionHook = RaiseEscapedException;
HINSTANCE g_resourceInstance = nullptr;
}  // namespace

void SetEscapedExceptionHook(EscapedExceptionHook hook) {
  // Null restores the default hook, so ReportEscapedException always has a function to call.
  g_escapedExceptionHook = hook ? hook : RaiseEscapedException;
}

void ReportEscapedException(const char* what) { g_escapedExceptionHook(what); }

HINSTANCE ResourceInstance() {
  // Until SetResourceInstance is called, resources come from the executable's own module.
  return g_resourceInstance ? g_resourceInstance : ::GetModuleHandleA(nullptr);
}

void SetResourceInstance(HINSTANCE instance) { g_resourceInstance = instance; }

CWindowImplRoot::~CWindowImplRoot() {
  // A window must not outlive its object: its messages would reach freed memory.
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    // A subclassed control whose procedure is still ours gets its old procedure back and stays
    // alive. In every other case the window is destroyed, with the property removed first so that
    // the destruction messages no longer reach an object that is being destructed.
    if (m_superWindowProc != ::DefWindowProcA && !m_isDialog &&
        reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC)) == SubclassProcThunk) {
      UnsubclassWindow();
    } else {
      ::RemovePropA(m_hWnd, kObjectProp);
      ::DestroyWindow(m_hWnd);
    }
  }
}

CWindowImplRoot* CWindowImplRoot::FromHandle(HWND hwnd) {
  return static_cast<CWindowImplRoot*>(::GetPropA(hwnd, kObjectProp));
}

void CWindowImplRoot::Attach(HWND hwnd) {
  m_hWnd = hwnd;
  ::SetPropA(hwnd, kObjectProp, this);
}

BOOL CWindowImplRoot::SubclassWindow(HWND hwnd) {
  // Refuses when this object already has a window or the handle is not a window.
  if (m_hWnd || !::IsWindow(hwnd)) return FALSE;
  // Attaching before the procedure is swapped means the first message through SubclassProcThunk
  // already finds the object.
  Attach(hwnd);
  m_superWindowProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProcThunk)));
  return TRUE;
}

HWND CWindowImplRoot::UnsubclassWindow() {
  HWND hwnd = m_hWnd;
  if (!hwnd) return nullptr;
  ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superWindowProc));
  ::RemovePropA(hwnd, kObjectProp);
  m_superWindowProc = ::DefWindowProcA;
  m_hWnd = nullptr;
  return hwnd;
}

LRESULT CWindowImplRoot::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (m_isDialog) return 0;  // the dialog manager does the default work
  return ::CallWindowProcA(m_superWindowProc, m_hWnd, msg, wParam, lParam);
}

LRESULT CWindowImplRoot::Dispatch(CWindowImplRoot* self, HWND hwnd, UINT msg, WPARAM wParam,
                                  LPARAM lParam, bool* handled) {
  // Handlers can read the message through m_currentMsg. The previous pointer is restored
  // afterwards because a handler may send messages that re-enter Dispatch on the same object.
  MSG current{hwnd, msg, wParam, lParam, 0, {0, 0}};
  const MSG* previous = self->m_currentMsg;
  self->m_currentMsg = &current;
  LRESULT result = 0;
  BOOL done = FALSE;
  // Saved and restored so that a nested message's SetMsgHandled does not change the flag an outer
  // handler is still using.
  bool saved = self->m_msgHandled;
  try {
    done = self->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0);
  } catch (const std::exception& e) {
    ReportEscapedException(e.what());
    // An exception counts as handled, so the message does not also get default processing.
    done = TRUE;
  } catch (...) {
    ReportEscapedException(nullptr);
    done = TRUE;
  }
  self->m_msgHandled = saved;
  self->m_currentMsg = previous;
  *handled = done != FALSE;
  return result;
}

LRESULT CALLBACK WindowProcThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWindowImplRoot* self = CWindowImplRoot::FromHandle(hwnd);
  // WM_NCCREATE carries lpCreateParams, which Create sets to the object. Messages before it have
  // no object and go to DefWindowProcA.
  if (!self && msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    self = static_cast<CWindowImplRoot*>(create->lpCreateParams);
    if (self) self->Attach(hwnd);
  }
  if (!self) return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  bool handled = false;
  LRESULT result = CWindowImplRoot::Dispatch(self, hwnd, msg, wParam, lParam, &handled);
  if (!handled) result = ::CallWindowProcA(self->m_superWindowProc, hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    ::RemovePropA(hwnd, "VantoGame.WindowObject");
    self->m_hWnd = nullptr;
    self->OnFinalMessage(hwnd);
  }
  return result;
}

LRESULT CALLBACK SubclassProcThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWindowImplRoot* self = CWindowImplRoot::FromHandle(hwnd);
  if (!self) return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  // Copied before dispatch because a handler may call UnsubclassWindow, which resets
  // m_superWindowProc to DefWindowProcA.
  WNDPROC super = self->m_superWindowProc;
  bool handled = false;
  LRESULT result = CWindowImplRoot::Dispatch(self, hwnd, msg, wParam, lParam, &handled);
  if (!handled) result = ::CallWindowProcA(super, hwnd, msg, wParam, lParam);
  // The original procedure is put back and the object detached, so the object can later subclass
  // another window.
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
    ::RemovePropA(hwnd, "VantoGame.WindowObject");
    self->m_superWindowProc = ::DefWindowProcA;
    self->m_hWnd = nullptr;
    self->OnFinalMessage(hwnd);
  }
  return result;
}

ATOM RegisterFrameworkClass(const char* className, UINT classStyle, HCURSOR cursor,
                            HBRUSH background) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof(existing);
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  // An existing class yields 1, not its atom, so callers can only test the result for non-zero.
  if (::GetClassInfoExA(instance, className, &existing)) return 1;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = classStyle;
  wc.lpfnWndProc = WindowProcThunk;
  wc.hInstance = instance;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.lpszClassName = className;
  return ::RegisterClassExA(&wc);
}

}  // namespace ui
}  // namespace vanto
