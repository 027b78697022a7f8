#include "lobby/skin/skin_picture.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include "common/win_handles.h"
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

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& data) {
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD high = 0;
  const DWORD size = ::GetFileSize(file.Get(), &high);
  if (size == INVALID_FILE_SIZE || high != 0 || size == 0 || size > 256u * 1024 * 1024) return false;
  data.resize(size);
  DWORD read = 0;
  return ::ReadFile(file.Get(), data.data(), size, &read, nullptr) && read == size;
}

// Grey rows are decoded into the first third of their DIB row and spread out in place,
// from the right so no pixel is overwritten before it is read.
void ExpandGreyRow(unsigned char* row, JDIMENSION width) {
  for (JDIMENSION i = width; i-- > 0;) row[3 * i] = row[3 * i + 1] = row[3 * i + 2] = row[i];
}

#ifndef JCS_EXTENSIONS
void SwapRedBlue(unsigned char* row, JDIMENSION width) {
  for (JDIMENSION i = 0; i < width; ++i) std::swap(row[3 * i], row[3 * i + 2]);
}
#endif

// Kept free of C++ objects with destructors: libjpeg leaves through longjmp.
HBITMAP DecodeJpeg(jpeg_decompress_struct& info, JpegErrorManager& errors,
                   const unsigned char* data, std::size_t size) {
  HBITMAP volatile bitmap = nullptr;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    if (bitmap) ::DeleteObject(bitmap);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  info.mem->max_memory_to_use = kJpegWorkingMemory;
  jpeg_read_header(&info, TRUE);
  // The header's size decides before anything of that size is allocated.
  if (!IsAcceptablePictureSize(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return nullptr;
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
    return nullptr;
  }

  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = static_cast<LONG>(width);
  header.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down rows
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 24;
  header.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HWND active = ::GetActiveWindow();
  HDC dc = ::GetDC(active);
  bitmap = ::CreateDIBSection(dc, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(active, dc);
  if (!bitmap || !bits) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
  unsigned char* const base = static_cast<unsigned char*>(bits);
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
  if (damaged) {
    ::DeleteObject(bitmap);
    return nullptr;
  }
  ::GdiFlush();
  return bitmap;
}
}  // namespace

HBITMAP DecodeJpegPicture(const unsigned char* data, std::size_t size) {
  if (!data || size == 0) return nullptr;
  jpeg_decompress_struct info{};
  JpegErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnJpegError;
  errors.base.output_message = OnJpegMessage;
  return DecodeJpeg(info, errors, data, size);
}

HBITMAP LoadJpegPicture(const std::string& path) {
  std::vector<unsigned char> data;
  if (!ReadWholeFile(path, data)) return nullptr;
  return DecodeJpegPicture(data.data(), data.size());
}

HBITMAP LoadSkinPicture(const std::string& path) {
  switch (PictureKindOf(path)) {
    case SkinPictureKind::Bitmap: {
      // The platform would allocate whatever the header asks for: its size is checked first.
      unsigned char header[64] = {};
      DWORD read = 0;
      UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
      long long width = 0, height = 0;
      if (!file || !::ReadFile(file.Get(), header, sizeof(header), &read, nullptr) ||
          !ReadBitmapFileSize(header, read, &width, &height) || !IsAcceptablePictureSize(width, height))
        return nullptr;
      file.Reset();
      return static_cast<HBITMAP>(::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                               LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE));
    }
    case SkinPictureKind::Jpeg:
      return LoadJpegPicture(path);
    case SkinPictureKind::None:
      break;
  }
  return nullptr;
}

SIZE PictureSize(HBITMAP picture) {
  BITMAP info{};
  if (!picture || !::GetObjectA(picture, sizeof(info), &info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

HBITMAP CopyPictureRect(HBITMAP picture, int left, int top, int width, int height) {
  if (!picture || width <= 0 || height <= 0) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP copy = ::CreateCompatibleBitmap(screen, width, height);
  UniqueMemoryDc source(::CreateCompatibleDC(screen));
  UniqueMemoryDc target(::CreateCompatibleDC(screen));
  ::ReleaseDC(nullptr, screen);
  if (!copy || !source || !target) {
    if (copy) ::DeleteObject(copy);
    return nullptr;
  }
  {
    SelectObjectScope selectSource(source.Get(), picture);
    SelectObjectScope selectTarget(target.Get(), copy);
    ::BitBlt(target.Get(), 0, 0, width, height, source.Get(), left, top, SRCCOPY);
  }
  return copy;
}

}  // namespace vanto
