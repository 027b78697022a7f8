// Stands in for a lobby that has just installed an update: shows a window with the lobby's
// title, starts the new lobby of the program folder given as its argument as the update does,
// then keeps answering messages for a moment, closes its window and ends.
#include <windows.h>

#include <string>

#include "lobby/update/update_flow.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  HWND window = ::CreateWindowExA(0, "STATIC", "Halvex大厅", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
  if (!window || !vanto::StartNewLobby(std::string(argv[1]) + "\\")) return 2;
  for (DWORD until = ::GetTickCount() + 1500; ::GetTickCount() < until;) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    ::Sleep(10);
  }
  ::DestroyWindow(window);
  return 0;
}
