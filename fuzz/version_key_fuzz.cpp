// Version keys of any announced version: four fields of at least five digits, and the update
// decision consistent with them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "lobby/update/version_key.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vanto::fuzz::Input input(data, size);
  const std::string own = input.Text(), announced = input.Rest();
  const std::string key = vanto::MakeVersionKey(announced);
  int dots = 0;
  for (char c : key) dots += c == '.';
  if (dots != 3 || key.size() < 23) std::abort();
  if (vanto::IsUpdateNeeded(own, announced) != (vanto::MakeVersionKey(own) < key)) std::abort();
  if (vanto::IsUpdateNeeded(announced, announced)) std::abort();
  return 0;
}
