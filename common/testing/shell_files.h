// Whole-folder copies and removals for the Windows tests, through the shell as the programs do.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace vanto {
namespace test_files {

// FO_COPY `from` to `to`, or FO_DELETE `from` (with `to` empty), silently and without asking.
inline void ShellOperation(UINT func, const std::string& from, const std::string& to = "") {
  const std::string source = from + '\0' + '\0';
  const std::string target = to + '\0' + '\0';
  SHFILEOPSTRUCTA operation{};
  operation.wFunc = func;
  operation.pFrom = source.c_str();
  operation.pTo = to.empty() ? nullptr : target.c_str();
  operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT | FOF_NOCONFIRMMKDIR;
  ::SHFileOperationA(&operation);
}

}  // namespace test_files
}  // namespace vanto
