// Figures of the downloader and the unpacking, each beside a reference measured in the same
// run: a bare WinINet loop reading the same file in the same 10240-byte blocks (and, measured
// by update_benchmark.py outside Wine, curl and unzip). With an https URL of the same file the
// downloads are measured over HTTPS too, beside the HTTP figures.
//   update_benchmark.exe <url> <download folder> <package> <unpack folder> [<https url>]
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <string>

#include "lobby/update/auto_download.h"
#include "lobby/update/package_unpack.h"

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return now;
}

double FileMegabytes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (double(data.nFileSizeHigh) * 4294967296.0 + data.nFileSizeLow) / (1024.0 * 1024.0);
}

// The reference: what any client reading 10240-byte blocks into a C stream does.
void CALLBACK IgnoreStatus(HINTERNET, DWORD_PTR, DWORD, LPVOID, DWORD) {}

bool BareWinInet(const std::string& url, const std::string& path, bool statusCallback) {
  URL_COMPONENTSA parts = {};
  char host[260] = "", object[2084] = "";
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof(host);
  parts.lpszUrlPath = object;
  parts.dwUrlPathLength = sizeof(object);
  if (!::InternetCrackUrlA(url.c_str(), 0, 0, &parts)) return false;
  HINTERNET session = ::InternetOpenA("Bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (statusCallback) ::InternetSetStatusCallbackA(session, IgnoreStatus);
  const DWORD_PTR context = statusCallback ? 1 : 0;
  HINTERNET connection = ::InternetConnectA(session, host, parts.nPort, nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, context);
  const char* accept[] = {"*/*", nullptr};
  const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0;
  HINTERNET request = ::HttpOpenRequestA(connection, nullptr, object, nullptr, nullptr, accept,
                                         INTERNET_FLAG_RELOAD | secure, context);
  bool ok = request && ::HttpSendRequestA(request, nullptr, 0, nullptr, 0);
  FILE* file = std::fopen(path.c_str(), "wb");
  char block[10240];
  DWORD read = 0;
  while (ok && file && ::InternetReadFile(request, block, sizeof(block), &read) && read)
    std::fwrite(block, 1, read, file);
  if (file) std::fclose(file);
  ::InternetCloseHandle(request);
  ::InternetCloseHandle(connection);
  ::InternetCloseHandle(session);
  return ok && file;
}

// Best of four rounds of each client on `url`, alternated so that neither always runs on a
// warmer machine; prints one line per client. False when a download fails.
bool MeasureDownloads(const char* scheme, const std::string& url, const std::string& folder) {
  const std::string mine = folder + "\\autodownload.bin", bare = folder + "\\wininet.bin";
  double bestMine = 1e9, bestBare = 1e9, bestCallback = 1e9, megabytes = 0;
  for (int round = 0; round < 4; ++round) {
    LARGE_INTEGER start = Now();
    vanto::CAutoDownload download;
    download.Start(url.c_str(), mine.c_str(), nullptr, nullptr);
    download.Run(true);
    double took = Seconds(start, Now());
    if (download.GetStatus() != vanto::kDownloadComplete) {
      std::printf("%s: CAutoDownload failed with status %d (error %lu)\n", scheme,
                  download.GetStatus(), download.GetInternetError());
      return false;
    }
    megabytes = FileMegabytes(mine);
    if (took < bestMine) bestMine = took;
    start = Now();
    if (!BareWinInet(url, bare, false)) {
      std::printf("%s: bare WinINet loop failed\n", scheme);
      return false;
    }
    took = Seconds(start, Now());
    if (took < bestBare) bestBare = took;
    start = Now();
    BareWinInet(url, bare, true);
    took = Seconds(start, Now());
    if (took < bestCallback) bestCallback = took;
  }
  std::printf("download %.1f MB over %s: CAutoDownload %.1f MB/s, bare WinINet loop %.1f MB/s, ratio %.2f\n",
              megabytes, scheme, megabytes / bestMine, megabytes / bestBare, bestBare / bestMine);
  // Where a gap comes from: the same bare loop with a status callback registered (every read
  // then reports its events).
  std::printf("download %.1f MB over %s: bare WinINet loop with a status callback %.1f MB/s\n",
              megabytes, scheme, megabytes / bestCallback);
  ::DeleteFileA(mine.c_str());
  ::DeleteFileA(bare.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: update_benchmark url download-folder package unpack-folder [https-url]\n");
    return 2;
  }
  const std::string url = argv[1], folder = argv[2], package = argv[3], unpack = argv[4];
  if (!MeasureDownloads("HTTP", url, folder)) return 1;
  if (argc > 5 && !MeasureDownloads("HTTPS", argv[5], folder)) return 1;

  const double packageMegabytes = FileMegabytes(package);
  double took = 1e9;
  for (int round = 0; round < 2; ++round) {  // best of two, as for unzip
    LARGE_INTEGER start = Now();
    if (!vanto::UnpackPackage(package, unpack)) {
      std::printf("unpack failed\n");
      return 1;
    }
    double seconds = Seconds(start, Now());
    if (seconds < took) took = seconds;
  }
  std::printf("unpack %.1f MB package: libzip %.1f MB/s (%.2f s)\n", packageMegabytes,
              packageMegabytes / took, took);
  return 0;
}
