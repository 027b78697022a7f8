// Stand-in for a program the lobby starts (a browser, a game's launcher). Appends its command
// line and current folder to "<its own name>.log" beside itself, then ends.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  char* dot = std::strrchr(path, '.');
  if (dot) std::strcpy(dot, ".log");
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, folder);
  if (FILE* log = std::fopen(path, "ab")) {
    std::fprintf(log, "%s\n%s\n", GetCommandLineA(), folder);
    std::fclose(log);
  }
  return 0;
}
