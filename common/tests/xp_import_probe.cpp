// Imports one entry point that Windows XP lacks from each of kernel32, user32 and advapi32, for
// the test that tools/check-imports.sh refuses such a program. Never run.
#include <windows.h>

extern "C" {
__declspec(dllimport) ULONGLONG WINAPI GetTickCount64();
__declspec(dllimport) BOOL WINAPI ChangeWindowMessageFilterEx(HWND, UINT, DWORD, void*);
__declspec(dllimport) LONG WINAPI RegGetValueA(HKEY, LPCSTR, LPCSTR, DWORD, LPDWORD, PVOID,
                                               LPDWORD);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ChangeWindowMessageFilterEx(nullptr, WM_COPYDATA, 1, nullptr);
  RegGetValueA(HKEY_CURRENT_USER, "Software", "x", 0, nullptr, nullptr, nullptr);
  return static_cast<int>(GetTickCount64());
}
