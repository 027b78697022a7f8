// CRC-32 of the zip format (ISO 3309 / ITU-T V.42, reflected polynomial 0xEDB88320).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vanto {

// Continues `crc` (0 for a new stream) over `size` bytes.
std::uint32_t UpdateCrc32(std::uint32_t crc, const void* data, std::size_t size);

}  // namespace vanto
