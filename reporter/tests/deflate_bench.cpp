// Compression benchmark on a reproducible crash-report corpus (binaries, logs, report text;
// 21.6 MB): our deflate at levels 6, 8, 9 and 12 beside zlib at 6, 8, 9 and libdeflate at 6, 8,
// 12, all on the same bytes in the same run. Rounds alternate between the compressors and the
// figures are medians, so a busy machine slows them all alike. Every output is inflated by zlib
// and compared with the input. Then the memory the zip writer takes while it adds a 100 MB file.
//   reporter_deflate_bench [--rounds N] [--no-stream] [folder for the 100 MB file]
#include <libdeflate.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "reporter/deflate.h"
#include "reporter/tests/stdio_zip_platform.h"
#include "reporter/tests/test_corpus.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Reads ru_maxrss from getrusage, the highest resident size the process has reached so far;
// callers divide it by 1024 to print MB. Being a peak it never falls, so a later reading shows new
// memory only where it rises above the earlier peak.
long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Elapsed seconds on the steady clock as a double, so changes to the wall clock do not move the
// timings.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Takes its copy by value, so sorting leaves the caller's rounds in order. With an even count the
// upper middle wins: four rounds give the third smallest. No rounds give 0.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Writes 25 pieces of 4 MB each, seeds 100 to 124, so the file is 100 MB of varied bytes rather
// than one block repeated. If the file cannot be opened, the measurement is skipped and nothing is
// printed.
void StreamHundredMegabytes(const std::string& folder) {
  std::string source = folder + "/bench_100mb.bin";
  std::string archive = folder + "/bench_100mb.zip";
  {
    std::FILE* f = std::fopen(source.c_str(), "wb");
    if (!f) return;
    for (int i = 0; i < 25; ++i) {
      Bytes piece = vanto::testing::DumpLikeBinary(4 << 20, 100 + i);
      std::fwrite(piece.data(), 1, piece.size(), f);
    }
    std::fclose(f);
  }
  // The peak is read after the source file is written, so the growth printed covers only creating
  // the archive, adding the file and closing it.
  long before = PeakRssKb();
  auto start = Clock::now();
  vanto::StdioZipPlatform platform;
  // The paths go through const_cast because the zip calls take a non-const char pointer.
  // ZIP_FILENAME is passed with each path.
  vanto::HZIP zip = vanto::CreateZip(platform, const_cast<char*>(archive.c_str()), 0, vanto::ZIP_FILENAME);
  vanto::ZipResult added = vanto::ZipAdd(platform, zip, "dump.dmp", const_cast<char*>(source.c_str()), 0, vanto::ZIP_FILENAME);
  vanto::ZipResult closed = vanto::CloseZip(zip);
  double seconds = Seconds(start);
  long after = PeakRssKb();
  // Both results print in hex. The two files are removed afterwards, whatever the calls returned.
  std::printf("zip writer, 100 MB file added from disk: result %#x/%#x, %.2f s, peak memory grew by %.1f MB "
              "(peak %.1f MB before)\n\n",
              added, closed, seconds, (after - before) / 1024.0, before / 1024.0);
  std::remove(source.c_str());
  std::remove(archive.c_str());
}

// Raw deflate (windowBits -15, no zlib header or trailer). The buffer is one byte longer than the
// original, so output that is too long shows as total_out above the original size instead of
// exactly filling the buffer. avail_in == 0 rejects bytes left after the final block.
bool InflatesTo(const Bytes& packed, const Bytes& original) {
  Bytes out(original.size() + 1);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  const bool ok = rc == Z_STREAM_END && z.avail_in == 0 && z.total_out == original.size() &&
                  std::memcmp(out.data(), original.data(), original.size()) == 0;
  inflateEnd(&z);
  return ok;
}

// The report looks up ours-8 and libdeflate-8 by name. run turns a whole input into one complete
// raw deflate stream.
struct Compressor {
  std::string name;
  std::function<Bytes(const Bytes&)> run;
};

Bytes Zlib(const Bytes& data, int level) {
  // compressBound also allows room for the zlib header and trailer, so it is enough for the raw
  // stream with windowBits -15. The vector is then cut to total_out.
  Bytes out(compressBound(static_cast<uLong>(data.size())));
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes Libdeflate(libdeflate_compressor* compressor, const Bytes& data) {
  // The bound makes the buffer large enough for libdeflate_deflate_compress to return the real
  // size to resize to; it returns 0 only when the output does not fit.
  Bytes out(libdeflate_deflate_compress_bound(compressor, data.size()));
  out.resize(libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(), out.size()));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  bool stream = true;
  std::string folder = ".";
  for (int i = 1; i < argc; ++i) {
    // A non-number or a value below 1 gives one round. Any argument that is not an option becomes
    // the folder for the 100 MB file.
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--no-stream") == 0) stream = false;
    else folder = argv[i];
  }
  // First, while the process is still small: peak memory of streaming a large file.
  if (stream) StreamHundredMegabytes(folder);

  struct Class {
    const char* name;
    Bytes data;
  };
  std::vector<Class> classes;
  // MB here means 1 << 20 bytes: 10 MB of binaries, 6 MB plus (16 << 20) / 10 = 1677721 bytes of
  // logs, and 4 MB of text. That is 22649241 bytes in all, the 21.6 of the label in those units,
  // while throughput further on divides by 1e6.
  classes.push_back({"binaries (dump.dmp, 10 MB)", vanto::testing::DumpLikeBinary(10 << 20, 1)});
  {
    Bytes logs = vanto::testing::LogText(6 << 20, 2);
    Bytes second = vanto::testing::LogText((16 << 20) / 10, 3);
    logs.insert(logs.end(), second.begin(), second.end());
    classes.push_back({"logs (Game.log 6 MB, Zorvel.log 1.6 MB)", logs});
  }
  classes.push_back({"report text (4 MB)", vanto::testing::ReportText(4 << 20, 4)});
  Bytes all;
  for (auto& c : classes) all.insert(all.end(), c.data.begin(), c.data.end());
  // The whole corpus goes last and is never compressed on its own; its rows are sums over the
  // three parts.
  classes.push_back({"whole corpus (21.6 MB)", all});

  // Each libdeflate compressor is allocated once and captured by pointer in the lambdas below, so
  // allocation stays out of the timings.
  libdeflate_compressor* ld6 = libdeflate_alloc_compressor(6);
  libdeflate_compressor* ld8 = libdeflate_alloc_compressor(8);
  libdeflate_compressor* ld12 = libdeflate_alloc_compressor(12);
  std::vector<Compressor> compressors;
  for (int level : {6, 8, 9, 12})
    compressors.push_back({"ours-" + std::to_string(level),
                           [level](const Bytes& d) { return vanto::DeflateBuffer(d.data(), d.size(), level); }});
  for (int level : {6, 8, 9})
    compressors.push_back({"zlib-" + std::to_string(level), [level](const Bytes& d) { return Zlib(d, level); }});
  compressors.push_back({"libdeflate-6", [ld6](const Bytes& d) { return Libdeflate(ld6, d); }});
  compressors.push_back({"libdeflate-8", [ld8](const Bytes& d) { return Libdeflate(ld8, d); }});
  compressors.push_back({"libdeflate-12", [ld12](const Bytes& d) { return Libdeflate(ld12, d); }});

  // sizes[class][compressor], times[class][compressor][round]
  const std::size_t parts = classes.size() - 1;  // the whole corpus is summed from its parts
  std::vector<std::vector<std::size_t>> sizes(parts, std::vector<std::size_t>(compressors.size()));
  std::vector<std::vector<std::vector<double>>> times(parts, std::vector<std::vector<double>>(compressors.size()));
  bool allInflate = true;
  // Rounds are the outer loop, so each round runs every compressor on every class before the next
  // round starts. A slow spell then affects all compressors rather than one. Sizes are overwritten
  // each round, and outputs are checked only in round 0.
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t c = 0; c < parts; ++c) {
      for (std::size_t k = 0; k < compressors.size(); ++k) {
        const auto start = Clock::now();
        const Bytes packed = compressors[k].run(classes[c].data);
        times[c][k].push_back(Seconds(start));
        sizes[c][k] = packed.size();
        if (round == 0 && !InflatesTo(packed, classes[c].data)) {
          std::printf("%s on %s does not inflate back to its input\n", compressors[k].name.c_str(), classes[c].name);
          allInflate = false;
        }
      }
    }
  }

  std::printf("deflate, medians of %d alternating rounds; every output inflated by zlib: %s\n", rounds,
              allInflate ? "all equal to their input" : "FAILURES above");
  // Both indices stay 0 if a name is not found.
  std::size_t ours8 = 0, ld8Index = 0;
  for (std::size_t k = 0; k < compressors.size(); ++k) {
    if (compressors[k].name == "ours-8") ours8 = k;
    if (compressors[k].name == "libdeflate-8") ld8Index = k;
  }
  for (std::size_t c = 0; c <= parts; ++c) {
    const bool whole = c == parts;
    std::printf("\n%s, %zu bytes\n", classes[c].name, classes[c].data.size());
    std::printf("  %-14s %12s %8s %9s\n", "compressor", "bytes", "ratio", "MB/s");
    std::vector<std::size_t> total(compressors.size());
    std::vector<double> seconds(compressors.size());
    for (std::size_t k = 0; k < compressors.size(); ++k) {
      // For the whole corpus, bytes and median seconds are summed over the parts. For example,
      // 22649241 bytes packed into a summed 5000000 would give a ratio of about 4.53.
      if (whole) {
        for (std::size_t p = 0; p < parts; ++p) {
          total[k] += sizes[p][k];
          seconds[k] += Median(times[p][k]);
        }
      } else {
        total[k] = sizes[c][k];
        seconds[k] = Median(times[c][k]);
      }
      std::printf("  %-14s %12zu %8.3f %9.1f\n", compressors[k].name.c_str(), total[k],
                  double(classes[c].data.size()) / double(total[k]), classes[c].data.size() / 1e6 / seconds[k]);
    }
    // A positive size figure means ours-8 is larger: 1003 bytes against 1000 prints +0.30%. A
    // speed figure above 1 means ours-8 took less time.
    std::printf("  ours-8 beside libdeflate-8: size %+.2f%%, speed x%.2f (aim: at most +0.3%%, at least x1.00)\n",
                100.0 * (double(total[ours8]) - double(total[ld8Index])) / double(total[ld8Index]),
                seconds[ld8Index] / seconds[ours8]);
    // For tools/run-benchmarks.sh: one line a class and compressor.
    static const char* const kClassKeys[] = {"binaries", "logs", "text", "corpus"};
    // kClassKeys holds one key for each of the four classes, indexed by c, with the whole corpus
    // last. Each line gives bytes and MB/s.
    for (std::size_t k = 0; k < compressors.size(); ++k)
      std::printf("FIGURE deflate_%s_%s %zu %.1f\n", kClassKeys[c], compressors[k].name.c_str(), total[k],
                  classes[c].data.size() / 1e6 / seconds[k]);
  }
  // Freed only after every lambda that captured them has run.
  libdeflate_free_compressor(ld6);
  libdeflate_free_compressor(ld8);
  libdeflate_free_compressor(ld12);
  // Exit status 1 means at least one output did not inflate back to its input.
  return allInflate ? 0 : 1;
}
