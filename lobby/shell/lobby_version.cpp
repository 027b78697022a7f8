// The lobby's version. Compiled into each lobby executable of its own (not into the shell
// library), so that the build's "next version" lobby differs from the shipped one only here
// and in its resource script.
#include "common/version.h"
#include "lobby/shell/lobby_app.h"

namespace vanto {

const char* const kLobbyVersion = VANTO_VERSION_TEXT;

}  // namespace vanto
