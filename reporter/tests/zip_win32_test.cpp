// The archive functions over Win32 files, handles, pipes and anonymous memory.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "reporter/tests/test_corpus.h"
#include "reporter/tests/zip_test_util.h"
#include "reporter/zip_win32.h"

namespace vanto {
namespace {

using testing::Get16;
using testing::Get32;

// Fixture giving each test a fresh folder. Path joins with a backslash, and AddFile passes a disk
// path as a ZIP_FILENAME source with size 0.
class ZipWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::TestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string Path(const std::string& name) const { return folder + "\\" + name; }
  std::string MakeFile(const std::string& name, const std::vector<std::uint8_t>& data) {
    testing::WriteWholeFile(Path(name), data);
    return Path(name);
  }
  static ZipResult AddFile(HZIP zip, const char* name, const std::string& path) {
    return ZipAdd(zip, name, const_cast<char*>(path.c_str()), 0, ZIP_FILENAME);
  }
  std::string folder;
};

TEST_F(ZipWin32Test, FileByNameIsSeekableAndReadBack) {
  std::string text = MakeFile("info.txt", testing::LogText(120000, 1));
  std::string dump = MakeFile("dump.dmp", testing::DumpLikeBinary(200000, 2));
  std::string archive = Path("crash.zip");
  HZIP zip = CreateZip(const_cast<char*>(archive.c_str()), 0, ZIP_FILENAME);
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(AddFile(zip, "dump.dmp", dump), ZR_OK);
  EXPECT_EQ(AddFile(zip, "info.txt", text), ZR_OK);
  // A missing source gives ZR_NOFILE, and the archive keeps taking entries afterwards.
  EXPECT_EQ(AddFile(zip, "Missing.log", Path("Missing.log")), ZR_NOFILE);
  HANDLE source = CreateFileA(text.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // The source is read through the handle during ZipAdd, so the handle can be closed right after.
  EXPECT_EQ(ZipAdd(zip, "handle.txt", source, 0, ZIP_HANDLE), ZR_OK);
  CloseHandle(source);
  // The backslash folder name is stored as "Sub/Folder/", as the expected entries below show.
  EXPECT_EQ(ZipAdd(zip, "Sub\\Folder", nullptr, 0, ZIP_FOLDER), ZR_OK);
  EXPECT_EQ(CloseZip(zip), ZR_OK);

  std::vector<std::uint8_t> bytes = testing::ReadWholeFile(archive);
  // A named file is seekable, so the first entry has no data-descriptor bit.
  EXPECT_EQ(Get16(bytes, 6), 0);  // flags: no data descriptor
  std::uint32_t compressed = Get32(bytes, 18);
  // The first entry's header is 30 fixed bytes, the 8-byte name "dump.dmp" and a 17-byte extra
  // field. The next local header signature must follow the compressed data at once.
  std::size_t next = 30 + 8 + 17 + compressed;
  EXPECT_EQ(Get32(bytes, next), 0x04034b50u);

  // The disk file's last-write time, as Unix time, is in the "UT" field.
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExA(dump.c_str(), GetFileExInfoStandard, &data));
  ULARGE_INTEGER t;
  t.LowPart = data.ftLastWriteTime.dwLowDateTime;
  t.HighPart = data.ftLastWriteTime.dwHighDateTime;
  // FILETIME counts 100-ns ticks since 1601. Dividing by 10,000,000 gives seconds, and subtracting
  // 11644473600, the seconds from 1601 to 1970, gives Unix time.
  std::uint32_t unixTime = static_cast<std::uint32_t>(t.QuadPart / 10000000ULL - 11644473600ULL);
  EXPECT_EQ(Get16(bytes, 30 + 8), 0x5455);
  // The extra field starts right after the name (30 + 8). The time sits 5 bytes in, after the
  // 2-byte tag, the 2-byte size and 1 flag byte.
  EXPECT_EQ(Get32(bytes, 30 + 8 + 5), unixTime);

  EXPECT_EQ(testing::CheckWithReaders(archive, {{"dump.dmp", dump}, {"info.txt", text}, {"handle.txt", text},
                                                {"Sub/Folder/", ""}}),
            "");
}

TEST_F(ZipWin32Test, PipeOutputHasDataDescriptors) {
  std::string text = MakeFile("t.txt", testing::LogText(80000, 3));
  HANDLE readEnd, writeEnd;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  std::vector<std::uint8_t> received;
  // The reader thread drains the pipe while the archive fills it; without it, writes would block
  // once the pipe buffer is full.
  std::thread reader([&] {
    char buffer[16384];
    DWORD n;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &n, nullptr) && n > 0) received.insert(received.end(), buffer, buffer + n);
  });
  HZIP zip = CreateZip(writeEnd, 0, ZIP_HANDLE);
  ASSERT_NE(zip, nullptr);
  // The reader sees end of data only when every write handle is closed, which after this is
  // CloseZip's duplicate.
  CloseHandle(writeEnd);  // the writer holds its own duplicate
  EXPECT_EQ(AddFile(zip, "t.txt", text), ZR_OK);
  EXPECT_EQ(CloseZip(zip), ZR_OK);
  reader.join();
  CloseHandle(readEnd);
  ASSERT_GT(received.size(), 100u);
  // A pipe cannot be sought, so flag 8 marks a data descriptor after the entry's data.
  EXPECT_EQ(Get16(received, 6), 8);
  // The end record is the last 22 bytes and holds the directory offset at 16. The directory entry
  // holds the real compressed size at 20, which places the descriptor after the 30-byte header,
  // the 5-byte name "t.txt" and the 17-byte extra.
  std::size_t directory = Get32(received, received.size() - 22 + 16);
  std::uint32_t compressed = Get32(received, directory + 20);
  EXPECT_EQ(Get32(received, 30 + 5 + 17 + compressed), 0x08074b50u);
  testing::WriteWholeFile(Path("piped.zip"), received);
  EXPECT_EQ(testing::CheckWithReaders(Path("piped.zip"), {{"t.txt", text}}), "");
}

TEST_F(ZipWin32Test, SourceFromAPipeOfUnknownSize) {
  std::vector<std::uint8_t> content = testing::DumpLikeBinary(100000, 4);
  std::string expected = MakeFile("expected.bin", content);
  HANDLE readEnd, writeEnd;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  // Writes 100000 bytes in 5000-byte pieces. Closing the write end gives ZipAdd the end of data it
  // reads up to, so the entry's size is set only by what arrives.
  std::thread writer([&] {
    DWORD n;
    for (std::size_t at = 0; at < content.size(); at += 5000)
      WriteFile(writeEnd, content.data() + at, static_cast<DWORD>(std::min<std::size_t>(5000, content.size() - at)), &n, nullptr);
    CloseHandle(writeEnd);
  });
  std::string archive = Path("pipe-source.zip");
  HZIP zip = CreateZip(const_cast<char*>(archive.c_str()), 0, ZIP_FILENAME);
  EXPECT_EQ(ZipAdd(zip, "pipe.bin", readEnd, 0, ZIP_HANDLE), ZR_OK);
  EXPECT_EQ(CloseZip(zip), ZR_OK);
  writer.join();
  CloseHandle(readEnd);
  EXPECT_EQ(testing::CheckWithReaders(archive, {{"pipe.bin", expected}}), "");
}

TEST_F(ZipWin32Test, AnonymousMemoryArchive) {
  std::vector<std::uint8_t> content = testing::LogText(30000, 5);
  std::string expected = MakeFile("expected.txt", content);
  // With a null base the archive allocates its own block of 1 << 20 bytes.
  HZIP zip = CreateZip(nullptr, 1 << 20, ZIP_MEMORY);
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(ZipAdd(zip, "log.txt", content.data(), static_cast<unsigned>(content.size()), ZIP_MEMORY), ZR_OK);
  void* base = nullptr;
  unsigned length = 0;
  EXPECT_EQ(ZipGetMemory(zip, &base, &length), ZR_OK);
  ASSERT_NE(base, nullptr);
  // The bytes are copied while the archive is still open, because base points into the archive's
  // own block.
  std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(base), static_cast<std::uint8_t*>(base) + length);
  EXPECT_EQ(CloseZip(zip), ZR_OK);
  EXPECT_EQ(Get16(bytes, 6), 0);  // memory is seekable
  testing::WriteWholeFile(Path("memory.zip"), bytes);
  EXPECT_EQ(testing::CheckWithReaders(Path("memory.zip"), {{"log.txt", expected}}), "");
}

TEST_F(ZipWin32Test, FailuresAndTheirMessages) {
  char message[100];
  // The missing folders make the create fail, and code 1 then formats that last failure.
  EXPECT_EQ(CreateZip(const_cast<char*>(Path("no\\such\\folder\\x.zip").c_str()), 0, ZIP_FILENAME), nullptr);
  FormatZipMessage(1, message, sizeof(message));
  EXPECT_STREQ(message, "Couldn't create/open file");
  // A value that is not an open handle makes the handle duplication fail.
  EXPECT_EQ(CreateZip(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x0BADF00C)), 0, ZIP_HANDLE), nullptr);
  FormatZipMessage(1, message, sizeof(message));
  EXPECT_STREQ(message, "Culdn't duplicate handle");

  // An output that cannot be written: a handle opened for reading only.
  std::string target = MakeFile("readonly.zip", {});
  std::string source = MakeFile("s.txt", testing::LogText(20000, 6));
  // CreateZip works on its own duplicate, so the original can be closed at once. The failure shows
  // only when the first entry is written.
  HANDLE readOnly = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
  HZIP zip = CreateZip(readOnly, 0, ZIP_HANDLE);
  CloseHandle(readOnly);
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(AddFile(zip, "s.txt", source), ZR_WRITE);
  // After the write error, every later call, including CloseZip, reports ZR_FAILED.
  EXPECT_EQ(AddFile(zip, "s.txt", source), ZR_FAILED);
  EXPECT_EQ(ZipAdd(zip, "m", const_cast<char*>("x"), 1, ZIP_MEMORY), ZR_FAILED);
  EXPECT_EQ(CloseZip(zip), ZR_FAILED);
}

}  // namespace
}  // namespace vanto
