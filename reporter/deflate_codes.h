// The code side of the raw deflate compressor (RFC 1951): the format's constants and symbol
// tables, the bit writer, Huffman code lengths limited by package-merge, and block output
// with the cheapest of the stored, fixed and dynamic forms. No Win32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vanto::deflate {

constexpr unsigned kWindowSize = 32768;
constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 258;
constexpr int kLiteralLengthCodes = 286;  // 0-255 literals, 256 end of block, 257-285 lengths
constexpr int kDistanceCodes = 30;
constexpr int kCodeLengthCodes = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxCodeBits = 15;
constexpr int kMaxCodeLengthBits = 7;

inline constexpr std::uint8_t kLengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr std::uint8_t kDistanceExtraBits[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
inline constexpr std::uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,  17,  25,
                                                    33,   49,   65,   97,   129,  193,  257,  385, 513, 769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};

// Symbol codes of lengths and distances, made at compile time.
struct SymbolTables {
  std::uint8_t lengthCode[kMaxMatch + 1];  // match length -> length code 0..28
  std::uint8_t distanceSmall[257];         // distance 1..256 -> distance code
  std::uint8_t distanceLarge[256];         // (distance - 1) >> 7 -> code, for distances above 256
};

constexpr SymbolTables MakeSymbolTables() {
  SymbolTables tables{};
  for (int code = 0; code < 29; ++code) {
    const unsigned first = kLengthBase[code];
    const unsigned last = code == 28 ? 258 : first + (1u << kLengthExtraBits[code]) - 1;
    for (unsigned length = first; length <= last && length <= kMaxMatch; ++length)
      tables.lengthCode[length] = static_cast<std::uint8_t>(code);
  }
  tables.lengthCode[258] = 28;  // 227 + 31 would reach it with code 27 too; 258 has a code of its own
  for (int code = 0; code < 30; ++code) {
    const unsigned first = kDistanceBase[code], count = 1u << kDistanceExtraBits[code];
    for (unsigned d = first; d < first + count; ++d) {
      if (d <= 256) tables.distanceSmall[d] = static_cast<std::uint8_t>(code);
      else tables.distanceLarge[(d - 1) >> 7] = static_cast<std::uint8_t>(code);
    }
  }
  return tables;
}
inline constexpr SymbolTables kSymbolTables = MakeSymbolTables();

inline unsigned LengthCode(unsigned length) { return kSymbolTables.lengthCode[length]; }
inline unsigned DistanceCode(unsigned distance) {
  return distance <= 256 ? kSymbolTables.distanceSmall[distance] : kSymbolTables.distanceLarge[(distance - 1) >> 7];
}

// One parsed symbol: a literal byte (length 0) or a match (length 3..258, distance 1..32768).
struct Symbol {
  std::uint16_t length;
  std::uint16_t value;  // the literal byte, or the distance
  static Symbol Literal(std::uint8_t byte) { return Symbol{0, byte}; }
  static Symbol Match(unsigned length, unsigned distance) {
    return Symbol{static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)};
  }
};

struct Frequencies {
  std::uint32_t literalLength[kLiteralLengthCodes] = {};
  std::uint32_t distance[kDistanceCodes] = {};
  void Add(const Symbol& symbol) {
    if (symbol.length == 0) {
      ++literalLength[symbol.value];
    } else {
      ++literalLength[257 + LengthCode(symbol.length)];
      ++distance[DistanceCode(symbol.value)];
    }
  }
  void Add(const Frequencies& other) {
    for (int i = 0; i < kLiteralLengthCodes; ++i) literalLength[i] += other.literalLength[i];
    for (int i = 0; i < kDistanceCodes; ++i) distance[i] += other.distance[i];
  }
};

struct Code {
  std::uint16_t bits = 0;  // bit-reversed: deflate sends a Huffman code's first bit first
  std::uint8_t length = 0;
};

// Optimal code lengths of at most `maxBits` bits for `count` symbols (package-merge when the
// plain Huffman code is too deep). At least two symbols get a code, so the code is complete.
void BuildCodeLengths(const std::uint32_t* frequencies, int count, int maxBits, std::uint8_t* lengths);
// Canonical codes of the given lengths.
void AssignCodes(const std::uint8_t* lengths, int count, Code* codes);

// Bits of an unfinished byte, carried from one Compress call to the next.
struct PendingBits {
  std::uint64_t buffer = 0;
  int count = 0;
};

// Bits gathered least significant first, appended to a byte vector; the bits of an unfinished
// byte go back to `pending` at the end.
class BitWriter {
 public:
  BitWriter(std::vector<std::uint8_t>& out, PendingBits& pending)
      : m_out(out), m_pending(pending), m_used(out.size()), m_buffer(pending.buffer), m_count(pending.count) {}
  ~BitWriter() {
    while (m_count >= 8) {
      Reserve(1);
      m_out[m_used++] = static_cast<std::uint8_t>(m_buffer);
      m_buffer >>= 8;
      m_count -= 8;
    }
    m_out.resize(m_used);
    m_pending.buffer = m_buffer;
    m_pending.count = m_count;
  }
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;

  // Room for `bytes` more bytes of output (a block reserves what it will write).
  void Reserve(std::size_t bytes) {
    if (m_out.size() < m_used + bytes + 8) {
      std::size_t size = m_out.size() * 2;
      if (size < m_used + bytes + 8) size = m_used + bytes + 8;
      m_out.resize(size);
    }
  }
  void Put(std::uint32_t value, int count) {
    m_buffer |= static_cast<std::uint64_t>(value) << m_count;
    m_count += count;
    if (m_count >= 32) {
      const std::uint32_t word = static_cast<std::uint32_t>(m_buffer);
      std::uint8_t* at = &m_out[m_used];
      at[0] = static_cast<std::uint8_t>(word);
      at[1] = static_cast<std::uint8_t>(word >> 8);
      at[2] = static_cast<std::uint8_t>(word >> 16);
      at[3] = static_cast<std::uint8_t>(word >> 24);
      m_used += 4;
      m_buffer >>= 32;
      m_count -= 32;
    }
  }
  void Put(const Code& code) { Put(code.bits, code.length); }
  // Pads to a byte boundary with zero bits.
  void AlignToByte() {
    while (m_count > 0) {
      m_out[m_used++] = static_cast<std::uint8_t>(m_buffer);
      m_buffer >>= 8;
      m_count = m_count > 8 ? m_count - 8 : 0;
    }
    m_buffer = 0;
  }
  // Whole bytes; the writer must be byte aligned.
  void PutBytes(const std::uint8_t* data, std::size_t size);
  int PendingBitCount() const { return m_count; }

 private:
  std::vector<std::uint8_t>& m_out;
  PendingBits& m_pending;
  std::size_t m_used;
  std::uint64_t m_buffer;
  int m_count;
};

// The cheapest encoding of one block, written out: stored (when `raw` holds the block's bytes),
// with the fixed codes, or with dynamic codes.
void WriteBlock(BitWriter& out, const Symbol* symbols, std::size_t count, const Frequencies& frequencies,
                const std::uint8_t* raw, std::size_t rawSize, bool last);

// Bits of a dynamic block of these frequencies (header included), as WriteBlock would send it;
// used to cost parses and block boundaries.
std::uint64_t DynamicBlockBits(const Frequencies& frequencies);

// A quick estimate of DynamicBlockBits (the symbols' entropy and a header of a few bits per
// symbol in use), good enough to decide where blocks end.
double EstimateBlockBits(const Frequencies& frequencies);

// Code lengths a parse can cost symbols with: those of the dynamic code of `frequencies`
// (symbols that did not occur get a length as if they had been seen once).
void CostLengths(const Frequencies& frequencies, std::uint8_t* literalLength, std::uint8_t* distance);

}  // namespace vanto::deflate
