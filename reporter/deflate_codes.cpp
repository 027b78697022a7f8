#include "reporter/deflate_codes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vanto::deflate {

namespace {
const std::uint8_t kCodeLengthOrder[kCodeLengthCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
}  // namespace

namespace {

unsigned ReverseBits(unsigned code, int length) {
  unsigned result = 0;
  for (int i = 0; i < length; ++i, code >>= 1) result = (result << 1) | (code & 1);
  return result;
}

struct Leaf {
  std::uint32_t weight;
  int symbol;
};

// Depths of a plain Huffman tree over leaves sorted by weight (two-queue construction).
int HuffmanDepths(const Leaf* leaves, int n, int* depth) {
  std::uint64_t weight[2 * kLiteralLengthCodes];
  int parent[2 * kLiteralLengthCodes];
  for (int i = 0; i < n; ++i) weight[i] = leaves[i].weight;
  int nextLeaf = 0, nextNode = n, nodes = n;
  auto smallest = [&]() {
    if (nextLeaf < n && (nextNode >= nodes || weight[nextLeaf] <= weight[nextNode])) return nextLeaf++;
    return nextNode++;
  };
  while (nodes < 2 * n - 1) {
    const int a = smallest();
    const int b = smallest();
    weight[nodes] = weight[a] + weight[b];
    parent[a] = parent[b] = nodes;
    ++nodes;
  }
  int nodeDepth[2 * kLiteralLengthCodes];
  nodeDepth[nodes - 1] = 0;
  int deepest = 0;
  for (int i = nodes - 2; i >= 0; --i) {
    nodeDepth[i] = nodeDepth[parent[i]] + 1;
    if (i < n) deepest = std::max(deepest, nodeDepth[i]);
  }
  for (int i = 0; i < n; ++i) depth[i] = nodeDepth[i];
  return deepest;
}

// Package-merge: the optimal lengths of at most `maxBits` for leaves sorted by weight.
void PackageMergeDepths(const Leaf* leaves, int n, int maxBits, int* depth) {
  struct Node {
    std::uint64_t weight;
    int left, right;  // children of a package; left < 0 for a leaf (-1 - leaf index)
  };
  // Kept between calls: block splitting asks for many codes.
  thread_local std::vector<Node> nodes;
  thread_local std::vector<int> list, next;
  nodes.clear();
  list.clear();
  for (int i = 0; i < n; ++i) {
    nodes.push_back(Node{leaves[i].weight, -1 - i, 0});
    list.push_back(i);
  }
  for (int level = 1; level < maxBits; ++level) {
    // Pair up the list into packages and merge them with the leaves, leaves first on ties.
    next.clear();
    std::size_t leaf = 0, pair = 0;
    while (leaf < static_cast<std::size_t>(n) || pair + 1 < list.size()) {
      const bool takeLeaf = pair + 1 >= list.size() ||
                            (leaf < static_cast<std::size_t>(n) &&
                             nodes[leaf].weight <= nodes[list[pair]].weight + nodes[list[pair + 1]].weight);
      if (takeLeaf) {
        next.push_back(static_cast<int>(leaf++));
      } else {
        nodes.push_back(Node{nodes[list[pair]].weight + nodes[list[pair + 1]].weight, list[pair], list[pair + 1]});
        next.push_back(static_cast<int>(nodes.size() - 1));
        pair += 2;
      }
    }
    list.swap(next);
  }
  std::fill(depth, depth + n, 0);
  thread_local std::vector<int> stack;
  stack.clear();
  for (int i = 0; i < 2 * n - 2; ++i) stack.push_back(list[i]);
  while (!stack.empty()) {
    const Node& node = nodes[stack.back()];
    stack.pop_back();
    if (node.left < 0) {
      ++depth[-1 - node.left];
    } else {
      stack.push_back(node.left);
      stack.push_back(node.right);
    }
  }
}

// Leaves by weight, ties by symbol. Weights under 65536 (nearly all blocks) take two stable
// byte-wise counting passes: block splitting builds codes for every candidate block.
void SortLeaves(Leaf* leaves, int n) {
  std::uint32_t heaviest = 0;
  for (int i = 0; i < n; ++i) heaviest = std::max(heaviest, leaves[i].weight);
  if (heaviest >= 65536) {
    std::sort(leaves, leaves + n, [](const Leaf& a, const Leaf& b) {
      return a.weight != b.weight ? a.weight < b.weight : a.symbol < b.symbol;
    });
    return;
  }
  // The leaves come in symbol order, so stable passes keep ties by symbol.
  Leaf spare[kLiteralLengthCodes];
  Leaf* from = leaves;
  Leaf* to = spare;
  for (int shift = 0; shift < 16; shift += 8) {
    unsigned counts[257] = {};
    for (int i = 0; i < n; ++i) ++counts[((from[i].weight >> shift) & 0xFF) + 1];
    for (int b = 0; b < 256; ++b) counts[b + 1] += counts[b];
    for (int i = 0; i < n; ++i) to[counts[(from[i].weight >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  // Two passes: the sorted leaves are back in `leaves`.
}

}  // namespace

void BuildCodeLengths(const std::uint32_t* frequencies, int count, int maxBits, std::uint8_t* lengths) {
  Leaf leaves[kLiteralLengthCodes];
  int used = 0;
  for (int i = 0; i < count; ++i) {
    lengths[i] = 0;
    if (frequencies[i]) leaves[used++] = Leaf{frequencies[i], i};
  }
  // Two codes at least: a decoder wants a complete code, and one code still costs a bit.
  for (int i = 0; used < 2 && i < count; ++i)
    if (!frequencies[i]) leaves[used++] = Leaf{1, i};
  SortLeaves(leaves, used);
  int depth[kLiteralLengthCodes];
  if (HuffmanDepths(leaves, used, depth) > maxBits) PackageMergeDepths(leaves, used, maxBits, depth);
  for (int i = 0; i < used; ++i) lengths[leaves[i].symbol] = static_cast<std::uint8_t>(depth[i]);
}

void AssignCodes(const std::uint8_t* lengths, int count, Code* codes) {
  unsigned lengthCount[kMaxCodeBits + 1] = {};
  for (int i = 0; i < count; ++i) ++lengthCount[lengths[i]];
  lengthCount[0] = 0;
  unsigned next[kMaxCodeBits + 2] = {};
  unsigned code = 0;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    code = (code + lengthCount[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int i = 0; i < count; ++i) {
    codes[i].length = lengths[i];
    codes[i].bits = lengths[i] ? static_cast<std::uint16_t>(ReverseBits(next[lengths[i]]++, lengths[i])) : 0;
  }
}

void BitWriter::PutBytes(const std::uint8_t* data, std::size_t size) {
  Reserve(size);
  std::memcpy(&m_out[m_used], data, size);
  m_used += size;
}

namespace {

// The dynamic block header: the two code-length lists run-length coded with codes 16, 17, 18,
// themselves Huffman coded.
struct DynamicHeader {
  std::uint8_t literalLengths[kLiteralLengthCodes];
  std::uint8_t distanceLengths[kDistanceCodes];
  int literalCount = 257;
  int distanceCount = 1;
  struct Run {
    std::uint8_t symbol, extra;
  };
  Run runs[kLiteralLengthCodes + kDistanceCodes];
  int runCount = 0;
  std::uint8_t codeLengthLengths[kCodeLengthCodes];
  int codeLengthCount = 4;
  std::uint64_t headerBits = 0;  // 3-bit block header included

  explicit DynamicHeader(const Frequencies& frequencies) {
    BuildCodeLengths(frequencies.literalLength, kLiteralLengthCodes, kMaxCodeBits, literalLengths);
    BuildCodeLengths(frequencies.distance, kDistanceCodes, kMaxCodeBits, distanceLengths);
    literalCount = kLiteralLengthCodes;
    while (literalCount > 257 && literalLengths[literalCount - 1] == 0) --literalCount;
    distanceCount = kDistanceCodes;
    while (distanceCount > 1 && distanceLengths[distanceCount - 1] == 0) --distanceCount;
    std::uint8_t all[kLiteralLengthCodes + kDistanceCodes];
    std::memcpy(all, literalLengths, static_cast<std::size_t>(literalCount));
    std::memcpy(all + literalCount, distanceLengths, static_cast<std::size_t>(distanceCount));
    const int total = literalCount + distanceCount;
    for (int i = 0; i < total;) {
      const std::uint8_t length = all[i];
      int run = 1;
      while (i + run < total && all[i + run] == length) ++run;
      i += run;
      if (length == 0) {
        while (run >= 11) {
          const int n = std::min(run, 138);
          runs[runCount++] = Run{18, static_cast<std::uint8_t>(n - 11)};
          run -= n;
        }
        if (run >= 3) {
          runs[runCount++] = Run{17, static_cast<std::uint8_t>(run - 3)};
          run = 0;
        }
      } else {
        runs[runCount++] = Run{length, 0};
        --run;
        while (run >= 3) {
          const int n = std::min(run, 6);
          runs[runCount++] = Run{16, static_cast<std::uint8_t>(n - 3)};
          run -= n;
        }
      }
      while (run-- > 0) runs[runCount++] = Run{length, 0};
    }
    std::uint32_t runFrequencies[kCodeLengthCodes] = {};
    for (int i = 0; i < runCount; ++i) ++runFrequencies[runs[i].symbol];
    BuildCodeLengths(runFrequencies, kCodeLengthCodes, kMaxCodeLengthBits, codeLengthLengths);
    codeLengthCount = kCodeLengthCodes;
    while (codeLengthCount > 4 && codeLengthLengths[kCodeLengthOrder[codeLengthCount - 1]] == 0) --codeLengthCount;
    headerBits = 3 + 5 + 5 + 4 + 3 * static_cast<std::uint64_t>(codeLengthCount);
    for (int i = 0; i < kCodeLengthCodes; ++i) headerBits += std::uint64_t(runFrequencies[i]) * codeLengthLengths[i];
    headerBits += 2 * runFrequencies[16] + 3 * runFrequencies[17] + 7 * runFrequencies[18];
  }
};

std::uint64_t DataBits(const Frequencies& frequencies, const std::uint8_t* literalLengths,
                       const std::uint8_t* distanceLengths) {
  std::uint64_t bits = 0;
  for (int i = 0; i < kLiteralLengthCodes; ++i) bits += std::uint64_t(frequencies.literalLength[i]) * literalLengths[i];
  for (int i = 0; i < 29; ++i) bits += std::uint64_t(frequencies.literalLength[257 + i]) * kLengthExtraBits[i];
  for (int i = 0; i < kDistanceCodes; ++i)
    bits += std::uint64_t(frequencies.distance[i]) * (distanceLengths[i] + kDistanceExtraBits[i]);
  return bits;
}

struct FixedCodes {
  std::uint8_t literalLengths[288];
  std::uint8_t distanceLengths[kDistanceCodes];
  Code literal[288];
  Code distance[kDistanceCodes];
  FixedCodes() {
    for (int i = 0; i < 288; ++i) literalLengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    for (auto& d : distanceLengths) d = 5;
    AssignCodes(literalLengths, 288, literal);
    AssignCodes(distanceLengths, kDistanceCodes, distance);
  }
};
const FixedCodes kFixed;

void WriteSymbols(BitWriter& out, const Symbol* symbols, std::size_t count, const Code* literal, const Code* distance) {
  for (std::size_t i = 0; i < count; ++i) {
    const Symbol symbol = symbols[i];
    if (symbol.length == 0) {
      out.Put(literal[symbol.value]);
      continue;
    }
    const unsigned lengthCode = LengthCode(symbol.length);
    out.Put(literal[257 + lengthCode]);
    if (kLengthExtraBits[lengthCode]) out.Put(symbol.length - kLengthBase[lengthCode], kLengthExtraBits[lengthCode]);
    const unsigned distanceCode = DistanceCode(symbol.value);
    out.Put(distance[distanceCode]);
    if (kDistanceExtraBits[distanceCode])
      out.Put(symbol.value - kDistanceBase[distanceCode], kDistanceExtraBits[distanceCode]);
  }
  out.Put(literal[kEndOfBlock]);
}

}  // namespace

std::uint64_t DynamicBlockBits(const Frequencies& frequencies) {
  const DynamicHeader header(frequencies);
  return header.headerBits + DataBits(frequencies, header.literalLengths, header.distanceLengths);
}

namespace {
// log2 of small counts, looked up; larger ones are computed.
struct Log2Table {
  float values[4096];
  Log2Table() {
    values[0] = 0;
    for (int i = 1; i < 4096; ++i) values[i] = static_cast<float>(std::log2(i));
  }
};
const Log2Table kLog2;
inline double Log2(std::uint32_t n) { return n < 4096 ? kLog2.values[n] : std::log2(static_cast<double>(n)); }

double EntropyBits(const std::uint32_t* frequencies, int count, int* used) {
  std::uint64_t total = 0;
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t f = frequencies[i];
    if (!f) continue;
    total += f;
    sum += f * Log2(f);
    ++*used;
  }
  return total ? static_cast<double>(total) * std::log2(static_cast<double>(total)) - sum : 0;
}
}  // namespace

double EstimateBlockBits(const Frequencies& frequencies) {
  int used = 0;
  double bits = EntropyBits(frequencies.literalLength, kLiteralLengthCodes, &used);
  bits += EntropyBits(frequencies.distance, kDistanceCodes, &used);
  for (int i = 0; i < 29; ++i) bits += double(frequencies.literalLength[257 + i]) * kLengthExtraBits[i];
  for (int i = 0; i < kDistanceCodes; ++i) bits += double(frequencies.distance[i]) * kDistanceExtraBits[i];
  return bits + 72 + 4.0 * used;
}

void CostLengths(const Frequencies& frequencies, std::uint8_t* literalLength, std::uint8_t* distance) {
  BuildCodeLengths(frequencies.literalLength, kLiteralLengthCodes, kMaxCodeBits, literalLength);
  BuildCodeLengths(frequencies.distance, kDistanceCodes, kMaxCodeBits, distance);
  // A symbol not seen yet is costed as a rare one, so a parse can still choose it.
  auto fill = [](std::uint8_t* lengths, int count) {
    int longest = 0;
    for (int i = 0; i < count; ++i) longest = std::max<int>(longest, lengths[i]);
    const std::uint8_t unseen = static_cast<std::uint8_t>(std::min(kMaxCodeBits, longest + 1));
    for (int i = 0; i < count; ++i)
      if (!lengths[i]) lengths[i] = unseen;
  };
  fill(literalLength, kLiteralLengthCodes);
  fill(distance, kDistanceCodes);
}

void WriteBlock(BitWriter& out, const Symbol* symbols, std::size_t count, const Frequencies& frequencies,
                const std::uint8_t* raw, std::size_t rawSize, bool last) {
  Frequencies withEnd = frequencies;
  withEnd.literalLength[kEndOfBlock] = 1;
  const DynamicHeader header(withEnd);
  const std::uint64_t dynamicBits = header.headerBits + DataBits(withEnd, header.literalLengths, header.distanceLengths);
  const std::uint64_t fixedBits = 3 + DataBits(withEnd, kFixed.literalLengths, kFixed.distanceLengths);
  std::uint64_t storedBits = ~std::uint64_t(0);
  if (raw) {
    const std::uint64_t pieces = std::max<std::uint64_t>(1, (rawSize + 65534) / 65535);
    const int firstPad = (8 - (out.PendingBitCount() + 3) % 8) % 8;
    storedBits = pieces * (3 + 32) + firstPad + (pieces - 1) * 5 + 8ull * rawSize;
  }
  const std::uint64_t best = std::min({dynamicBits, fixedBits, storedBits});
  out.Reserve(static_cast<std::size_t>(best / 8) + 16);
  if (storedBits == best) {
    std::size_t left = rawSize;
    do {
      const std::size_t piece = std::min<std::size_t>(left, 65535);
      left -= piece;
      out.Put((last && left == 0) ? 1 : 0, 3);
      out.AlignToByte();
      const std::uint8_t lengths[4] = {static_cast<std::uint8_t>(piece), static_cast<std::uint8_t>(piece >> 8),
                                       static_cast<std::uint8_t>(~piece), static_cast<std::uint8_t>(~piece >> 8)};
      out.PutBytes(lengths, 4);
      out.PutBytes(raw, piece);
      raw += piece;
    } while (left > 0);
  } else if (fixedBits == best) {
    out.Put(last ? 3 : 2, 3);
    WriteSymbols(out, symbols, count, kFixed.literal, kFixed.distance);
  } else {
    out.Put(last ? 5 : 4, 3);
    out.Put(static_cast<std::uint32_t>(header.literalCount - 257), 5);
    out.Put(static_cast<std::uint32_t>(header.distanceCount - 1), 5);
    out.Put(static_cast<std::uint32_t>(header.codeLengthCount - 4), 4);
    for (int i = 0; i < header.codeLengthCount; ++i) out.Put(header.codeLengthLengths[kCodeLengthOrder[i]], 3);
    Code codeLengthCodes[kCodeLengthCodes];
    AssignCodes(header.codeLengthLengths, kCodeLengthCodes, codeLengthCodes);
    for (int i = 0; i < header.runCount; ++i) {
      const DynamicHeader::Run& run = header.runs[i];
      out.Put(codeLengthCodes[run.symbol]);
      if (run.symbol == 16) out.Put(run.extra, 2);
      else if (run.symbol == 17) out.Put(run.extra, 3);
      else if (run.symbol == 18) out.Put(run.extra, 7);
    }
    Code literal[kLiteralLengthCodes], distance[kDistanceCodes];
    AssignCodes(header.literalLengths, kLiteralLengthCodes, literal);
    AssignCodes(header.distanceLengths, kDistanceCodes, distance);
    WriteSymbols(out, symbols, count, literal, distance);
  }
}

}  // namespace vanto::deflate
