// Zip platform over C stdio for tests and the benchmark: a "handle" is a FILE*, seekable when
// it is a regular file. Disk sources report their size, attributes and times from stat().
#pragma once

#include <cstdio>

#include "reporter/zip_archive.h"

namespace vanto {

class StdioZipOutput : public ZipOutput {
 public:
  StdioZipOutput(std::FILE* file, bool owned);
  ~StdioZipOutput() override;
  bool Write(const void* data, std::size_t size) override;
  bool Seekable() const override { return m_seekable; }
  bool Seek(std::uint64_t position) override;
  std::uint64_t InitialOffset() const override { return m_initialOffset; }

 private:
  std::FILE* m_file;
  bool m_owned;
  bool m_seekable = false;
  std::uint64_t m_initialOffset = 0;
};

class StdioZipPlatform : public ZipPlatform {
 public:
  ZipResult OpenOutputHandle(void* handle, std::unique_ptr<ZipOutput>& output) override;
  ZipResult CreateOutputFile(const char* path, std::unique_ptr<ZipOutput>& output) override;
  ZipResult CreateMemoryOutput(unsigned size, std::unique_ptr<MemoryZipOutput>& output) override;
  ZipResult OpenSourceHandle(void* handle, unsigned size, std::unique_ptr<ZipSource>& source) override;
  ZipResult OpenSourceFile(const char* path, std::unique_ptr<ZipSource>& source) override;
};

}  // namespace vanto
