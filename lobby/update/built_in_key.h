// The publisher's public key compiled into the lobby (CMake cache variable VANTO_PUBLISHER_KEY).
#pragma once

#include "lobby/update/catalogue_signature.h"

namespace vanto {

// False in a lobby built with VANTO_PUBLISHER_KEY=none, which believes unsigned catalogues.
bool HasBuiltInPublisherKey();
PublisherPublicKey BuiltInPublisherKey();

}  // namespace vanto
