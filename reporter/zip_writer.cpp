/*
 * Implements the writer. Add writes a local header with whatever sizes are already known, then
 * streams the source through the CRC and, for deflated entries, the deflater. It then either seeks
 * back and rewrites the header with the final sizes or appends a data descriptor. End writes every
 * recorded central header and then the end record. m_written counts archive bytes from the start
 * of the archive and supplies each header offset and the directory offset. Once m_failed is set,
 * every later Add or End refuses with ZR_FAILED. The memory output and memory source copy bytes
 * into and out of fixed blocks.
 */
#include "reporter/zip_writer.h"

#include <cstring>

#include "reporter/crc32.h"

namespace vanto {

namespace {
constexpr std::size_t kBufferSize = 16384;
}

bool MemoryZipOutput::Write(const void* data, std::size_t size) {
  // m_position never exceeds m_size, so this subtraction cannot wrap. With m_size 100 and
  // m_position 90, a 20-byte write fails and nothing is copied.
  if (size > m_size - m_position) return false;
  std::memcpy(m_base + m_position, data, size);
  m_position += size;
  // m_used keeps the highest position reached, so rewriting an earlier header after a seek-back
  // does not shrink the archive's length.
  if (m_position > m_used) m_used = m_position;
  return true;
}

bool MemoryZipOutput::Seek(std::uint64_t position) {
  // Seeking is allowed only within bytes already written. Memory outputs have an initial offset of
  // 0, so Add's header positions fall inside that range.
  if (position > m_used) return false;
  m_position = static_cast<std::size_t>(position);
  return true;
}

MemoryZipSource::MemoryZipSource(const void* data, std::size_t size)
    : m_data(static_cast<const std::uint8_t*>(data)), m_left(size), m_info(CurrentTimeSourceInfo()) {
  m_info.hasSize = true;
  m_info.size = static_cast<std::uint32_t>(size);
}

long MemoryZipSource::Read(void* buffer, std::size_t size) {
  // Once the block is exhausted, the read returns 0, and WriteData takes that as the end of the
  // data.
  std::size_t n = size < m_left ? size : m_left;
  std::memcpy(buffer, m_data, n);
  m_data += n;
  m_left -= n;
  return static_cast<long>(n);
}

CZipWriter::CZipWriter(std::unique_ptr<ZipOutput> output) : m_output(std::move(output)) {}

ZipResult CZipWriter::WriteBytes(const void* data, std::size_t size) {
  if (size == 0) return ZR_OK;
  if (!m_output->Write(data, size)) {
    m_failed = true;
    // m_written is left unchanged on failure. Memory outputs report ZR_MEMSIZE here, so a full
    // block surfaces as a size error.
    return m_output->WriteFailure();
  }
  m_written += size;
  return ZR_OK;
}

ZipResult CZipWriter::Add(const std::string& rawName, ZipSource* source) {
  if (m_failed) return ZR_FAILED;
  if (m_ended) return ZR_ENDED;
  bool folder = source == nullptr;
  ZipEntryRecord entry;
  entry.name = ZipEntryName(rawName, folder);
  // The name length field has 16 bits and the entry count of the end record too.
  if (rawName.empty() || entry.name.size() > kZipMaxNameLength || m_entries.size() >= 0xFFFF) return ZR_ARGS;

  ZipSourceInfo info;
  if (source) {
    info = source->Info();
  } else {
    info = CurrentTimeSourceInfo();
    info.externalAttributes = ZipExternalAttributes(kDosFolder, true);
    info.hasSize = true;
    info.size = 0;
  }
  entry.method = folder || IsCompressedFileName(entry.name) ? kZipMethodStored : kZipMethodDeflated;
  entry.flags = kZipFlagDataDescriptor;
  entry.dosTime = info.dosTime;
  entry.dosDate = info.dosDate;
  entry.modifyTime = info.modifyTime;
  entry.accessTime = info.accessTime;
  entry.createTime = info.createTime;
  entry.externalAttributes = info.externalAttributes;
  entry.uncompressedSize = info.hasSize ? info.size : kZipUnknownSize;
  // Only a stored entry of known size can state its compressed size before the data is read.
  // Deflated entries start at 0 and are corrected after writing.
  entry.compressedSize = entry.method == kZipMethodStored && info.hasSize ? info.size : 0;
  // The offset is counted from the archive's start, not from the output's start. The seek-back
  // below adds InitialOffset to it.
  entry.localHeaderOffset = static_cast<std::uint32_t>(m_written);
  const std::uint16_t initialFlags = entry.flags, initialMethod = entry.method;

  std::vector<std::uint8_t> header;
  AppendLocalHeader(header, entry);
  if (ZipResult r = WriteBytes(header.data(), header.size())) return r;

  // Sizes are reset because WriteData fills them from what was actually read. A folder entry keeps
  // 0 for both.
  entry.compressedSize = entry.uncompressedSize = 0;
  if (source) {
    if (ZipResult r = WriteData(entry, *source)) {
      m_failed = true;
      return r;
    }
  }

  if (m_output->Seekable()) {
    // Sizes are known now: put them into the local header and do without a data descriptor.
    if (!(entry.flags & 1)) entry.flags &= ~kZipFlagDataDescriptor;
    header.clear();
    AppendLocalHeader(header, entry);
    const std::uint64_t base = m_output->InitialOffset();
    if (!m_output->Seek(base + entry.localHeaderOffset)) { m_failed = true; return ZR_SEEK; }
    if (!m_output->Write(header.data(), header.size())) { m_failed = true; return m_output->WriteFailure(); }
    if (!m_output->Seek(base + m_written)) { m_failed = true; return ZR_SEEK; }
  } else {
    if (entry.method != initialMethod || entry.flags != initialFlags) { m_failed = true; return ZR_NOCHANGE; }
    std::vector<std::uint8_t> descriptor;
    AppendDataDescriptor(descriptor, entry);
    // The descriptor's 16 bytes follow the data and carry the CRC and sizes that the local header
    // could not contain.
    if (ZipResult r = WriteBytes(descriptor.data(), descriptor.size())) return r;
  }
  m_entries.push_back(std::move(entry));
  return ZR_OK;
}

ZipResult CZipWriter::WriteData(ZipEntryRecord& entry, ZipSource& source) {
  std::vector<std::uint8_t> input(kBufferSize);
  std::vector<std::uint8_t> packed;
  std::uint32_t crc = 0;
  std::uint64_t total = 0, written = 0;
  const bool deflate = entry.method == kZipMethodDeflated;
  for (;;) {
    // Each read asks for up to 16384 bytes. The final read of 0 still goes through the loop, so
    // the deflater gets end = true and flushes its last output.
    long n = source.Read(input.data(), input.size());
    if (n < 0) return ZR_READ;
    bool end = n == 0;
    crc = UpdateCrc32(crc, input.data(), static_cast<std::size_t>(n));
    total += static_cast<std::uint64_t>(n);
    if (deflate) {
      m_deflater.Compress(input.data(), static_cast<std::size_t>(n), end, packed);
      // Drain the compressed bytes once they fill the output buffer, so that memory stays flat.
      if (end || packed.size() >= kBufferSize) {
        if (ZipResult r = WriteBytes(packed.data(), packed.size())) return r;
        written += packed.size();
        packed.clear();
      }
    } else if (n > 0) {
      if (ZipResult r = WriteBytes(input.data(), static_cast<std::size_t>(n))) return r;
      written += static_cast<std::uint64_t>(n);
    }
    if (end) break;
  }
  entry.crc = crc;
  // Totals are counted in 64 bits but stored in the 32-bit fields.
  entry.uncompressedSize = static_cast<std::uint32_t>(total);
  entry.compressedSize = static_cast<std::uint32_t>(written);
  return ZR_OK;
}

ZipResult CZipWriter::End() {
  if (m_failed) return ZR_FAILED;
  if (m_ended) return ZR_ENDED;
  // The flag is set before writing, so a failing write is not retried by CloseZip after
  // ZipGetMemory.
  m_ended = true;
  std::vector<std::uint8_t> directory;
  for (const ZipEntryRecord& entry : m_entries) AppendCentralHeader(directory, entry);
  // The size is taken before the end record is appended, so it covers only the central headers.
  // For example, names of 5 and 8 bytes give (46+5+9) + (46+8+9) = 123.
  const auto directorySize = static_cast<std::uint32_t>(directory.size());
  AppendEndRecord(directory, static_cast<std::uint16_t>(m_entries.size()), directorySize,
                  static_cast<std::uint32_t>(m_written));
  return WriteBytes(directory.data(), directory.size());
}

}  // namespace vanto
