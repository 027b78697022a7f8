// Hosts of the publisher's servers: built-in defaults, each overridable by the optional
// profile file "Servers.ini" of the program folder, section [Servers].
#pragma once

#include <string>

namespace vanto {

enum class Server {
  CatalogueMirror1,
  CatalogueMirror2,
  CatalogueMirror3,
  WebSite,
  Statistics,
  CrashServer1,
  CrashServer2,
};

// Key of `server` in Servers.ini ("CatalogueMirror1" ...).
const char* ServerKey(Server server);

// Scheme, host and optional port of `server`, without a trailing slash, for example
// "http://127.0.0.1:8080". Read from `folder` + "Servers.ini" (folder ends with a backslash);
// an empty or missing value gives the built-in default.
std::string GetServerBase(Server server, const std::string& folder);

// The same, read from the folder of the running executable.
std::string GetServerBase(Server server);

}  // namespace vanto
