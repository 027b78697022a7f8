#include "lobby/launch/launch_token.h"

#include <algorithm>
#include <cstring>

namespace vanto {

namespace {
// Chunk lengths: each term the sum of the two before, starting 1, 2.
const int kChunkLengths[7] = {1, 2, 3, 5, 8, 13, 21};

// Bytes wrap around as the signed chars of the launcher's own check do.
inline char Shift(char c, int by) {
  return static_cast<char>(static_cast<unsigned char>(c) + static_cast<unsigned>(by));
}
}  // namespace

std::string MakeLaunchToken(const std::string& text) {
  std::string s = text;
  const std::size_t length = s.size();
  for (int pass = 1; pass <= 5; ++pass) {
    int k = pass;
    std::size_t pos = 0;
    while (pos < length) {
      std::size_t n = static_cast<std::size_t>(kChunkLengths[k - 1]);
      k = k % 7 + 1;
      n = std::min(n, length - pos);
      // The chunk is handled as a zero-terminated text: a zero byte ends it early.
      std::size_t textLength = 0;
      while (textLength < n && s[pos + textLength] != '\0') ++textLength;
      std::reverse(s.begin() + static_cast<std::ptrdiff_t>(pos),
                   s.begin() + static_cast<std::ptrdiff_t>(pos + textLength));
      const int d = n <= 10 ? static_cast<int>(n) : static_cast<int>(n % 10);
      for (std::size_t i = 0; i < textLength; ++i) s[pos + i] = Shift(s[pos + i], pass % 2 ? d : -d);
      pos += n;
    }
  }
  for (std::size_t i = 0; i < length; ++i) {
    const int c = static_cast<int>(i % 3) + 1;
    s[i] = Shift(s[i], i % 2 ? c : -c);
  }
  return std::string(s.c_str());
}

std::string LaunchTokenInput(const std::tm& localDate) {
  static const char* const kMonths[12] = {"January", "February", "March",     "April",
                                          "May",     "June",     "July",      "August",
                                          "September", "October", "November", "December"};
  char day[3] = {static_cast<char>('0' + localDate.tm_mday / 10 % 10),
                 static_cast<char>('0' + localDate.tm_mday % 10), '\0'};
  const int month = localDate.tm_mon >= 0 && localDate.tm_mon < 12 ? localDate.tm_mon : 0;
  return std::to_string(localDate.tm_year + 1900) + kMonths[month] + day;
}

}  // namespace vanto
