/*
 * Creates dialogs from resource templates and routes them through the framework's shared dispatch.
 * DoModalTemplate and CreateTemplate first try a copy of the template whose font has been fitted
 * to the screen's DPI. They fall back to the resource itself when no copy is made. Both pass the
 * object as the init parameter, so DialogProcThunk can attach it on WM_INITDIALOG and then
 * translate each Dispatch result into the dialog-procedure convention. EndDialog ends or destroys
 * the dialog according to the m_modal flag that the creating call set.
 */
#include "common/ui/dialog.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/dialog_template.h"

namespace vanto {
namespace ui {

namespace {
int ScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  // With no screen DC, 96 is assumed, which later means the original template is used.
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi;
}

// A copy of the template with its font sized for this screen (see dialog_template.h); empty
// on a 96-DPI screen, and when the template cannot be read or has no font of its own.
std::vector<uint8_t> TemplateForScreen(UINT templateId) {
  const int dpi = ScreenDpi();
  // At 96 DPI the template needs no change; a non-positive reading is treated the same way.
  if (dpi == 96 || dpi <= 0) return {};
  HINSTANCE instance = ResourceInstance();
  // Resource type 5 is RT_DIALOG.
  HRSRC found = ::FindResourceA(instance, MAKEINTRESOURCEA(templateId), MAKEINTRESOURCEA(5));
  HGLOBAL loaded = found ? ::LoadResource(instance, found) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  const DWORD size = found ? ::SizeofResource(instance, found) : 0;
  if (!data || size == 0) return {};
  // The bytes are copied so that FitTemplateFontToScreen edits a private vector, not the loaded
  // resource.
  std::vector<uint8_t> bytes(size);
  std::memcpy(bytes.data(), data, size);
  if (!FitTemplateFontToScreen(&bytes, dpi)) return {};
  return bytes;
}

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
  // Before WM_INITDIALOG the handle has no object. The init parameter from DoModalTemplate or
  // CreateTemplate is the object, and attaching it lets later messages find it through FromHandle.
  // Messages that arrive earlier return FALSE and get the dialog manager's default handling.
  if (!self && msg == WM_INITDIALOG) {
    self = reinterpret_cast<CWindowImplRoot*>(lParam);
    if (self) self->Attach(hwnd);
  }
  if (!self) return FALSE;
  bool handled = false;
  LRESULT result = CWindowImplRoot::Dispatch(self, hwnd, msg, wParam, lParam, &handled);
  // The property and handle are cleared before OnFinalMessage, so OnFinalMessage is the last use
  // of self for this window.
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
  // For these messages the handler's value is the procedure's return value; a WM_CTLCOLORSTATIC
  // brush, for example, is returned as is. Every other handled message stores its result in
  // DWLP_MSGRESULT and returns TRUE.
  if (ReturnsResultDirectly(msg)) return static_cast<INT_PTR>(result);
  ::SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR CDialogImplRoot::DoModalTemplate(UINT templateId, HWND parent) {
  m_modal = true;
  // The cast to CWindowImplRoot* comes first, so DialogProcThunk's reinterpret_cast back to that
  // type yields the same address.
  const LPARAM self = reinterpret_cast<LPARAM>(static_cast<CWindowImplRoot*>(this));
  // The fitted copy lives until the dialog call returns, which covers the dialog manager's reading
  // of it during creation.
  const std::vector<uint8_t> fitted = TemplateForScreen(templateId);
  if (!fitted.empty())
    return ::DialogBoxIndirectParamA(ResourceInstance(),
                                     reinterpret_cast<LPCDLGTEMPLATEA>(fitted.data()), parent,
                                     DialogProcThunk, self);
  return ::DialogBoxParamA(ResourceInstance(), MAKEINTRESOURCEA(templateId), parent,
                           DialogProcThunk, self);
}

HWND CDialogImplRoot::CreateTemplate(UINT templateId, HWND parent) {
  m_modal = false;
  const LPARAM self = reinterpret_cast<LPARAM>(static_cast<CWindowImplRoot*>(this));
  const std::vector<uint8_t> fitted = TemplateForScreen(templateId);
  if (!fitted.empty())
    return ::CreateDialogIndirectParamA(ResourceInstance(),
                                        reinterpret_cast<LPCDLGTEMPLATEA>(fitted.data()), parent,
                                        DialogProcThunk, self);
  return ::CreateDialogParamA(ResourceInstance(), MAKEINTRESOURCEA(templateId), parent,
                              DialogProcThunk, self);
}

BOOL CDialogImplRoot::EndDialog(INT_PTR result) {
  // A modeless dialog is destroyed instead, since EndDialog applies to modal dialogs.
  if (m_modal) return ::EndDialog(m_hWnd, result);
  return ::DestroyWindow(m_hWnd);
}

}  // namespace ui
}  // namespace vanto
