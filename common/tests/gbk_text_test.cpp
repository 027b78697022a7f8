#include "common/gbk_text.h"

#include <gtest/gtest.h>

using vanto::GbkCut;
using vanto::PathKey;

TEST(PathKey, LowersAsciiAndTurnsBackslashes) {
  EXPECT_EQ(PathKey("C:\\Games\\PLM\\Launch.EXE"), "c:/games/plm/launch.exe");
  EXPECT_EQ(PathKey("c:/games/plm/launch.exe"), PathKey("C:\\GAMES\\PLM\\LAUNCH.EXE"));
  EXPECT_EQ(PathKey(""), "");
}

TEST(PathKey, TwoByteCharactersStayUnchanged) {
  // "\x95\x5C" is a GBK character whose second byte is a backslash; "\x81\x41" one whose
  // second byte is an ASCII capital. Neither trail byte may be lowered or turned.
  const std::string withBackslashTrail = "D:\\\x95\x5C\\A";
  EXPECT_EQ(PathKey(withBackslashTrail), std::string("d:/\x95\x5C/a"));
  const std::string withCapitalTrail = "\x81\x41" "B";
  EXPECT_EQ(PathKey(withCapitalTrail), std::string("\x81\x41" "b"));
  // A lone lead byte at the end is copied as it is.
  EXPECT_EQ(PathKey(std::string("A\x81")), std::string("a\x81"));
}

TEST(GbkCut, NeverSplitsATwoByteCharacter) {
  struct Case { std::string in; size_t max; std::string out; } cases[] = {
      {"abcdefghijklmnopqrstuvwxyz0123", 20, "abcdefghijklmnopqrst"},
      {"short", 20, "short"},
      // 19 ASCII bytes then a Chinese character: cutting at 20 would split it.
      {"abcdefghijklmnopqrs" "中文", 20, "abcdefghijklmnopqrs"},
      {"中文中文中文中文中文中文", 20, "中文中文中文中文中文"},
      {"", 20, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkCut(c.in, c.max), c.out) << c.in;
}
