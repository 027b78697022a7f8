// The lobby's version, read by the code and by both resource scripts.
#pragma once

#define VANTO_VERSION_MAJOR 1
#define VANTO_VERSION_MINOR 0
#define VANTO_VERSION_PATCH 4
#define VANTO_VERSION_BUILD 8
#define VANTO_VERSION_TEXT "1.0.4.8"
// Written once into the registry on the first launch (older installers looked for it).
#define VANTO_FIRST_LAUNCH_VERSION_TEXT "1.0.4.6"

// The build also makes a second lobby from the same code stamped with the next build number:
// the "newer lobby" that the demo announces and the journey test updates to. Only its own
// version unit and resource script are compiled with these two definitions (the version as a
// bare number, as quotes do not survive the resource compiler's command line).
#ifdef VANTO_NEXT_VERSION
#define VANTO_VERSION_STRING_(x) #x
#define VANTO_VERSION_STRING(x) VANTO_VERSION_STRING_(x)
#undef VANTO_VERSION_BUILD
#define VANTO_VERSION_BUILD VANTO_NEXT_VERSION_BUILD
#undef VANTO_VERSION_TEXT
#define VANTO_VERSION_TEXT VANTO_VERSION_STRING(VANTO_NEXT_VERSION)
#endif
