// The jpg path of skin pictures on any bytes: the header's size checked before anything of
// that size is allocated, the rows decoded into memory of exactly the size announced; and the
// bmp header reader.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lobby/skin/jpeg_decode.h"
#include "lobby/skin/skin_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<unsigned char> pixels;
  vanto::DecodeJpegRows(data, size, [&pixels](unsigned width, unsigned height, std::size_t stride) {
    if (!vanto::IsAcceptablePictureSize(width, height) || stride < 3ull * width || stride % 4) std::abort();
    // Fuzzing spends no time on pictures larger than a skin's usual ones.
    if (static_cast<unsigned long long>(height) * stride > (8u << 20)) return static_cast<unsigned char*>(nullptr);
    pixels.assign(height * stride, 0);
    return pixels.data();
  });
  long long width = 0, height = 0;
  vanto::ReadBitmapFileSize(data, size, &width, &height);
  return 0;
}
