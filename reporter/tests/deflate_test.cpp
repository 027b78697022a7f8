// The raw deflate stream and the CRC-32, checked against zlib's inflate and crc32.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <string>

#include "reporter/crc32.h"
#include "reporter/deflate.h"
#include "reporter/tests/test_corpus.h"

namespace vanto {
namespace {

using testing::Random;

// The buffer is one byte larger than expected, so a stream that inflates to too much gives back
// more bytes than expected rather than exactly filling the buffer. The result is trimmed to
// total_out so callers also compare sizes. ok is false when init fails.
std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& packed, std::size_t expectedSize, bool* ok) {
  std::vector<std::uint8_t> out(expectedSize + 1);
  z_stream z{};
  *ok = inflateInit2(&z, -15) == Z_OK;
  if (!*ok) return {};
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&z, Z_FINISH);
  // The stream must end exactly where our bytes end: no garbage after the last block.
  *ok = rc == Z_STREAM_END && z.avail_in == 0;
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

// Compresses at level 8 and inflates with zlib's raw inflate. On a mismatch, the second
// expectation reports how many bytes came back.
void ExpectRoundTrip(const std::vector<std::uint8_t>& input, const std::string& what) {
  std::vector<std::uint8_t> packed = DeflateBuffer(input.data(), input.size(), 8);
  bool ok = false;
  std::vector<std::uint8_t> back = Inflate(packed, input.size(), &ok);
  EXPECT_TRUE(ok) << what;
  EXPECT_TRUE(back == input) << what << ": inflated " << back.size() << " of " << input.size() << " bytes";
}

TEST(Crc32, MatchesZlibOnEveryLengthAndSplit) {
  std::vector<std::uint8_t> data = testing::RandomBytes(4099, 7);
  // 0xCBF43926 is the standard CRC-32 check value for "123456789". An empty update with a null
  // pointer must return the seed 0 unchanged.
  EXPECT_EQ(UpdateCrc32(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(UpdateCrc32(0, nullptr, 0), 0u);
  // Each length is also checked split at n / 3 (4099 becomes 1366 then 2733 bytes). That only
  // matches if the first argument carries the running CRC, just as in zlib's crc32.
  for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 63u, 4099u}) {
    EXPECT_EQ(UpdateCrc32(0, data.data(), n), crc32(0, data.data(), static_cast<uInt>(n))) << n;
    std::uint32_t split = UpdateCrc32(UpdateCrc32(0, data.data(), n / 3), data.data() + n / 3, n - n / 3);
    EXPECT_EQ(split, crc32(0, data.data(), static_cast<uInt>(n))) << n;
  }
}

TEST(Deflate, EmptyInputIsOneFinalBlock) {
  // Even with no input the stream must hold a final block, here two bytes, so the inflater reaches
  // Z_STREAM_END.
  std::vector<std::uint8_t> packed = DeflateBuffer("", 0);
  EXPECT_EQ(packed, (std::vector<std::uint8_t>{0x03, 0x00}));
  ExpectRoundTrip({}, "empty");
}

TEST(Deflate, InflatesToTheInputForEveryKindAndSize) {
  // The sizes sit at and beside deflate's longest match (258), its window (32768) and its largest
  // stored block (65535), each run with four kinds of data. Seeds differ per kind and size.
  const std::size_t kSizes[] = {0, 1, 2, 3, 258, 259, 32768, 65535, 65536, 65537, 200000};
  for (std::size_t size : kSizes) {
    ExpectRoundTrip(testing::LogText(size, size + 1), "text " + std::to_string(size));
    ExpectRoundTrip(testing::DumpLikeBinary(size, size + 2), "binary " + std::to_string(size));
    ExpectRoundTrip(testing::RandomBytes(size, size + 3), "incompressible " + std::to_string(size));
    ExpectRoundTrip(std::vector<std::uint8_t>(size, 0), "zeros " + std::to_string(size));
  }
}

// Inputs that cross the compressor's chunks, its pieces and its window, at every way of
// parsing: a bad match anywhere shows as a difference after inflating.
TEST(Deflate, EveryLevelAcrossChunksAndWindows) {
  const std::vector<std::uint8_t> inputs[] = {testing::ReportText(600000, 4), testing::LogText(600000, 42),
                                              testing::DumpLikeBinary(600000, 43)};
  for (const auto& input : inputs)
    for (int level : {1, 5, 8, 10, 12}) {
      const std::vector<std::uint8_t> packed = DeflateBuffer(input.data(), input.size(), level);
      bool ok = false;
      EXPECT_TRUE(Inflate(packed, input.size(), &ok) == input && ok) << "level " << level << ", " << input.size();
    }
}

TEST(Deflate, TenMegabytesOfEachKind) {
  const std::size_t kSize = 10 * 1024 * 1024;
  ExpectRoundTrip(testing::LogText(kSize, 11), "text 10 MB");
  ExpectRoundTrip(testing::DumpLikeBinary(kSize, 12), "binary 10 MB");
  ExpectRoundTrip(testing::RandomBytes(kSize, 13), "incompressible 10 MB");
  // 10 MB of zeros is about 40,600 matches of 258 bytes. The limit of 20000 bytes below therefore
  // allows fewer than about 4 bits per match.
  std::vector<std::uint8_t> zeros(kSize, 0);
  ExpectRoundTrip(zeros, "zeros 10 MB");
  // Ten megabytes of zeros are long matches only: the stream is tiny.
  EXPECT_LT(DeflateBuffer(zeros.data(), zeros.size()).size(), 20000u);
}

TEST(Deflate, IncompressibleDataGrowsOnlyByStoredBlockHeaders) {
  std::vector<std::uint8_t> data = testing::RandomBytes(1 << 20, 5);
  std::vector<std::uint8_t> packed = DeflateBuffer(data.data(), data.size());
  // For 1 MB of random bytes, the limit is 1048576 + 1048 + 64 = 1049688 bytes.
  EXPECT_LE(packed.size(), data.size() + data.size() / 1000 + 64);
}

TEST(Deflate, StreamingInPiecesGivesTheSameData) {
  std::vector<std::uint8_t> data = testing::DumpLikeBinary(300000, 21);
  Random random(3);
  // Piece sizes of 0 to 69999 bytes from a seeded generator, so zero-length and uneven calls both
  // happen. The stream ends only with the final call, which carries no data.
  CDeflater deflater(8);
  std::vector<std::uint8_t> packed;
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t n = std::min<std::size_t>(random.Below(70000), data.size() - at);
    deflater.Compress(data.data() + at, n, false, packed);
    at += n;
  }
  deflater.Compress(nullptr, 0, true, packed);
  bool ok = false;
  EXPECT_TRUE(Inflate(packed, data.size(), &ok) == data);
  EXPECT_TRUE(ok);
  // The object starts a fresh stream after finishing.
  std::vector<std::uint8_t> second;
  // A single call with the final flag set must give a complete stream in a new output vector.
  deflater.Compress(data.data(), 1000, true, second);
  EXPECT_TRUE(Inflate(second, 1000, &ok) == std::vector<std::uint8_t>(data.begin(), data.begin() + 1000));
}

TEST(Deflate, CompressesAboutAsWellAsZlib) {
  std::vector<std::uint8_t> data = testing::LogText(2 << 20, 31);
  std::vector<std::uint8_t> ours = DeflateBuffer(data.data(), data.size(), 8);
  // compress2 writes the zlib format, which adds two header bytes and a four-byte Adler-32 to the
  // raw stream. The 2% margin is therefore measured against a slightly larger figure.
  uLongf zlibSize = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> theirs(zlibSize);
  ASSERT_EQ(compress2(theirs.data(), &zlibSize, data.data(), static_cast<uLong>(data.size()), 8), Z_OK);
  EXPECT_LE(ours.size(), static_cast<std::size_t>(zlibSize) * 102 / 100);
}

// Random inputs for a fixed time: every one must inflate back exactly.
TEST(Deflate, FuzzRoundTrip) {
  // VANTO_FUZZ_SECONDS sets the time budget, 3 s by default. A value of 0 or a non-number runs
  // nothing, and the final check then fails.
  const char* seconds = std::getenv("VANTO_FUZZ_SECONDS");
  double budget = seconds ? std::atof(seconds) : 3.0;
  // The seed is fixed, so a failing run comes back at the same index whenever the budget reaches
  // it.
  Random random(0xC0FFEE);
  auto start = std::chrono::steady_clock::now();
  int runs = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < budget) {
    // Three inputs in four get 4000 as the size argument and the rest 150000. Levels run 1 to 12
    // and pieces 1 to 40000 bytes.
    std::vector<std::uint8_t> input = testing::MixedFuzzInput(random, random.Below(4) ? 4000 : 150000);
    int level = 1 + static_cast<int>(random.Below(12));
    CDeflater deflater(level);
    std::vector<std::uint8_t> packed;
    std::size_t at = 0;
    while (at < input.size()) {
      std::size_t n = std::min<std::size_t>(1 + random.Below(40000), input.size() - at);
      deflater.Compress(input.data() + at, n, false, packed);
      at += n;
    }
    deflater.Compress(nullptr, 0, true, packed);
    bool ok = false;
    std::vector<std::uint8_t> back = Inflate(packed, input.size(), &ok);
    // ASSERT stops at the first mismatch and prints the run, size and level needed to find it
    // again.
    ASSERT_TRUE(ok && back == input) << "run " << runs << " size " << input.size() << " level " << level;
    ++runs;
  }
  EXPECT_GT(runs, 0);
}

}  // namespace
}  // namespace vanto
