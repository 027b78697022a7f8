/*
 * Turns skin picture files into GDI bitmaps. LoadSkinPicture routes by file ending. Bitmap files
 * are size-checked from their first bytes before LoadImageA reads them, while JPEG files are read
 * whole and decoded into a DIB section created from a callback. PictureSize and CopyPictureRect
 * then measure pictures and cut pieces out of them.
 */
#include "lobby/skin/skin_picture.h"

#include <vector>

#include "common/win_handles.h"
#include "lobby/skin/jpeg_decode.h"
#include "lobby/skin/skin_rules.h"

namespace vanto {

namespace {
// Fails on a missing file, an empty one, one of 4 GB or more (a non-zero high size word), one
// above 256 MiB, or a short read.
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
}  // namespace

HBITMAP DecodeJpegPicture(const unsigned char* data, std::size_t size) {
  HBITMAP bitmap = nullptr;
  // The picture's rows go straight into a top-down 24-bit DIB section made once the size is known.
  const bool decoded = DecodeJpegRows(data, size, [&bitmap](unsigned width, unsigned height, std::size_t) {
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
    return bitmap ? static_cast<unsigned char*>(bits) : nullptr;
  });
  // A failure after the callback ran leaves a half-filled bitmap, which is deleted rather than
  // returned.
  if (!decoded) {
    if (bitmap) ::DeleteObject(bitmap);
    return nullptr;
  }
  ::GdiFlush();
  return bitmap;
}

HBITMAP LoadJpegPicture(const std::string& path) {
  std::vector<unsigned char> data;
  if (!ReadWholeFile(path, data)) return nullptr;
  return DecodeJpegPicture(data.data(), data.size());
}

// Pictures of any other ending, and a failure at any step, give null.
HBITMAP LoadSkinPicture(const std::string& path) {
  switch (PictureKindOf(path)) {
    case SkinPictureKind::Bitmap: {
      // The platform would allocate whatever the header asks for: its size is checked first.
      unsigned char header[64] = {};
      DWORD read = 0;
      UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
      long long width = 0, height = 0;
      // Only as many bytes as the file holds, up to 64, are read, and the stated size must pass
      // IsAcceptablePictureSize before LoadImageA allocates anything.
      if (!file || !::ReadFile(file.Get(), header, sizeof(header), &read, nullptr) ||
          !ReadBitmapFileSize(header, read, &width, &height) || !IsAcceptablePictureSize(width, height))
        return nullptr;
      // The file is closed before LoadImageA opens the same path again.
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
  // Height is made positive for top-down bitmaps, which store it negative.
  return SIZE{info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

// Returns null for an empty rectangle or when any GDI object cannot be made. The caller owns the
// returned bitmap.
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
    // The inner block limits both selections to the BitBlt.
    SelectObjectScope selectSource(source.Get(), picture);
    SelectObjectScope selectTarget(target.Get(), copy);
    ::BitBlt(target.Get(), 0, 0, width, height, source.Get(), left, top, SRCCOPY);
  }
  return copy;
}

}  // namespace vanto
