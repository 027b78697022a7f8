// Dialogs made from the resource script's templates: modal (DoModal / EndDialog) or modeless.
// On a screen of more than 96 DPI the template's font is made smaller in points, so that the
// dialog keeps the pixel sizes it has at 96 DPI (common/dialog_template.h).
//
//   class CAboutDlg : public vanto::ui::CDialogImpl<CAboutDlg> {
//    public:
//     enum { IDD = 130 };
//     BEGIN_MSG_MAP(CAboutDlg) ... END_MSG_MAP()
//   };
#pragma once

#include "common/ui/window.h"

namespace vanto {
namespace ui {

INT_PTR CALLBACK DialogProcThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class CDialogImplRoot : public CWindowImplRoot {
 public:
  CDialogImplRoot() { m_isDialog = true; }

  // Runs the dialog template `templateId` modally; returns the EndDialog result, or -1 when
  // the dialog could not be created.
  INT_PTR DoModalTemplate(UINT templateId, HWND parent);
  // Creates the dialog modelessly.
  HWND CreateTemplate(UINT templateId, HWND parent);
  // Ends a modal dialog with `result`.
  BOOL EndDialog(INT_PTR result);
  bool IsModal() const { return m_modal; }

 protected:
  bool m_modal = false;
};

template <class T>
class CDialogImpl : public CDialogImplRoot {
 public:
  INT_PTR DoModal(HWND parent = ::GetActiveWindow()) { return DoModalTemplate(T::IDD, parent); }
  HWND Create(HWND parent) { return CreateTemplate(T::IDD, parent); }
};

}  // namespace ui
}  // namespace vanto
