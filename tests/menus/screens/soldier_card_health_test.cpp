// The parts of a soldier card's health bar in pixels of the 87-pixel bar.
#include "menus/screens/soldier_card_health.h"

#include <gtest/gtest.h>

namespace {

TEST(SoldierCardHealth, TheLivingBarSplitsHealthPendingDamageAndWhatIsLost) {
  struct Case {
    float health, pending, maximum;
    int filled, yellow, darkRed, red;
  } cases[] = {
      {100, 0, 100, 87, 87, 0, 0},       // whole
      {50, 0, 100, 43, 43, 0, 43},       // half: 87 x 0.5 = 43.5 down to 43
      {40, 20, 100, 52, 34, 18, 34},     // 60 of 100 held, 40 of them health
      {100, 50, 100, 87, 87, 0, 0},      // the total is capped at the maximum
      {0.5f, 0, 100, 1, 1, 0, 85},       // a sliver still shows one pixel
      {0, 30, 100, 26, 0, 26, 60},       // all that is held is about to go
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.health << " " << c.pending << " " << c.maximum);
    const HealthBarParts bar = ComputeHealthBar(false, false, false, 0, c.health, c.pending, c.maximum);
    EXPECT_TRUE(bar.background);
    EXPECT_TRUE(bar.line);
    EXPECT_EQ(bar.filled, c.filled);
    EXPECT_EQ(bar.yellow, c.yellow);
    EXPECT_EQ(bar.darkRed, c.darkRed);
    EXPECT_EQ(bar.redStart, c.filled + 1);
    EXPECT_EQ(bar.red, c.red);
    EXPECT_EQ(bar.yellow + bar.darkRed, bar.filled);
  }
}

TEST(SoldierCardHealth, AMaximumOrATotalOfZeroDrawsAnEmptyBar) {
  for (float maximum : {0.0f, -5.0f}) {
    const HealthBarParts bar = ComputeHealthBar(false, false, false, 0, 50.0f, 0.0f, maximum);
    EXPECT_TRUE(bar.background);
    EXPECT_EQ(bar.filled + bar.yellow + bar.darkRed + bar.red + bar.grey, 0);
    EXPECT_FALSE(bar.line);
  }
  const HealthBarParts none = ComputeHealthBar(false, false, false, 0, 0.0f, 0.0f, 100.0f);
  EXPECT_EQ(none.filled + none.yellow + none.red, 0);
}

TEST(SoldierCardHealth, ADeadSoldiersRedShrinksOver180000MsAndBlinksAfter150000) {
  struct Case {
    std::uint32_t since;
    int red;
    bool blinking;
  } cases[] = {{0, 87, false}, {90000, 43, false}, {150000, 14, false}, {150001, 14, true}, {180000, 0, true},
               {400000, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.since);
    const HealthBarParts bar = ComputeHealthBar(false, false, true, c.since, 0.0f, 0.0f, 100.0f);
    EXPECT_EQ(bar.red, c.red);
    EXPECT_EQ(bar.greyStart, c.red);
    EXPECT_EQ(bar.grey, kHealthBarWidth - c.red);
    EXPECT_EQ(bar.blinking, c.blinking);
  }
  const HealthBarParts expired = ComputeHealthBar(true, false, false, 0, 0.0f, 0.0f, 100.0f);
  EXPECT_EQ(expired.grey, kHealthBarWidth);
  EXPECT_EQ(expired.red + expired.yellow, 0);
}

// A marked soldier of a network round (the mission's carrier) has one blue
// part over the whole bar, whether he is whole, hurt or dying; once his
// death has expired the bar is the expired one's grey.
TEST(SoldierCardHealth, AMarkedSoldiersBarIsOneBluePartUntilHisDeathExpires) {
  struct Case {
    const char* what;
    bool expired, dying;
    float health, pending;
    int blue, grey;
  } cases[] = {
      {"whole", false, false, 100, 0, kHealthBarWidth, 0},
      {"hurt, more to come", false, false, 40, 20, kHealthBarWidth, 0},
      {"dying", false, true, 0, 0, kHealthBarWidth, 0},
      {"expired", true, false, 0, 0, 0, kHealthBarWidth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HealthBarParts bar = ComputeHealthBar(c.expired, true, c.dying, 90000, c.health, c.pending, 100.0f);
    EXPECT_EQ(bar.blue, c.blue);
    EXPECT_EQ(bar.grey, c.grey);
    EXPECT_EQ(bar.yellow + bar.darkRed + bar.red, 0);
    EXPECT_FALSE(bar.background);
    EXPECT_FALSE(bar.line);
    EXPECT_FALSE(bar.blinking);
  }
}

}  // namespace
