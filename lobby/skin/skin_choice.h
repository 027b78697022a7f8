// The skin chooser's choice rules: which installed skin it offers beside the loaded one, and
// whether a confirmed choice changes the skin.
#pragma once

#include <string>
#include <vector>

namespace vanto {

// The folder of the first previewed skin that is not the loaded one (folder names compared by
// their path keys); empty when there is none.
std::string OtherSkinFolder(const std::vector<std::string>& previewFolders, const std::string& loaded);

// Whether a confirmed choice loads another skin: not when nothing was chosen, nor when it is
// the configured skin (compared by path keys).
bool ChoiceChangesSkin(const std::string& chosen, const std::string& configured);

}  // namespace vanto
