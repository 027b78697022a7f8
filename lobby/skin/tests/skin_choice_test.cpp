/*
 * Checks how the skin choice works against the loaded skin. OtherSkinFolder picks the first
 * preview folder that differs from the loaded one, ignoring letter case and slash direction, and
 * gives empty when none does. ChoiceChangesSkin is true only for a non-empty choice unlike the
 * loaded skin.
 */
#include "lobby/skin/skin_choice.h"

#include <gtest/gtest.h>

namespace vanto {
namespace {

TEST(SkinChoice, OtherSkinIsTheFirstPreviewThatIsNotTheLoadedOne) {
  struct Case {
    std::vector<std::string> previews;
    const char* loaded;
    const char* other;
  } cases[] = {
      {{"VoverezOdazor", "JadeGlow"}, "VoverezOdazor", "JadeGlow"},
      {{"voverezodazor", "JadeGlow", "Third"}, "VoverezOdazor", "JadeGlow"},  // letter case ignored
      {{"JadeGlow", "Third"}, "VoverezOdazor", "JadeGlow"},
      {{"Blue/"}, "blue\\", ""},  // slashes compared alike: only the loaded skin
      {{}, "VoverezOdazor", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OtherSkinFolder(c.previews, c.loaded), c.other) << c.loaded;
}

TEST(SkinChoice, OnlyAnotherNonEmptySkinChangesAnything) {
  EXPECT_TRUE(ChoiceChangesSkin("JadeGlow", "VoverezOdazor"));
  EXPECT_FALSE(ChoiceChangesSkin("", "VoverezOdazor"));
  EXPECT_FALSE(ChoiceChangesSkin("voverezODAZOR", "VoverezOdazor"));
}

}  // namespace
}  // namespace vanto
