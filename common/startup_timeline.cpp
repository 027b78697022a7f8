/*
 * Holds one process-wide record of the output file named by the environment and of the steps
 * already written. MarkStartup reads the variable only on its first call, then appends each step's
 * first arrival as a tab-separated line, opening and closing the file each time so nothing stays
 * open between steps.
 */
#include "common/startup_timeline.h"

#include <windows.h>

#include <cstdio>

namespace vanto {

namespace {
// The last enumerator sets the count, so new steps go before FirstListPaint or this bound must
// move.
constexpr int kSteps = static_cast<int>(StartupStep::FirstListPaint) + 1;

struct Timeline {
  bool checked = false;
  char path[MAX_PATH] = "";
  bool reached[kSteps] = {};
};

Timeline& TheTimeline() {
  static Timeline timeline;
  return timeline;
}
}  // namespace

const char* StartupStepName(StartupStep step) {
  static const char* const kNames[kSteps] = {
      "process-entry", "crash-guard",      "single-instance", "store-loaded",    "skin-loaded",
      "window-created", "first-paint",     "catalogue-answer", "list-filled",    "first-list-paint",
  };
  return kNames[static_cast<int>(step)];
}

void MarkStartup(StartupStep step) {
  Timeline& timeline = TheTimeline();
  if (!timeline.checked) {
    timeline.checked = true;
    const DWORD length = ::GetEnvironmentVariableA("VANTO_STARTUP_TIMELINE", timeline.path, MAX_PATH);
    // Zero means unset or empty, and a too-long path returns at least MAX_PATH; either leaves
    // recording off.
    if (length == 0 || length >= MAX_PATH) timeline.path[0] = '\0';
  }
  const int index = static_cast<int>(step);
  if (!timeline.path[0] || timeline.reached[index]) return;
  timeline.reached[index] = true;
  LARGE_INTEGER counter, frequency;
  ::QueryPerformanceCounter(&counter);
  ::QueryPerformanceFrequency(&frequency);
  // For example 3,000,000 ticks at 10,000,000 per second give 300.000 ms.
  const double ms = static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
  char line[96];
  const int length = std::snprintf(line, sizeof(line), "%s\t%.3f\r\n", StartupStepName(step), ms);
  HANDLE file = ::CreateFileA(timeline.path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  ::CloseHandle(file);
}

}  // namespace vanto
