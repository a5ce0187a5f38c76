// The per-view indicator: its on and colour words and the events it plays
// on the sound manager's interface channel (through the world's services).
#include "world/views/hud_toggle.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound/sound_bank.h"
#include "sound/sound_effects_hooks.h"
#include "sound/sound_manager.h"
#include "world/world_services.h"

TEST(HudToggle, SwitchingSetsTheWordsAndPlaysTheMatchingEvent) {
  CSoundManager sound;
  sound.SetPlayLog(true);
  CSoundManager* previous = g_SoundManager;
  g_SoundManager = &sound;
  const WorldServices before = GetWorldServices();
  CSoundBank bank;
  CHudToggle toggle;
  // Without the sound's service the words change and nothing plays.
  EditWorldServices([](WorldServices& s) { s.PlayInterfaceEvent = nullptr; });
  toggle.Set(1, &bank, 1214, 3046);
  EXPECT_EQ(toggle.GetOn(), 1u);
  toggle.Set(0, &bank, 1214, 3046);
  EXPECT_EQ(toggle.GetOn(), 0u);
  EXPECT_TRUE(sound.PlayLog().empty());
  EditWorldServices([](WorldServices& s) { FillSoundWorldServices(&s); });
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
  InstallWorldServices(before);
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
