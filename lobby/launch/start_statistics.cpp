/*
 * Builds the statistics address for a game start and requests it once from a worker thread,
 * ignoring the reply and any failure.
 */
#include "lobby/launch/start_statistics.h"

#include <windows.h>
#include <wininet.h>

#include <cstdio>

#include "common/server_config.h"

namespace vanto {

int StatButtonParam = 0;

std::string StartStatisticsUrl(const std::string& base, int buttonParam) {
  char url[2085] = "";
  std::snprintf(url, sizeof(url), "%s/stat.html?BtnParam=%d&gametype=plm", base.c_str(), buttonParam);
  return url;
}

unsigned __stdcall SendStartStatistics(void* param) {
  try {
    // The button parameter travels in the pointer value itself; for example, 3 is cast to INT_PTR
    // by the caller and back here.
    const int buttonParam = static_cast<int>(reinterpret_cast<INT_PTR>(param));
    const std::string url = StartStatisticsUrl(GetServerBase(Server::Statistics), buttonParam);
    HINTERNET session = ::InternetOpenA("HttpClient", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session) return 0;
    HINTERNET request = ::InternetOpenUrlA(session, url.c_str(), nullptr, 0,
                                           INTERNET_FLAG_TRANSFER_ASCII, 1);
    if (request) ::InternetCloseHandle(request);
    ::InternetCloseHandle(session);
  } catch (...) {
  }
  return 0;
}

}  // namespace vanto
