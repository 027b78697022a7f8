// Reproducible test data: text like crash logs, dump-like binary, random bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vanto::testing {

// xorshift64*: the same numbers on every machine and compiler.
class Random {
 public:
  explicit Random(std::uint64_t seed) : m_state(seed ? seed : 1) {}
  std::uint64_t Next() {
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return m_state * 0x2545F4914F6CDD1DULL;
  }
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }

 private:
  std::uint64_t m_state;
};

std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint64_t seed);
// Log lines with timestamps, levels, module names, paths and numbers.
std::vector<std::uint8_t> LogText(std::size_t size, std::uint64_t seed);
// The text of crash reports: descriptions with registers, call stacks and module lists, memory
// dumps in hexadecimal, system inventories and players' comments.
std::vector<std::uint8_t> ReportText(std::size_t size, std::uint64_t seed);
// A minidump-like image: headers, tables of addresses, module names in UTF-16, stack memory,
// zero-filled runs and some packed data.
std::vector<std::uint8_t> DumpLikeBinary(std::size_t size, std::uint64_t seed);
// Random mixture of literal runs, copies of earlier data and byte runs: drives every path of a
// compressor (used by the fuzz loop).
std::vector<std::uint8_t> MixedFuzzInput(Random& random, std::size_t maxSize);

}  // namespace vanto::testing
