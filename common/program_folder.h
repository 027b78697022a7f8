// The program folder: the folder of the running executable, with a trailing backslash.
#pragma once

#include <string>

namespace vanto {

// Full path of the running executable.
std::string ExecutablePath();

// Folder of the running executable with a trailing backslash.
std::string ExecutableFolder();

}  // namespace vanto
