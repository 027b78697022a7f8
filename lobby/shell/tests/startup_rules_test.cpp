#include "lobby/shell/startup_rules.h"

#include <gtest/gtest.h>

namespace vanto {
namespace {

// Every combination: what Windows does with UAC on and off, for administrators and standard
// users, the second start and the elevated copy. (Wine runs every program with full rights,
// so only these cases show the elevation.)
TEST(StartupRules, FirstStepForEveryCombination) {
  const struct {
    const char* situation;
    StartFacts facts;
    FirstStep step;
  } cases[] = {
      {"XP: no rights checked", {false, false, false, false}, FirstStep::kGoOn},
      {"XP, second start", {true, false, false, false}, FirstStep::kWakeRunningLobby},
      {"UAC on, administrator's filtered token", {false, true, false, false},
       FirstStep::kRelaunchElevated},
      {"UAC on, the elevated copy", {false, true, true, true}, FirstStep::kGoOn},
      {"UAC on, second start with a filtered token: no prompt", {true, true, false, false},
       FirstStep::kWakeRunningLobby},
      {"UAC off, administrator", {false, true, true, false}, FirstStep::kGoOn},
      {"UAC off, standard user", {false, true, false, false}, FirstStep::kRelaunchElevated},
      {"UAC off, standard user's copy from runas: no loop", {false, true, false, true},
       FirstStep::kEndWithoutRights},
      {"elevated copy finds a lobby started meanwhile", {true, true, true, true},
       FirstStep::kWakeRunningLobby},
  };
  for (const auto& c : cases) EXPECT_EQ(DecideFirstStep(c.facts), c.step) << c.situation;
}

TEST(StartupRules, SwitchAndReplacedLobby) {
  EXPECT_TRUE(HasElevatedCopySwitch("\"C:\\Program Files\\VantoGame\\VantoGame.exe\" -elevated"));
  EXPECT_FALSE(HasElevatedCopySwitch("VantoGame.exe -direct"));
  EXPECT_FALSE(HasElevatedCopySwitch(""));

  EXPECT_EQ(ParseReplacedLobby("4242"), 4242u);
  EXPECT_EQ(ParseReplacedLobby("4294967295"), 4294967295u);
  for (const char* bad : {"", "0", "-5", "12a", " 12", "4294967296", "99999999999"})
    EXPECT_EQ(ParseReplacedLobby(bad), 0u) << bad;
}

}  // namespace
}  // namespace vanto
