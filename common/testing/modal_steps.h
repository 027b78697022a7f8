// Steps run one after another from a timer while a menu or a modal dialog has the thread (the
// test's own code waits inside DoModal or TrackPopupMenu); a step that returns false is tried
// again on the next tick.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>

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
