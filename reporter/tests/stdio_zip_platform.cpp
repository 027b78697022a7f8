/*
 * Adapts the zip writer's platform hooks to C stdio, so outputs and sources can be plain FILE
 * pointers, either opened here from a path or passed in as a handle. Objects opened from a path
 * own their FILE and close it when destroyed, while handles passed in stay the caller's. Sources
 * on regular files take their size, read-only flag and times from fstat, and other streams get the
 * current time and the size the caller gave.
 */
#include "reporter/tests/stdio_zip_platform.h"

#include <sys/stat.h>

#include <ctime>
#include <vector>

namespace vanto {

namespace {

bool IsRegularFile(std::FILE* file) {
  struct stat st {};
  return fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
}

class StdioZipSource : public ZipSource {
 public:
  StdioZipSource(std::FILE* file, bool owned, unsigned size) : m_file(file), m_owned(owned) {
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode)) {
      m_info.hasSize = true;
      m_info.size = static_cast<std::uint32_t>(st.st_size);
      bool readOnly = !(st.st_mode & S_IWUSR);
      // The read-only flag comes from the owner's write bit alone.
      m_info.externalAttributes = ZipExternalAttributes(0x20 | (readOnly ? kDosReadOnly : 0), false);
      std::time_t modified = st.st_mtime;
      std::tm local{};
#ifdef _WIN32
      localtime_s(&local, &modified);
#else
      localtime_r(&modified, &local);
#endif
      ToDosDateTime(CalendarFromTm(local), &m_info.dosDate, &m_info.dosTime);
      m_info.modifyTime = ClampUnixTime(st.st_mtime);
      m_info.accessTime = ClampUnixTime(st.st_atime);
      m_info.createTime = ClampUnixTime(st.st_ctime);
    } else {
      // Without stat data, times come from the present, and a size of zero means unknown, so
      // hasSize is left as CurrentTimeSourceInfo set it.
      m_info = CurrentTimeSourceInfo();
      if (size) {
        m_info.hasSize = true;
        m_info.size = size;
      }
    }
  }
  ~StdioZipSource() override {
    if (m_owned) std::fclose(m_file);
  }
  const ZipSourceInfo& Info() const override { return m_info; }
  long Read(void* buffer, std::size_t size) override {
    std::size_t n = std::fread(buffer, 1, size, m_file);
    // A short read or end of file returns the count, zero included; -1 comes back only when
    // nothing was read and the stream's error flag is set.
    if (n == 0 && std::ferror(m_file)) return -1;
    return static_cast<long>(n);
  }

 private:
  std::FILE* m_file;
  bool m_owned;
  ZipSourceInfo m_info;
};

class OwnedMemoryOutput : public MemoryZipOutput {
 public:
  // The base gets the buffer pointer before the vector is moved into m_block; moving a vector
  // keeps the same heap buffer, so that pointer stays valid for the object's life.
  explicit OwnedMemoryOutput(std::vector<std::uint8_t>&& block)
      : MemoryZipOutput(block.data(), block.size()), m_block(std::move(block)) {}

 private:
  std::vector<std::uint8_t> m_block;
};

}  // namespace

StdioZipOutput::StdioZipOutput(std::FILE* file, bool owned) : m_file(file), m_owned(owned) {
  m_seekable = IsRegularFile(file);
  if (m_seekable) {
    // ftell gives the place in the file where this archive begins; if ftell fails with -1, the
    // offset stays 0.
    long position = std::ftell(file);
    if (position >= 0) m_initialOffset = static_cast<std::uint64_t>(position);
  }
}

StdioZipOutput::~StdioZipOutput() {
  if (m_owned) std::fclose(m_file);
  else std::fflush(m_file);
}

bool StdioZipOutput::Write(const void* data, std::size_t size) {
  // Each write is flushed at once, so a failure to reach the file shows up in this call's result.
  return std::fwrite(data, 1, size, m_file) == size && std::fflush(m_file) == 0;
}

bool StdioZipOutput::Seek(std::uint64_t position) {
  return m_seekable && std::fseek(m_file, static_cast<long>(position), SEEK_SET) == 0;
}

ZipResult StdioZipPlatform::OpenOutputHandle(void* handle, std::unique_ptr<ZipOutput>& output) {
  output = std::make_unique<StdioZipOutput>(static_cast<std::FILE*>(handle), false);
  return ZR_OK;
}

ZipResult StdioZipPlatform::CreateOutputFile(const char* path, std::unique_ptr<ZipOutput>& output) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return ZR_NOFILE;
  output = std::make_unique<StdioZipOutput>(file, true);
  return ZR_OK;
}

ZipResult StdioZipPlatform::CreateMemoryOutput(unsigned size, std::unique_ptr<MemoryZipOutput>& output) {
  output = std::make_unique<OwnedMemoryOutput>(std::vector<std::uint8_t>(size));
  return ZR_OK;
}

ZipResult StdioZipPlatform::OpenSourceHandle(void* handle, unsigned size, std::unique_ptr<ZipSource>& source) {
  source = std::make_unique<StdioZipSource>(static_cast<std::FILE*>(handle), false, size);
  return ZR_OK;
}

ZipResult StdioZipPlatform::OpenSourceFile(const char* path, std::unique_ptr<ZipSource>& source) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return ZR_NOFILE;
  source = std::make_unique<StdioZipSource>(file, true, 0);
  return ZR_OK;
}

}  // namespace vanto
