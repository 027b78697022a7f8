// The in-memory profile reader against the real profile functions: every file of a table of
// awkward files (and a seeded run of generated ones) is written to disk, then every section,
// key and name list is asked from both with buffers of many sizes, around the sizes the lobby
// uses and around each answer's own length. Return values and every byte of the buffers
// (including the bytes a cut answer leaves untouched) must be equal.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/profile_file_read.h"
#include "common/testing/test_files.h"

using namespace vanto;
using namespace std::string_literals;

namespace {

// One file to compare: `what` becomes the start of each failure message (followed by " #" and the
// file's index), and `bytes` are written to disk as they are.
struct AwkwardFile {
  const char* what;
  std::string bytes;
};

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::vector<AwkwardFile> AwkwardFiles() {
  // Lengths on each side of 259, the value length that fits a 260-byte buffer together with its
  // closing NUL.
  const std::string long259(259, 'v'), long260(260, 'w'), long258(258, 'x');
  // 257 ASCII bytes and a Chinese character: the character straddles the 259-byte cut.
  const std::string straddle = std::string(257, 's') + "游戏" + "t";
  // 258 letters inside two quotes make a 260-byte value, so a buffer near 260 cuts it at or next
  // to the closing quote.
  const std::string quoted259 = "\"" + std::string(258, 'q') + "\"";
  // Entries built with the s suffix keep their embedded NUL bytes; the plain literals would stop
  // at the first NUL.
  std::vector<AwkwardFile> files = {
      {"duplicate sections and keys",
       "[A]\r\nk=1\r\nK=2\r\nj=first\r\n[a]\r\nk=3\r\nonly=later\r\n[B]\r\nx=1\r\n[A]\r\nk=4\r\n"},
      {"missing equals", "[S]\r\nnoequals\r\nk=v\r\n  spaced words  \r\nk2 =\r\n"},
      {"spaces around names and values",
       "[ S ]\r\n  key  =  value  \r\n\tk2\t=\tv2\t\r\n k 3 = v 3 \r\nk4=  \r\n[T ]\r\na=1\r\n"},
      {"quotes",
       "[Q]\r\na=\"x\"\r\nb='y'\r\nc=\"z'\r\nd=\"\r\ne=\"\"\r\nf=''\r\ng= \"  spaced  \" \r\n"
       "h=\"in\"side\"\r\ni=\"\"\"\r\nj=\"游戏\"\r\n\"k\"=quoted name\r\n"},
      {"comments",
       "; before any section\r\n[C]\r\n;k=v\r\nk=v ; not a comment\r\n # hash=1\r\n;\r\n[;sec]\r\nx=1\r\n"},
      {"empty values and names", "[E]\r\na=\r\nb= \r\n=nokey\r\n=second\r\nc\r\n = third\r\nd=4\r\n=fifth\r\n"},
      {"keys before any section", "top=1\r\n=x\r\n[S]\r\nk=2\r\n"},
      {"no final newline", "[N]\r\na=1\r\nb=2"},
      {"CR-only lines", "[R]\ra=1\rb=2\r\r[R2]\rc=3"},
      {"LF-only lines", "[L]\na=1\nb=2\n\n\n[L2]\nc=3\n"},
      {"mixed and doubled line ends", "[M]\n\ra=1\r\n\r\nb=2\n\r\n\rc=3\r\r\n"},
      {"GBK names and values",
       "[游戏]\r\n名称=星海传说\r\n路径=C:\\游戏\\启动.exe\r\n[\x95\x5D]\r\nk=\x95\x5C\r\n[\x95\x5D\r\nz=1\r\n"
       "[甲]乙]\r\nm=1\r\n"},
      {"letters of other scripts", "[Ｓ]\r\n\xA3\xC1=fullwidth\r\n\xA6\xA1=greek\r\n\xA7\xA1=cyrillic\r\nA=ascii\r\n"
       "\xA1\xA1spaced\xA1\xA1=\xA1\xA1ideographic space\xA1\xA1\r\n"},
      {"ends inside a section", "[A]\r\nk=1\r\n[B]\r\nk="},
      {"ends inside a section header", "[A]\r\nk=1\r\n[B"},
      {"brackets", "[a]b]\r\nk=1\r\n[]\r\nk=2\r\n[  ]\r\nk=3\r\n[x\r\nk=4\r\nnosection]=5\r\n[[y]]\r\nk=6\r\n"},
      {"control characters", "[A]\x1a\r\nk\x1a=\x1av\x1a\r\n\x0b[B]\x0c\r\n\x0bj\x0c=\x0bw\x0c\r\n"},
      {"nul bytes", "[Z]\r\na\0b=1\r\nc=x\0y\r\n[W\0V]\r\nk=2\r\n\0=3\r\n"s},
      {"empty file", ""},
      {"blank file", "   \r\n\t\r\n"},
      {"invalid GBK", "[I]\r\nk=abc\x81\r\nj=\x81\r\nl=x\x81\nm=\x80\xFF\r\n\x81=lead\r\nn=\x81\x30z\r\n"},
      {"numbers",
       "[I]\r\na=12\r\nb= -7\r\nc=0x1F\r\nd=0X1F\r\ne=12abc\r\nf=\"42\"\r\ng=abc\r\nh=4294967297\r\n"
       "i=0b101\r\nj=0o17\r\nk=+5\r\nl=\r\nm=  \r\nn=一\r\no=" + std::string(40, '0') + "7\r\np=--3\r\nq=0x\r\n"},
      {"values around the 260-byte buffer",
       "[V]\r\nv258=" + long258 + "\r\nv259=" + long259 + "\r\nv260=" + long260 + "\r\nstraddle=" + straddle +
           "\r\nquoted=" + quoted259 + "\r\nchinese=" + Repeat("中", 140) + "\r\n"},
      {"a section as long as the file", "[P]\r\n" + Repeat("Game=星海传说\r\n", 60)},
      {"a list longer than the file's other sections",
       "[PARAM]\r\nGameCount=40\r\n" + [] {
         // Forty lines "Game1=S1" to "Game40=S40", so [PARAM] is longer than the [S1] section
         // after it.
         std::string games;
         for (int i = 1; i <= 40; ++i) games += "Game" + std::to_string(i) + "=S" + std::to_string(i) + "\r\n";
         return games;
       }() + "[S1]\r\nGameName=名字\r\n"},
      {"UTF-8 with byte order mark", "\xEF\xBB\xBF[U]\r\n\xE5\x90\x8D=\xE6\x98\x9F\xE6\xB5\xB7 \xC3\xA9\r\nk=v\r\n"},
      {"UTF-16 with byte order mark",
       "\xFF\xFE[\0U\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0\x0D\x54=\0\x1F\x66\r\0\n\0"s},
  };
  return files;
}

// Files made of pieces that profile parsers trip over, seeded so that a failure repeats.
std::vector<AwkwardFile> GeneratedFiles(int count) {
  // The "\0" piece has a strlen of 0, which is why each piece is later taken with at least one
  // byte.
  const char* const pieces[] = {"[", "]", "=", " ", "\t", "\r", "\n", "\r\n", ";", "\"", "'", "a", "B", "k",
                                "Key", "中", "\x95\x5D", "\xA1\xA1", "\x1a", "\x81", "0x1", "-", "[S]\r\n",
                                "[s]\r\n", "k=v\r\n", "\0"};
  // A fixed seed, so every run builds the same sequence of files and a failing file can be found
  // again by its index.
  std::mt19937 random(1709);
  std::vector<AwkwardFile> files;
  for (int i = 0; i < count; ++i) {
    std::string bytes;
    // Each file has 1 to 50 pieces, so it is never empty.
    const int length = 1 + static_cast<int>(random() % 50);
    for (int p = 0; p < length; ++p) {
      const std::size_t which = random() % (sizeof(pieces) / sizeof(pieces[0]));
      // For the "\0" piece, max(1, 0) = 1 appends one NUL byte; every other piece is appended
      // whole.
      bytes += std::string(pieces[which], std::max<std::size_t>(1, std::strlen(pieces[which])));
    }
    files.push_back({"generated", bytes});
  }
  return files;
}

// Printable ASCII other than the backslash is kept; every other byte becomes \xNN, so an escaped
// backslash cannot be confused with an escape sequence.
std::string Escaped(const char* bytes, std::size_t size) {
  std::string text;
  char hex[8];
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof(hex), "\\x%02X", c);
      text += hex;
    }
  }
  return text;
}

// Lines of a "a\0b\0\0" list (each cut at '=' when `names`).
std::vector<std::string> ListItems(const char* list, std::size_t size, bool names) {
  std::vector<std::string> items;
  for (std::size_t at = 0; at < size && list[at];) {
    std::string item(list + at);
    at += item.size() + 1;
    if (names) item = item.substr(0, item.find('='));
    items.push_back(item);
  }
  return items;
}

// Only ASCII letters change, so bytes of GBK characters (0x80 and above) pass through untouched.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// Asks one file on disk and its in-memory reader the same questions; it counts every call and
// mismatch and keeps the text of the first 25 mismatches.
class Comparison {
 public:
  Comparison(const std::string& path, const CProfileFile& reader, const std::string& what)
      : m_path(path), m_reader(reader), m_what(what) {}

  // Both fill a buffer of `size` bytes inside a larger one filled with a pattern.
  template <class Real, class Ours>
  void Compare(const std::string& call, std::size_t size, Real real, Ours ours) {
    // The 64 extra bytes past `size` keep the 0xA5 pattern, so a write beyond the buffer, or a
    // difference in the bytes a cut answer leaves alone, shows up in the comparison.
    const std::size_t total = size + 64;
    std::vector<char> expected(total, '\xA5'), actual(total, '\xA5');
    const std::size_t expectedResult = real(expected.data(), size);
    const std::size_t actualResult = ours(actual.data(), size);
    ++m_calls;
    // Both the return value and every byte of the whole buffer, guard bytes included, must be
    // equal.
    if (expectedResult != actualResult || expected != actual) {
      // Messages are capped at 25 so a badly broken file does not flood the log, but m_mismatches
      // still counts every difference.
      if (m_failures.size() < 25)
        m_failures.push_back(m_what + ": " + call + " size " + std::to_string(size) + "\n  real " +
                             std::to_string(expectedResult) + " [" + Escaped(expected.data(), total) + "]\n  ours " +
                             std::to_string(actualResult) + " [" + Escaped(actual.data(), total) + "]");
      ++m_mismatches;
    }
  }

  void Run(bool thorough) {
    const char* file = m_path.c_str();
    // Section names, and the names to ask for.
    std::vector<char> names(1 << 16);
    // A 64 KiB buffer is taken to hold the whole name list, so its length serves as the true
    // length when choosing sizes below.
    const std::size_t namesLength = GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), file);
    std::set<std::size_t> nameSizes = {1, 2, 3, 4, 5, 8};
    // Adds namesLength-1 through namesLength+2, never below 1; for example, a length of 6 adds 5,
    // 6, 7 and 8.
    for (std::size_t d = 0; d < 4; ++d) nameSizes.insert(namesLength + d > 1 ? namesLength + d - 1 : 1);
    for (std::size_t size : nameSizes)
      Compare("GetPrivateProfileSectionNamesA", size,
              [&](char* b, std::size_t n) { return GetPrivateProfileSectionNamesA(b, static_cast<DWORD>(n), file); },
              [&](char* b, std::size_t n) { return m_reader.GetSectionNames(b, n); });

    // Fixed names that are usually missing, plus each real name in other letter cases and with
    // spaces or a tab added; the set drops duplicates.
    std::set<std::string> sections = {"", "missing", " ", "S"};
    for (const std::string& name : ListItems(names.data(), namesLength, false)) {
      sections.insert(name);
      sections.insert(Upper(name));
      sections.insert(Lower(name));
      sections.insert(" " + name + " ");
      sections.insert("\t" + name);
    }
    // The file's size is also the buffer size that the lobby's section readers use.
    const std::size_t fileSize = test_files::ReadAll(m_path).size();
    for (const std::string& section : sections) {
      std::vector<char> list(1 << 16);
      const std::size_t listLength =
          GetPrivateProfileSectionA(section.c_str(), list.data(), static_cast<DWORD>(list.size()), file);
      std::set<std::size_t> sizes = {2, 3, 4, 5, 9};
      if (thorough) sizes.insert({16, 33, 260, 4096});
      for (std::size_t d = 0; d < 5; ++d) {
        // Adds listLength-2 through listLength+2 once that is at least 2; a list of 10 bytes adds
        // 8 to 12.
        if (listLength + d >= 4) sizes.insert(listLength + d - 2);
        if (fileSize + d >= 4) sizes.insert(fileSize + d - 2);
      }
      for (std::size_t size : sizes)
        Compare("GetPrivateProfileSectionA [" + Escaped(section.data(), section.size()) + "]", size,
                [&](char* b, std::size_t n) {
                  return static_cast<std::size_t>(GetPrivateProfileSectionA(section.c_str(), b, static_cast<DWORD>(n), file));
                },
                [&](char* b, std::size_t n) { return m_reader.GetSection(section, b, n); });
      // What the lobby's section readers see: a zero-filled buffer of the file's size whose
      // two last bytes they clear.
      if (fileSize >= 2) {
        // The extra 32 zero bytes keep ListItems inside the vector even when the last item fills
        // the buffer. Only item lists are compared here, not raw bytes.
        std::vector<char> walked(fileSize + 32, '\0');
        GetPrivateProfileSectionA(section.c_str(), walked.data(), static_cast<DWORD>(fileSize), file);
        walked[fileSize - 2] = walked[fileSize - 1] = '\0';
        const std::string ours = m_reader.SectionBuffer(section, fileSize);
        ++m_calls;
        if (ListItems(walked.data(), fileSize, false) != ListItems(ours.data(), ours.size(), false)) {
          ++m_mismatches;
          if (m_failures.size() < 25) m_failures.push_back(m_what + ": SectionBuffer [" + section + "]");
        }
      }

      // Keys are taken from the section list cut at '=', plus case and spacing variants and fixed
      // keys that are usually missing.
      std::set<std::string> keys = {"", "missing", "k", " k ", "K"};
      for (const std::string& key : ListItems(list.data(), listLength, true)) {
        keys.insert(key);
        keys.insert(Upper(key));
        keys.insert(" " + key + "\t");
      }
      for (const std::string& key : keys) {
        std::vector<char> value(1 << 16);
        const std::size_t valueLength = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value.data(),
                                                                 static_cast<DWORD>(value.size()), file);
        std::set<std::size_t> sizes = {1, 2, 3, 5};
        if (thorough) sizes.insert({4, 8, 30, 259, 260, 261, 512, 1024});
        for (std::size_t d = 0; d < 4; ++d)
          if (valueLength + d >= 1) sizes.insert(valueLength + d - 1 > 0 ? valueLength + d - 1 : 1);
        const std::string label = "[" + Escaped(section.data(), section.size()) + "] " + Escaped(key.data(), key.size());
        for (std::size_t size : sizes)
          Compare("GetPrivateProfileStringA " + label, size,
                  [&](char* b, std::size_t n) {
                    return static_cast<std::size_t>(
                        GetPrivateProfileStringA(section.c_str(), key.c_str(), "", b, static_cast<DWORD>(n), file));
                  },
                  [&](char* b, std::size_t n) { return m_reader.GetString(section, key, "", b, n); });
        // Defaults with spaces or quotes show whether the default is trimmed or unquoted the way a
        // found value is.
        if (thorough) {
          for (const char* fallback : {"dflt", "  ", "\"q\"", "d  "})
            Compare(std::string("GetPrivateProfileStringA default ") + fallback + " " + label, 8,
                    [&](char* b, std::size_t n) {
                      return static_cast<std::size_t>(
                          GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback, b, static_cast<DWORD>(n), file));
                    },
                    [&](char* b, std::size_t n) { return m_reader.GetString(section, key, fallback, b, n); });
        }
        // The zero-filled form the lobby reads values with.
        for (std::size_t size : {std::size_t{260}, std::size_t{512}, fileSize + 1}) {
          // One byte more than the size passed in, so the answer is always NUL-terminated when it
          // is read back as a C string.
          std::vector<char> zeroed(size + 1, '\0');
          GetPrivateProfileStringA(section.c_str(), key.c_str(), "", zeroed.data(), static_cast<DWORD>(size), file);
          ++m_calls;
          if (std::string(zeroed.data()) != m_reader.GetString(section, key, size)) {
            ++m_mismatches;
            if (m_failures.size() < 25) m_failures.push_back(m_what + ": zero-filled " + label);
          }
        }
        // A negative fallback checks that the default comes back as the same unsigned value from
        // both.
        for (int fallback : {0, -5, 77}) {
          ++m_calls;
          const UINT expected = GetPrivateProfileIntA(section.c_str(), key.c_str(), fallback, file);
          const UINT actual = m_reader.GetInt(section, key, fallback);
          if (expected != actual) {
            ++m_mismatches;
            if (m_failures.size() < 25)
              m_failures.push_back(m_what + ": GetPrivateProfileIntA " + label + " real " + std::to_string(expected) +
                                   " ours " + std::to_string(actual));
          }
        }
      }
    }
  }

  int Calls() const { return m_calls; }
  int Mismatches() const { return m_mismatches; }
  const std::vector<std::string>& Failures() const { return m_failures; }

 private:
  std::string m_path;
  const CProfileFile& m_reader;
  std::string m_what;
  int m_calls = 0;
  int m_mismatches = 0;
  std::vector<std::string> m_failures;
};

// The platform reads a file written within the last two seconds again at every call; an
// older one comes from its cache, which keeps the thousands of calls quick.
void AgeFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER time;
  time.LowPart = now.dwLowDateTime;
  time.HighPart = now.dwHighDateTime;
  // One hour back: 3600 seconds times 10,000,000 hundred-nanosecond FILETIME ticks, well past the
  // two-second window.
  time.QuadPart -= 3600ull * 10000000ull;
  FILETIME past{time.LowPart, time.HighPart};
  // Only the last-write time is changed; the creation and access times are left as they are.
  SetFileTime(file, nullptr, nullptr, &past);
  CloseHandle(file);
}

// Writes each file into a folder of its own for this process, compares it, and removes what it
// wrote afterwards.
class ProfileFileAgainstPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table's GBK bytes mean the same characters to the platform only under code page 936.
    ASSERT_EQ(GetACP(), 936u) << "the table holds GBK texts";
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id in the folder name keeps concurrent test processes apart.
    m_folder = std::string(temp) + "vanto_profile_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(m_folder.c_str(), nullptr);
  }
  void TearDown() override {
    // Only files recorded in m_written are deleted; RemoveDirectoryA succeeds only if the folder
    // is then empty.
    for (const std::string& path : m_written) DeleteFileA(path.c_str());
    RemoveDirectoryA(m_folder.c_str());
  }

  // With `thorough`, each question is also asked at extra fixed buffer sizes and with non-empty
  // defaults.
  void Check(const std::vector<AwkwardFile>& files, bool thorough) {
    int calls = 0, mismatches = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
      // A name of its own per file: the platform keeps recently read files cached by name.
      const std::string path = m_folder + "f" + std::to_string(m_written.size()) + ".ini";
      m_written.push_back(path);
      // ASSERT_TRUE leaves Check at the first file that cannot be written, skipping the summary
      // line.
      ASSERT_TRUE(test_files::WriteAll(path, files[i].bytes));
      // The file is aged before any call reads it, so even the first platform call can be served
      // from the cache.
      AgeFile(path);
      const CProfileFile reader = ReadProfileFile(path);
      Comparison comparison(path, reader, std::string(files[i].what) + " #" + std::to_string(i));
      comparison.Run(thorough);
      calls += comparison.Calls();
      mismatches += comparison.Mismatches();
      // Each kept message becomes a separate non-fatal failure, so the loop goes on to the next
      // file.
      for (const std::string& failure : comparison.Failures()) ADD_FAILURE() << failure;
    }
    std::printf("%zu files, %d calls compared, %d different\n", files.size(), calls, mismatches);
    EXPECT_EQ(mismatches, 0);
  }

  std::string m_folder;
  std::vector<std::string> m_written;
};

}  // namespace

// The hand-written table gets the extra sizes and defaults.
TEST_F(ProfileFileAgainstPlatform, AwkwardFilesReadTheSame) { Check(AwkwardFiles(), true); }

// 150 generated files are checked with the smaller size set to keep the run short.
TEST_F(ProfileFileAgainstPlatform, GeneratedFilesReadTheSame) { Check(GeneratedFiles(150), false); }

TEST_F(ProfileFileAgainstPlatform, UnreadableFileIsEmpty) {
  std::size_t size = 99;
  // The file never existed; the reader must report a size of 0 and behave as an empty file.
  const CProfileFile missing = ReadProfileFile(m_folder + "missing.ini", &size);
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(missing.IsEmpty());
  char buffer[8] = "xxxxxxx";
  // With nothing to find, the default "dflt" is copied and its length, 4, is returned.
  EXPECT_EQ(missing.GetString("S", "k", "dflt", buffer, sizeof(buffer)), 4u);
  EXPECT_STREQ(buffer, "dflt");
}
