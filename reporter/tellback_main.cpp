// The crash reporter's entry: reads the hand-off from the environment and shows the dialog.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "common/ui/window.h"
#include "reporter/tellback_dlg.h"
#include "reporter/tellback_rules.h"

namespace {

// Asks first for the size, which counts the terminating NUL. A zero answer means either the
// variable is unset (returns false) or it is set but empty (returns true with an empty value).
bool ReadVariable(const char* name, std::string* value) {
  DWORD needed = ::GetEnvironmentVariableA(name, nullptr, 0);
  if (needed == 0) {
    value->clear();
    return ::GetLastError() != ERROR_ENVVAR_NOT_FOUND;
  }
  // The second call returns a length larger than the buffer when the variable grew between the two
  // calls; that case is reported as a failure rather than read cut short.
  std::vector<char> buffer(needed + 1, '\0');
  DWORD length = ::GetEnvironmentVariableA(name, buffer.data(), needed + 1);
  if (length > needed) return false;
  value->assign(buffer.data(), length);
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  vanto::ui::SetResourceInstance(instance);
  vanto::TellbackHandOff handOff = vanto::ReadTellbackHandOff(ReadVariable);
  // Read from System.cfg in the current directory, with 936 when the key or the file is missing.
  int codePage =
      static_cast<int>(::GetPrivateProfileIntA("Variable", "System_CodePage", 936, ".\\System.cfg"));
  // Without the four required values the reporter ends quietly, showing nothing.
  if (!vanto::HasRequiredHandOff(handOff)) return 0;

  std::string extraInfoPath = vanto::ReadExtraInfoPath(ReadVariable);
  ::InitCommonControls();
  ::CoInitialize(nullptr);
  {
    // Scoped so the dialog and its windows are destroyed before COM is uninitialized.
    vanto::CTellbackDlg dialog(handOff, extraInfoPath, codePage);
    dialog.DoModal(nullptr);
  }
  ::CoUninitialize();
  return 0;
}
