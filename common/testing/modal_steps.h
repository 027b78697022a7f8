// Steps run one after another from a timer while a menu or a modal dialog has the thread (the
// test's own code waits inside DoModal or TrackPopupMenu); a step that returns false is tried
// again on the next tick.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>

#include "common/testing/win_test_support.h"

namespace vanto {
namespace testing_support {

inline std::deque<std::function<bool()>>& ModalSteps() {
  static std::deque<std::function<bool()>> steps;
  return steps;
}

inline void CALLBACK RunModalSteps(HWND, UINT, UINT_PTR, DWORD) {
  static bool running = false;
  if (running || ModalSteps().empty()) return;
  running = true;
  std::function<bool()> step = ModalSteps().front();
  if (step()) ModalSteps().pop_front();
  running = false;
}

// While it lives, the steps run every 30 ms whenever the thread handles messages.
class CModalStepTimer {
 public:
  CModalStepTimer() : m_timer(::SetTimer(nullptr, 0, 30, RunModalSteps)) {}
  ~CModalStepTimer() { ::KillTimer(nullptr, m_timer); }
  CModalStepTimer(const CModalStepTimer&) = delete;
  CModalStepTimer& operator=(const CModalStepTimer&) = delete;

 private:
  UINT_PTR m_timer;
};

// Pumps until every step has run (or `ms` have passed); true when all ran. Unrun steps are
// dropped.
inline bool RunModalStepsFor(DWORD ms) {
  CModalStepTimer timer;
  const DWORD end = ::GetTickCount() + ms;
  while (!ModalSteps().empty() && static_cast<LONG>(end - ::GetTickCount()) > 0) PumpMessages(20);
  const bool all = ModalSteps().empty();
  ModalSteps().clear();
  return all;
}

namespace detail {
struct DialogSearch {
  DWORD process;  // 0: any
  HWND except;
  HWND found;
};
inline BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<DialogSearch*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  char name[16] = "";
  ::GetClassNameA(window, name, sizeof(name));
  if ((search->process && owner != search->process) || window == search->except ||
      !::IsWindowVisible(window) || lstrcmpA(name, "#32770") != 0)
    return TRUE;
  search->found = window;
  return FALSE;
}
}  // namespace detail

// A visible dialog ("#32770") of this thread other than `except`, the topmost first.
inline HWND VisibleThreadDialog(HWND except) {
  detail::DialogSearch search{0, except, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), detail::FindVisibleDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A visible top-level dialog of process `process` other than `except`.
inline HWND VisibleProcessDialog(DWORD process, HWND except = nullptr) {
  detail::DialogSearch search{process, except, nullptr};
  ::EnumWindows(detail::FindVisibleDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The pop-up menu being shown, or null.
inline HWND VisibleMenu() {
  HWND menu = ::FindWindowA("#32768", nullptr);
  return menu && ::IsWindowVisible(menu) ? menu : nullptr;
}

// A left click on a button, as the mouse gives it.
inline void ClickButton(HWND button) {
  ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  ::SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

// The texts of a window's static children, joined by newlines.
inline std::string StaticTexts(HWND window) {
  std::string texts;
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char name[16] = "", text[2048] = "";
    ::GetClassNameA(child, name, sizeof(name));
    if (lstrcmpiA(name, "Static") != 0) continue;
    ::GetWindowTextA(child, text, sizeof(text));
    texts += text;
    texts += '\n';
  }
  return texts;
}

}  // namespace testing_support
}  // namespace vanto
