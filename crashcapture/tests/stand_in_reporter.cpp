// Stands in for Tellback.exe: records its own path, its command line, current folder and the
// hand-off variables into the file named by VANTO_REPORTER_RECORD, then ends.
#include <windows.h>

#include <cstdio>

int main() {
  char path[MAX_PATH] = {};
  if (!::GetEnvironmentVariableA("VANTO_REPORTER_RECORD", path, MAX_PATH)) return 1;
  static const char* const kVariables[] = {
      "KXTellback_SmallInfo", "KXTellback_BigInfo",    "KXTellback_DumpFile",
      "KXTellback_Title",     "KXTellback_AttachResource", "KXTellback_DisableSend",
      "KXTellback_UserInfo"};
  char folder[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, folder);
  char image[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, image, MAX_PATH);
  // Written under another name first, so the test never reads half a record.
  char partial[MAX_PATH + 8];
  std::snprintf(partial, sizeof(partial), "%s.part", path);
  FILE* file = std::fopen(partial, "wb");
  if (!file) return 1;
  std::fprintf(file, "image=%s\n", image);
  std::fprintf(file, "commandline=%s\n", ::GetCommandLineA());
  std::fprintf(file, "folder=%s\n", folder);
  for (const char* name : kVariables) {
    char value[1024] = {};
    ::SetLastError(0);
    DWORD length = ::GetEnvironmentVariableA(name, value, sizeof(value));
    bool unset = length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND;
    std::fprintf(file, "%s=%s\n", name, unset ? "<unset>" : value);
  }
  std::fclose(file);
  ::MoveFileExA(partial, path, MOVEFILE_REPLACE_EXISTING);
  return 0;
}
