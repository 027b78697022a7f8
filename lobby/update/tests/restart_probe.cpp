// Stands in for a new lobby in the update tests: records that it ran, from where, and which
// lobby it replaces, in "restarted.txt" of its current directory.
#include <windows.h>

#include <cstdio>

int main() {
  char path[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  char replaced[32] = "";
  ::GetEnvironmentVariableA("VantoGame_ReplacedLobby", replaced, sizeof(replaced));
  if (FILE* f = std::fopen("restarted.txt", "wb")) {
    std::fprintf(f, "%s\n%s", path, replaced);
    std::fclose(f);
  }
  return 0;
}
