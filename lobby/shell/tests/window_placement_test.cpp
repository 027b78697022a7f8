#include "lobby/shell/window_placement.h"

#include <gtest/gtest.h>

namespace vanto {
namespace {

TEST(WindowPlacement, InitialSizeTable) {
  const struct {
    PlacementRect desktop;
    int width, height;
    bool maximised;
  } cases[] = {
      {{0, 0, 1920, 1080}, 1280, 800, true},
      {{0, 0, 1024, 768}, 960, 600, false},
      {{0, 0, 1280, 1024}, 960, 600, false},  // not wider than 1280
      {{0, 0, 1600, 800}, 960, 600, false},   // not taller than 800
      {{0, 0, 800, 500}, 800, 500, false},
  };
  for (const auto& c : cases) {
    const InitialSize size = ComputeInitialSize(c.desktop);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    EXPECT_EQ(size.maximised, c.maximised);
  }
}

TEST(WindowPlacement, MaximiseAndRestore) {
  const PlacementRect big{0, 0, 1920, 1080};
  const PlacementRect max = ComputeMaximisedRect(big);
  EXPECT_EQ(max.left, 320);
  EXPECT_EQ(max.top, 140);
  EXPECT_EQ(max.Width(), 1280);
  EXPECT_EQ(max.Height(), 800);
  // A small screen is filled.
  const PlacementRect small{0, 0, 1024, 768};
  const PlacementRect filled = ComputeMaximisedRect(small);
  EXPECT_EQ(filled.left, 0);
  EXPECT_EQ(filled.right, 1024);
  EXPECT_EQ(filled.bottom, 768);
  // Enlarged by a frame: the desktop starts left of and above the screen.
  const PlacementRect framed = ComputeMaximisedRect({-3, -3, 1027, 771});
  EXPECT_EQ(framed.left, -3);
  EXPECT_EQ(framed.Width(), 1030);

  // Nothing saved yet: a centred normal window.
  const PlacementRect centred = ComputeRestoredRect(big, PlacementRect{});
  EXPECT_EQ(centred.left, 480);
  EXPECT_EQ(centred.top, 240);
  EXPECT_EQ(centred.Width(), 960);
  EXPECT_EQ(centred.Height(), 600);
  const PlacementRect saved{10, 20, 980, 640};
  const PlacementRect back = ComputeRestoredRect(big, saved);
  EXPECT_EQ(back.left, 10);
  EXPECT_EQ(back.bottom, 640);
}

}  // namespace
}  // namespace vanto
