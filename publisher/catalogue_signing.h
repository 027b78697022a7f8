// What the publisher's tool checks before it signs a catalogue, and the one edit it makes to a
// catalogue (no Win32).
#pragma once

#include <string>
#include <vector>

#include "lobby/update/catalogue_trust.h"

namespace vanto {

// Why `catalogue` must not be signed on `today` (UTC); empty when it may be:
//  - no [Version] NewVTZoru (the lobby would not take the file for a catalogue);
//  - no decimal [Version] CatalogueSerial;
//  - a CatalogueExpires that is no date, or that has passed;
//  - package mirrors (NewVTZoruUrl1 to 3) without a NewVTZoruSha256 of 64 hexadecimal digits,
//    or a NewVTZoruSha256 that is not one.
std::vector<std::string> SigningProblems(const std::string& catalogue, const CatalogueDate& today);

// `file` with `key` of `section` set to `value`: the first such entry is rewritten in place; a
// missing key is added after the section's last entry, a missing section at the end. Every
// other byte stays as it was; new lines take the file's line ends (CR LF when it has any).
std::string SetProfileValue(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& value);


}  // namespace vanto
