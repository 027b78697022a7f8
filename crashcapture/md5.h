// MD5 message digest (RFC 1321), used to fingerprint texts handed to the crash capture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vanto {

class Md5 {
 public:
  Md5();
  void Update(const void* data, size_t size);
  // Finishes the digest; the object must not be updated afterwards.
  void Final(uint8_t digest[16]);

 private:
  void Transform(const uint8_t block[64]);

  uint32_t m_state[4];
  uint64_t m_bitCount = 0;
  uint8_t m_buffer[64];
};

// The digest of `size` bytes as 32 lowercase hexadecimal digits.
std::string Md5Hex(const void* data, size_t size);

}  // namespace vanto
