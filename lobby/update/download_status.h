// Status codes and transfer arithmetic of the file downloader (no Win32).
#pragma once

#include <cstdint>

namespace vanto {

enum DownloadStatus {
  kDownloadAccepted = 1,          // Start accepted the URL
  kDownloadRejected = 2,          // Start rejected the URL or path
  kDownloadThreadCreated = 3,
  kDownloadResolving = 4,
  kDownloadResolved = 5,
  kDownloadConnecting = 6,
  kDownloadConnected = 7,
  kDownloadRedirected = 8,
  kDownloadStatusOk = 9,          // server answered 200; size is read next
  kDownloadTransferring = 10,     // repeated for every block
  kDownloadComplete = 11,
  kDownloadCancelled = 12,
  kDownloadTimedOut = 13,
  kDownloadFileFailed = 14,
  kDownloadOpenFailed = 15,
  kDownloadCallbackFailed = 16,
  kDownloadConnectFailed = 17,
  kDownloadOpenRequestFailed = 18,
  kDownloadSendFailed = 19,
  kDownloadQueryStatusFailed = 20,
  kDownloadProxyAuthRequired = 21,
  kDownloadAuthRequired = 22,
  kDownloadHttpError = 23,
  kDownloadReadFailed = 24,
  kDownloadTooLarge = 25,         // the body is larger than the owner allows (SetMaxBytes)
};

enum DownloadPhase {
  kPhaseStarting = 0,
  kPhaseWorking = 1,
  kPhaseFinished = 2,
  kPhaseFailed = 3,
};

// 0-2 starting, 3-10 working, 11 finished, 12 and above failed.
int PhaseOfStatus(int status);

// Status that ends a transfer for an HTTP answer (0 when the answer is 200).
int StatusForHttpAnswer(long httpStatus);

// Speed in bytes per second and remaining milliseconds after `received` of `total` bytes in
// `elapsedMs`. Both stay unchanged while no time has passed or the speed is 0.
void UpdateTransferRate(uint32_t total, uint32_t received, uint32_t elapsedMs, int* speed,
                        int* remaining);

// Progress of `received` of `total` bytes in percent, truncated (the progress bar) and rounded
// to the nearest integer (the label); 0 while the total is unknown, never above 100.
int TruncatedPercent(uint32_t total, uint32_t received);
int RoundedPercent(uint32_t total, uint32_t received);

}  // namespace vanto
