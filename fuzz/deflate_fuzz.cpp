// The reporter's own deflate on any bytes at any level: zlib inflates it back to the same bytes.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "reporter/deflate.h"

// Fuzzes vanto::DeflateBuffer. The first byte picks a level from 0 to 9, and the rest is
// compressed. zlib then inflates the result as a raw stream (negative window bits, no header) into
// a buffer one byte larger than the input. Any failure to end the stream, any length mismatch or
// any byte difference aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int level = data[0] % 10;
  const std::uint8_t* bytes = data + 1;
  const std::size_t length = size - 1;
  const std::vector<std::uint8_t> packed = vanto::DeflateBuffer(bytes, length, level);
  std::vector<std::uint8_t> out(length + 1);
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) std::abort();
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  const std::size_t produced = stream.total_out;
  inflateEnd(&stream);
  if (result != Z_STREAM_END || produced != length || (length && std::memcmp(out.data(), bytes, length) != 0))
    std::abort();
  return 0;
}
