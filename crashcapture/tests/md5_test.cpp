/*
 * Tests the MD5 digest in three ways: Md5Hex against known digests of short texts, a streamed Md5
 * object fed in uneven pieces against one Md5Hex call over the same bytes, and bytes above 0x7F
 * hashed as they are.
 */
#include "crashcapture/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace vanto {
namespace {

TEST(Md5, MatchesTheReferenceTestSuite) {
  const struct {
    const char* text;
    const char* digest;
  } kCases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : kCases) {
    // char_traits length stops at the terminating zero, so the empty case hashes zero bytes.
    EXPECT_EQ(Md5Hex(c.text, std::char_traits<char>::length(c.text)), c.digest) << c.text;
  }
}

TEST(Md5, PiecewiseUpdatesEqualOneUpdate) {
  // Lengths around the 56- and 64-byte padding boundaries, fed in uneven pieces.
  for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
    std::string text;
    // Byte i is 'a' plus i*7 mod 26; for i = 4 that is 28 % 26 = 2, giving 'c'.
    for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + i * 7 % 26));
    Md5 md5;
    // Pieces grow from 1 to 13 bytes and then restart at 1, so piece edges land at changing
    // offsets within each 64-byte block; std::min trims the last piece to what remains.
    for (size_t at = 0, piece = 1; at < length; at += piece, piece = piece % 13 + 1)
      md5.Update(text.data() + at, std::min(piece, length - at));
    uint8_t digest[16];
    md5.Final(digest);
    std::string hex;
    char two[3];
    for (uint8_t byte : digest) {
      // Two lower-case hex digits per byte, the same form Md5Hex returns in the cases above.
      std::snprintf(two, sizeof(two), "%02x", byte);
      hex += two;
    }
    EXPECT_EQ(hex, Md5Hex(text.data(), text.size())) << length;
  }
}

TEST(Md5, HashesGbkBytesAsBytes) {
  // "提示" in GBK: CC E1 CA BE.
  const unsigned char gbk[] = {0xCC, 0xE1, 0xCA, 0xBE};
  EXPECT_EQ(Md5Hex(gbk, sizeof(gbk)), "51ba62916de2fdbf5aa63ecca8de02ca");
}

}  // namespace
}  // namespace vanto
