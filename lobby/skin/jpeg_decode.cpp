#include "lobby/skin/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>
#include <utility>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include "lobby/skin/skin_rules.h"

namespace vanto {

namespace {
// libjpeg's own working memory (a progressive picture keeps all its coefficients): enough for
// the largest acceptable picture, refused beyond instead of asked of the system.
constexpr long kJpegWorkingMemory = 160l * 1024 * 1024;

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}
void OnJpegMessage(j_common_ptr) {}  // the lobby has no console and no log

// Grey rows are decoded into the first third of their row and spread out in place, from the
// right so no pixel is overwritten before it is read.
void ExpandGreyRow(unsigned char* row, JDIMENSION width) {
  for (JDIMENSION i = width; i-- > 0;) row[3 * i] = row[3 * i + 1] = row[3 * i + 2] = row[i];
}

#ifndef JCS_EXTENSIONS
void SwapRedBlue(unsigned char* row, JDIMENSION width) {
  for (JDIMENSION i = 0; i < width; ++i) std::swap(row[3 * i], row[3 * i + 2]);
}
#endif

// Kept free of C++ objects with destructors: libjpeg leaves through longjmp.
bool Decode(jpeg_decompress_struct& info, JpegErrorManager& errors, const unsigned char* data,
            std::size_t size, const JpegRowsTarget& target) {
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kJpegWorkingMemory;
  jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // The header's size decides before anything of that size is allocated.
  if (!IsAcceptablePictureSize(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
#ifdef JCS_EXTENSIONS
  info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
#else
  info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
#endif
  jpeg_start_decompress(&info);
  const JDIMENSION width = info.output_width, height = info.output_height;
  if (!IsAcceptablePictureSize(width, height) || info.output_components != (grey ? 1 : 3)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
  unsigned char* const base = target(width, height, stride);
  if (!base) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < height) {
    JSAMPROW rows[8];
    const JDIMENSION first = info.output_scanline;
    JDIMENSION count = height - first < 8 ? height - first : 8;
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = base + (first + i) * stride;
    const JDIMENSION got = jpeg_read_scanlines(&info, rows, count);
    for (JDIMENSION i = 0; i < got; ++i) {
      if (grey) ExpandGreyRow(rows[i], width);
#ifndef JCS_EXTENSIONS
      else SwapRedBlue(rows[i], width);
#endif
    }
    if (got == 0) break;
  }
  jpeg_finish_decompress(&info);
  // Truncated or damaged data only raises warnings (libjpeg pads the rest with grey).
  const bool damaged = errors.base.num_warnings != 0;
  jpeg_destroy_decompress(&info);
  return !damaged;
}
}  // namespace

bool DecodeJpegRows(const unsigned char* data, std::size_t size, const JpegRowsTarget& target) {
  if (!data || size == 0 || !target) return false;
  jpeg_decompress_struct info{};
  JpegErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnJpegError;
  errors.base.output_message = OnJpegMessage;
  return Decode(info, errors, data, size, target);
}

}  // namespace vanto
