// Splitting a fuzzer's input into the several inputs a target needs: texts cut at a marker
// byte, small numbers taken from the front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vanto {
namespace fuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : m_data(reinterpret_cast<const char*>(data)), m_size(size) {}

  // The next text, up to (not including) the next byte 0x01, or the rest.
  std::string Text() {
    std::size_t end = m_at;
    while (end < m_size && m_data[end] != '\x01') ++end;
    std::string text(m_data + m_at, end - m_at);
    m_at = end < m_size ? end + 1 : end;
    return text;
  }
  // The next byte, 0 when none is left.
  std::uint8_t Byte() { return m_at < m_size ? static_cast<std::uint8_t>(m_data[m_at++]) : 0; }
  std::uint32_t Number() {
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n = n << 8 | Byte();
    return n;
  }
  std::string Rest() {
    std::string rest(m_data + m_at, m_size - m_at);
    m_at = m_size;
    return rest;
  }
  bool Empty() const { return m_at >= m_size; }

 private:
  const char* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

}  // namespace fuzz
}  // namespace vanto
