// Rules of the self-update that need no Win32: version keys, SHA-256, transfer arithmetic,
// package entry names and the progress bar's geometry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lobby/update/download_status.h"
#include "lobby/update/progress_geometry.h"
#include "lobby/update/sha256.h"
#include "lobby/update/update_paths.h"
#include "lobby/update/version_key.h"
#include "lobby/update/zip_entry_name.h"

namespace vanto {
namespace {

// MakeVersionKey pads each dot-separated number to five digits and right-aligns the version into
// four fields, so "4.8" fills the last two. A field wider than five digits keeps all its digits,
// and a value past int range is held at 2147483647.
TEST(VersionKey, NormalisesToFourFieldsOfFiveDigits) {
  struct Case { const char* in; const char* key; } cases[] = {
      {"1.0.4.8", "00001.00000.00004.00008"},
      {"4.8", "00000.00000.00004.00008"},
      {"2", "00000.00000.00000.00002"},
      {"", "00000.00000.00000.00000"},
      {"1..0.4.8", "00001.00000.00004.00008"},   // empty pieces are dropped
      {".1.2.", "00000.00000.00001.00002"},
      {"1.0.4.8.9", "00001.00000.00004.00008"},  // pieces after the fourth are ignored
      {"1.0.4.10b", "00001.00000.00004.00010"},  // leading digits only
      {"a.b.c.d", "00000.00000.00000.00000"},
      {"1.0.4.123456", "00001.00000.00004.123456"},
      {"1.0.4.99999999999", "00001.00000.00004.2147483647"},  // held to int, no overflow
  };
  for (const auto& c : cases) EXPECT_EQ(MakeVersionKey(c.in), c.key) << c.in;
}

// IsUpdateNeeded compares the installed key with the announced key as text, so a shorter announced
// version gains leading zero fields. For example, "1.0.5" becomes 00000.00001.00000.00005, which
// sorts before 00001.00000.00004.00008.
TEST(VersionKey, UpdateNeededOnlyForANewerKey) {
  struct Case { const char* announced; bool update; } cases[] = {
      {"1.0.4.8", false},
      {"1.0.4.10", true},   // 00010 sorts after 00008
      {"1.0.5", false},     // reads as 0.1.0.5
      {"2", false},         // reads as 0.0.0.2
      {"1.0.4.9", true},
      {"1.0.4.7", false},
      {"2.0.0.0", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUpdateNeeded("1.0.4.8", c.announced), c.update) << c.announced;
  // Six digits compare as text, not as a number: "100000" sorts before "99999".
  EXPECT_FALSE(IsUpdateNeeded("1.0.4.99999", "1.0.4.100000"));
}

// These are well-known SHA-256 digests. At 55 bytes, the 0x80 marker and the 8-byte length still
// fit in one 64-byte block, while 56 bytes force a second block.
TEST(Sha256, KnownVectors) {
  struct Case { std::string in; const char* hex; } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // 55, 56 and 64 bytes: the padding boundaries.
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  // The expected strings are lowercase, so HexOf has to produce lowercase hex.
  for (const auto& c : cases) EXPECT_EQ(Sha256::HexOf(c.in.data(), c.in.size()), c.hex) << c.in.size();
}

TEST(Sha256, PiecewiseEqualsWhole) {
  std::string data;
  // Because 31 is odd, i * 31 + 7 passes through every byte value, zero included, within each 256
  // steps.
  for (int i = 0; i < 5000; ++i) data += char(i * 31 + 7);
  Sha256 sha;
  // The step sizes run 1, 3, 7, 15, 31, 63, 30 and so on, so the chunks end at irregular offsets
  // across block boundaries. The min call trims the last chunk to the bytes that remain.
  for (size_t at = 0, step = 1; at < data.size(); at += step, step = step * 2 % 97 + 1)
    sha.Update(data.data() + at, std::min(step, data.size() - at));
  uint8_t digest[32];
  sha.Final(digest);
  // Update and Final over the chunks must give the same digest as HexOf over the whole buffer.
  EXPECT_EQ(DigestToHex(digest), Sha256::HexOf(data.data(), data.size()));
}

// IsSha256Hex accepts exactly 64 hex digits in either case. SameSha256Hex ignores case, but it
// does not treat two empty strings as a match.
TEST(Sha256, HexDigestsCheckedAndComparedIgnoringCase) {
  const std::string lower = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  const std::string upper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  EXPECT_TRUE(IsSha256Hex(lower));
  EXPECT_TRUE(SameSha256Hex(lower, upper));
  EXPECT_FALSE(IsSha256Hex(lower.substr(1)));
  EXPECT_FALSE(IsSha256Hex(lower + "0"));
  EXPECT_FALSE(IsSha256Hex("g" + lower.substr(1)));
  EXPECT_FALSE(SameSha256Hex(lower, "0" + lower.substr(1)));
  EXPECT_FALSE(SameSha256Hex("", ""));
}

// The status codes fall into bands: 0 to 2 are starting, 3 to 10 are working, 11 is finished and
// 12 to 25 are failed.
TEST(DownloadStatus, PhasesOfTheCodes) {
  for (int code = 0; code <= 2; ++code) EXPECT_EQ(PhaseOfStatus(code), kPhaseStarting) << code;
  for (int code = 3; code <= 10; ++code) EXPECT_EQ(PhaseOfStatus(code), kPhaseWorking) << code;
  EXPECT_EQ(PhaseOfStatus(11), kPhaseFinished);
  for (int code = 12; code <= 25; ++code) EXPECT_EQ(PhaseOfStatus(code), kPhaseFailed) << code;
  // Only 200 gives status 0, so even 206 (partial content) counts as an HTTP error.
  EXPECT_EQ(StatusForHttpAnswer(200), 0);
  EXPECT_EQ(StatusForHttpAnswer(407), kDownloadProxyAuthRequired);
  EXPECT_EQ(StatusForHttpAnswer(401), kDownloadAuthRequired);
  EXPECT_EQ(StatusForHttpAnswer(404), kDownloadHttpError);
  EXPECT_EQ(StatusForHttpAnswer(206), kDownloadHttpError);
}

// The arguments are total bytes, received bytes, elapsed milliseconds and then the two outputs.
// Zero elapsed time or zero bytes received leaves the outputs untouched.
TEST(DownloadStatus, SpeedAndRemainingTime) {
  int speed = -1, remaining = -1;
  UpdateTransferRate(1000, 100, 0, &speed, &remaining);  // no time passed: unchanged
  EXPECT_EQ(speed, -1);
  UpdateTransferRate(1000, 0, 500, &speed, &remaining);  // no speed yet: unchanged
  EXPECT_EQ(remaining, -1);
  // 25000 bytes in 500 ms gives 50000 bytes per second. The remaining 75000 bytes at that speed
  // give 1500 ms.
  UpdateTransferRate(100000, 25000, 500, &speed, &remaining);
  EXPECT_EQ(speed, 50000);
  EXPECT_EQ(remaining, 1500);
  // With a total of 0, received minus total would be negative, and the remaining time is held at
  // 0.
  UpdateTransferRate(0, 25000, 500, &speed, &remaining);  // size unknown: never below 0
  EXPECT_EQ(remaining, 0);
}

// The arguments are the total first and the received bytes second. For 995 of 1000, the rounded
// result is 100 (99.5 rounds up), while the truncated result for 999 of 1000 is 99.
TEST(DownloadStatus, PercentagesTruncatedAndRoundedWithoutOverflow) {
  EXPECT_EQ(TruncatedPercent(0, 100), 0);
  EXPECT_EQ(TruncatedPercent(1000, 999), 99);
  EXPECT_EQ(RoundedPercent(1000, 995), 100);
  EXPECT_EQ(RoundedPercent(1000, 994), 99);
  EXPECT_EQ(TruncatedPercent(1000, 1000), 100);
  // 64 MB: received × 100 does not fit in 32 bits.
  EXPECT_EQ(TruncatedPercent(64u << 20, 48u << 20), 75);
  // Receiving more than the total is capped at 100 percent.
  EXPECT_EQ(TruncatedPercent(100, 200), 100);
}

// Refused names include empty names, components of two or more dots alone, absolute roots, drive
// prefixes and any colon. A dot sequence inside a longer component, as in "a..b", is allowed.
TEST(ZipEntryName, NamesThatLeaveTheFolderAreRefused) {
  struct Case { std::string name; bool inside; } cases[] = {
      {"VantoGame.exe", true},
      {"skin/Default/Skin.ini", true},
      {"skin\\Default\\", true},
      {"./skin/a.bmp", true},
      {"a..b/c", true},
      {"../evil.exe", false},
      {"skin/../../evil.exe", false},
      {"skin\\..\\..\\evil.exe", false},
      {"..", false},
      {"skin/...", false},  // Windows reads "..." as ".."
      {"/etc/evil", false},
      {"\\Windows\\evil", false},
      {"C:evil.exe", false},
      {"C:\\evil.exe", false},
      {"a.txt:stream", false},
      {"", false},
      // "\x95\x5C" is one GBK character; its trail byte is no separator.
      {std::string("\x95\x5C") + "..", true},
      {std::string("\x95\x5C") + "/../../x", false},
      // A lead byte before a byte that ends no character is no character: its '/' separates.
      {std::string("a\x81/../../x"), false},
      {std::string("\x81/.."), false},
      {std::string("\xFE.\\.."), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsEntryNameInside(c.name), c.inside) << c.name;
}

// A trailing '/' or '\\' marks a folder. EntryTargetPath joins with a backslash and turns every
// '/' into '\\'.
TEST(ZipEntryName, FoldersAndTargets) {
  EXPECT_TRUE(IsFolderEntry("skin/"));
  EXPECT_TRUE(IsFolderEntry("skin\\Default\\"));
  EXPECT_FALSE(IsFolderEntry("skin/a.bmp"));
  EXPECT_FALSE(IsFolderEntry(std::string("\x95\x5C")));  // a GBK character, not a folder
  EXPECT_EQ(EntryTargetPath("C:\\D\\Tmp", "skin/Default/a.bmp"), "C:\\D\\Tmp\\skin\\Default\\a.bmp");
}

// The entry count is checked separately from the sizes list, since the "too many entries" case
// gives no sizes. Per entry, the size limit is inclusive. Sums that would overflow 64 bits are
// refused instead of wrapping, and the free space must be strictly larger than the total, as the
// 10 MB and the 0-byte cases show.
TEST(ZipEntryName, PackagesPastTheirLimitsAreRefused) {
  const std::uint64_t MB = 1024 * 1024, GB = 1024 * MB, plenty = 100 * GB;
  PackageLimits limits;
  struct Case {
    const char* what;
    std::uint64_t count;
    std::vector<std::uint64_t> sizes;
    std::uint64_t freeBytes;
    bool fits;
  } cases[] = {
      {"an ordinary package", 30, {3 * MB, 1 * MB, 20 * MB}, plenty, true},
      {"nothing at all", 0, {}, plenty, true},
      {"one entry of four gigabytes", 1, {4 * GB}, plenty, false},
      {"one entry just at the limit", 1, {limits.maxEntryBytes}, plenty, true},
      {"many entries adding up", 600, std::vector<std::uint64_t>(600, 1 * MB), plenty, false},
      {"too many entries", limits.maxEntries + 1, {}, plenty, false},
      {"sizes that would wrap", 3, {UINT64_MAX, UINT64_MAX, 2}, plenty, false},
      {"more than the disk has", 1, {10 * MB}, 10 * MB, false},
      {"a full disk", 1, {0}, 0, false},
      {"room to spare", 1, {10 * MB}, 12 * MB, true},
  };
  for (const Case& c : cases) EXPECT_EQ(PackageFitsLimits(c.count, c.sizes, c.freeBytes, limits), c.fits) << c.what;
}

// The root ends with a backslash, so the names are appended directly. The extraction folder has no
// trailing separator. A mirror URL needs at least one character after the scheme.
TEST(UpdatePaths, FixedNames) {
  UpdatePaths paths{"C:\\Vanto\\", "1.0.4.8"};
  EXPECT_EQ(paths.DownloadFile(), "C:\\Vanto\\VantoGame.zip.vt");
  EXPECT_EQ(paths.ExecutableBackup(), "C:\\Vanto\\Patch\\1.0.4.8\\VantoGame.exe.bak");
  EXPECT_EQ(paths.ExtractionFolder(), "C:\\Vanto\\DownLoadTmpPath");
  EXPECT_FALSE(IsUsableMirrorUrl("http://"));
  EXPECT_TRUE(IsUsableMirrorUrl("http://a"));
}

// Pieces of a test picture: background 4 + stretched + 6 wide, foreground 3 + stretched, in-
// progress cap 5, full cap 7.
ProgressPieces TestPieces() {
  // The rectangles are left, top, right, bottom within one picture. The background row is at y 0
  // to 10 and the foreground row at y 10 to 20. Each middle piece is one pixel wide.
  ProgressPieces p;
  p.backgroundLeft = {0, 0, 4, 10};
  p.backgroundMid = {4, 0, 5, 10};
  p.backgroundRight = {5, 0, 11, 10};
  p.foregroundLeft = {0, 10, 3, 20};
  p.foregroundMid = {3, 10, 4, 20};
  p.foregroundRightInMid = {4, 10, 9, 20};
  p.foregroundRight = {9, 10, 16, 20};
  return p;
}

// This is the expected x and width of one foreground blit.
struct Span { int x, width; };

// Spans of the foreground pieces (everything after the three background copies).
std::vector<ProgressBlit> Foreground(const std::vector<ProgressBlit>& blits) {
  // This drops the first three blits, which are the background pieces.
  return std::vector<ProgressBlit>(blits.begin() + 3, blits.end());
}

// The fill is width × (position − min) / (max − min), truncated and held to 0..width. For example,
// 201 × 33 / 100 = 66.
TEST(ProgressGeometry, FillWidth) {
  EXPECT_EQ(ProgressFillWidth(200, 0, 0, 100), 0);
  EXPECT_EQ(ProgressFillWidth(200, 50, 0, 100), 100);
  EXPECT_EQ(ProgressFillWidth(201, 33, 0, 100), 66);  // 66.33 truncated
  EXPECT_EQ(ProgressFillWidth(200, 100, 0, 100), 200);
  EXPECT_EQ(ProgressFillWidth(200, 5, 5, 5), 0);       // empty range: no division by zero
  EXPECT_EQ(ProgressFillWidth(200, 150, 0, 100), 200);
  EXPECT_EQ(ProgressFillWidth(200, -5, 0, 100), 0);
}

TEST(ProgressGeometry, PiecesForEmptyInProgressAndComplete) {
  const ProgressPieces p = TestPieces();
  // At 200 wide, the background's right cap sits at 200 − 6 = 194. Its stretched middle starts at
  // 4 and spans 200 − 4 − 6 = 190.
  auto background = LayoutProgressBar(200, 10, 50, 0, 100, p, true);
  ASSERT_GE(background.size(), 3u);
  EXPECT_EQ(background[0].x, 0);
  EXPECT_EQ(background[1].x, 194);
  EXPECT_EQ(background[2].x, 4);
  EXPECT_EQ(background[2].width, 190);

  // The in-progress cap ends at the fill width but never past 194, where the track's right cap
  // begins. So at position 98 the cap sits at 194 − 5 = 189, and the middle covers 189 − 3 = 186.
  struct Case { int position; std::vector<Span> spans; } cases[] = {
      {0, {{0, 3}, {3, 5}}},                    // empty: left cap and in-progress cap
      {4, {{0, 3}, {3, 5}}},                    // f = 8 = 3 + 5: still only the caps
      {50, {{0, 3}, {3, 92}, {95, 5}}},         // f = 100: middle up to f - cap
      {98, {{0, 3}, {3, 186}, {189, 5}}},       // f = 196 runs under the track's right cap
      {100, {{0, 3}, {3, 190}, {193, 7}}},      // complete: the full cap flush right
  };
  for (const auto& c : cases) {
    auto blits = Foreground(LayoutProgressBar(200, 10, c.position, 0, 100, p, true));
    ASSERT_EQ(blits.size(), c.spans.size()) << c.position;
    for (size_t i = 0; i < blits.size(); ++i) {
      EXPECT_EQ(blits[i].x, c.spans[i].x) << c.position << " piece " << i;
      EXPECT_EQ(blits[i].width, c.spans[i].width) << c.position << " piece " << i;
      // Every piece is stretched to the bar height of 10 passed to LayoutProgressBar.
      EXPECT_EQ(blits[i].height, 10);
    }
  }
  // With the last argument false, only the three background blits are produced.
  EXPECT_EQ(LayoutProgressBar(200, 10, 50, 0, 100, p, false).size(), 3u);
}

}  // namespace
}  // namespace vanto
