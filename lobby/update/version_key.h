// Version keys: a version text made comparable as plain text.
#pragma once

#include <string>

namespace vanto {

// "%05d.%05d.%05d.%05d" of the first four dot-separated numbers of `version`. Missing fields
// are added as 0 at the front ("4.8" reads as 0.0.4.8); empty pieces between dots are dropped;
// each field takes its leading decimal digits (none give 0).
std::string MakeVersionKey(const std::string& version);

// True when the lobby of version `own` is older than the `announced` one: the keys compared
// byte by byte as text.
bool IsUpdateNeeded(const std::string& own, const std::string& announced);

}  // namespace vanto
