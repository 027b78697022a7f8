/*
 * Picks the skin offered beside the loaded one and tells whether a confirmed choice differs from
 * the configured skin, comparing folders through SamePath.
 */
#include "lobby/skin/skin_choice.h"

#include "common/gbk_text.h"

namespace vanto {

std::string OtherSkinFolder(const std::vector<std::string>& previewFolders, const std::string& loaded) {
  for (const std::string& folder : previewFolders)
    if (!SamePath(folder, loaded)) return folder;
  return std::string();
}

bool ChoiceChangesSkin(const std::string& chosen, const std::string& configured) {
  return !chosen.empty() && !SamePath(chosen, configured);
}

}  // namespace vanto
