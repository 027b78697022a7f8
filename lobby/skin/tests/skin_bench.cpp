// Benchmark: loading the default skin (every picture decoded, the layout evaluated) beside
// libjpeg alone decoding the same jpg pictures and reading the same bmp files, measured in the
// same run; and the cost of one SetClientSize + Recalculate (live resizing).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "lobby/skin/client_skin.h"
#include "lobby/skin/skin_rules.h"
#include "common/testing/test_files.h"

using namespace vanto;

namespace {

using vanto::test_files::WindowsFolderFromEnv;

// Converts the performance counter to seconds. The frequency is read once, in a static
// initialiser, because it stays fixed while the system runs.
double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Reads the whole file in 64 KiB chunks. A path that cannot be opened gives an empty vector rather
// than an error.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::vector<unsigned char> data;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return data;
  unsigned char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) data.insert(data.end(), buffer, buffer + n);
  std::fclose(file);
  return data;
}

// The reference: the file read and a plain libjpeg decode into RGB rows in memory.
std::size_t DecodeWithLibjpeg(const std::string& path) {
  // The buffer must outlive the decompressor, since jpeg_mem_src decodes straight from it.
  std::vector<unsigned char> data = ReadAll(path);
  // libjpeg requires the error manager to be set before jpeg_create_decompress; the standard one
  // ends the process on a fatal error.
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  // Bytes per row, e.g. 640 pixels with 3 RGB components gives 1920. Every output row is written
  // at scanline * stride.
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * info.output_components;
  std::vector<unsigned char> pixels(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + info.output_scanline * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // The byte count goes into the caller's sink, so the decode work cannot be dropped as unused.
  return pixels.size();
}

// Runs f `repeats` times per round and returns the lowest per-call average over all rounds. With
// zero rounds it returns 1e9.
template <class F>
double Best(int rounds, int repeats, F f) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const double start = Now();
    for (int i = 0; i < repeats; ++i) f();
    best = std::min(best, (Now() - start) / repeats);
  }
  return best;
}
}  // namespace

// Loads the default skin once up front, both to fail early when it is missing and so that
// PictureCount later reports a loaded skin.
int main() {
  const std::string program = WindowsFolderFromEnv("VANTO_PROGRAM_DIR");
  const std::string folder = program + "Skin\\" + kDefaultSkin + "\\";
  CClientSkin skin(program);
  if (!skin.LoadSkin(kDefaultSkin)) {
    std::printf("cannot load the default skin from %s\n", folder.c_str());
    return 1;
  }
  std::vector<std::string> jpegs, bitmaps;
  WIN32_FIND_DATAA found{};
  // Lists every file in the skin folder and sorts it by PictureKindOf. Files of any other kind are
  // left out of both reference measurements.
  HANDLE search = ::FindFirstFileA((folder + "*.*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const SkinPictureKind kind = PictureKindOf(found.cFileName);
      if (kind == SkinPictureKind::Jpeg) jpegs.push_back(folder + found.cFileName);
      if (kind == SkinPictureKind::Bitmap) bitmaps.push_back(folder + found.cFileName);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
  }

  // Rounds alternate between the measurements, so a busy machine slows all of them alike;
  // the best round of each counts.
  const int rounds = 9, repeats = 3;
  // Each measurement starts at 1e9 and keeps its lowest value. Best(1, ...) times a single batch
  // of three calls per round.
  double load = 1e9, jpeg = 1e9, bmp = 1e9;
  std::size_t sink = 0;
  for (int round = 0; round < rounds; ++round) {
    load = std::min(load, Best(1, repeats, [&] { skin.LoadSkin(kDefaultSkin); }));
    jpeg = std::min(jpeg, Best(1, repeats, [&] {
      for (const std::string& path : jpegs) sink += DecodeWithLibjpeg(path);
    }));
    bmp = std::min(bmp, Best(1, repeats, [&] {
      for (const std::string& path : bitmaps) sink += ReadAll(path).size();
    }));
  }
  std::printf("pictures: %zu jpg, %zu bmp (%zu pictures loaded)\n", jpegs.size(), bitmaps.size(),
              skin.PictureCount());
  std::printf("LoadSkin(default)                    %8.3f ms\n", load * 1e3);
  std::printf("libjpeg decode of the jpg pictures   %8.3f ms\n", jpeg * 1e3);
  std::printf("  + reading the bmp files            %8.3f ms\n", (jpeg + bmp) * 1e3);
  // The ratio divides by the libjpeg time, so a skin folder with no jpg files divides by a
  // near-zero time.
  std::printf("ratio to libjpeg alone               %8.2f (aim: at most 1.3)\n", load / jpeg);
  std::printf("ratio to libjpeg + bmp file reads    %8.2f\n", load / (jpeg + bmp));
  std::printf("FIGURE skin_load_ms %.2f\nFIGURE skin_decode_ms %.2f\n", load * 1e3, jpeg * 1e3);

  int width = 960;
  // The width climbs from 960 to 1280 and then wraps back to 960. The height follows the same line
  // from 600 to 800: 320 pixels of width add 200 of height, so 1120 gives 700.
  const double resize = Best(5, 200, [&] {
    width = width >= 1280 ? 960 : width + 1;
    skin.SetClientSize(width, 600 + (width - 960) * 200 / 320);
    skin.Recalculate();
  });
  std::printf("SetClientSize + Recalculate          %8.4f ms (aim: well under 1 ms)\n", resize * 1e3);
  // The process exits with 1 when nothing was decoded or read, and 0 otherwise.
  return sink == 0;
}
