// The HUD's small rules: the range read-out, the pulse colour, the
// designator's beep period, the reticle table and the two timed sprites.
#include "control/hud/player_hud.h"

#include <gtest/gtest.h>

namespace {

// The range comes in hundredths of a metre, so 12345 reads 123.45m. The limit is exclusive: 99899
// still shows its digits, while 99900 itself already gives the X mask.
TEST(PlayerHud, TheRangeReadOutShowsMetresUpTo99900) {
  EXPECT_EQ(HudRangeText(12345.0f), "123.45m");
  EXPECT_EQ(HudRangeText(0.0f), "0.00m");
  EXPECT_EQ(HudRangeText(99899.0f), "998.99m");
  EXPECT_EQ(HudRangeText(99900.0f), "XXX.XXm");
  EXPECT_EQ(HudRangeText(1e9f), "XXX.XXm");
}

TEST(PlayerHud, ThePulseIsARedThatRisesAndFallsEvery750Ms) {
  EXPECT_EQ(HudPulseColour(0), 0xFF7F0000u);
  EXPECT_EQ(HudPulseColour(375), 0xFF7F0000u);  // sin(pi) = 0: the middle level
  // One whole period after 375 ms, so the same phase and the same colour.
  EXPECT_EQ(HudPulseColour(750 + 375), 0xFF7F0000u);
  // The shift brings the red byte down; 187 ms is about a quarter of 750, where the sine peaks.
  EXPECT_EQ(HudPulseColour(187) >> 16 & 0xFF, 254u);  // near the top a quarter in
  EXPECT_LE(HudPulseColour(562) >> 16 & 0xFF, 1u);    // near the bottom three quarters in
  EXPECT_EQ(HudPulseColour(187) & 0xFFFF, 0u);
}

TEST(PlayerHud, TheDesignatorBeepsEvery500MsForTwoSecondsThenFaster) {
  struct Case {
    // From 2000 ms on, the expected periods equal 1000000 / elapsed: 2500 gives 400 and 5000 gives
    // 200. At 2000 that is 500, so the period does not jump where the steady part ends.
    std::uint32_t elapsed, period;
  } cases[] = {{0, 500}, {999, 500}, {1999, 500}, {2000, 500}, {2500, 400}, {4000, 250}, {5000, 200}};
  for (const Case& c : cases) EXPECT_EQ(DesignatorBeepPeriod(c.elapsed), c.period) << c.elapsed;
}

TEST(PlayerHud, ReticlesFollowTheWeaponsReticleWord) {
  // Words 7 and -3 stand for values without a row of their own and expect the same cells as word
  // 1. A second of -1 means no second cell.
  struct Case {
    int word, centred, second, tracking;
    bool scope, sniper;
  } cases[] = {{0, 86, -1, 2, false, false}, {1, 96, -1, 2, false, false}, {2, 96, -1, 5, true, false},
               {3, 93, -1, 3, false, false},  {4, 92, -1, 2, false, false}, {5, 96, -1, 1, false, true},
               {10, 89, 94, 4, false, false}, {7, 96, -1, 2, false, false}, {-3, 96, -1, 2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const ReticleCells r = ReticleForWord(c.word);
    EXPECT_EQ(r.tracking, c.tracking);
    EXPECT_EQ(r.scope, c.scope);
    EXPECT_EQ(r.sniperScope, c.sniper);
    // With either scope the cells are not compared, so the 96 and -1 in the rows for words 2 and 5
    // are only fillers.
    if (!c.scope && !c.sniper) {
      EXPECT_EQ(r.centred, c.centred);
      EXPECT_EQ(r.second, c.second);
    }
  }
}

// The slots are global, so the test clears them first and last to stay independent of other tests.
TEST(PlayerHud, AThirdTimedSpriteIsDroppedAndSlotsFreeAgain) {
  ClearHudTimedSprites();
  EXPECT_TRUE(ShowHudTimedSprite(40, 1.0f, 0.0f, 0.5f, 0.0f, 0.5f));
  EXPECT_TRUE(ShowHudTimedSprite(41, 2.0f, 0.5f, 1.0f, 0.5f, 1.0f));
  EXPECT_FALSE(ShowHudTimedSprite(42, 3.0f, 0.0f, 1.0f, 0.0f, 1.0f));
  // The refused third call must leave both running sprites in place.
  EXPECT_EQ(g_HudTimedSprites[0].sprite, 40);
  EXPECT_EQ(g_HudTimedSprites[1].sprite, 41);
  ClearHudTimedSprites();
  // A sprite of -1 marks a free slot.
  EXPECT_EQ(g_HudTimedSprites[0].sprite, -1);
  EXPECT_TRUE(ShowHudTimedSprite(42, 3.0f, 0.0f, 1.0f, 0.0f, 1.0f));
  ClearHudTimedSprites();
}

}  // namespace
