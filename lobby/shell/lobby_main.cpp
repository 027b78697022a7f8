#include <windows.h>

#include "crashcapture/crash_capture.h"
#include "lobby/shell/lobby_app.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything else: every fault from here on ends in the crash reporter.
  vanto::InstallCrashFaultHandlers();
  vanto::CVANTOLobbyShellApp::PrepareProcess();
  vanto::CCrashGuard guard;
  vanto::CVANTOLobbyShellApp app;
  return app.Run();
}
