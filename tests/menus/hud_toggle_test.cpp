// The per-view indicator: its on and colour words and the events it plays
// on the sound manager's interface channel.
#include "menus/effects/hud_toggle.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound/sound_bank.h"
#include "sound/sound_manager.h"

TEST(HudToggle, SwitchingSetsTheWordsAndPlaysTheMatchingEvent) {
  CSoundManager sound;
  sound.SetPlayLog(true);
  CSoundManager* previous = g_SoundManager;
  g_SoundManager = &sound;
  CSoundBank bank;
  CHudToggle toggle;
  toggle.Set(1, &bank, 1214, 3046);
  EXPECT_EQ(toggle.GetOn(), 1u);
  EXPECT_EQ(toggle.GetColour(), 0xFF001900u);
  toggle.Set(0, &bank, 1214, 3046);
  EXPECT_EQ(toggle.GetOn(), 0u);
  // The colour word is left as it was when switching off.
  EXPECT_EQ(toggle.GetColour(), 0xFF001900u);
  // Without a bank the words change and nothing plays.
  toggle.Set(1, nullptr, 1214, 3046);
  EXPECT_EQ(toggle.GetOn(), 1u);
  g_SoundManager = previous;
  std::vector<int> played;
  for (const SoundPlayRecord& r : sound.PlayLog()) {
    EXPECT_EQ(r.kind, SPK_SINGLE);
    EXPECT_EQ(r.bank, &bank);
    played.push_back(r.event);
  }
  EXPECT_EQ(played, (std::vector<int>{1214, 3046}));
}

TEST(HudToggle, CurrentViewSelectsItsIndicator) {
  g_HudToggles[2].On = 1;
  g_CurrentView = 2;
  EXPECT_EQ(CurrentHudToggle().GetOn(), 1u);
  g_CurrentView = 9;  // out of range: view 0
  EXPECT_EQ(&CurrentHudToggle(), &g_HudToggles[0]);
  g_CurrentView = 0;
  g_HudToggles[2].On = 0;
}
