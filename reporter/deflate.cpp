#include "reporter/deflate.h"

#include <algorithm>
#include <cstring>

namespace vanto {

namespace {

constexpr unsigned kWindowSize = 32768;
constexpr unsigned kWindowMask = kWindowSize - 1;
constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 258;
// Bytes that must stay ahead of the current position so that a match can always be completed.
constexpr unsigned kMinLookahead = kMaxMatch + kMinMatch + 1;
constexpr unsigned kMaxDistance = kWindowSize - kMinLookahead;
// Matches of the minimum length this far back cost more than the literals they replace.
constexpr unsigned kTooFar = 4096;
constexpr unsigned kHashBits = 16;
constexpr unsigned kHashSize = 1u << kHashBits;
constexpr unsigned kNil = 0;
// The match comparison reads whole 8-byte words past the data; this slack keeps them inside.
constexpr unsigned kWindowSlack = kMaxMatch + 16;
// Symbols per block: the usual deflate block size, a good trade between code fit and header cost.
constexpr unsigned kSymbolsPerBlock = 16383;

constexpr int kLiteralCodes = 286;
constexpr int kDistanceCodes = 30;
constexpr int kLengthCodes = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxCodeBits = 15;
constexpr int kMaxLengthCodeBits = 7;

struct LevelConfig {
  unsigned goodLength;  // shorten the chain search once a match this long is held
  unsigned maxLazy;     // do not look for a better match once one this long is held
  unsigned niceLength;  // stop the search at a match this long
  unsigned maxChain;
};

// Levels 1 to 9; all of them run the lazy matcher, with the usual search depths.
const LevelConfig kLevels[10] = {
    {4, 4, 8, 4},       {4, 4, 8, 4},      {4, 5, 16, 8},      {4, 6, 32, 32},
    {4, 4, 16, 16},     {8, 16, 32, 32},   {8, 16, 128, 128},  {8, 32, 128, 256},
    {32, 128, 258, 1024}, {32, 258, 258, 4096},
};

const unsigned char kLengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const unsigned char kDistanceExtraBits[30] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,
                                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const unsigned char kLengthCodeOrder[kLengthCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

struct Tables {
  unsigned char lengthCode[256];  // match length - 3 -> length code 0..28
  unsigned short lengthBase[29];
  unsigned char distanceCode[512];  // distance - 1 -> code, see DistanceCode
  unsigned short distanceBase[30];
  Tables() {
    unsigned length = 0;
    for (int code = 0; code < 28; ++code) {
      lengthBase[code] = static_cast<unsigned short>(length);
      for (unsigned n = 0; n < (1u << kLengthExtraBits[code]); ++n) lengthCode[length++] = code;
    }
    // Length 258 has a code of its own; 227+31 would otherwise reach it with code 27.
    lengthCode[255] = 28;
    lengthBase[28] = 255;
    unsigned distance = 0;
    for (int code = 0; code < 16; ++code) {
      distanceBase[code] = static_cast<unsigned short>(distance);
      for (unsigned n = 0; n < (1u << kDistanceExtraBits[code]); ++n) distanceCode[distance++] = code;
    }
    distance >>= 7;
    for (int code = 16; code < 30; ++code) {
      distanceBase[code] = static_cast<unsigned short>(distance << 7);
      for (unsigned n = 0; n < (1u << (kDistanceExtraBits[code] - 7)); ++n)
        distanceCode[256 + distance++] = code;
    }
  }
  // Code of distance - 1: the first 256 directly, the rest by their bits above the seventh.
  unsigned DistanceCode(unsigned distanceMinusOne) const {
    return distanceMinusOne < 256 ? distanceCode[distanceMinusOne]
                                  : distanceCode[256 + (distanceMinusOne >> 7)];
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

struct Code {
  std::uint16_t bits;    // already bit-reversed: deflate sends Huffman codes first bit first
  std::uint16_t length;
};

unsigned ReverseBits(unsigned code, int length) {
  unsigned result = 0;
  for (int i = 0; i < length; ++i, code >>= 1) result = (result << 1) | (code & 1);
  return result;
}

// Canonical codes from code lengths.
void AssignCodes(Code* codes, int count) {
  unsigned lengthCount[kMaxCodeBits + 1] = {};
  for (int i = 0; i < count; ++i) ++lengthCount[codes[i].length];
  lengthCount[0] = 0;
  unsigned next[kMaxCodeBits + 2] = {};
  unsigned code = 0;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    code = (code + lengthCount[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int i = 0; i < count; ++i)
    if (codes[i].length)
      codes[i].bits = static_cast<std::uint16_t>(ReverseBits(next[codes[i].length]++, codes[i].length));
}

// Huffman code lengths of at most `maxBits` for `count` symbols of the given frequencies.
// At least two symbols get a code (a lone code still costs one bit, and decoders expect a
// complete or single-code tree).
void BuildCodeLengths(const std::uint32_t* frequencies, int count, int maxBits, Code* codes) {
  struct Leaf {
    std::uint32_t frequency;
    int symbol;
  };
  Leaf leaves[kLiteralCodes];
  int used = 0;
  for (int i = 0; i < count; ++i) {
    codes[i].length = 0;
    if (frequencies[i]) leaves[used++] = {frequencies[i], i};
  }
  for (int i = 0; used < 2 && i < count; ++i)
    if (!frequencies[i]) leaves[used++] = {1, i};
  std::sort(leaves, leaves + used, [](const Leaf& a, const Leaf& b) {
    return a.frequency != b.frequency ? a.frequency < b.frequency : a.symbol < b.symbol;
  });

  // Two-queue Huffman construction over the sorted leaves; parents give each leaf's depth.
  std::uint64_t weight[2 * kLiteralCodes];
  int parent[2 * kLiteralCodes];
  for (int i = 0; i < used; ++i) weight[i] = leaves[i].frequency;
  int nextLeaf = 0, nextNode = used, nodes = used;
  auto takeSmallest = [&]() {
    if (nextLeaf < used && (nextNode >= nodes || weight[nextLeaf] <= weight[nextNode])) return nextLeaf++;
    return nextNode++;
  };
  while (nodes < 2 * used - 1) {
    int a = takeSmallest();
    int b = takeSmallest();
    weight[nodes] = weight[a] + weight[b];
    parent[a] = parent[b] = nodes;
    ++nodes;
  }
  int depth[2 * kLiteralCodes];
  depth[nodes - 1] = 0;
  for (int i = nodes - 2; i >= 0; --i) depth[i] = depth[parent[i]] + 1;

  // Limit the lengths: clamp, then lengthen the deepest short codes until the Kraft sum fits.
  unsigned lengthCount[64] = {};
  int longest = 0;
  for (int i = 0; i < used; ++i) {
    ++lengthCount[std::min(depth[i], maxBits)];
    longest = std::max(longest, depth[i]);
  }
  if (longest > maxBits) {
    std::uint32_t total = 0;
    for (int bits = maxBits; bits > 0; --bits) total += lengthCount[bits] << (maxBits - bits);
    while (total > (1u << maxBits)) {
      --lengthCount[maxBits];
      for (int bits = maxBits - 1; bits > 0; --bits) {
        if (lengthCount[bits]) {
          --lengthCount[bits];
          lengthCount[bits + 1] += 2;
          break;
        }
      }
      --total;
    }
  }
  // Rarest symbols get the longest codes.
  int leaf = 0;
  for (int bits = maxBits; bits > 0; --bits)
    for (unsigned n = lengthCount[bits]; n > 0; --n) codes[leaves[leaf++].symbol].length = bits;
  AssignCodes(codes, count);
}

}  // namespace

struct CDeflater::State {
  LevelConfig config;
  const Tables& tables = GetTables();

  std::vector<std::uint8_t> window = std::vector<std::uint8_t>(2 * kWindowSize + kWindowSlack);
  std::vector<std::uint16_t> head = std::vector<std::uint16_t>(kHashSize);
  std::vector<std::uint16_t> prev = std::vector<std::uint16_t>(kWindowSize);
  unsigned strStart = 0;
  unsigned lookahead = 0;
  long blockStart = 0;  // negative once the block's first bytes have slid out of the window
  unsigned matchLength = kMinMatch - 1;
  unsigned matchStart = 0;
  unsigned prevLength = kMinMatch - 1;
  unsigned prevMatch = 0;
  bool matchAvailable = false;

  // Input of the current Compress call not yet copied into the window.
  const std::uint8_t* input = nullptr;
  std::size_t inputLeft = 0;

  // Symbols of the current block: literal (distance 0) or match (length - 3, distance).
  std::vector<std::uint8_t> symbolLengths = std::vector<std::uint8_t>(kSymbolsPerBlock);
  std::vector<std::uint16_t> symbolDistances = std::vector<std::uint16_t>(kSymbolsPerBlock);
  unsigned symbolCount = 0;
  std::uint32_t literalFrequencies[kLiteralCodes + 2] = {};
  std::uint32_t distanceFrequencies[kDistanceCodes] = {};

  // Bit output: bits gathered LSB first, written straight into the caller's vector.
  std::vector<std::uint8_t>* out = nullptr;
  std::uint64_t bitBuffer = 0;
  int bitCount = 0;
  std::uint8_t* outPos = nullptr;

  explicit State(int level) : config(kLevels[std::clamp(level, 1, 9)]) { Reset(); }

  void Reset() {
    std::fill(head.begin(), head.end(), 0);
    std::fill(window.begin(), window.end(), 0);
    strStart = lookahead = 0;
    blockStart = 0;
    matchLength = prevLength = kMinMatch - 1;
    matchStart = prevMatch = 0;
    matchAvailable = false;
    ClearBlock();
    bitBuffer = 0;
    bitCount = 0;
  }

  void ClearBlock() {
    symbolCount = 0;
    std::fill(std::begin(literalFrequencies), std::end(literalFrequencies), 0);
    std::fill(std::begin(distanceFrequencies), std::end(distanceFrequencies), 0);
    literalFrequencies[kEndOfBlock] = 1;
  }

  unsigned Hash(unsigned position) const {
    std::uint32_t bytes;
    std::memcpy(&bytes, &window[position], 4);
    return ((bytes & 0xFFFFFF) * 0x9E3779B1u) >> (32 - kHashBits);
  }

  // Links `position` into its hash chain and returns the previous head of the chain.
  unsigned InsertString(unsigned position) {
    unsigned h = Hash(position);
    unsigned previous = head[h];
    prev[position & kWindowMask] = static_cast<std::uint16_t>(previous);
    head[h] = static_cast<std::uint16_t>(position);
    return previous;
  }

  void SlideWindow() {
    std::memcpy(&window[0], &window[kWindowSize], kWindowSize);
    matchStart -= kWindowSize;
    strStart -= kWindowSize;
    blockStart -= static_cast<long>(kWindowSize);
    for (auto& h : head) h = static_cast<std::uint16_t>(h >= kWindowSize ? h - kWindowSize : kNil);
    for (auto& p : prev) p = static_cast<std::uint16_t>(p >= kWindowSize ? p - kWindowSize : kNil);
  }

  void FillWindow() {
    do {
      if (strStart >= kWindowSize + kMaxDistance) SlideWindow();
      unsigned space = 2 * kWindowSize - strStart - lookahead;
      std::size_t n = std::min<std::size_t>(space, inputLeft);
      if (n == 0) return;
      std::memcpy(&window[strStart + lookahead], input, n);
      input += n;
      inputLeft -= n;
      lookahead += static_cast<unsigned>(n);
    } while (lookahead < kMinLookahead && inputLeft > 0);
  }

  unsigned LongestMatch(unsigned curMatch) {
    unsigned chain = config.maxChain;
    const std::uint8_t* base = window.data();
    const std::uint16_t* chainLinks = prev.data();
    const std::uint8_t* scan = base + strStart;
    unsigned bestLength = prevLength;
    unsigned niceLength = std::min(config.niceLength, lookahead);
    unsigned limit = strStart > kMaxDistance ? strStart - kMaxDistance : kNil;
    if (prevLength >= config.goodLength) chain >>= 2;
    // A candidate can only beat the best match if it agrees on the bytes up to and including
    // position bestLength; one 8-byte word of them (the last eight, or all of a short match)
    // turns most candidates away before the full comparison.
    unsigned checkOffset = 0;
    std::uint64_t checkMask = 0, checkWord = 0;
    auto setCheck = [&]() {
      checkOffset = bestLength >= 7 ? bestLength - 7 : 0;
      checkMask = bestLength >= 7 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * (bestLength + 1))) - 1;
      std::memcpy(&checkWord, scan + checkOffset, 8);
      checkWord &= checkMask;
    };
    setCheck();
    do {
      const std::uint8_t* match = base + curMatch;
      std::uint64_t word;
      std::memcpy(&word, match + checkOffset, 8);
      if ((word & checkMask) != checkWord) continue;
      unsigned length = 0;
      while (length < kMaxMatch) {
        std::uint64_t a, b;
        std::memcpy(&a, scan + length, 8);
        std::memcpy(&b, match + length, 8);
        if (std::uint64_t diff = a ^ b) {
          length += static_cast<unsigned>(__builtin_ctzll(diff)) >> 3;
          break;
        }
        length += 8;
      }
      length = std::min(length, kMaxMatch);
      if (length > bestLength) {
        matchStart = curMatch;
        bestLength = length;
        if (length >= niceLength) break;
        setCheck();
      }
    } while ((curMatch = chainLinks[curMatch & kWindowMask]) > limit && --chain != 0);
    return std::min(bestLength, lookahead);
  }

  // Records a symbol; true when the block is full.
  bool TallyLiteral(std::uint8_t literal) {
    symbolDistances[symbolCount] = 0;
    symbolLengths[symbolCount++] = literal;
    ++literalFrequencies[literal];
    return symbolCount == kSymbolsPerBlock;
  }
  bool TallyMatch(unsigned distance, unsigned length) {
    symbolDistances[symbolCount] = static_cast<std::uint16_t>(distance);
    symbolLengths[symbolCount++] = static_cast<std::uint8_t>(length - kMinMatch);
    ++literalFrequencies[tables.lengthCode[length - kMinMatch] + kEndOfBlock + 1];
    ++distanceFrequencies[tables.DistanceCode(distance - 1)];
    return symbolCount == kSymbolsPerBlock;
  }

  // The lazy matcher: a match is taken only if the next position does not start a longer one.
  // Returns when more input is needed (unless finishing) or everything has been consumed.
  void Process(bool finish) {
    for (;;) {
      if (lookahead < kMinLookahead) {
        FillWindow();
        if (lookahead < kMinLookahead && !finish) return;
        if (lookahead == 0) break;
      }
      unsigned hashHead = kNil;
      if (lookahead >= kMinMatch) hashHead = InsertString(strStart);
      prevLength = matchLength;
      prevMatch = matchStart;
      matchLength = kMinMatch - 1;
      if (hashHead != kNil && prevLength < config.maxLazy && strStart - hashHead <= kMaxDistance) {
        matchLength = LongestMatch(hashHead);
        if (matchLength == kMinMatch && strStart - matchStart > kTooFar) matchLength = kMinMatch - 1;
      }
      if (prevLength >= kMinMatch && matchLength <= prevLength) {
        unsigned maxInsert = strStart + lookahead - kMinMatch;
        bool full = TallyMatch(strStart - 1 - prevMatch, prevLength);
        lookahead -= prevLength - 1;
        prevLength -= 2;
        do {
          if (++strStart <= maxInsert) InsertString(strStart);
        } while (--prevLength != 0);
        matchAvailable = false;
        matchLength = kMinMatch - 1;
        ++strStart;
        if (full) FlushBlock(false);
      } else if (matchAvailable) {
        if (TallyLiteral(window[strStart - 1])) FlushBlock(false);
        ++strStart;
        --lookahead;
      } else {
        matchAvailable = true;
        ++strStart;
        --lookahead;
      }
    }
    if (matchAvailable) {
      TallyLiteral(window[strStart - 1]);
      matchAvailable = false;
    }
    FlushBlock(true);
    FlushBits();
  }

  // ---- bit output ----
  void Reserve(std::size_t bytes) {
    std::size_t used = outPos ? static_cast<std::size_t>(outPos - out->data()) : out->size();
    if (out->size() < used + bytes) out->resize(std::max(used + bytes, out->size() * 2));
    outPos = out->data() + used;
  }
  void PutBits(std::uint32_t value, int count) {
    bitBuffer |= static_cast<std::uint64_t>(value) << bitCount;
    bitCount += count;
    if (bitCount >= 32) {
      std::uint32_t word = static_cast<std::uint32_t>(bitBuffer);
      std::memcpy(outPos, &word, 4);
      outPos += 4;
      bitBuffer >>= 32;
      bitCount -= 32;
    }
  }
  void FlushBits() {
    while (bitCount > 0) {
      *outPos++ = static_cast<std::uint8_t>(bitBuffer);
      bitBuffer >>= 8;
      bitCount -= 8;
    }
    bitBuffer = 0;
    bitCount = 0;
  }

  // Bits of the block's symbols under the given codes, extra bits included.
  std::uint64_t DataBits(const Code* literalCodes, const Code* distanceCodes) const {
    std::uint64_t bits = 0;
    for (int i = 0; i < kLiteralCodes; ++i) bits += std::uint64_t(literalFrequencies[i]) * literalCodes[i].length;
    for (int i = 0; i < 29; ++i) bits += std::uint64_t(literalFrequencies[kEndOfBlock + 1 + i]) * kLengthExtraBits[i];
    for (int i = 0; i < kDistanceCodes; ++i)
      bits += std::uint64_t(distanceFrequencies[i]) * (distanceCodes[i].length + kDistanceExtraBits[i]);
    return bits;
  }

  void SendSymbols(const Code* literalCodes, const Code* distanceCodes) {
    for (unsigned i = 0; i < symbolCount; ++i) {
      unsigned distance = symbolDistances[i];
      unsigned value = symbolLengths[i];
      if (distance == 0) {
        PutBits(literalCodes[value].bits, literalCodes[value].length);
        continue;
      }
      unsigned code = tables.lengthCode[value];
      const Code& lc = literalCodes[code + kEndOfBlock + 1];
      PutBits(lc.bits, lc.length);
      if (kLengthExtraBits[code]) PutBits(value - tables.lengthBase[code], kLengthExtraBits[code]);
      --distance;
      code = tables.DistanceCode(distance);
      PutBits(distanceCodes[code].bits, distanceCodes[code].length);
      if (kDistanceExtraBits[code]) PutBits(distance - tables.distanceBase[code], kDistanceExtraBits[code]);
    }
    PutBits(literalCodes[kEndOfBlock].bits, literalCodes[kEndOfBlock].length);
  }

  // Run-length form of the two code-length lists (codes 16, 17, 18 with their repeat counts).
  struct LengthSymbol {
    std::uint8_t symbol, extra;
  };
  static int RunLengths(const std::uint8_t* lengths, int count, LengthSymbol* out) {
    int n = 0;
    for (int i = 0; i < count;) {
      std::uint8_t length = lengths[i];
      int run = 1;
      while (i + run < count && lengths[i + run] == length) ++run;
      i += run;
      if (length == 0) {
        while (run >= 11) { int r = std::min(run, 138); out[n++] = {18, std::uint8_t(r - 11)}; run -= r; }
        if (run >= 3) { out[n++] = {17, std::uint8_t(run - 3)}; run = 0; }
      } else {
        out[n++] = {length, 0};
        --run;
        while (run >= 3) { int r = std::min(run, 6); out[n++] = {16, std::uint8_t(r - 3)}; run -= r; }
      }
      while (run-- > 0) out[n++] = {length, 0};
    }
    return n;
  }

  void FlushBlock(bool last) {
    // Dynamic codes and the cost of their header.
    Code literalCodes[kLiteralCodes], distanceCodes[kDistanceCodes];
    BuildCodeLengths(literalFrequencies, kLiteralCodes, kMaxCodeBits, literalCodes);
    BuildCodeLengths(distanceFrequencies, kDistanceCodes, kMaxCodeBits, distanceCodes);
    int literalCount = kLiteralCodes;
    while (literalCount > 257 && literalCodes[literalCount - 1].length == 0) --literalCount;
    int distanceCount = kDistanceCodes;
    while (distanceCount > 1 && distanceCodes[distanceCount - 1].length == 0) --distanceCount;
    std::uint8_t allLengths[kLiteralCodes + kDistanceCodes];
    for (int i = 0; i < literalCount; ++i) allLengths[i] = static_cast<std::uint8_t>(literalCodes[i].length);
    for (int i = 0; i < distanceCount; ++i)
      allLengths[literalCount + i] = static_cast<std::uint8_t>(distanceCodes[i].length);
    LengthSymbol runs[kLiteralCodes + kDistanceCodes];
    int runCount = RunLengths(allLengths, literalCount + distanceCount, runs);
    std::uint32_t lengthFrequencies[kLengthCodes] = {};
    for (int i = 0; i < runCount; ++i) ++lengthFrequencies[runs[i].symbol];
    Code lengthCodes[kLengthCodes];
    BuildCodeLengths(lengthFrequencies, kLengthCodes, kMaxLengthCodeBits, lengthCodes);
    int lengthCount = kLengthCodes;
    while (lengthCount > 4 && lengthCodes[kLengthCodeOrder[lengthCount - 1]].length == 0) --lengthCount;
    std::uint64_t dynamicBits = 3 + 5 + 5 + 4 + 3 * lengthCount;
    for (int i = 0; i < kLengthCodes; ++i) dynamicBits += std::uint64_t(lengthFrequencies[i]) * lengthCodes[i].length;
    dynamicBits += 2 * lengthFrequencies[16] + 3 * lengthFrequencies[17] + 7 * lengthFrequencies[18];
    dynamicBits += DataBits(literalCodes, distanceCodes);

    static const FixedCodes fixed;
    std::uint64_t fixedBits = 3 + DataBits(fixed.literal, fixed.distance);

    // A stored block needs the block's bytes, which are in the window unless they slid out.
    unsigned storedLength = strStart - static_cast<unsigned>(blockStart);
    bool canStore = blockStart >= 0;
    std::uint64_t storedBits = ~std::uint64_t(0);
    if (canStore) {
      unsigned pieces = std::max(1u, (storedLength + 65534) / 65535);
      storedBits = pieces * (3 + 7 + 32) + 8ull * storedLength;
    }

    Reserve(std::max<std::uint64_t>(std::min(dynamicBits, fixedBits), canStore ? storedBits : 0) / 8 + 64);
    if (canStore && storedBits <= std::min(dynamicBits, fixedBits)) {
      SendStored(&window[static_cast<unsigned>(blockStart)], storedLength, last);
    } else if (fixedBits <= dynamicBits) {
      PutBits(last ? 3 : 2, 3);
      SendSymbols(fixed.literal, fixed.distance);
    } else {
      PutBits(last ? 5 : 4, 3);
      PutBits(literalCount - 257, 5);
      PutBits(distanceCount - 1, 5);
      PutBits(lengthCount - 4, 4);
      for (int i = 0; i < lengthCount; ++i) PutBits(lengthCodes[kLengthCodeOrder[i]].length, 3);
      for (int i = 0; i < runCount; ++i) {
        const Code& c = lengthCodes[runs[i].symbol];
        PutBits(c.bits, c.length);
        if (runs[i].symbol == 16) PutBits(runs[i].extra, 2);
        else if (runs[i].symbol == 17) PutBits(runs[i].extra, 3);
        else if (runs[i].symbol == 18) PutBits(runs[i].extra, 7);
      }
      SendSymbols(literalCodes, distanceCodes);
    }
    blockStart = strStart;
    ClearBlock();
  }

  void SendStored(const std::uint8_t* data, unsigned length, bool last) {
    do {
      unsigned piece = std::min(length, 65535u);
      length -= piece;
      PutBits((last && length == 0) ? 1 : 0, 3);
      FlushBits();
      std::uint16_t header[2] = {static_cast<std::uint16_t>(piece), static_cast<std::uint16_t>(~piece)};
      std::uint8_t bytes[4] = {std::uint8_t(header[0]), std::uint8_t(header[0] >> 8),
                               std::uint8_t(header[1]), std::uint8_t(header[1] >> 8)};
      std::memcpy(outPos, bytes, 4);
      std::memcpy(outPos + 4, data, piece);
      outPos += 4 + piece;
      data += piece;
    } while (length > 0);
  }

  struct FixedCodes {
    Code literal[288];
    Code distance[kDistanceCodes];
    FixedCodes() {
      for (int i = 0; i < 288; ++i) literal[i].length = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
      for (auto& d : distance) d.length = 5;
      AssignCodes(literal, 288);
      AssignCodes(distance, kDistanceCodes);
    }
  };
};

CDeflater::CDeflater(int level) : m_state(std::make_unique<State>(level)) {}
CDeflater::~CDeflater() = default;

void CDeflater::Compress(const void* data, std::size_t size, bool finish, std::vector<std::uint8_t>& out) {
  State& s = *m_state;
  s.input = static_cast<const std::uint8_t*>(data);
  s.inputLeft = size;
  s.out = &out;
  s.outPos = nullptr;
  s.Reserve(64);
  s.Process(finish);
  out.resize(static_cast<std::size_t>(s.outPos - out.data()));
  s.outPos = nullptr;
  s.input = nullptr;
  if (finish) s.Reset();
}

std::vector<std::uint8_t> DeflateBuffer(const void* data, std::size_t size, int level) {
  std::vector<std::uint8_t> out;
  CDeflater(level).Compress(data, size, true, out);
  return out;
}

}  // namespace vanto
