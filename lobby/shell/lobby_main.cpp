#include <windows.h>

#include "lobby/shell/lobby_app.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vanto::CVANTOLobbyShellApp app;
  return app.Run();
}
