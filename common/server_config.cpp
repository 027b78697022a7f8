/*
 * Each Server value indexes one table of Servers.ini key and built-in default, so the rows must
 * keep the enum's order. GetServerBase reads the file again on every call and trims the value
 * before falling back to the default.
 */
#include "common/server_config.h"

#include "common/profile_file_read.h"
#include "common/program_folder.h"
#include "server_defaults.h"

namespace vanto {

namespace {
struct ServerEntry {
  const char* key;
  const char* defaultBase;
};

const ServerEntry kServers[] = {
    {"CatalogueMirror1", VANTO_DEFAULT_CATALOGUE_MIRROR1},
    {"CatalogueMirror2", VANTO_DEFAULT_CATALOGUE_MIRROR2},
    {"CatalogueMirror3", VANTO_DEFAULT_CATALOGUE_MIRROR3},
    {"WebSite", VANTO_DEFAULT_WEB_SITE},
    {"Statistics", VANTO_DEFAULT_STATISTICS},
    {"CrashServer1", VANTO_DEFAULT_CRASH_SERVER1},
    {"CrashServer2", VANTO_DEFAULT_CRASH_SERVER2},
};
}  // namespace

const char* ServerKey(Server server) { return kServers[static_cast<int>(server)].key; }

std::string GetServerBase(Server server, const std::string& folder) {
  const ServerEntry& entry = kServers[static_cast<int>(server)];
  std::string base = ReadProfileFile(folder + "Servers.ini").GetString("Servers", entry.key, 260);
  // Blanks around the value are a typing slip, not part of a host.
  while (!base.empty() && (base.back() == ' ' || base.back() == '\t' || base.back() == '/')) base.pop_back();
  while (!base.empty() && (base.front() == ' ' || base.front() == '\t')) base.erase(0, 1);
  // A value of nothing but blanks or slashes also trims to empty and takes the default.
  if (base.empty()) base = entry.defaultBase;
  return base;
}

std::string GetServerBase(Server server) { return GetServerBase(server, ExecutableFolder()); }

}  // namespace vanto
