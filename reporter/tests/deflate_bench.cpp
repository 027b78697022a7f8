// Compression benchmark on a reproducible crash-report corpus: our deflate beside zlib and
// libdeflate at level 8, size and speed side by side; then the memory taken by the zip writer
// while it adds a 100 MB file.
#include <libdeflate.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "reporter/deflate.h"
#include "reporter/tests/stdio_zip_platform.h"
#include "reporter/tests/test_corpus.h"

namespace {

using Clock = std::chrono::steady_clock;

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Best of a few runs, so that a busy machine distorts less.
template <class F>
double BestSeconds(int runs, F&& f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    f();
    best = std::min(best, Seconds(start));
  }
  return best;
}

void StreamHundredMegabytes(const std::string& folder) {
  std::string source = folder + "/bench_100mb.bin";
  std::string archive = folder + "/bench_100mb.zip";
  {
    std::FILE* f = std::fopen(source.c_str(), "wb");
    if (!f) return;
    for (int i = 0; i < 25; ++i) {
      std::vector<std::uint8_t> piece = vanto::testing::DumpLikeBinary(4 << 20, 100 + i);
      std::fwrite(piece.data(), 1, piece.size(), f);
    }
    std::fclose(f);
  }
  long before = PeakRssKb();
  auto start = Clock::now();
  vanto::StdioZipPlatform platform;
  vanto::HZIP zip = vanto::CreateZip(platform, const_cast<char*>(archive.c_str()), 0, vanto::ZIP_FILENAME);
  vanto::ZipResult added = vanto::ZipAdd(platform, zip, "dump.dmp", const_cast<char*>(source.c_str()), 0, vanto::ZIP_FILENAME);
  vanto::ZipResult closed = vanto::CloseZip(zip);
  double seconds = Seconds(start);
  long after = PeakRssKb();
  std::printf("zip writer, 100 MB file added from disk: result %#x/%#x, %.2f s, peak memory grew by %.1f MB "
              "(peak %.1f MB before)\n",
              added, closed, seconds, (after - before) / 1024.0, before / 1024.0);
  std::remove(source.c_str());
  std::remove(archive.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : ".";
  // First, while the process is still small: peak memory of streaming a large file.
  StreamHundredMegabytes(folder);

  struct Part {
    const char* name;
    std::vector<std::uint8_t> data;
  };
  std::vector<Part> corpus;
  corpus.push_back({"dump.dmp (dump-like, 6 MB)", vanto::testing::DumpLikeBinary(6 << 20, 1)});
  corpus.push_back({"Game.log (logs, 4 MB)", vanto::testing::LogText(4 << 20, 2)});
  corpus.push_back({"Zorvel.log (logs, 1 MB)", vanto::testing::LogText(1 << 20, 3)});
  std::vector<std::uint8_t> all;
  for (auto& part : corpus) all.insert(all.end(), part.data.begin(), part.data.end());
  corpus.push_back({"whole corpus (11 MB)", all});

  std::printf("\n%-28s %12s | %12s %8s | %12s %8s | %12s %8s | %s\n", "input", "bytes", "ours", "MB/s", "zlib-8",
              "MB/s", "libdeflate-8", "MB/s", "ours vs zlib");
  libdeflate_compressor* ld = libdeflate_alloc_compressor(8);
  for (auto& part : corpus) {
    const auto& data = part.data;
    double mb = data.size() / 1e6;
    std::vector<std::uint8_t> ours;
    double oursTime = BestSeconds(3, [&] { ours = vanto::DeflateBuffer(data.data(), data.size(), 8); });

    std::vector<std::uint8_t> zout(compressBound(static_cast<uLong>(data.size())));
    std::size_t zsize = 0;
    double zlibTime = BestSeconds(3, [&] {
      z_stream z{};
      deflateInit2(&z, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
      z.next_in = const_cast<Bytef*>(data.data());
      z.avail_in = static_cast<uInt>(data.size());
      z.next_out = zout.data();
      z.avail_out = static_cast<uInt>(zout.size());
      deflate(&z, Z_FINISH);
      zsize = z.total_out;
      deflateEnd(&z);
    });

    std::vector<std::uint8_t> lout(libdeflate_deflate_compress_bound(ld, data.size()));
    std::size_t lsize = 0;
    double ldTime = BestSeconds(3, [&] { lsize = libdeflate_deflate_compress(ld, data.data(), data.size(), lout.data(), lout.size()); });

    std::printf("%-28s %12zu | %12zu %8.1f | %12zu %8.1f | %12zu %8.1f | size %+.2f%%, speed x%.2f\n", part.name,
                data.size(), ours.size(), mb / oursTime, zsize, mb / zlibTime, lsize, mb / ldTime,
                100.0 * (double(ours.size()) - double(zsize)) / double(zsize), zlibTime / oursTime);
  }
  libdeflate_free_compressor(ld);
  return 0;
}
