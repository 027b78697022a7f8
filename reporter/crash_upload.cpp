#include "reporter/crash_upload.h"

#include "common/server_config.h"
#include "reporter/upload_rules.h"
#include "reporter/w3client.h"

namespace vanto {

std::string CrashServerUrl(int codePage, const std::string& programFolder) {
  // The Vietnamese servers take the reports under /crash/; only scheme, host and port are used.
  Server server = codePage == 1258 ? Server::CrashServer2 : Server::CrashServer1;
  std::string base = programFolder.empty() ? GetServerBase(server) : GetServerBase(server, programFolder);
  return base + (codePage == 1258 ? "/crash/" : "/");
}

int UploadCrashReport(const CrashUploadRequest& request) {
  std::string path = CrashUploadPath(request.smallInfo, request.attachText, request.version);
  W3Client client;
  client.SetTimeout(request.timeoutMs);
  int bugNumber = -1;
  if (client.ConnectUrl(CrashServerUrl(request.codePage, request.programFolder), "", "", "Mozilla/4.0 (compatible; )")) {
    client.ClearPostArguments();
    client.AddPostArgument("f[]", request.archivePath, true);
    if (client.Request(path, W3Client::kPostMultipart)) {
      char answer[1024];
      unsigned long n = client.Response(answer, sizeof(answer) - 1);
      bugNumber = ParseBugNumber(std::string(answer, n));
    }
  }
  client.Close();
  return bugNumber;
}

DWORD WINAPI CrashUploadThreadProc(LPVOID parameter) {
  auto* job = static_cast<CrashUploadJob*>(parameter);
  try {
    InterlockedExchange(&job->bugNumber, UploadCrashReport(job->request));
  } catch (...) {
    // Out of memory while building the body: the upload failed, the thread still ends cleanly.
  }
  return 0;
}

}  // namespace vanto
