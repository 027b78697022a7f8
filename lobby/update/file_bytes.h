// Whole small files read into memory (the catalogue and its signature are checked as bytes).
#pragma once

#include <cstddef>
#include <string>

namespace vanto {

// False when the file cannot be read or is larger than `limit` bytes.
bool ReadFileBytes(const std::string& path, size_t limit, std::string* bytes);

}  // namespace vanto
