// Raw deflate compressor (RFC 1951): LZ77 over a 32 KB window with hash chains and lazy
// matching, blocks cut by symbol count, each block sent stored, with the fixed codes or with
// dynamic length-limited Huffman codes, whichever is shortest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vanto {

class CDeflater {
 public:
  // `level` 1 to 9 as in the usual deflate tools; the zip writer uses 8.
  explicit CDeflater(int level = 8);
  ~CDeflater();
  CDeflater(const CDeflater&) = delete;
  CDeflater& operator=(const CDeflater&) = delete;

  // Feeds `size` bytes; compressed bytes are appended to `out`. Input is consumed whole; at most
  // about one window of it is held back. With `finish` the stream is ended (last block, byte
  // aligned) and the object is ready for a new stream.
  void Compress(const void* data, std::size_t size, bool finish, std::vector<std::uint8_t>& out);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// One-call form: the whole raw deflate stream of `size` bytes.
std::vector<std::uint8_t> DeflateBuffer(const void* data, std::size_t size, int level = 8);

}  // namespace vanto
