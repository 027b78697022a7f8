// Reading a profile file once into a CProfileFile (profile_file.h), with the text the
// platform's profile functions would see in it.
#pragma once

#include <cstddef>
#include <string>

#include "common/profile_file.h"

namespace vanto {

// The text the profile functions work on for a file of these bytes: a file starting with a
// UTF-8 or UTF-16 byte order mark is read in that encoding, any other in the system code page,
// and what they hand back is in the system code page; bytes that do not survive that round
// trip come out as the platform makes them.
std::string ProfileTextFromFileBytes(const std::string& bytes);

// The whole file read once; an empty file when it cannot be opened or read. `fileSize`
// receives its size in bytes (0 then), the bound the readers of the system size buffers by.
CProfileFile ReadProfileFile(const std::string& path, std::size_t* fileSize = nullptr);

}  // namespace vanto
