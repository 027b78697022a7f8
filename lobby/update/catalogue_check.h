// The start-up catalogue download and version check: fetch "VTConfig.ini" from the first
// catalogue mirror that delivers it, install it, and tell the main window whether the lobby is
// current, needs an update, or got no catalogue. A lobby built with a publisher key believes
// only a catalogue whose signature ("VTConfig.ini.sig" beside it on the mirror) holds and whose
// serial and expiry date pass (catalogue_trust.h); it keeps the signature beside the catalogue.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "lobby/update/auto_download.h"
#include "lobby/update/catalogue_trust.h"

namespace vanto {

// Answers sent to the main window.
constexpr UINT kMsgCatalogueCurrent = WM_USER + 20483;         // 21507
constexpr UINT kMsgUpdateNeeded = WM_USER + 20484;             // 21508
constexpr UINT kMsgUpdateFailed = WM_USER + 20486;             // 21510
constexpr UINT kMsgCatalogueDownloadFailed = WM_USER + 20488;  // 21512

constexpr const char kCataloguePath[] = "/plmtest/VantoGame/VTConfig.ini";
// A catalogue is a few kilobytes; a mirror that sends more than this is broken.
constexpr unsigned long long kMaxCatalogueBytes = 8ull * 1024 * 1024;

constexpr const char kSignatureSuffix[] = ".sig";

// How a downloaded catalogue is judged.
struct CatalogueTrustSettings {
  bool signatureRequired = false;  // false: the unsigned catalogues of a lobby built without key
  PublisherPublicKey publicKey{};
  std::string registryKey;  // under HKEY_LOCAL_MACHINE: where CatalogueSerial is kept
  CatalogueDate today;      // year 0: today's date (UTC)

  // The lobby's own: the key compiled in, the lobby's registry key.
  static CatalogueTrustSettings BuiltIn(const std::string& registryKey);
};

// Today's date in UTC.
CatalogueDate TodayUtc();

// The three mirror URLs, from the catalogue mirror hosts of Servers.ini in `folder`.
std::vector<std::string> CatalogueMirrorUrls(const std::string& folder);

// What the version check read from the installed catalogue.
struct CatalogueVersion {
  std::string announced;     // raw [Version] NewVTZoru
  std::string announcedKey;  // its version key
};

// True when the catalogue file can be read, is not empty, has a section and a non-empty
// [Version] NewVTZoru.
bool IsValidCatalogue(const std::string& path);

// Version check on the installed catalogue against the lobby's version `own`.
bool CheckCatalogueVersion(const std::string& catalogue, const std::string& own,
                           CatalogueVersion* version);

// The mirror loop, run on the worker: returns the message to send. `folder` is the program
// folder with its trailing backslash. When `stop` becomes true no further mirror is tried.
// A catalogue that is not believed (its signature, serial or expiry) counts as a failed
// download: the next mirror is tried.
UINT RunCatalogueDownload(const std::string& folder, const std::vector<std::string>& mirrors,
                          const std::string& ownVersion, const CatalogueTrustSettings& trust,
                          CAutoDownload& download, CatalogueVersion* version,
                          const std::atomic<bool>* stop = nullptr);

// One worker per lobby start: runs RunCatalogueDownload and sends its answer to `window` with
// SendMessageA. Destroying the worker cancels the download and waits for the thread, handling
// the messages sent to this thread meanwhile.
class CCatalogueWorker {
 public:
  CCatalogueWorker() = default;
  ~CCatalogueWorker();
  CCatalogueWorker(const CCatalogueWorker&) = delete;
  CCatalogueWorker& operator=(const CCatalogueWorker&) = delete;

  bool Start(HWND window, const std::string& folder, const std::vector<std::string>& mirrors,
             const std::string& ownVersion, const CatalogueTrustSettings& trust);
  // Blocks until the worker has ended (handling sent messages); true when it had started.
  bool Wait();
  const CatalogueVersion& Version() const { return m_version; }

 private:
  static unsigned __stdcall ThreadMain(void* self);

  HWND m_window = nullptr;
  std::string m_folder;
  std::vector<std::string> m_mirrors;
  std::string m_ownVersion;
  CatalogueTrustSettings m_trust;
  CAutoDownload m_download;
  CatalogueVersion m_version;
  HANDLE m_thread = nullptr;
  std::atomic<bool> m_stop{false};
};

}  // namespace vanto
