/*
 * Both functions read the running executable's path into a MAX_PATH buffer.
 */
#include "common/program_folder.h"

#include <windows.h>
#include <shlwapi.h>

namespace vanto {

std::string ExecutablePath() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

std::string ExecutableFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  // Strip the file name, then end the folder with a backslash.
  PathRemoveFileSpecA(path);
  PathAddBackslashA(path);
  return path;
}

}  // namespace vanto
