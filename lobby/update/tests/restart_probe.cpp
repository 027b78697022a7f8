// Stands in for a new lobby in the update tests: records that it ran, and from where, in
// "restarted.txt" of its current directory.
#include <windows.h>

#include <cstdio>

int main() {
  char path[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (FILE* f = std::fopen("restarted.txt", "wb")) {
    std::fputs(path, f);
    std::fclose(f);
  }
  return 0;
}
