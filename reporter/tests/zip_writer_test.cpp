// The zip writer: archives read back by independent readers, header bytes, seekable versus
// unseekable outputs, result codes and their messages.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "reporter/tests/stdio_zip_platform.h"
#include "reporter/tests/test_corpus.h"
#include "reporter/tests/zip_test_util.h"
#include "reporter/zip_archive.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vanto {
namespace {

using testing::Get16;
using testing::Get32;

// One local header as found in the archive bytes.
struct LocalHeader {
  std::uint16_t flags, method;
  std::uint32_t crc, compressedSize, uncompressedSize;
  std::string name;
  std::vector<std::uint8_t> extra;
  // Offset of the entry's data, just past the name and the extra field.
  std::size_t dataOffset;
};

// The signature and version-needed 20 are checked with EXPECT, so a mismatch is reported but
// parsing goes on. Fields come from their fixed offsets, and the name and extra follow the 30-byte
// fixed part.
LocalHeader ParseLocalHeader(const std::vector<std::uint8_t>& zip, std::size_t at) {
  EXPECT_EQ(Get32(zip, at), 0x04034b50u);
  EXPECT_EQ(Get16(zip, at + 4), 20);
  LocalHeader h;
  h.flags = Get16(zip, at + 6);
  h.method = Get16(zip, at + 8);
  h.crc = Get32(zip, at + 14);
  h.compressedSize = Get32(zip, at + 18);
  h.uncompressedSize = Get32(zip, at + 22);
  std::uint16_t nameLength = Get16(zip, at + 26), extraLength = Get16(zip, at + 28);
  h.name.assign(zip.begin() + at + 30, zip.begin() + at + 30 + nameLength);
  h.extra.assign(zip.begin() + at + 30 + nameLength, zip.begin() + at + 30 + nameLength + extraLength);
  h.dataOffset = at + 30 + nameLength + extraLength;
  return h;
}

// Assumes the archive has no comment, so the 22-byte end record is the archive's tail.
std::size_t EndRecordOffset(const std::vector<std::uint8_t>& zip) { return zip.size() - 22; }

// Fixture giving each test a fresh folder, paths joined with '/', and a StdioZipPlatform that is
// passed to every writer call.
class ZipWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::TestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string Path(const std::string& name) const { return folder + "/" + name; }
  std::string MakeFile(const std::string& name, const std::vector<std::uint8_t>& data) {
    testing::WriteWholeFile(Path(name), data);
    return Path(name);
  }
  ZipResult AddFile(HZIP zip, const std::string& name, const std::string& path) {
    return ZipAdd(platform, zip, name.c_str(), const_cast<char*>(path.c_str()), 0, ZIP_FILENAME);
  }
  HZIP CreateFile(const std::string& path) {
    return CreateZip(platform, const_cast<char*>(path.c_str()), 0, ZIP_FILENAME);
  }

  StdioZipPlatform platform;
  std::string folder;
};

TEST_F(ZipWriterTest, EntriesOfEveryKindReadBackByIndependentReaders) {
  std::string text = MakeFile("info.txt", testing::LogText(300000, 1));
  std::string dump = MakeFile("dump.dmp", testing::DumpLikeBinary(500000, 2));
  std::string packed = MakeFile("pack.zip", testing::RandomBytes(70000, 3));
  std::string empty = MakeFile("empty.log", {});
  std::string zeros = MakeFile("zeros.bin", std::vector<std::uint8_t>(200000, 0));
  std::vector<std::uint8_t> memoryBytes = testing::LogText(5000, 4);
  std::string memoryCopy = MakeFile("memory.expected", memoryBytes);

  std::string archive = Path("all.zip");
  HZIP zip = CreateFile(archive);
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(AddFile(zip, "info.txt", text), ZR_OK);
  EXPECT_EQ(AddFile(zip, "dump.dmp", dump), ZR_OK);
  // The backslash name becomes "Data/pack.ZIP", and the upper-case extension still makes it
  // stored.
  EXPECT_EQ(AddFile(zip, "Data\\pack.ZIP", packed), ZR_OK);
  EXPECT_EQ(AddFile(zip, "empty.log", empty), ZR_OK);
  EXPECT_EQ(AddFile(zip, "zeros.bin", zeros), ZR_OK);
  EXPECT_EQ(ZipAdd(platform, zip, "memory.txt", memoryBytes.data(), static_cast<unsigned>(memoryBytes.size()), ZIP_MEMORY), ZR_OK);
  EXPECT_EQ(ZipAdd(platform, zip, "Logs", nullptr, 0, ZIP_FOLDER), ZR_OK);
  std::FILE* handle = std::fopen(dump.c_str(), "rb");
  // The writer reads the open stream during ZipAdd, so the stream can be closed right after.
  EXPECT_EQ(ZipAdd(platform, zip, "by-handle.dmp", handle, 0, ZIP_HANDLE), ZR_OK);
  std::fclose(handle);
  EXPECT_EQ(CloseZip(zip), ZR_OK);

  EXPECT_EQ(testing::CheckWithReaders(archive, {{"info.txt", text}, {"dump.dmp", dump}, {"Data/pack.ZIP", packed},
                                                {"empty.log", empty}, {"zeros.bin", zeros}, {"memory.txt", memoryCopy},
                                                {"Logs/", ""}, {"by-handle.dmp", dump}}),
            "");

  // Stored for the known extension (any case), deflated otherwise; folders stored.
  std::vector<std::uint8_t> bytes = testing::ReadWholeFile(archive);
  std::size_t at = 0;
  std::vector<std::pair<std::string, int>> methods;
  // Walking header to header works only because seekable output has no data descriptors, so each
  // entry's data ends where the next header starts. The loop stops at the first central directory
  // signature.
  while (Get32(bytes, at) == 0x04034b50u) {
    LocalHeader h = ParseLocalHeader(bytes, at);
    methods.emplace_back(h.name, h.method);
    at = h.dataOffset + h.compressedSize;
  }
  // Only the .ZIP entry and the folder are stored (method 0). Empty and all-zero files are still
  // deflated (method 8).
  std::vector<std::pair<std::string, int>> expected = {{"info.txt", 8}, {"dump.dmp", 8}, {"Data/pack.ZIP", 0},
                                                       {"empty.log", 8}, {"zeros.bin", 8}, {"memory.txt", 8},
                                                       {"Logs/", 0}, {"by-handle.dmp", 8}};
  EXPECT_EQ(methods, expected);
}

TEST_F(ZipWriterTest, EmptyArchiveIsTheEndRecordAlone) {
  std::string archive = Path("empty.zip");
  HZIP zip = CreateFile(archive);
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(CloseZip(zip), ZR_OK);
  std::vector<std::uint8_t> bytes = testing::ReadWholeFile(archive);
  // The end-record signature followed by zero counts, zero sizes, a zero offset and a zero comment
  // length.
  std::vector<std::uint8_t> expected = {0x50, 0x4b, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(testing::CheckWithReaders(archive, {}), "");

  std::vector<std::uint8_t> block(100, 0xEE);
  // Given a caller's block, the archive writes into it in place: base is the block itself, and
  // only the first 22 bytes change.
  zip = CreateZip(platform, block.data(), static_cast<unsigned>(block.size()), ZIP_MEMORY);
  void* base = nullptr;
  unsigned length = 0;
  EXPECT_EQ(ZipGetMemory(zip, &base, &length), ZR_OK);
  EXPECT_EQ(base, block.data());
  EXPECT_EQ(length, 22u);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin()));
  EXPECT_EQ(CloseZip(zip), ZR_OK);
}

TEST_F(ZipWriterTest, HeadersAndTimestampFieldsOfASeekableFile) {
  std::vector<std::uint8_t> content = testing::LogText(40000, 9);
  std::string source = MakeFile("a.txt", content);
  std::string archive = Path("seekable.zip");
  HZIP zip = CreateFile(archive);
  ASSERT_NE(zip, nullptr);
  ASSERT_EQ(AddFile(zip, "a.txt", source), ZR_OK);
  ASSERT_EQ(AddFile(zip, "b\\c.gz", source), ZR_OK);
  ASSERT_EQ(CloseZip(zip), ZR_OK);
  std::vector<std::uint8_t> bytes = testing::ReadWholeFile(archive);

  // zlib's crc32 of the source is the CRC that both entries must carry, since both are built from
  // the same file.
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, content.data(), static_cast<uInt>(content.size())));
  LocalHeader first = ParseLocalHeader(bytes, 0);
  EXPECT_EQ(first.flags, 0);  // sizes rewritten into the header: no data descriptor
  EXPECT_EQ(first.method, 8);
  EXPECT_EQ(first.crc, crc);
  EXPECT_EQ(first.uncompressedSize, content.size());
  EXPECT_LT(first.compressedSize, content.size() / 2);
  // 17 bytes: the tag 0x5455, the size 13, then the flag byte 7 and three 4-byte times (1 + 3 × 4
  // = 13).
  ASSERT_EQ(first.extra.size(), 17u);
  EXPECT_EQ(Get16(first.extra, 0), 0x5455);
  EXPECT_EQ(Get16(first.extra, 2), 13);
  EXPECT_EQ(first.extra[4], 7);
  // The modification time follows the tag, size and flag byte. The central copy of the field must
  // carry the same value.
  std::uint32_t modified = Get32(first.extra, 5);
  // The second header follows the data at once.
  LocalHeader second = ParseLocalHeader(bytes, first.dataOffset + first.compressedSize);
  EXPECT_EQ(second.name, "b/c.gz");
  EXPECT_EQ(second.flags, 0);
  // .gz is stored, so the compressed size equals the source size.
  EXPECT_EQ(second.method, 0);
  EXPECT_EQ(second.compressedSize, content.size());
  EXPECT_EQ(second.crc, crc);
  std::size_t directory = second.dataOffset + second.compressedSize;

  // Central directory.
  std::size_t end = EndRecordOffset(bytes);
  EXPECT_EQ(Get32(bytes, end), 0x06054b50u);
  // The entries on this disk and in total are both 2.
  EXPECT_EQ(Get16(bytes, end + 8), 2);
  EXPECT_EQ(Get16(bytes, end + 10), 2);
  EXPECT_EQ(Get32(bytes, end + 16), directory);
  // The directory size is the span from the directory's start to the end record.
  EXPECT_EQ(Get32(bytes, end + 12), end - directory);
  EXPECT_EQ(Get32(bytes, directory), 0x02014b50u);
  EXPECT_EQ(Get16(bytes, directory + 4), 0x0B17);
  EXPECT_EQ(Get16(bytes, directory + 6), 20);
  EXPECT_EQ(Get16(bytes, directory + 8), 0);
  EXPECT_EQ(Get32(bytes, directory + 16), crc);
  // The first central header's name "a.txt" starts at 46, after the fixed part, and its extra
  // follows the name.
  EXPECT_EQ(Get16(bytes, directory + 28), 5u);  // name length
  EXPECT_EQ(Get16(bytes, directory + 30), 9u);  // extra length
  EXPECT_EQ(Get16(bytes, directory + 32), 0u);
  std::uint32_t attributes = Get32(bytes, directory + 38);
  EXPECT_EQ(attributes & 0xFFFF0000u, 0x81800000u);  // regular file, owner may read and write
  EXPECT_EQ(Get32(bytes, directory + 42), 0u);       // offset of the first local header
  std::size_t centralExtra = directory + 46 + 5;
  EXPECT_EQ(Get16(bytes, centralExtra), 0x5455);
  // The central UT field carries only the flag byte and the modification time, so its size is 5
  // against 13 in the local header.
  EXPECT_EQ(Get16(bytes, centralExtra + 2), 5);
  EXPECT_EQ(bytes[centralExtra + 4], 7);
  EXPECT_EQ(Get32(bytes, centralExtra + 5), modified);
  // The first central header ends 9 bytes after its extra starts (tag and size plus 5 data bytes)
  // and has no comment. Its successor's local-header offset must point just past the first entry's
  // data.
  std::size_t secondCentral = centralExtra + 9;
  EXPECT_EQ(Get32(bytes, secondCentral + 42), first.dataOffset + first.compressedSize);

  EXPECT_EQ(testing::CheckWithReaders(archive, {{"a.txt", source}, {"b/c.gz", source}}), "");
}

TEST_F(ZipWriterTest, ArchiveAfterExistingBytesOfAnOpenHandle) {
  // Offsets in the directory count from where the archive starts in the file.
  std::string source = MakeFile("x.txt", testing::LogText(3000, 5));
  std::string archive = Path("prefixed.bin");
  std::FILE* out = std::fopen(archive.c_str(), "wb");
  // The 8-byte prefix stays in place ahead of the archive.
  std::fwrite("PREFIX--", 1, 8, out);
  HZIP zip = CreateZip(platform, out, 0, ZIP_HANDLE);
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(AddFile(zip, "x.txt", source), ZR_OK);
  EXPECT_EQ(CloseZip(zip), ZR_OK);
  std::fclose(out);
  std::vector<std::uint8_t> bytes = testing::ReadWholeFile(archive);
  LocalHeader h = ParseLocalHeader(bytes, 8);
  EXPECT_EQ(h.flags, 0);
  // Stripping the prefix gives a file the readers accept, which shows that the offsets count from
  // the archive's start, not the file's.
  std::vector<std::uint8_t> plain(bytes.begin() + 8, bytes.end());
  testing::WriteWholeFile(Path("plain.zip"), plain);
  EXPECT_EQ(testing::CheckWithReaders(Path("plain.zip"), {{"x.txt", source}}), "");
}

#ifndef _WIN32
// Writes the archive into a pipe: the writer cannot seek and appends data descriptors.
std::vector<std::uint8_t> ArchiveThroughPipe(ZipPlatform& platform, const std::function<void(HZIP)>& fill) {
  // A reader thread drains the pipe so the writer never blocks on a full pipe buffer.
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::vector<std::uint8_t> received;
  std::thread reader([&] {
    std::uint8_t buffer[65536];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0) received.insert(received.end(), buffer, buffer + n);
  });
  std::FILE* out = fdopen(fds[1], "wb");
  HZIP zip = CreateZip(platform, out, 0, ZIP_HANDLE);
  EXPECT_NE(zip, nullptr);
  fill(zip);
  EXPECT_EQ(CloseZip(zip), ZR_OK);
  // Closing out closes the write end, so the reader sees end of data. Joining before this would
  // wait forever.
  std::fclose(out);
  reader.join();
  close(fds[0]);
  return received;
}

TEST_F(ZipWriterTest, PipeOutputGetsDataDescriptors) {
  std::string text = MakeFile("t.txt", testing::LogText(100000, 6));
  std::string stored = MakeFile("s.arj", testing::RandomBytes(5000, 7));
  std::vector<std::uint8_t> bytes = ArchiveThroughPipe(platform, [&](HZIP zip) {
    EXPECT_EQ(AddFile(zip, "t.txt", text), ZR_OK);
    EXPECT_EQ(AddFile(zip, "s.arj", stored), ZR_OK);
  });
  LocalHeader first = ParseLocalHeader(bytes, 0);
  EXPECT_EQ(first.flags, 8);
  // With no way to go back, the CRC and compressed size stay 0 in the header and follow in the
  // descriptor.
  EXPECT_EQ(first.crc, 0u);
  EXPECT_EQ(first.compressedSize, 0u);
  EXPECT_EQ(first.uncompressedSize, 100000u);  // the source's size, known before compressing
  std::vector<std::uint8_t> content = testing::ReadWholeFile(text);
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, content.data(), static_cast<uInt>(content.size())));
  // The descriptor: find it through the compressed size recorded in the directory.
  std::size_t end = EndRecordOffset(bytes);
  std::size_t directory = Get32(bytes, end + 16);
  std::uint32_t compressed = Get32(bytes, directory + 20);
  std::size_t descriptor = first.dataOffset + compressed;
  EXPECT_EQ(Get32(bytes, descriptor), 0x08074b50u);
  EXPECT_EQ(Get32(bytes, descriptor + 4), crc);
  EXPECT_EQ(Get32(bytes, descriptor + 8), compressed);
  EXPECT_EQ(Get32(bytes, descriptor + 12), 100000u);
  // The descriptor is 16 bytes (signature, CRC, compressed size and uncompressed size), and the
  // next header follows right after it.
  LocalHeader second = ParseLocalHeader(bytes, descriptor + 16);
  EXPECT_EQ(second.flags, 8);
  EXPECT_EQ(second.method, 0);
  // For a stored entry the compressed size equals the source size, so it is written up front even
  // though the flag is set.
  EXPECT_EQ(second.compressedSize, 5000u);
  EXPECT_EQ(Get16(bytes, directory + 8), 8);  // the directory keeps the flags

  testing::WriteWholeFile(Path("piped.zip"), bytes);
  EXPECT_EQ(testing::CheckWithReaders(Path("piped.zip"), {{"t.txt", text}, {"s.arj", stored}}), "");
}

TEST_F(ZipWriterTest, SourceOfUnknownSizeFromAPipe) {
  std::vector<std::uint8_t> content = testing::DumpLikeBinary(150000, 8);
  std::string expected = MakeFile("expected.bin", content);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Writes in 7000-byte pieces, advancing only by what write accepted, then closes the write end
  // to mark end of data.
  std::thread writer([&] {
    std::size_t at = 0;
    while (at < content.size()) {
      ssize_t n = write(fds[1], content.data() + at, std::min<std::size_t>(7000, content.size() - at));
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    close(fds[1]);
  });
  std::FILE* in = fdopen(fds[0], "rb");
  std::string archive = Path("from-pipe.zip");
  HZIP zip = CreateFile(archive);
  EXPECT_EQ(ZipAdd(platform, zip, "pipe.bin", in, 0, ZIP_HANDLE), ZR_OK);
  // The stream is already at its end, so this entry is empty.
  EXPECT_EQ(ZipAdd(platform, zip, "pipe2.bin", in, 0, ZIP_HANDLE), ZR_OK);  // at its end: empty
  EXPECT_EQ(CloseZip(zip), ZR_OK);
  writer.join();
  std::fclose(in);
  std::vector<std::uint8_t> bytes = testing::ReadWholeFile(archive);
  LocalHeader h = ParseLocalHeader(bytes, 0);
  // The size was unknown when the entry began, but the seekable output gets it written into the
  // header afterwards.
  EXPECT_EQ(h.uncompressedSize, content.size());
  std::string empty = MakeFile("empty", {});
  EXPECT_EQ(testing::CheckWithReaders(archive, {{"pipe.bin", expected}, {"pipe2.bin", empty}}), "");
}

TEST_F(ZipWriterTest, WriteFailureThenEveryLaterAddIsRefused) {
  std::string source = MakeFile("s.txt", testing::LogText(50000, 1));
  // Writes to /dev/full fail for lack of space, so creation succeeds and the first entry fails.
  HZIP zip = CreateFile("/dev/full");
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(AddFile(zip, "s.txt", source), ZR_WRITE);
  EXPECT_EQ(AddFile(zip, "s.txt", source), ZR_FAILED);
  EXPECT_EQ(ZipAdd(platform, zip, "d", nullptr, 0, ZIP_FOLDER), ZR_FAILED);
  char message[100];
  // Code 1 formats the last call's error, which here is the refusal caused by the earlier write
  // error.
  FormatZipMessage(1, message, sizeof(message));
  EXPECT_STREQ(message, "Caller: there was a previous error");
  EXPECT_EQ(CloseZip(zip), ZR_FAILED);
}
#endif

TEST_F(ZipWriterTest, MissingSourceLeavesNoTrace) {
  std::string source = MakeFile("s.txt", testing::LogText(1000, 1));
  std::string withMissing = Path("with.zip"), without = Path("without.zip");
  HZIP zip = CreateFile(withMissing);
  EXPECT_EQ(AddFile(zip, "s.txt", source), ZR_OK);
  EXPECT_EQ(AddFile(zip, "gone.txt", Path("no-such-file")), ZR_NOFILE);
  EXPECT_EQ(AddFile(zip, "s2.txt", source), ZR_OK);  // the archive stays usable
  EXPECT_EQ(CloseZip(zip), ZR_OK);
  zip = CreateFile(without);
  EXPECT_EQ(AddFile(zip, "s.txt", source), ZR_OK);
  EXPECT_EQ(AddFile(zip, "s2.txt", source), ZR_OK);
  EXPECT_EQ(CloseZip(zip), ZR_OK);
  std::vector<std::uint8_t> a = testing::ReadWholeFile(withMissing), b = testing::ReadWholeFile(without);
  // Equal sizes show that the failed add left nothing in the archive.
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(testing::CheckWithReaders(withMissing, {{"s.txt", source}, {"s2.txt", source}}), "");
}

TEST_F(ZipWriterTest, NamesAtTheLengthLimits) {
  std::string source = MakeFile("s.txt", {'h', 'i'});
  std::string archive = Path("names.zip");
  HZIP zip = CreateFile(archive);
  // 65535 is the largest length a 16-bit name-length field holds. The backslash at index 10 is
  // stored as '/'.
  std::string longest(65535, 'n');
  longest[10] = '\\';
  EXPECT_EQ(AddFile(zip, "", source), ZR_ARGS);
  EXPECT_EQ(ZipAdd(platform, zip, nullptr, const_cast<char*>(source.c_str()), 0, ZIP_FILENAME), ZR_ARGS);
  EXPECT_EQ(AddFile(zip, longest, source), ZR_OK);
  EXPECT_EQ(AddFile(zip, longest + "x", source), ZR_ARGS);
  // A folder name at the limit has no room for its '/'.
  EXPECT_EQ(ZipAdd(platform, zip, std::string(65535, 'f').c_str(), nullptr, 0, ZIP_FOLDER), ZR_ARGS);
  EXPECT_EQ(AddFile(zip, "short", source), ZR_OK);
  EXPECT_EQ(CloseZip(zip), ZR_OK);
  std::string stored = longest;
  stored[10] = '/';
  // false adds --no-extract to the checker's command line.
  EXPECT_EQ(testing::CheckWithReaders(archive, {{stored, source}, {"short", source}}, false), "");
}

TEST_F(ZipWriterTest, ResultCodesOfBadCalls) {
  char message[128];
  // A failed create: null handle, and code 1 formats that failure.
  EXPECT_EQ(CreateFile(Path("no-folder/x.zip")), nullptr);
  EXPECT_EQ(LastZipResult(), ZR_NOFILE);
  // The return value is the text's length, 25 for "Couldn't create/open file".
  EXPECT_EQ(FormatZipMessage(1, message, sizeof(message)), 25u);
  EXPECT_STREQ(message, "Couldn't create/open file");
  // A null block of size 0 gives ZR_MEMSIZE. A kind value of 9 matches no known kind and gives
  // ZR_ARGS.
  EXPECT_EQ(CreateZip(platform, nullptr, 0, ZIP_MEMORY), nullptr);
  EXPECT_EQ(LastZipResult(), ZR_MEMSIZE);
  EXPECT_EQ(CreateZip(platform, nullptr, 10, 9), nullptr);
  EXPECT_EQ(LastZipResult(), ZR_ARGS);

  EXPECT_EQ(ZipAdd(platform, nullptr, "a", nullptr, 0, ZIP_FOLDER), ZR_ARGS);
  ZipArchiveRecord reader;
  // A record whose kind is 1 is rejected with ZR_ZMODE, the code for mixing creation and opening.
  reader.kind = 1;
  EXPECT_EQ(ZipAdd(platform, &reader, "a", nullptr, 0, ZIP_FOLDER), ZR_ZMODE);
  EXPECT_EQ(CloseZip(nullptr), ZR_ARGS);

  std::vector<std::uint8_t> block(200);
  HZIP zip = CreateZip(platform, block.data(), static_cast<unsigned>(block.size()), ZIP_MEMORY);
  ASSERT_NE(zip, nullptr);
  // 0 and 5 are not accepted source kinds.
  EXPECT_EQ(ZipAdd(platform, zip, "a", nullptr, 0, 0), ZR_ARGS);
  EXPECT_EQ(ZipAdd(platform, zip, "a", nullptr, 0, 5), ZR_ARGS);
  // The block cannot hold this: the writer says so, and the archive refuses further adds.
  std::vector<std::uint8_t> big = testing::RandomBytes(1000, 1);
  // 1000 random bytes do not fit in the 200-byte block, so the add fails with ZR_MEMSIZE.
  EXPECT_EQ(ZipAdd(platform, zip, "big", big.data(), 1000, ZIP_MEMORY), ZR_MEMSIZE);
  EXPECT_EQ(ZipAdd(platform, zip, "a", nullptr, 0, ZIP_FOLDER), ZR_FAILED);
  EXPECT_EQ(CloseZip(zip), ZR_FAILED);

  // Memory of a file archive; adds after the end.
  zip = CreateFile(Path("f.zip"));
  void* base;
  unsigned length;
  // Only a memory archive has memory to return.
  EXPECT_EQ(ZipGetMemory(zip, &base, &length), ZR_NOTMMAP);
  EXPECT_EQ(CloseZip(zip), ZR_OK);
  zip = CreateZip(platform, nullptr, 4096, ZIP_MEMORY);  // a block of the writer's own
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(ZipAdd(platform, zip, "a.txt", const_cast<char*>("abc"), 3, ZIP_MEMORY), ZR_OK);
  EXPECT_EQ(ZipGetMemory(zip, &base, &length), ZR_OK);
  // Once ZipGetMemory has been called the archive counts as ended, so further adds give ZR_ENDED.
  EXPECT_EQ(ZipAdd(platform, zip, "b.txt", const_cast<char*>("abc"), 3, ZIP_MEMORY), ZR_ENDED);
  // The copy is taken before CloseZip, because base points into the writer's own block.
  std::vector<std::uint8_t> copy(static_cast<std::uint8_t*>(base), static_cast<std::uint8_t*>(base) + length);
  EXPECT_EQ(CloseZip(zip), ZR_OK);
  testing::WriteWholeFile(Path("memory.zip"), copy);
  std::string abc = MakeFile("abc", {'a', 'b', 'c'});
  EXPECT_EQ(testing::CheckWithReaders(Path("memory.zip"), {{"a.txt", abc}}), "");
}

TEST(ZipResultMessages, EveryCodeHasItsText) {
  // 0x900 and 0x2 are not known codes, so they get the fallback text.
  const std::pair<ZipResult, const char*> kTable[] = {
      {0x00000000, "Success"},
      {0x00000100, "Culdn't duplicate handle"},
      {0x00000200, "Couldn't create/open file"},
      {0x00000300, "Failed to allocate memory"},
      {0x00000400, "Error writing to file"},
      {0x00000500, "File not found in the zipfile"},
      {0x00000600, "Still more data to unzip"},
      {0x00000700, "Zipfile is corrupt or not a zipfile"},
      {0x00000800, "Error reading file"},
      {0x00010000, "Caller: faulty arguments"},
      {0x00020000, "Caller: can only get memory of a memory zipfile"},
      {0x00030000, "Caller: not enough space allocated for memory zipfile"},
      {0x00040000, "Caller: there was a previous error"},
      {0x00050000, "Caller: additions to the zip have already been ended"},
      {0x00060000, "Zip-bug: the anticipated size turned out wrong"},
      {0x00070000, "Caller: the file had already been partially unzipped"},
      {0x00080000, "Caller: mixing creation and opening of zip"},
      {0x01000000, "Zip-bug: internal initialisation not completed"},
      {0x02000000, "Zip-bug: trying to seek the unseekable"},
      {0x04000000, "Zip-bug: tried to change mind, but not allowed"},
      {0x05000000, "Zip-bug: an internal error during flation"},
      {0x00000900, "unknown zip result code"},
      {0x00000002, "unknown zip result code"},
  };
  for (const auto& [code, text] : kTable) {
    char buffer[80];
    EXPECT_EQ(FormatZipMessage(code, buffer, sizeof(buffer)), std::strlen(text));
    EXPECT_STREQ(buffer, text) << std::hex << code;
  }
  // Cut to the buffer, always terminated.
  char small[6] = "xxxxx";
  // The return is the full length, 21 for "Error writing to file". The 6-byte buffer gets the
  // first 5 characters and a terminator, and a null buffer of size 0 only measures.
  EXPECT_EQ(FormatZipMessage(0x400, small, sizeof(small)), 21u);
  EXPECT_STREQ(small, "Error");
  EXPECT_EQ(FormatZipMessage(0x400, nullptr, 0), 21u);
}

TEST(ZipNames, StoredExtensionsAndSlashes) {
  EXPECT_TRUE(IsCompressedFileName("a\\b.ZIP"));
  // Only the last extension counts, in any case: "x.gz.txt" and "x.zipx" do not match, and neither
  // does "zip", which has no dot.
  for (const char* name : {"x.Z", "x.z", "x.zip", "x.ZOO", "x.arc", "x.lzh", "x.arj", "x.gz", "x.tgz", "a.b.GZ"})
    EXPECT_TRUE(IsCompressedFileName(name)) << name;
  for (const char* name : {"x.txt", "zip", "x.zipx", "x.gz.txt", "x.", "dump.dmp"})
    EXPECT_FALSE(IsCompressedFileName(name)) << name;
  // Backslashes become '/', and a folder gets one trailing '/' unless it already ends in one.
  EXPECT_EQ(ZipEntryName("a\\b\\c.txt", false), "a/b/c.txt");
  EXPECT_EQ(ZipEntryName("a\\b", true), "a/b/");
  EXPECT_EQ(ZipEntryName("a/", true), "a/");
  // The DOS attributes stay in the low 16 bits, and the high 16 bits change with them: the
  // read-only bit 0x01 turns 0x8180 into 0x8100, and the folder bit 0x10 gives 0x4180.
  EXPECT_EQ(ZipExternalAttributes(0x20, false), 0x81800020u);
  EXPECT_EQ(ZipExternalAttributes(0x21, false), 0x81000021u);
  EXPECT_EQ(ZipExternalAttributes(0x10, true), 0x41800010u);
  std::uint16_t date, time;
  // The DOS date packs year - 1980, month and day. The DOS time halves the seconds, so 59 seconds
  // is stored as 29.
  ToDosDateTime({2024, 3, 5, 13, 45, 59}, &date, &time);
  EXPECT_EQ(date, ((2024 - 1980) << 9) | (3 << 5) | 5);
  EXPECT_EQ(time, (13 << 11) | (45 << 5) | 29);
  // Negative times clamp to 0, and times beyond the upper limit clamp to 2145916799.
  EXPECT_EQ(ClampUnixTime(-5), 0u);
  EXPECT_EQ(ClampUnixTime(1700000000), 1700000000u);
  EXPECT_EQ(ClampUnixTime(4000000000LL), 2145916799u);
}

}  // namespace
}  // namespace vanto
