// libsodium is initialised once per process before its first use: the initialisation picks
// the fastest implementations for the processor and is safe to ask for from any thread.
#pragma once

namespace vanto {

// True when libsodium can be used.
bool SodiumReady();

}  // namespace vanto
