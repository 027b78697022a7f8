// The lobby's version, read by the code and by both resource scripts.
#pragma once

#define VANTO_VERSION_MAJOR 1
#define VANTO_VERSION_MINOR 0
#define VANTO_VERSION_PATCH 4
#define VANTO_VERSION_BUILD 8
#define VANTO_VERSION_TEXT "1.0.4.8"
// Written once into the registry on the first launch (older installers looked for it).
#define VANTO_FIRST_LAUNCH_VERSION_TEXT "1.0.4.6"
