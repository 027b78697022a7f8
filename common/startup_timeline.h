// The lobby's start-up timeline: when the environment names a file in VANTO_STARTUP_TIMELINE,
// each start-up step appends a line "<step>\t<milliseconds on the performance counter>" to it
// as it happens; without it nothing is measured or written. The start-up benchmark reads the
// file to show where the time goes.
#pragma once

namespace vanto {

enum class StartupStep {
  ProcessEntry,
  CrashGuard,
  SingleInstance,
  StoreLoaded,
  SkinLoaded,
  WindowCreated,
  FirstPaint,
  CatalogueAnswer,
  ListFilled,
  FirstListPaint,
};

// Name of a step as written to the file ("process-entry" ...).
const char* StartupStepName(StartupStep step);

// Records `step` the first time it is reached in this process.
void MarkStartup(StartupStep step);

}  // namespace vanto
