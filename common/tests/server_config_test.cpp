// Server hosts come from Servers.ini beside the program, each falling back to its default.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/server_config.h"
#include "server_defaults.h"

using vanto::GetServerBase;
using vanto::Server;

// Checks GetServerBase against a Servers.ini in a temporary folder. With no file, a server gets
// its default. With a file, a value loses surrounding spaces and a trailing slash, and an empty
// value or a missing key falls back to the default. ServerKey returns a server's key name.
TEST(ServerConfig, ReadsServersIniWithDefaults) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The process id in the folder name keeps test runs that happen at the same time from sharing
  // one file.
  std::string folder = std::string(temp) + "vanto_servers_" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  // No Servers.ini exists yet, so this checks the fallback before any file is written.
  EXPECT_EQ(GetServerBase(Server::CrashServer1, folder), VANTO_DEFAULT_CRASH_SERVER1);

  FILE* f = std::fopen((folder + "Servers.ini").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // CatalogueMirror1 tests the trailing slash and Statistics tests the spaces. CrashServer2 is
  // present but empty, and WebSite is absent.
  std::fputs("[Servers]\r\nCatalogueMirror1=http://127.0.0.1:8001/\r\nStatistics= http://127.0.0.1:9 \r\n"
             "CrashServer2=\r\n", f);
  std::fclose(f);
  EXPECT_EQ(GetServerBase(Server::CatalogueMirror1, folder), "http://127.0.0.1:8001");
  EXPECT_EQ(GetServerBase(Server::Statistics, folder), "http://127.0.0.1:9");
  EXPECT_EQ(GetServerBase(Server::CrashServer2, folder), VANTO_DEFAULT_CRASH_SERVER2);
  EXPECT_EQ(GetServerBase(Server::WebSite, folder), VANTO_DEFAULT_WEB_SITE);
  EXPECT_STREQ(vanto::ServerKey(Server::CatalogueMirror3), "CatalogueMirror3");
  DeleteFileA((folder + "Servers.ini").c_str());
  RemoveDirectoryA(folder.c_str());
}
