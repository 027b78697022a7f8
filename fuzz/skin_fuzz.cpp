// A skin's Skin.ini as the skin engine reads it: the keys of each section, Region records,
// Calculate expressions compiled once and evaluated again and again at client sizes from the
// input, and the names of picture files.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/profile_file.h"
#include "fuzz/fuzz_input.h"
#include "lobby/skin/layout_expression.h"
#include "lobby/skin/skin_rules.h"

namespace {
std::vector<std::pair<std::string, std::string>> Section(const vanto::CProfileFile& ini, const char* name,
                                                         std::size_t size) {
  const std::size_t bufferSize = size < 2 ? 2 : size;
  const std::string buffer = ini.SectionBuffer(name, bufferSize);
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::string& key : vanto::SectionKeys(buffer.data(), buffer.size() < bufferSize ? buffer.size() : bufferSize))
    entries.emplace_back(key, ini.GetString(name, key, 260));
  return entries;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vanto::fuzz::Input input(data, size);
  const std::int32_t width = static_cast<std::int32_t>(input.Number());
  const std::int32_t height = static_cast<std::int32_t>(input.Number());
  const std::string text = input.Rest();
  const vanto::CProfileFile ini(text);
  vanto::SkinLayout layout;
  for (const auto& [key, value] : Section(ini, "Region", text.size())) {
    vanto::SkinRect rect;
    if (vanto::ParseFourIntegers(value, rect)) layout.Rects().Set(key, rect);
    rect.Width();
    rect.Height();
  }
  for (const auto& [key, value] : Section(ini, "Pic", text.size())) {
    vanto::PictureKindOf(value);
    vanto::IsPlainSkinFolderName(key);
  }
  layout.SetCalculateEntries(Section(ini, "Calculate", text.size()));
  for (std::int64_t pass = 0; pass < 3; ++pass) {
    // Client sizes as the window reports them: any 32-bit values, wrapped.
    layout.SetClientSize(vanto::SkinRect::Wrap(static_cast<std::uint32_t>(width + pass)),
                         vanto::SkinRect::Wrap(static_cast<std::uint32_t>(height - pass)));
    layout.Recalculate();
  }
  vanto::SkinRect out;
  vanto::EvaluateLayoutExpression(text, layout.Rects(), out);
  return 0;
}
