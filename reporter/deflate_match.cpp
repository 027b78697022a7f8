#include "reporter/deflate_match.h"

#include <algorithm>

namespace vanto::deflate {

namespace {
constexpr std::uint32_t kWindowMask = kWindowSize - 1;
// A match of the minimum length this far back costs more than the three literals it replaces.
constexpr std::uint32_t kShortMatchReach = 4096;

void RebaseTable(std::vector<std::uint32_t>& table, std::uint32_t delta) {
  for (std::uint32_t& p : table) p = p > delta ? p - delta : 0;
}

// Chain links and tree nodes live in the slot of their position within the window; a candidate
// a whole window back shares the current position's slot, so the search stops one byte short
// of the window. Empty entries (0) lie farther back still.
inline bool InWindow(std::uint32_t position, std::uint32_t candidate) {
  return position - candidate < kWindowSize;
}
}  // namespace

// ---- hash chains ----

CHashChains::CHashChains()
    : m_head4(1u << kHash4Bits), m_head3(1u << kHash3Bits), m_previous(kWindowSize) {}

void CHashChains::Reset() {
  std::fill(m_head4.begin(), m_head4.end(), 0);
  std::fill(m_head3.begin(), m_head3.end(), 0);
  std::fill(m_previous.begin(), m_previous.end(), 0);
}

void CHashChains::Rebase(std::uint32_t delta) {
  RebaseTable(m_head4, delta);
  RebaseTable(m_head3, delta);
  RebaseTable(m_previous, delta);
}

// The next position's table entries are fetched while this one is worked on.
void CHashChains::PrefetchNext(const std::uint8_t* at) const {
  const std::uint32_t next = Load32(at + 1);
  __builtin_prefetch(&m_head4[Hash4(next)]);
  __builtin_prefetch(&m_head3[Hash3(next)]);
}

void CHashChains::Insert(const std::uint8_t* at, std::uint32_t position) {
  PrefetchNext(at);
  const std::uint32_t bytes = Load32(at);
  const unsigned h4 = Hash4(bytes);
  m_previous[position & kWindowMask] = m_head4[h4];
  m_head4[h4] = position;
  m_head3[Hash3(bytes)] = position;
}

unsigned CHashChains::FindAndInsert(const std::uint8_t* at, std::uint32_t position, unsigned longerThan,
                                    unsigned maxLength, unsigned niceLength, unsigned depth, unsigned* distance) {
  const std::uint32_t bytes = Load32(at);
  const unsigned h4 = Hash4(bytes), h3 = Hash3(bytes);
  PrefetchNext(at);
  std::uint32_t candidate = m_head4[h4];
  const std::uint32_t short3 = m_head3[h3];
  m_previous[position & kWindowMask] = candidate;
  m_head4[h4] = position;
  m_head3[h3] = position;

  unsigned best = longerThan;
  if (maxLength < kMinMatch) return 0;
  if (niceLength > maxLength) niceLength = maxLength;
  if (best < kMinMatch && position - short3 <= kShortMatchReach) {
    const std::uint8_t* match = at - (position - short3);
    if ((Load32(match) & 0xFFFFFF) == (bytes & 0xFFFFFF)) {
      best = CommonLength(at, match, 3, maxLength);
      *distance = position - short3;
      if (best >= niceLength) return best;
    }
  }
  if (best >= maxLength) return best > longerThan ? best : 0;
  // A candidate beats `best` only if it agrees on the four bytes ending at position `best`.
  while (InWindow(position, candidate) && depth-- > 0) {
    const std::uint8_t* match = at - (position - candidate);
    const unsigned check = best >= 4 ? best - 3 : 0;
    if (Load32(match + check) == Load32(at + check) && Load32(match) == bytes) {
      const unsigned length = CommonLength(at, match, 4, maxLength);
      if (length > best) {
        best = length;
        *distance = position - candidate;
        if (length >= niceLength) break;
      }
    }
    candidate = m_previous[candidate & kWindowMask];
  }
  return best > longerThan ? best : 0;
}

// ---- binary trees ----

CBinaryTrees::CBinaryTrees()
    : m_head4(1u << kHash4Bits), m_head3(1u << kHash3Bits), m_children(2 * kWindowSize) {}

void CBinaryTrees::Reset() {
  std::fill(m_head4.begin(), m_head4.end(), 0);
  std::fill(m_head3.begin(), m_head3.end(), 0);
  std::fill(m_children.begin(), m_children.end(), 0);
}

void CBinaryTrees::Rebase(std::uint32_t delta) {
  RebaseTable(m_head4, delta);
  RebaseTable(m_head3, delta);
  RebaseTable(m_children, delta);
}

// The tree of a four-byte prefix holds its earlier positions ordered by the bytes that follow
// them; walking it from the root towards the current bytes meets every longer match, and the
// current position becomes the new root, the walked nodes split between its two subtrees.
template <bool kReport>
unsigned CBinaryTrees::Advance(const std::uint8_t* at, std::uint32_t position, unsigned maxLength,
                               unsigned niceLength, unsigned depth, Match* out) {
  unsigned found = 0;
  if (maxLength < 4) {
    // Too near the end for a tree: only the short table can still answer.
    if (kReport && maxLength == kMinMatch) {
      const std::uint32_t bytes = Load32(at);
      const std::uint32_t short3 = m_head3[Hash3(bytes)];
      if (position - short3 <= kShortMatchReach && (Load32(at - (position - short3)) & 0xFFFFFF) == (bytes & 0xFFFFFF))
        out[found++] = Match{3, static_cast<std::uint16_t>(position - short3)};
    }
    return found;
  }
  if (niceLength > maxLength) niceLength = maxLength;
  const std::uint32_t bytes = Load32(at);
  const unsigned h4 = Hash4(bytes), h3 = Hash3(bytes);
  std::uint32_t candidate = m_head4[h4];
  m_head4[h4] = position;
  unsigned best = kMinMatch - 1;
  if (kReport) {
    const std::uint32_t short3 = m_head3[h3];
    if (position - short3 <= kShortMatchReach && (Load32(at - (position - short3)) & 0xFFFFFF) == (bytes & 0xFFFFFF)) {
      best = CommonLength(at, at - (position - short3), 3, maxLength);
      out[found++] = Match{static_cast<std::uint16_t>(best), static_cast<std::uint16_t>(position - short3)};
    }
  }
  m_head3[h3] = position;

  std::uint32_t* smaller = &m_children[2 * (position & kWindowMask)];
  std::uint32_t* larger = smaller + 1;
  unsigned smallerLength = 0, largerLength = 0;
  for (;;) {
    if (!InWindow(position, candidate) || depth-- == 0) {
      *smaller = *larger = 0;
      return found;
    }
    const std::uint8_t* match = at - (position - candidate);
    unsigned length = std::min(smallerLength, largerLength);
    if (match[length] == at[length]) {
      length = CommonLength(at, match, length + 1, maxLength);
      if (kReport && length > best) {
        best = length;
        out[found++] = Match{static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(position - candidate)};
      }
      if (length >= niceLength) {
        // The candidate's subtrees become ours: it is no longer needed in the tree.
        std::uint32_t* node = &m_children[2 * (candidate & kWindowMask)];
        *smaller = node[0];
        *larger = node[1];
        return found;
      }
    }
    std::uint32_t* node = &m_children[2 * (candidate & kWindowMask)];
    if (match[length] < at[length]) {
      *smaller = candidate;
      smaller = node + 1;
      candidate = *smaller;
      smallerLength = length;
    } else {
      *larger = candidate;
      larger = node;
      candidate = *larger;
      largerLength = length;
    }
  }
}

unsigned CBinaryTrees::FindAllAndInsert(const std::uint8_t* at, std::uint32_t position, unsigned maxLength,
                                        unsigned niceLength, unsigned depth, Match* out) {
  return Advance<true>(at, position, maxLength, niceLength, depth, out);
}

void CBinaryTrees::Insert(const std::uint8_t* at, std::uint32_t position, unsigned maxLength, unsigned niceLength,
                          unsigned depth) {
  Advance<false>(at, position, maxLength, niceLength, depth, nullptr);
}

}  // namespace vanto::deflate
