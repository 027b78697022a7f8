#include "lobby/update/catalogue_check.h"

#include <process.h>

#include "common/atomic_file.h"
#include "common/profile_file_read.h"
#include "common/server_config.h"
#include "common/win_handles.h"
#include "lobby/update/built_in_key.h"
#include "lobby/update/catalogue_serial.h"
#include "lobby/update/version_key.h"

namespace vanto {

namespace {
// The catalogue read once: it has at least one section (what a list of its section names into
// a buffer of its size reports) and its announced version ([Version] "NewVTZoru", 1024-byte
// buffer). The file is read whole into memory and let go: the profile functions would keep
// every catalogue they parsed, thousands of games each, for the rest of the run.
struct CatalogueFacts {
  bool hasSections = false;
  std::string announced;
};

CatalogueFacts ReadCatalogueFacts(const std::string& path) {
  CatalogueFacts facts;
  std::size_t size = 0;
  const CProfileFile file = ReadProfileFile(path, &size);
  if (size == 0 || size > 64 * 1024 * 1024) return facts;
  facts.hasSections = !file.SectionNames().empty();
  facts.announced = file.GetString("Version", "NewVTZoru", 1024);
  return facts;
}

// A signature line is 88 characters; a larger answer is no signature (and is not kept).
const size_t kMaxSignatureFile = 4096;
const size_t kMaxCatalogueFile = 64 * 1024 * 1024;

int StopLargeSignature(void*, CAutoDownload* download) {
  DWORD received = 0;
  download->GetSizeInfo(nullptr, nullptr, &received);
  return received > kMaxSignatureFile;
}

bool Download(CAutoDownload& download, const std::string& url, const std::string& path,
              AutoDownloadCallback callback = nullptr) {
  download.Start(url.c_str(), path.c_str(), nullptr, callback);
  download.Run(true);
  bool complete = download.GetPhase() == kPhaseFinished;
  download.Reset();
  return complete;
}

// Whether the downloaded catalogue is believed; on acceptance `serial` is its serial.
bool IsTrusted(const std::string& catalogue, const std::string& signature,
               const CatalogueTrustSettings& trust, uint64_t* serial) {
  std::string bytes, signatureText;
  if (!ReadFileContents(catalogue, kMaxCatalogueFile, &bytes) ||
      !ReadFileContents(signature, kMaxSignatureFile, &signatureText))
    return false;
  CatalogueTrustState state;
  state.publicKey = trust.publicKey;
  state.hasAcceptedSerial = ReadAcceptedSerial(trust.registryKey, &state.acceptedSerial);
  state.today = trust.today.year ? trust.today : TodayUtc();
  return JudgeCatalogue(bytes, signatureText, state, serial) == CatalogueTrust::kAccepted;
}
}  // namespace

CatalogueTrustSettings CatalogueTrustSettings::BuiltIn(const std::string& registryKey) {
  CatalogueTrustSettings trust;
  trust.signatureRequired = HasBuiltInPublisherKey();
  trust.publicKey = BuiltInPublisherKey();
  trust.registryKey = registryKey;
  return trust;
}

CatalogueDate TodayUtc() {
  SYSTEMTIME now{};
  ::GetSystemTime(&now);
  CatalogueDate today;
  today.year = now.wYear;
  today.month = now.wMonth;
  today.day = now.wDay;
  return today;
}

std::vector<std::string> CatalogueMirrorUrls(const std::string& folder) {
  return {GetServerBase(Server::CatalogueMirror1, folder) + kCataloguePath,
          GetServerBase(Server::CatalogueMirror2, folder) + kCataloguePath,
          GetServerBase(Server::CatalogueMirror3, folder) + kCataloguePath};
}

bool IsValidCatalogue(const std::string& path) {
  const CatalogueFacts facts = ReadCatalogueFacts(path);
  return facts.hasSections && !facts.announced.empty();
}

bool CheckCatalogueVersion(const std::string& catalogue, const std::string& own,
                           CatalogueVersion* version) {
  const CatalogueFacts facts = ReadCatalogueFacts(catalogue);
  if (!facts.hasSections || facts.announced.empty()) return false;
  if (version) {
    version->announced = facts.announced;
    version->announcedKey = MakeVersionKey(facts.announced);
  }
  return IsUpdateNeeded(own, facts.announced);
}

UINT RunCatalogueDownload(const std::string& folder, const std::vector<std::string>& mirrors,
                          const std::string& ownVersion, const CatalogueTrustSettings& trust,
                          CAutoDownload& download, CatalogueVersion* version,
                          const std::atomic<bool>* stop) {
  std::string base = folder;
  if (base.empty() || base.back() != '\\') base += '\\';
  ::CreateDirectoryA(base.c_str(), nullptr);
  const std::string temporary = base + "VTConfig.ini.vt";
  const std::string temporarySignature = base + "VTConfig.ini.sig.vt";
  const std::string catalogue = base + "VTConfig.ini";
  const std::string signature = catalogue + kSignatureSuffix;
  auto removeTemporaries = [&] {
    ::DeleteFileA(temporary.c_str());
    ::DeleteFileA(temporarySignature.c_str());
  };
  download.SetMaxBytes(kMaxCatalogueBytes);
  for (const std::string& url : mirrors) {
    if (stop && *stop) break;
    if (!Download(download, url, temporary)) {
      removeTemporaries();
      continue;
    }
    // A catalogue nobody vouches for is no better than a failed download: try the next mirror.
    uint64_t serial = 0;
    if (trust.signatureRequired &&
        (!Download(download, url + kSignatureSuffix, temporarySignature, StopLargeSignature) ||
         !IsTrusted(temporary, temporarySignature, trust, &serial))) {
      removeTemporaries();
      continue;
    }
    // An error page served as the catalogue ends the search: the old catalogue stays. The
    // new files take the old ones' places each in one step (a copy over one would leave it cut
    // short on a full disk).
    bool installed = IsValidCatalogue(temporary) && MoveFileOver(temporary, catalogue).ok &&
                     (!trust.signatureRequired || MoveFileOver(temporarySignature, signature).ok);
    removeTemporaries();
    if (!installed) return kMsgCatalogueDownloadFailed;
    if (trust.signatureRequired) RaiseAcceptedSerial(trust.registryKey, serial);
    return CheckCatalogueVersion(catalogue, ownVersion, version) ? kMsgUpdateNeeded
                                                                 : kMsgCatalogueCurrent;
  }
  removeTemporaries();
  return kMsgCatalogueDownloadFailed;
}

CCatalogueWorker::~CCatalogueWorker() {
  m_stop = true;
  m_download.Cancel();
  Wait();
}

bool CCatalogueWorker::Start(HWND window, const std::string& folder,
                             const std::vector<std::string>& mirrors, const std::string& ownVersion,
                             const CatalogueTrustSettings& trust) {
  if (m_thread) return false;
  m_window = window;
  m_folder = folder;
  m_mirrors = mirrors;
  m_ownVersion = ownVersion;
  m_trust = trust;
  unsigned id = 0;
  uintptr_t thread = _beginthreadex(nullptr, 0, &CCatalogueWorker::ThreadMain, this, 0, &id);
  m_thread = reinterpret_cast<HANDLE>(thread);
  return m_thread != nullptr;
}

bool CCatalogueWorker::Wait() {
  if (!m_thread) return false;
  // The worker may be inside SendMessageA to a window of this thread: keep handling sent
  // messages while waiting, or both threads would wait for each other.
  for (;;) {
    DWORD woken = ::MsgWaitForMultipleObjects(1, &m_thread, FALSE, INFINITE, QS_SENDMESSAGE);
    if (woken != WAIT_OBJECT_0 + 1) break;
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  ::CloseHandle(m_thread);
  m_thread = nullptr;
  return true;
}

unsigned __stdcall CCatalogueWorker::ThreadMain(void* context) {
  auto* self = static_cast<CCatalogueWorker*>(context);
  try {
    UINT message = RunCatalogueDownload(self->m_folder, self->m_mirrors, self->m_ownVersion,
                                        self->m_trust, self->m_download, &self->m_version,
                                        &self->m_stop);
    if (!self->m_stop) ::SendMessageA(self->m_window, message, 0, 0);
  } catch (...) {
  }
  return 0;
}

}  // namespace vanto
