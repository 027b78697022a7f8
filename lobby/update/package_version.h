// The version a lobby executable carries in its version resource, and the version of the
// lobby inside an update package (checked before anything of the present lobby is touched).
#pragma once

#include <string>

namespace vanto {

// "a.b.c.d" of the file version in the executable's version resource; empty when it has none.
std::string ReadFileVersion(const std::string& path);

// The file version of the package's "VantoGame.exe" (its name matched ignoring case), read from
// a copy in the temporary folder that is deleted again; empty when there is none.
std::string PackageLobbyVersion(const std::string& package);

}  // namespace vanto
