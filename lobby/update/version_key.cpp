#include "lobby/update/version_key.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vanto {

namespace {
// atoi as the C library does it, without its undefined behaviour on overflow: a field that
// does not fit in an int is clamped (it still prints with more than five digits).
int LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 2147483647LL) value = 2147483648LL;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) value = 2147483647LL;
  if (value < -2147483647LL - 1) value = -2147483647LL - 1;
  return static_cast<int>(value);
}
}  // namespace

std::string MakeVersionKey(const std::string& version) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= version.size()) {
    size_t dot = version.find('.', start);
    if (dot == std::string::npos) dot = version.size();
    if (dot > start) pieces.push_back(version.substr(start, dot - start));
    start = dot + 1;
  }
  while (pieces.size() < 4) pieces.insert(pieces.begin(), "0");
  char key[64];
  std::snprintf(key, sizeof(key), "%05d.%05d.%05d.%05d", LeadingNumber(pieces[0]),
                LeadingNumber(pieces[1]), LeadingNumber(pieces[2]), LeadingNumber(pieces[3]));
  return key;
}

bool IsUpdateNeeded(const std::string& own, const std::string& announced) {
  return MakeVersionKey(own).compare(MakeVersionKey(announced)) < 0;
}

}  // namespace vanto
