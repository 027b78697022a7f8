// Zip archive writer over an abstract output and abstract sources: entries are written one after
// the other, deflated or stored, and the central directory follows when additions end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reporter/deflate.h"
#include "reporter/zip_format.h"
#include "reporter/zip_result.h"

namespace vanto {

// Where the archive's bytes go.
class ZipOutput {
 public:
  virtual ~ZipOutput() = default;
  virtual bool Write(const void* data, std::size_t size) = 0;
  // A seekable output gets its local headers rewritten with the final sizes; an unseekable one
  // gets data descriptors.
  virtual bool Seekable() const = 0;
  // Absolute position (initial offset + bytes of the archive before it).
  virtual bool Seek(std::uint64_t position) = 0;
  // Position of the output when the archive was opened.
  virtual std::uint64_t InitialOffset() const { return 0; }
  // Result a failed Write stands for.
  virtual ZipResult WriteFailure() const { return ZR_WRITE; }
};

// Where an entry's data comes from.
class ZipSource {
 public:
  virtual ~ZipSource() = default;
  virtual const ZipSourceInfo& Info() const = 0;
  // Up to `size` bytes; 0 at the end; negative on a read error.
  virtual long Read(void* buffer, std::size_t size) = 0;
};

// A caller's memory block of fixed size; seekable.
class MemoryZipOutput : public ZipOutput {
 public:
  MemoryZipOutput(void* base, std::size_t size) : m_base(static_cast<std::uint8_t*>(base)), m_size(size) {}
  bool Write(const void* data, std::size_t size) override;
  bool Seekable() const override { return true; }
  bool Seek(std::uint64_t position) override;
  ZipResult WriteFailure() const override { return ZR_MEMSIZE; }
  void* Base() const { return m_base; }
  std::size_t Used() const { return m_used; }

 private:
  std::uint8_t* m_base;
  std::size_t m_size;
  std::size_t m_position = 0;
  std::size_t m_used = 0;
};

// Bytes in memory: no disk facts, the current time.
class MemoryZipSource : public ZipSource {
 public:
  MemoryZipSource(const void* data, std::size_t size);
  const ZipSourceInfo& Info() const override { return m_info; }
  long Read(void* buffer, std::size_t size) override;

 private:
  const std::uint8_t* m_data;
  std::size_t m_left;
  ZipSourceInfo m_info;
};

class CZipWriter {
 public:
  explicit CZipWriter(std::unique_ptr<ZipOutput> output);

  // Adds `name` with data from `source`, or a folder entry when `source` is null.
  ZipResult Add(const std::string& name, ZipSource* source);
  // Writes the central directory and the end record; later adds give ZR_ENDED.
  ZipResult End();
  bool Ended() const { return m_ended; }
  bool Failed() const { return m_failed; }
  ZipOutput& Output() { return *m_output; }

 private:
  ZipResult WriteBytes(const void* data, std::size_t size);
  ZipResult WriteData(ZipEntryRecord& entry, ZipSource& source);

  std::unique_ptr<ZipOutput> m_output;
  std::uint64_t m_written = 0;
  std::vector<ZipEntryRecord> m_entries;
  bool m_failed = false;
  bool m_ended = false;
  CDeflater m_deflater{8};
};

}  // namespace vanto
