#include "reporter/deflate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "reporter/deflate_codes.h"
#include "reporter/deflate_match.h"

namespace vanto {

namespace {

using namespace deflate;

enum class Strategy { kGreedy, kLazy, kLazy2, kOptimal };

struct LevelConfig {
  Strategy strategy;
  unsigned depth;       // chain links or tree nodes searched per position
  unsigned niceLength;  // a match this long is taken without searching further
  unsigned goodLength;  // lazy matching searches a quarter as deep past a match this long
  unsigned passes;      // near-optimal parsing: cost refinements
  unsigned segment;     // symbols per step of the block splitter
};

const LevelConfig kLevels[13] = {
    {Strategy::kGreedy, 4, 16, 0, 0, 8192},     // (0 is taken as 1)
    {Strategy::kGreedy, 4, 16, 0, 0, 8192},     {Strategy::kGreedy, 8, 24, 0, 0, 8192},
    {Strategy::kGreedy, 16, 32, 0, 0, 4096},    {Strategy::kLazy, 12, 32, 8, 0, 4096},
    {Strategy::kLazy, 24, 48, 16, 0, 4096},     {Strategy::kLazy, 48, 96, 24, 0, 4096},
    {Strategy::kLazy, 96, 160, 32, 0, 4096},    {Strategy::kLazy2, 128, 258, 48, 0, 2048},
    {Strategy::kLazy2, 512, 258, 96, 0, 2048},  {Strategy::kOptimal, 24, 96, 0, 2, 2048},
    {Strategy::kOptimal, 48, 160, 0, 3, 2048},  {Strategy::kOptimal, 160, 258, 0, 4, 2048},
};

// Input parsed at a time; its blocks are all written before the next chunk (so a block's bytes
// are still at hand for a stored block).
constexpr std::size_t kChunk = std::size_t{1} << 19;
constexpr std::size_t kBufferSize = kWindowSize + kChunk + kMaxMatch;
// Near-optimal parsing works on pieces of a chunk, each with the matches of all its positions.
constexpr std::size_t kOptimalPiece = std::size_t{1} << 16;
// Streams this far into the position space have their positions taken back.
constexpr std::uint32_t kRebaseAt = 0xF0000000u;

unsigned FloorLog2(unsigned value) { return 31u - static_cast<unsigned>(__builtin_clz(value)); }

// Whether a match found `step` positions later (after `step` literals) is worth more than the
// one in hand: length gained against the distance's extra bits.
bool LaterMatchIsBetter(unsigned laterLength, unsigned laterDistance, unsigned length, unsigned distance,
                        unsigned step) {
  const int later = 4 * static_cast<int>(laterLength) - static_cast<int>(FloorLog2(laterDistance));
  const int current = 4 * static_cast<int>(length) - static_cast<int>(FloorLog2(distance));
  return later > current + (step == 1 ? 1 : 5);
}

}  // namespace

struct CDeflater::State {
  LevelConfig config;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kBufferSize + kMatchSlack);
  std::uint32_t base = kFirstPosition;  // stream position of buffer[0]
  std::size_t filled = 0;               // bytes in the buffer
  std::size_t pos = 0;                  // next byte to parse
  PendingBits bits;
  std::unique_ptr<CHashChains> chains;
  std::unique_ptr<CBinaryTrees> trees;
  // The chunk's symbols: at most one a byte of the chunk and its lookahead.
  std::vector<Symbol> symbolStore = std::vector<Symbol>(kChunk + 2 * kMaxMatch);
  std::size_t symbolCount = 0;
  void Emit(Symbol symbol) { symbolStore[symbolCount++] = symbol; }
  // Near-optimal parsing: matches per position of a piece, costs and choices.
  std::vector<Match> matches;
  std::vector<std::uint32_t> firstMatch;
  std::vector<std::uint32_t> pathCost;
  std::vector<Symbol> pathChoice;
  Frequencies lastPieceFrequencies;
  bool haveLastPiece = false;

  explicit State(int level) : config(kLevels[std::clamp(level, 1, 12)]) {
    if (config.strategy == Strategy::kOptimal)
      trees = std::make_unique<CBinaryTrees>();
    else
      chains = std::make_unique<CHashChains>();
    Reset();
  }

  void Reset() {
    if (chains) chains->Reset();
    if (trees) trees->Reset();
    base = kFirstPosition;
    filled = pos = 0;
    bits = PendingBits{};
    haveLastPiece = false;
    haveCostModel = false;
  }

  unsigned MaxLength(std::size_t at) const {
    const std::size_t left = filled - at;
    return left < kMaxMatch ? static_cast<unsigned>(left) : kMaxMatch;
  }

  // ---- what symbols cost, as the parse goes (sixteenths of a bit) ----
  std::uint16_t literalCost[256] = {};
  std::uint16_t lengthCost[kMaxMatch + 1] = {};
  std::uint16_t distanceCodeCost[kDistanceCodes] = {};
  bool haveCostModel = false;

  // Before any block was coded: literals by their frequency in the chunk ahead, matches by a
  // flat guess.
  void GuessCosts(const std::uint8_t* data, std::size_t size) {
    std::uint32_t counts[256] = {};
    for (std::size_t i = 0; i < size; ++i) ++counts[data[i]];
    const double total = static_cast<double>(size ? size : 1);
    for (int b = 0; b < 256; ++b) {
      const double bits = counts[b] ? std::log2(total / counts[b]) : std::log2(total) + 1;
      literalCost[b] = static_cast<std::uint16_t>(16 * std::clamp(bits, 1.0, 15.0));
    }
    for (unsigned length = kMinMatch; length <= kMaxMatch; ++length)
      lengthCost[length] = static_cast<std::uint16_t>(16 * (6 + kLengthExtraBits[LengthCode(length)]));
    for (int code = 0; code < kDistanceCodes; ++code)
      distanceCodeCost[code] = static_cast<std::uint16_t>(16 * (5 + kDistanceExtraBits[code]));
    haveCostModel = true;
  }

  // After a chunk: the costs of the code its symbols would have.
  void LearnCosts(const Frequencies& frequencies) {
    std::uint8_t literalLengths[kLiteralLengthCodes], distanceLengths[kDistanceCodes];
    Frequencies withEnd = frequencies;
    withEnd.literalLength[kEndOfBlock] = 1;
    CostLengths(withEnd, literalLengths, distanceLengths);
    for (int b = 0; b < 256; ++b) literalCost[b] = static_cast<std::uint16_t>(16 * literalLengths[b]);
    for (unsigned length = kMinMatch; length <= kMaxMatch; ++length) {
      const unsigned code = LengthCode(length);
      lengthCost[length] = static_cast<std::uint16_t>(16 * (literalLengths[257 + code] + kLengthExtraBits[code]));
    }
    for (int code = 0; code < kDistanceCodes; ++code)
      distanceCodeCost[code] = static_cast<std::uint16_t>(16 * (distanceLengths[code] + kDistanceExtraBits[code]));
    haveCostModel = true;
  }

  // Whether a short match costs less than the literals it stands for (long ones always do).
  bool MatchPays(const std::uint8_t* at, unsigned length, unsigned distance) const {
    if (length >= 8) return true;
    unsigned literals = 0;
    for (unsigned k = 0; k < length; ++k) literals += literalCost[at[k]];
    return lengthCost[length] + distanceCodeCost[DistanceCode(distance)] < literals;
  }

  // ---- greedy and lazy parsing over hash chains ----
  void ParseLazy(std::size_t end) {
    const std::uint8_t* data = buffer.data();
    const LevelConfig& c = config;
    CHashChains& finder = *chains;
    std::size_t i = pos;
    auto insertUpTo = [&](std::size_t from, std::size_t to) {
      for (std::size_t k = from; k < to; ++k) finder.Insert(data + k, base + static_cast<std::uint32_t>(k));
    };
    while (i < end) {
      unsigned distance = 0;
      unsigned length =
          finder.FindAndInsert(data + i, base + static_cast<std::uint32_t>(i), 0, MaxLength(i), c.niceLength, c.depth, &distance);
      if (length != 0 && !MatchPays(data + i, length, distance)) length = 0;
      if (length == 0) {
        Emit(Symbol::Literal(data[i]));
        ++i;
        continue;
      }
      std::size_t inserted = i + 1;  // positions below this are in the tables
      if (c.strategy != Strategy::kGreedy) {
        while (length < c.niceLength && i + 1 < filled) {
          const unsigned depth = length >= c.goodLength ? c.depth / 4 + 1 : c.depth / 2 + 1;
          unsigned nextDistance = 0;
          const unsigned next = finder.FindAndInsert(data + i + 1, base + static_cast<std::uint32_t>(i + 1), length - 1,
                                                     MaxLength(i + 1), c.niceLength, depth, &nextDistance);
          inserted = i + 2;
          if (next && LaterMatchIsBetter(next, nextDistance, length, distance, 1) &&
              MatchPays(data + i + 1, next, nextDistance)) {
            Emit(Symbol::Literal(data[i]));
            ++i;
            length = next;
            distance = nextDistance;
            continue;
          }
          if (c.strategy == Strategy::kLazy2 && i + 2 < filled && length + 2 < c.niceLength) {
            unsigned laterDistance = 0;
            const unsigned later = finder.FindAndInsert(data + i + 2, base + static_cast<std::uint32_t>(i + 2), length - 1,
                                                        MaxLength(i + 2), c.niceLength, depth / 2 + 1, &laterDistance);
            inserted = i + 3;
            if (later && LaterMatchIsBetter(later, laterDistance, length, distance, 2) &&
                MatchPays(data + i + 2, later, laterDistance)) {
              Emit(Symbol::Literal(data[i]));
              Emit(Symbol::Literal(data[i + 1]));
              i += 2;
              length = later;
              distance = laterDistance;
              continue;
            }
          }
          break;
        }
      }
      Emit(Symbol::Match(length, distance));
      if (inserted < i + length) insertUpTo(inserted, i + length);
      i += length;
    }
    pos = i;
  }

  // ---- near-optimal parsing over binary trees ----
  void ParseOptimal(std::size_t end) {
    while (pos < end) ParseOptimalPiece(std::min(end, pos + kOptimalPiece));
  }

  void ParseOptimalPiece(std::size_t end) {
    const std::uint8_t* data = buffer.data();
    const LevelConfig& c = config;
    CBinaryTrees& finder = *trees;
    const std::size_t start = pos, n = end - start;
    matches.clear();
    firstMatch.assign(n + 1, 0);
    Match found[kMaxMatch];
    for (std::size_t i = start; i < end;) {
      firstMatch[i - start] = static_cast<std::uint32_t>(matches.size());
      // The trees see all the bytes there are (cutting their comparisons short would break
      // their order); the matches kept stop at the piece's end, where the next piece starts.
      const unsigned count = finder.FindAllAndInsert(data + i, base + static_cast<std::uint32_t>(i), MaxLength(i),
                                                     c.niceLength, c.depth, found);
      const unsigned limit = static_cast<unsigned>(std::min<std::size_t>(kMaxMatch, end - i));
      unsigned longest = 0;
      for (unsigned k = 0; k < count; ++k) {
        const unsigned length = std::min<unsigned>(found[k].length, limit);
        if (length > longest && length >= kMinMatch) {
          matches.push_back(Match{static_cast<std::uint16_t>(length), found[k].distance});
          longest = length;
        }
      }
      if (longest >= c.niceLength) {
        // A long match is taken as it is: the positions it covers are only inserted.
        for (std::size_t k = i + 1; k < i + longest; ++k) {
          firstMatch[k - start] = static_cast<std::uint32_t>(matches.size());
          finder.Insert(data + k, base + static_cast<std::uint32_t>(k), MaxLength(k), c.niceLength, c.depth);
        }
        i += longest;
      } else {
        ++i;
      }
    }
    firstMatch[n] = static_cast<std::uint32_t>(matches.size());

    // First costs: the previous piece's code, or the code of a greedy walk over the matches.
    Frequencies frequencies;
    if (haveLastPiece) {
      frequencies = lastPieceFrequencies;
    } else {
      for (std::size_t i = 0; i < n;) {
        if (firstMatch[i] != firstMatch[i + 1]) {
          const Match& m = matches[firstMatch[i + 1] - 1];
          frequencies.Add(Symbol::Match(m.length, m.distance));
          i += m.length;
        } else {
          frequencies.Add(Symbol::Literal(data[start + i]));
          ++i;
        }
      }
    }
    for (unsigned pass = 0; pass < c.passes; ++pass) {
      frequencies.literalLength[kEndOfBlock] = 1;
      ChoosePath(start, n, frequencies);
      frequencies = PathFrequencies(n);
    }
    lastPieceFrequencies = frequencies;
    haveLastPiece = true;
    for (std::size_t i = 0; i < n;) {
      const Symbol s = pathChoice[i];
      Emit(s);
      i += s.length ? s.length : 1;
    }
    pos = end;
  }

  // The cheapest sequence of literals and matches over the piece under the code of
  // `frequencies`, found backwards from the piece's end.
  void ChoosePath(std::size_t start, std::size_t n, const Frequencies& frequencies) {
    std::uint8_t literalLengths[kLiteralLengthCodes], distanceLengths[kDistanceCodes];
    CostLengths(frequencies, literalLengths, distanceLengths);
    std::uint32_t lengthCost[kMaxMatch + 1] = {};
    for (unsigned length = kMinMatch; length <= kMaxMatch; ++length) {
      const unsigned code = LengthCode(length);
      lengthCost[length] = literalLengths[257 + code] + kLengthExtraBits[code];
    }
    std::uint32_t distanceCodeCost[kDistanceCodes];
    for (int code = 0; code < kDistanceCodes; ++code) distanceCodeCost[code] = distanceLengths[code] + kDistanceExtraBits[code];
    const std::uint8_t* data = buffer.data() + start;
    pathCost.assign(n + 1, 0);
    pathChoice.resize(n);
    for (std::size_t i = n; i-- > 0;) {
      std::uint32_t best = pathCost[i + 1] + literalLengths[data[i]];
      Symbol choice = Symbol::Literal(data[i]);
      unsigned shorter = kMinMatch;
      for (std::uint32_t m = firstMatch[i]; m < firstMatch[i + 1]; ++m) {
        const Match match = matches[m];
        const std::uint32_t distanceCost = distanceCodeCost[DistanceCode(match.distance)];
        for (unsigned length = shorter; length <= match.length; ++length) {
          const std::uint32_t cost = lengthCost[length] + distanceCost + pathCost[i + length];
          if (cost < best) {
            best = cost;
            choice = Symbol::Match(length, match.distance);
          }
        }
        shorter = match.length + 1u;
      }
      pathCost[i] = best;
      pathChoice[i] = choice;
    }
  }

  Frequencies PathFrequencies(std::size_t n) const {
    Frequencies frequencies;
    for (std::size_t i = 0; i < n;) {
      const Symbol s = pathChoice[i];
      frequencies.Add(s);
      i += s.length ? s.length : 1;
    }
    return frequencies;
  }

  // ---- blocks ----
  // Cuts the chunk's symbols into blocks where a new code pays for its header, and writes them.
  void WriteChunk(BitWriter& out, std::size_t chunkStart, bool last) {
    const std::uint8_t* raw = buffer.data() + chunkStart;
    const std::size_t count = symbolCount;
    const Symbol* symbols = symbolStore.data();
    if (count == 0) {
      if (last) WriteBlock(out, nullptr, 0, Frequencies{}, raw, 0, true);
      return;
    }
    const std::size_t step = config.segment;
    auto measure = [&](std::size_t from, std::size_t to, Frequencies& frequencies) {
      std::size_t bytes = 0;
      for (std::size_t i = from; i < to; ++i) {
        frequencies.Add(symbols[i]);
        bytes += symbols[i].length ? symbols[i].length : 1;
      }
      return bytes;
    };
    std::size_t blockStart = 0, blockRaw = 0;
    Frequencies block;
    std::size_t blockBytes = measure(0, std::min(step, count), block);
    double blockEstimate = EstimateBlockBits(block);
    std::uint64_t blockExact = 0;  // 0: not worked out yet
    for (std::size_t i = std::min(step, count); i < count;) {
      const std::size_t end = std::min(i + step, count);
      Frequencies segment;
      const std::size_t segmentBytes = measure(i, end, segment);
      Frequencies merged = block;
      merged.Add(segment);
      const double segmentEstimate = EstimateBlockBits(segment);
      const double mergedEstimate = EstimateBlockBits(merged);
      // The estimate decides clear cases; close ones are decided by the codes themselves.
      const double gain = mergedEstimate - (blockEstimate + segmentEstimate);
      bool split = gain > 0;
      std::uint64_t segmentExact = 0, mergedExact = 0;
      if (std::abs(gain) < 512) {
        if (!blockExact) blockExact = DynamicBlockBits(block);
        segmentExact = DynamicBlockBits(segment);
        mergedExact = DynamicBlockBits(merged);
        split = blockExact + segmentExact < mergedExact;
      }
      if (split) {
        WriteBlock(out, &symbols[blockStart], i - blockStart, block, raw + blockRaw, blockBytes, false);
        blockStart = i;
        blockRaw += blockBytes;
        block = segment;
        blockBytes = segmentBytes;
        blockEstimate = segmentEstimate;
        blockExact = segmentExact;
      } else {
        block = merged;
        blockBytes += segmentBytes;
        blockEstimate = mergedEstimate;
        blockExact = mergedExact;
      }
      i = end;
    }
    WriteBlock(out, &symbols[blockStart], count - blockStart, block, raw + blockRaw, blockBytes, last);
  }

  void ParseChunk(BitWriter& out, std::size_t end, bool last) {
    const std::size_t chunkStart = pos;
    symbolCount = 0;
    if (config.strategy == Strategy::kOptimal) {
      ParseOptimal(end);
    } else {
      if (!haveCostModel) GuessCosts(buffer.data() + pos, end - pos);
      ParseLazy(end);
      Frequencies chunk;
      for (std::size_t k = 0; k < symbolCount; ++k) chunk.Add(symbolStore[k]);
      LearnCosts(chunk);
    }
    WriteChunk(out, chunkStart, last);
  }

  // Keeps one window of history before the next byte to parse; takes positions back before
  // they run out.
  void Slide() {
    if (pos > kWindowSize) {
      const std::size_t shift = pos - kWindowSize;
      std::memmove(buffer.data(), buffer.data() + shift, filled - shift);
      base += static_cast<std::uint32_t>(shift);
      pos -= shift;
      filled -= shift;
    }
    if (base > kRebaseAt) {
      const std::uint32_t delta = base - kFirstPosition;
      if (chains) chains->Rebase(delta);
      if (trees) trees->Rebase(delta);
      base -= delta;
    }
  }

  void Compress(const std::uint8_t* input, std::size_t size, bool finish, std::vector<std::uint8_t>& out) {
    BitWriter writer(out, bits);
    for (;;) {
      Slide();
      const std::size_t room = kBufferSize - filled;
      const std::size_t n = std::min(room, size);
      if (n) std::memcpy(buffer.data() + filled, input, n);
      input += n;
      size -= n;
      filled += n;
      // Comparisons read a few bytes past the data: keep them defined.
      std::memset(buffer.data() + filled, 0, kMatchSlack);
      if (filled - pos >= kChunk + kMaxMatch) {
        ParseChunk(writer, pos + kChunk, false);
        continue;
      }
      if (size > 0) continue;
      if (finish) {
        ParseChunk(writer, filled, true);
        writer.AlignToByte();
      }
      break;
    }
  }
};

CDeflater::CDeflater(int level) : m_state(std::make_unique<State>(level)) {}
CDeflater::~CDeflater() = default;

void CDeflater::Compress(const void* data, std::size_t size, bool finish, std::vector<std::uint8_t>& out) {
  m_state->Compress(static_cast<const std::uint8_t*>(data), size, finish, out);
  if (finish) m_state->Reset();
}

std::vector<std::uint8_t> DeflateBuffer(const void* data, std::size_t size, int level) {
  std::vector<std::uint8_t> out;
  CDeflater(level).Compress(data, size, true, out);
  return out;
}

}  // namespace vanto
