// The smallest window program: the reference the lobby's start-up time is measured against.
#include <windows.h>

// Handles only window destruction and painting; every other message goes to the default procedure.
static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  if (msg == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(hwnd, &paint);
    ::FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::EndPaint(hwnd, &paint);
    return 0;
  }
  return ::DefWindowProcA(hwnd, msg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Value-initialised so that the icon, cursor and background brush stay null.
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "VantoMinimalWindow";
  ::RegisterClassA(&windowClass);
  HWND hwnd = ::CreateWindowExA(0, "VantoMinimalWindow", "VantoMinimalWindow", WS_OVERLAPPEDWINDOW,
                                0, 0, 400, 300, nullptr, nullptr, instance, nullptr);
  ::ShowWindow(hwnd, SW_SHOW);
  MSG msg;
  // Testing for a result above zero ends the loop both on WM_QUIT (0) and on an error (-1).
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return 0;
}
