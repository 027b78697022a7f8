// The in-memory profile reader on its own (no Win32, under the sanitizers). Its equality with
// the real profile functions is shown under Wine (profile_file_win_test.cpp); these cases pin
// the answers a reader of the lobby's files relies on.
#include "common/profile_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using vanto::CProfileFile;
using namespace std::string_literals;

namespace {
std::string Section(const CProfileFile& file, const char* name, std::size_t size) {
  std::vector<char> buffer(size, '*');
  const std::size_t length = file.GetSection(name, buffer.data(), size);
  return std::to_string(length) + ":" + std::string(buffer.data(), size);
}
std::string Value(const CProfileFile& file, const char* section, const char* key, std::size_t size) {
  std::vector<char> buffer(size, '*');
  const std::size_t length = file.GetString(section, key, "", buffer.data(), size);
  return std::to_string(length) + ":" + std::string(buffer.data(), size);
}
}  // namespace

TEST(ProfileFile, FirstSectionAndFirstKeyOfANameCount) {
  const CProfileFile file("[A]\r\nk=1\r\nK=2\r\n[a]\r\nlater=3\r\n[ B ]\r\n  x  =  y z  \r\n");
  EXPECT_EQ(file.GetString("a", "K", 260), "1");
  EXPECT_EQ(file.GetString("A", "later", 260), "");  // only the first [A] is searched
  EXPECT_EQ(file.GetString(" B\t", " x ", 260), "y z");
  EXPECT_EQ(Section(file, "A", 12), "8:k=1\0K=2\0\0***"s);
  EXPECT_EQ(Section(file, " B ", 6), "0:\0\0****"s);  // a section list is asked untrimmed
}

TEST(ProfileFile, LinesEndAtAnyCrOrLfAndLinesWithoutEqualsAreKeys) {
  const CProfileFile file("[R]\ra=1\rb=2\n\r\nnoequals\n=x\n=y\n;c=3");
  EXPECT_EQ(file.GetString("R", "b", 260), "2");
  EXPECT_EQ(Section(file, "R", 24), "20:a=1\0b=2\0noequals\0=x\0\0***"s);
  EXPECT_EQ(file.GetString("R", ";c", 260), "3");  // a comment is still found by name
  EXPECT_EQ(file.GetString("R", "noequals", 260), "");
}

TEST(ProfileFile, QuotesGoOnlyWhenReadByKey) {
  const CProfileFile file("[Q]\r\na=\"x y\"\r\nb='z\"\r\nc=\"abcd\"\r\n");
  EXPECT_EQ(file.GetString("Q", "a", 260), "x y");
  EXPECT_EQ(file.GetString("Q", "b", 260), "'z\"");
  EXPECT_EQ(Section(file, "Q", 9), "7:a=\"x y\"\0\0"s);
  // A buffer that cuts the closing quote off still loses one more character.
  EXPECT_EQ(file.GetString("Q", "c", 5), "abc");
  EXPECT_EQ(file.GetString("Q", "c", 6), "abcd");
}

TEST(ProfileFile, CutValuesKeepWholeCharactersAndLeaveTheRestOfTheBufferAlone) {
  const CProfileFile file("[A]\r\nk=ab\xD6\xD0\r\nl=a\xD6\xD0\xCE\xC4\r\n");
  EXPECT_EQ(Value(file, "A", "k", 4), "3:ab*\0"s);
  EXPECT_EQ(Value(file, "A", "k", 5), "4:ab\xD6\xD0\0"s);
  EXPECT_EQ(Value(file, "A", "l", 5), "4:a\xD6\xD0*\0"s);
  EXPECT_EQ(file.GetString("A", "l", 5), "a\xD6\xD0");
  // A section list that does not fit ends with two NULs, even inside a character.
  EXPECT_EQ(Section(file, "A", 7), "5:k=ab\xD6\0\0"s);
  EXPECT_EQ(Section(file, "A", 10), "8:k=ab\xD6\xD0\0l\0\0"s);
}

TEST(ProfileFile, NumbersAsTheIntegerReadTakesThem) {
  const CProfileFile file("[I]\r\na=12abc\r\nb= -7\r\nc=0x1F\r\nd=0X1F\r\ne=\"42\"\r\nf=\r\ng=4294967297\r\nh=0b101\r\n");
  EXPECT_EQ(file.GetInt("I", "a", 5), 12u);
  EXPECT_EQ(file.GetInt("I", "b", 5), static_cast<unsigned>(-7));
  EXPECT_EQ(file.GetInt("I", "c", 5), 31u);
  EXPECT_EQ(file.GetInt("I", "d", 5), 0u);
  EXPECT_EQ(file.GetInt("I", "e", 5), 42u);
  EXPECT_EQ(file.GetInt("I", "f", 5), 5u);
  EXPECT_EQ(file.GetInt("I", "g", 5), 1u);
  EXPECT_EQ(file.GetInt("I", "h", 5), 5u);
  EXPECT_EQ(file.GetInt("I", "missing", -3), static_cast<unsigned>(-3));
}

TEST(ProfileFile, TwoByteCharactersAreNeverTakenApart) {
  // 0x95 0x5D is one character whose second byte is ']'; 0x81 0x41 one whose second is 'A'.
  const CProfileFile file("[\x95\x5D]\r\nk=1\r\n[\x95\x5D\r\nz=2\r\n\x81\x41=3\r\n");
  EXPECT_EQ(file.GetString("\x95\x5D", "k", 260), "1");
  EXPECT_EQ(file.GetString("\x95\x5D", "[\x95\x5D", 260), "");
  EXPECT_EQ(file.GetString("\x95\x5D", "\x81\x41", 260), "3");
  EXPECT_EQ(file.GetString("\x95\x5D", "\x81\x61", 260), "");
}

TEST(ProfileFile, SectionBufferIsTheWalkedBuffer) {
  // Random files and sizes: the short form must equal the buffer a reader of `size` bytes walks.
  std::mt19937 random(77);
  const char* const pieces[] = {"[", "]", "=", " ", "\r\n", "\n", "a", "B", "中", "\x95\x5D", "\"", ";", "[S]\r\n", "k=v\r\n"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 40);
    for (int p = 0; p < length; ++p) text += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
    const CProfileFile file(text);
    for (const char* name : {"S", "s", "", "a"}) {
      const std::size_t size = 1 + random() % (text.size() + 8);
      std::vector<char> walked(size, '\0');
      file.GetSection(name, walked.data(), size);
      if (size >= 2) walked[size - 2] = walked[size - 1] = '\0';
      const std::string ours = file.SectionBuffer(name, size);
      auto lines = [](const char* b, std::size_t n) {
        std::vector<std::string> out;
        for (std::size_t at = 0; at < n && b[at];) {
          std::size_t end = at;
          while (end < n && b[end]) ++end;
          out.emplace_back(b + at, end - at);
          at = end + 1;
        }
        return out;
      };
      ASSERT_EQ(lines(walked.data(), size), lines(ours.data(), ours.size())) << text << " size " << size;
      char value[7];
      file.GetString(name, "k", "", value, sizeof(value));  // stays inside its buffer
      char names[5];
      file.GetSectionNames(names, sizeof(names));
    }
  }
}
