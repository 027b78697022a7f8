/*
 * Holds the compiled-in publisher key text and decodes it into the 32-byte key on request.
 */
#include "lobby/update/built_in_key.h"

#include "lobby/update/publisher_key_config.h"

namespace vanto {

bool HasBuiltInPublisherKey() { return VANTO_PUBLISHER_KEY_TEXT[0] != '\0'; }

PublisherPublicKey BuiltInPublisherKey() {
  PublisherPublicKey key{};
  ParsePublicKey(VANTO_PUBLISHER_KEY_TEXT, &key);
  return key;
}

}  // namespace vanto
