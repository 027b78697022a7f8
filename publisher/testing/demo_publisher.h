// Signing as the demo publisher (tools/demo-publisher.key) in the Windows tests that run the
// real lobby, which trusts the demo key unless built with another one. The tests find the
// repository through VANTO_SOURCE_DIR (set for every test by vanto_add_test).
#pragma once

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "lobby/update/built_in_key.h"
#include "publisher/publisher_keys.h"

namespace vanto {
namespace test {

inline PublisherSeed DemoPublisherSeed() {
  std::string path = std::getenv("VANTO_SOURCE_DIR") ? std::getenv("VANTO_SOURCE_DIR") : "";
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  std::ifstream in(path + "/tools/demo-publisher.key", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  PublisherSeed seed{};
  ParseSeed(text.str(), &seed);
  return seed;
}

// The signature file the demo publisher serves beside `catalogue`.
inline std::string DemoSignature(const std::string& catalogue) {
  return SignCatalogue(catalogue, DemoPublisherSeed());
}

// Serves `catalogue`, signed by the demo publisher, on mirror `mirror` (1 to 3) of the local
// publisher server whose root is `root` (as Wine sees it, with a trailing backslash).
inline void ServeSignedCatalogue(const std::string& root, int mirror, const std::string& catalogue) {
  const std::string folder = root + "mirror" + std::to_string(mirror);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::CreateDirectoryA((folder + "\\plmtest").c_str(), nullptr);
  ::CreateDirectoryA((folder + "\\plmtest\\VantoGame").c_str(), nullptr);
  std::ofstream(folder + "\\plmtest\\VantoGame\\VTConfig.ini", std::ios::binary) << catalogue;
  std::ofstream(folder + "\\plmtest\\VantoGame\\VTConfig.ini.sig", std::ios::binary) << DemoSignature(catalogue);
}

// False when the lobby was built with a publisher key of its own: then nothing signed here is
// believed by it.
inline bool LobbyTrustsDemoKey() {
  return !HasBuiltInPublisherKey() || BuiltInPublisherKey() == PublicKeyOfSeed(DemoPublisherSeed());
}

// The real lobby keeps the highest catalogue serial it accepted; a test that serves serial 1
// makes it forget what another test's lobby accepted.
inline void ForgetAcceptedSerial() {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Halvex\\VantoLobby", 0, KEY_SET_VALUE, &key) ==
      ERROR_SUCCESS) {
    ::RegDeleteValueA(key, "CatalogueSerial");
    ::RegCloseKey(key);
  }
}

}  // namespace test
}  // namespace vanto
