#include "common/ui/dialog.h"

namespace vanto {
namespace ui {

namespace {
// Messages whose result a dialog procedure returns directly instead of through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT msg) {
  switch (msg) {
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return true;
    default:
      return false;
  }
}
}  // namespace

INT_PTR CALLBACK DialogProcThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWindowImplRoot* self = CWindowImplRoot::FromHandle(hwnd);
  if (!self && msg == WM_INITDIALOG) {
    self = reinterpret_cast<CWindowImplRoot*>(lParam);
    if (self) self->Attach(hwnd);
  }
  if (!self) return FALSE;
  bool handled = false;
  LRESULT result = CWindowImplRoot::Dispatch(self, hwnd, msg, wParam, lParam, &handled);
  if (msg == WM_NCDESTROY) {
    ::RemovePropA(hwnd, "VantoGame.WindowObject");
    self->m_hWnd = nullptr;
    self->OnFinalMessage(hwnd);
    return FALSE;
  }
  if (!handled) {
    // An unhandled WM_INITDIALOG still wants the default focus.
    return msg == WM_INITDIALOG ? TRUE : FALSE;
  }
  if (ReturnsResultDirectly(msg)) return static_cast<INT_PTR>(result);
  ::SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR CDialogImplRoot::DoModalTemplate(UINT templateId, HWND parent) {
  m_modal = true;
  return ::DialogBoxParamA(ResourceInstance(), MAKEINTRESOURCEA(templateId), parent,
                           DialogProcThunk, reinterpret_cast<LPARAM>(static_cast<CWindowImplRoot*>(this)));
}

HWND CDialogImplRoot::CreateTemplate(UINT templateId, HWND parent) {
  m_modal = false;
  return ::CreateDialogParamA(ResourceInstance(), MAKEINTRESOURCEA(templateId), parent,
                              DialogProcThunk, reinterpret_cast<LPARAM>(static_cast<CWindowImplRoot*>(this)));
}

BOOL CDialogImplRoot::EndDialog(INT_PTR result) {
  if (m_modal) return ::EndDialog(m_hWnd, result);
  return ::DestroyWindow(m_hWnd);
}

}  // namespace ui
}  // namespace vanto
