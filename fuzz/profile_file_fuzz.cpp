// The in-memory profile reader on any text, asked for the sections and keys the text names and
// for names the input adds, with buffers of every size the readers use.
#include <cstdint>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vanto::fuzz::Input input(data, size);
  const std::string section = input.Text(), key = input.Text();
  const std::size_t bufferSize = input.Byte() % 64 + (input.Byte() % 2 ? 0 : 260);
  const vanto::CProfileFile file(input.Rest());
  std::vector<char> buffer(bufferSize + 1);
  file.GetSection(section, buffer.data(), bufferSize);
  file.GetString(section, key, "default", buffer.data(), bufferSize);
  file.GetInt(section, key, -1);
  file.GetSectionNames(buffer.data(), bufferSize);
  file.SectionBuffer(section, size + 32);
  for (std::string_view name : file.SectionNames()) {
    const std::string owned(name);
    file.SectionBuffer(owned, size);
    for (std::string_view k : file.KeyNames(owned)) file.GetString(owned, std::string(k), 260);
  }
  return 0;
}
