#include <windows.h>

#include "common/startup_timeline.h"
#include "crashcapture/crash_capture.h"
#include "lobby/shell/lobby_app.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vanto::MarkStartup(vanto::StartupStep::ProcessEntry);
  // Before anything else: every fault from here on ends in the crash reporter.
  vanto::InstallCrashFaultHandlers();
  vanto::CVANTOLobbyShellApp::PrepareProcess();
  vanto::CCrashGuard guard;
  vanto::MarkStartup(vanto::StartupStep::CrashGuard);
  vanto::CVANTOLobbyShellApp app;
  return app.Run();
}
