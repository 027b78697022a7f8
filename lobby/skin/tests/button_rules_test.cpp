// The picture button's mouse rules as a table of event sequences.
#include <gtest/gtest.h>

#include <string>

#include "lobby/skin/button_rules.h"

using namespace vanto;

namespace {
// Runs a script: D = left down, U = left up, I = move inside, O = move outside.
// Returns the number of commands and leaves the rules in their final state.
int RunScript(ButtonMouseRules& rules, const std::string& script) {
  int commands = 0;
  bool captured = false;
  for (char c : script) {
    ButtonMouseRules::Effects e;
    if (c == 'D') e = rules.LeftButtonDown();
    if (c == 'U') e = rules.LeftButtonUp();
    if (c == 'I') e = rules.MouseMove(true, captured);
    if (c == 'O') e = rules.MouseMove(false, captured);
    if (e.capture) captured = true;
    if (e.release) captured = false;
    commands += e.command;
  }
  return commands;
}
}  // namespace

TEST(ButtonMouseRules, Sequences) {
  struct Case { const char* script; int commands; int state; ButtonMouseRules::Image image; } cases[] = {
      {"", 0, 1, ButtonMouseRules::kNormalImage},
      {"I", 0, 2, ButtonMouseRules::kHoverImage},
      {"IO", 0, 1, ButtonMouseRules::kNormalImage},
      {"ID", 0, 3, ButtonMouseRules::kPressedImage},
      {"IDU", 1, 1, ButtonMouseRules::kNormalImage},
      {"IDO", 0, 2, ButtonMouseRules::kHoverImage},    // pressed and outside shows hover
      {"IDOU", 0, 1, ButtonMouseRules::kNormalImage},  // released outside: nothing
      {"IDOIU", 1, 1, ButtonMouseRules::kNormalImage}, // back in before release: one command
      {"IDUU", 1, 1, ButtonMouseRules::kNormalImage},
      {"IDUIDU", 2, 1, ButtonMouseRules::kNormalImage},
  };
  for (const Case& c : cases) {
    ButtonMouseRules rules;
    EXPECT_EQ(RunScript(rules, c.script), c.commands) << c.script;
    EXPECT_EQ(rules.State(), c.state) << c.script;
    EXPECT_EQ(rules.ShownImage(), c.image) << c.script;
  }
}

TEST(ButtonMouseRules, CaptureLatchAndDisable) {
  ButtonMouseRules rules;
  auto e = rules.MouseMove(true, false);
  EXPECT_TRUE(e.capture);  // hovering takes the capture
  e = rules.MouseMove(true, true);
  EXPECT_FALSE(e.capture);
  e = rules.MouseMove(false, true);
  EXPECT_TRUE(e.release);

  rules.SetLatched(true);
  EXPECT_EQ(rules.ShownImage(), ButtonMouseRules::kPressedImage);
  rules.LeftButtonDown();
  rules.SetEnabled(false);
  EXPECT_FALSE(rules.IsPressed());
  EXPECT_EQ(rules.ShownImage(), ButtonMouseRules::kDisabledImage);
  EXPECT_EQ(RunScript(rules, "IDU"), 0);  // a disabled button ignores the mouse
  rules.SetEnabled(true);
  EXPECT_EQ(RunScript(rules, "IDU"), 1);
}
