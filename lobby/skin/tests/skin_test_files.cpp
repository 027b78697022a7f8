/*
 * Builds test inputs for the skin code: an uncompressed 24-bit BMP and a libjpeg-encoded JPEG,
 * each drawn pixel by pixel from a caller's function, and writers that put bytes or text at a
 * path. TempProgramFolder makes a folder with an empty Skin subfolder under the temporary path,
 * named by process id and a running count, and deletes the whole tree when destroyed;
 * AddSkinFolder adds named skin folders inside it. PixelOf reads one colour back from a bitmap
 * through a short-lived memory DC.
 */
#include "skin_test_files.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace vanto {
namespace testing {

std::vector<unsigned char> MakeBmp(int width, int height, const PixelFunction& pixel) {
  // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16.
  const int stride = (width * 3 + 3) & ~3;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(stride * height);
  // A 14-byte file header and a 40-byte BITMAPINFOHEADER, so the pixels start at offset 54.
  std::vector<unsigned char> data(14 + 40 + imageSize, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&data[at], &v, 4); };
  auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&data[at], &v, 2); };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, static_cast<std::uint32_t>(data.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));  // bottom-up
  put16(26, 1);
  put16(28, 24);
  put32(34, imageSize);
  for (int y = 0; y < height; ++y) {
    // A positive height means bottom-up storage: picture row y lands at file row height - 1 - y.
    unsigned char* row = &data[54 + static_cast<std::size_t>(height - 1 - y) * stride];
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, y);
      // BMP stores each pixel as blue, green, red.
      row[3 * x] = GetBValue(c);
      row[3 * x + 1] = GetGValue(c);
      row[3 * x + 2] = GetRValue(c);
    }
  }
  return data;
}

std::vector<unsigned char> MakeJpeg(int width, int height, bool grey, const PixelFunction& pixel) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality 100 keeps the decoded colours close to the pixel function's.
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, y);
      if (grey) {
        // Grey pictures take only the red channel of each colour.
        row[x] = GetRValue(c);
      } else {
        row[3 * x] = GetRValue(c);
        row[3 * x + 1] = GetGValue(c);
        row[3 * x + 2] = GetBValue(c);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // Copies out of the memory buffer libjpeg allocated for jpeg_mem_dest, then frees that buffer.
  std::vector<unsigned char> data(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return data;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& data) {
  FILE* file = std::fopen(path.c_str(), "wb");
  // A path that cannot be opened writes nothing and reports nothing.
  if (!file) return;
  if (!data.empty()) std::fwrite(data.data(), 1, data.size(), file);
  std::fclose(file);
}

void WriteText(const std::string& path, const std::string& text) {
  WriteFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

TempProgramFolder::TempProgramFolder() {
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  // Counts folders within this process, so two folders in one test run get different names.
  static int counter = 0;
  m_path = std::string(temp) + "vanto_skin_test_" + std::to_string(::GetCurrentProcessId()) + "_" +
           std::to_string(++counter) + "\\";
  ::CreateDirectoryA(m_path.c_str(), nullptr);
  ::CreateDirectoryA((m_path + "Skin").c_str(), nullptr);
}

TempProgramFolder::~TempProgramFolder() {
  // Drops the trailing backslash and adds the second NUL that SHFileOperation's list needs; the
  // folder and everything in it go without prompts.
  std::string from = m_path.substr(0, m_path.size() - 1);
  from.push_back('\0');  // double-NUL-terminated list
  SHFILEOPSTRUCTA op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  ::SHFileOperationA(&op);
}

std::string TempProgramFolder::AddSkinFolder(const std::string& name) const {
  const std::string folder = m_path + "Skin\\" + name;
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\";
}

COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  const COLORREF c = ::GetPixel(dc, x, y);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return c;
}

}  // namespace testing
}  // namespace vanto
