// Raw deflate compressor (RFC 1951), the zip writer's own.
//
// Levels 1 to 12: 1 to 3 take the first good match (hash chains), 4 to 7 look one position
// ahead for a longer one (lazy matching), 8 and 9 two positions ahead with deeper searches,
// 10 to 12 find every match length with binary trees and choose the cheapest sequence of
// literals and matches under the block's own code costs (near-optimal parsing, refined over
// several passes). At every level the symbols are cut into blocks where a new code pays for
// its header (block splitting by cost), each block is sent stored, with the fixed codes or
// with dynamic codes, whichever is shortest, and dynamic codes are optimal length-limited
// Huffman codes (package-merge).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vanto {

class CDeflater {
 public:
  // `level` 1 to 12 (values outside are clamped); the zip writer uses 8.
  explicit CDeflater(int level = 8);
  ~CDeflater();
  CDeflater(const CDeflater&) = delete;
  CDeflater& operator=(const CDeflater&) = delete;

  // Feeds `size` bytes; compressed bytes are appended to `out`. Input is consumed whole; at most
  // about one chunk of it (half a megabyte) and one window of history are held back. With
  // `finish` the stream is ended (last block, byte aligned) and the object is ready for a new
  // stream.
  void Compress(const void* data, std::size_t size, bool finish, std::vector<std::uint8_t>& out);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// One-call form: the whole raw deflate stream of `size` bytes.
std::vector<std::uint8_t> DeflateBuffer(const void* data, std::size_t size, int level = 8);

}  // namespace vanto
