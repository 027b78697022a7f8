// Decoding the jpg pictures of skins with libjpeg, apart from the bitmaps they end up in: the
// header's size is checked before anything of that size exists, the rows come out as 24-bit
// blue-green-red (grey pictures spread to three equal channels) in memory the caller hands
// out once the size is known. Needs no Win32.
#pragma once

#include <cstddef>
#include <functional>

namespace vanto {

// Called once with the picture's size; returns the first byte of the top row of a buffer of
// `height` rows, `stride` bytes apart (a multiple of 4 of at least 3 * width), or null to give up.
using JpegRowsTarget = std::function<unsigned char*(unsigned width, unsigned height, std::size_t stride)>;

// True when the whole picture was decoded into the target. Damaged, truncated or oversized
// pictures (IsAcceptablePictureSize) give false, whatever the target holds then.
bool DecodeJpegRows(const unsigned char* data, std::size_t size, const JpegRowsTarget& target);

}  // namespace vanto
