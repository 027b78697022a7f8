// Reading and editing a profile (ini) file held in memory, the way the profile functions read
// it (no Win32): the catalogue's signature covers its exact bytes, so the values it vouches for
// are read from those bytes, not from the file again.
#pragma once

#include <string>

namespace vanto {

// Value of `key` in `section`: the first section of that name and its first entry of that key
// (both compared ignoring ASCII case; ";" starts a comment line), blanks around the value
// removed, and one pair of enclosing quotes. False when there is no such entry.
bool FindProfileValue(const std::string& file, const std::string& section, const std::string& key,
                      std::string* value);

// `file` with `key` of `section` set to `value`: the first such entry is rewritten in place; a
// missing key is added after the section's last entry, a missing section at the end. Every
// other byte stays as it was; new lines take the file's line ends (CR LF when it has any).
std::string SetProfileValue(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& value);

}  // namespace vanto
