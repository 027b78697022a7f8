// Match finders of the deflate compressor over a 32 KB window. Positions are stream positions
// (the first byte of a stream is kFirstPosition, so that an empty table entry, 0, always lies
// beyond the window); the caller passes a pointer to the bytes at the position and guarantees a
// whole window of history before it and kMatchSlack readable bytes after the data.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "reporter/deflate_codes.h"

namespace vanto::deflate {

constexpr std::uint32_t kFirstPosition = kWindowSize + 1;
// Readable bytes past the end of the data (the comparisons read whole words).
constexpr unsigned kMatchSlack = 16;

inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Length of the common prefix of `a` and `b`, from `start`, at most `limit`.
inline unsigned CommonLength(const std::uint8_t* a, const std::uint8_t* b, unsigned start, unsigned limit) {
  unsigned length = start;
  while (length < limit) {
    const std::uint64_t diff = Load64(a + length) ^ Load64(b + length);
    if (diff) {
      length += static_cast<unsigned>(__builtin_ctzll(diff)) >> 3;
      return length < limit ? length : limit;
    }
    length += 8;
  }
  return limit;
}

// Table slots of a four-byte prefix and of a three-byte prefix (the low bytes of `bytes`).
constexpr unsigned kHash4Bits = 16;
constexpr unsigned kHash3Bits = 15;
inline unsigned Hash4(std::uint32_t bytes) { return (bytes * 0x1E35A7BDu) >> (32 - kHash4Bits); }
inline unsigned Hash3(std::uint32_t bytes) { return ((bytes << 8) * 0x9E3779B1u) >> (32 - kHash3Bits); }

struct Match {
  std::uint16_t length;
  std::uint16_t distance;
};

// Hash chains over four-byte prefixes, and the most recent position of each three-byte prefix
// for matches of the minimum length.
class CHashChains {
 public:
  CHashChains();
  void Reset();
  // Subtracts `delta` from every stored position (positions that fall out become empty).
  void Rebase(std::uint32_t delta);

  // The longest match at `position` longer than `longerThan` (0 when none): at most
  // `maxLength`, searching `depth` chain links, stopping at `niceLength`. Then inserts the
  // position. `*distance` receives the match distance.
  unsigned FindAndInsert(const std::uint8_t* at, std::uint32_t position, unsigned longerThan, unsigned maxLength,
                         unsigned niceLength, unsigned depth, unsigned* distance);
  void Insert(const std::uint8_t* at, std::uint32_t position);

 private:
  void PrefetchNext(const std::uint8_t* at) const;

  std::vector<std::uint32_t> m_head4;
  std::vector<std::uint32_t> m_head3;
  std::vector<std::uint32_t> m_previous;  // by position within the window
};

// Binary trees over four-byte prefixes (every match length at a position, longest last), and
// the most recent three-byte prefix.
class CBinaryTrees {
 public:
  CBinaryTrees();
  void Reset();
  void Rebase(std::uint32_t delta);

  // The matches at `position`, each longer than the one before, into `out` (at most
  // kMaxMatch - 2 of them); returns their count. Inserts the position.
  unsigned FindAllAndInsert(const std::uint8_t* at, std::uint32_t position, unsigned maxLength,
                            unsigned niceLength, unsigned depth, Match* out);
  // Inserts a position without reporting its matches.
  void Insert(const std::uint8_t* at, std::uint32_t position, unsigned maxLength, unsigned niceLength,
              unsigned depth);

 private:
  template <bool kReport>
  unsigned Advance(const std::uint8_t* at, std::uint32_t position, unsigned maxLength, unsigned niceLength,
                   unsigned depth, Match* out);

  std::vector<std::uint32_t> m_head4;
  std::vector<std::uint32_t> m_head3;
  std::vector<std::uint32_t> m_children;  // two per position within the window: smaller, larger
};

}  // namespace vanto::deflate
