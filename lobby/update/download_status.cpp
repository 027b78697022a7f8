/*
 * Pure functions with no shared state: they map the downloader's numeric statuses to phases, map
 * HTTP answers to ending statuses, and derive speed, remaining time and percentages from byte
 * counts.
 */
#include "lobby/update/download_status.h"

namespace vanto {

int PhaseOfStatus(int status) {
  // The ranges follow the enum order: 0, 1 and 2 count as starting, so a rejected URL (2) does not
  // read as failed, and anything from 12 up is failed.
  if (status <= 2) return kPhaseStarting;
  if (status <= 10) return kPhaseWorking;
  if (status == 11) return kPhaseFinished;
  return kPhaseFailed;
}

int StatusForHttpAnswer(long httpStatus) {
  if (httpStatus == 407) return kDownloadProxyAuthRequired;
  if (httpStatus == 401) return kDownloadAuthRequired;
  if (httpStatus != 200) return kDownloadHttpError;
  return 0;
}

void UpdateTransferRate(uint32_t total, uint32_t received, uint32_t elapsedMs, int* speed,
                        int* remaining) {
  if (elapsedMs == 0) return;
  double bytesPerSecond = double(received) * 1000.0 / double(elapsedMs);
  if (bytesPerSecond < 1.0) return;
  // Estimated total time minus elapsed time: 50000 of 100000 bytes in 2000 ms gives 25000 B/s and
  // 4000 − 2000 = 2000 ms left. An unknown total of 0 goes negative and is shown as 0.
  double left = double(total) * 1000.0 / bytesPerSecond - double(elapsedMs);
  *speed = bytesPerSecond > 2147483647.0 ? 2147483647 : int(bytesPerSecond);
  *remaining = left <= 0 ? 0 : (left > 2147483647.0 ? 2147483647 : int(left));
}

// 64-bit products: received × 100 leaves 32 bits above 42 MB.
int TruncatedPercent(uint32_t total, uint32_t received) {
  if (total == 0) return 0;
  uint64_t percent = uint64_t(received) * 100 / total;
  return percent > 100 ? 100 : int(percent);
}

int RoundedPercent(uint32_t total, uint32_t received) {
  if (total == 0) return 0;
  // Adding half the total rounds to the nearest percent: 2 of 3 gives (200 + 1) / 3 = 67, where
  // TruncatedPercent gives 66.
  uint64_t percent = (uint64_t(received) * 100 + total / 2) / total;
  return percent > 100 ? 100 : int(percent);
}

}  // namespace vanto
