/*
 * sodium_init runs on the first call only; later calls return its stored result.
 */
#include "lobby/update/sodium_ready.h"

#include <sodium/core.h>

namespace vanto {

bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace vanto
