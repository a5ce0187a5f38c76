// The view effects' timing: the transition's level and its reversal, the
// flash, the fades, the timed message and the split-view bands.
#include <gtest/gtest.h>

#include "menus/screen_2d.h"

namespace {

// Both count milliseconds. The transition test advances only g_real, the flash and message tests
// only g_game, so an effect that followed the other clock would stand still and miss its expected
// values.
std::uint32_t g_real = 1000, g_game = 5000;
std::uint32_t Real() { return g_real; }
std::uint32_t Game() { return g_game; }
float NoFrameTime() { return 0.0f; }

class ScreenEffects : public ::testing::Test {
 protected:
  // The clock values are globals and outlast a test, so each test starts by putting them back;
  // screen_ itself is new for each one.
  void SetUp() override {
    g_real = 1000;
    g_game = 5000;
    screen_.SetClock(Real);
    screen_.SetGameClock(Game);
    screen_.SetFrameTimeSource(NoFrameTime);
  }
  CScreen2D screen_;
};

TEST_F(ScreenEffects, TheTransitionRisesTo0125AndAReversalContinuesFromItsLevel) {
  screen_.SetTransition(1);
  // The full rise to 0.125 takes 500 ms, so 100 ms gives 0.125 * 100 / 500 = 0.025.
  g_real += 100;
  screen_.Update();
  EXPECT_FLOAT_EQ(screen_.GetFadeLevel(), 0.025f);
  // Reversed 100 ms after it began: it falls from 0.025 and is off 100 ms later.
  screen_.SetTransition(0);
  // No time has passed since the reversal, so this update must leave the level where it was,
  // without a jump.
  screen_.Update();
  EXPECT_FLOAT_EQ(screen_.GetFadeLevel(), 0.025f);
  g_real += 50;
  screen_.Update();
  EXPECT_NEAR(screen_.GetFadeLevel(), 0.0125f, 1e-6f);
  g_real += 50;
  screen_.Update();
  EXPECT_EQ(screen_.GetTransitionState(), CScreen2D::TRANSITION_OFF);
  EXPECT_FLOAT_EQ(screen_.GetFadeLevel(), 0.0f);
  // Rising the whole way: on at 0.125.
  screen_.SetTransition(1);
  // 100 ms more than the rise needs: the level must stop at 0.125, not run on to 0.15.
  g_real += 600;
  screen_.Update();
  EXPECT_EQ(screen_.GetTransitionState(), CScreen2D::TRANSITION_ON);
  EXPECT_FLOAT_EQ(screen_.GetFadeLevel(), 0.125f);
}

TEST_F(ScreenEffects, TheRampRaisesTheLevelAndStopsAtHalf) {
  // The frame time is fixed at zero here, so the value has to take effect in a single update.
  screen_.SetRamp(0.2f, 0.0f);
  screen_.Update();
  EXPECT_FLOAT_EQ(screen_.GetFadeLevel(), 0.2f);
  screen_.SetRamp(0.9f, 0.0f);
  screen_.Update();
  EXPECT_FLOAT_EQ(screen_.GetRampValue(), 0.5f);
  screen_.SetRamp(-1.0f, 0.0f);
  screen_.Update();
  EXPECT_FLOAT_EQ(screen_.GetFadeLevel(), 0.0f);
}

TEST_F(ScreenEffects, ASecondFlashWhileOneRunsIsIgnored) {
  screen_.Flash.Start(400, 255, 0, 0);
  g_game += 100;
  screen_.Flash.Start(1000, 0, 0, 255);
  EXPECT_EQ(screen_.Flash.Blue, 0);
  EXPECT_EQ(screen_.Flash.Duration, 400u);
  // Half way it is at its brightest; at its end it stops and a new one may start.
  g_game += 100;
  EXPECT_NEAR(screen_.Flash.Strength(), 1.0f, 1e-4f);
  g_game += 200;
  // Strength() is what ends the flash: no Update() runs in this test, so Running has to be read
  // after this call.
  EXPECT_EQ(screen_.Flash.Strength(), 0.0f);
  EXPECT_FALSE(screen_.Flash.Running);
  screen_.Flash.Start(1000, 0, 0, 255);
  EXPECT_EQ(screen_.Flash.Blue, 255);
}

TEST_F(ScreenEffects, DurationsOfZeroFinishAtOnce) {
  screen_.Flash.Start(0, 255, 255, 255);
  EXPECT_FALSE(screen_.Flash.Running);
  screen_.Message.Set("gone", 0);
  EXPECT_FALSE(screen_.Message.On);
  screen_.SecondFade(0, 1, 10, 20, 30);
  EXPECT_FALSE(screen_.GetSecondFade().On);
  screen_.FadeFromColour(0, 10, 20, 30);
  screen_.Draw(nullptr);  // nothing to draw on, no division by zero
}

TEST_F(ScreenEffects, FadingToTheSpecialCyanFadesToBlack) {
  screen_.FadeToColour(500, 0, 255, 255);
  // Red is 0 in the request already, so clearing green and blue makes it black. Only fading to the
  // colour swaps it; fading from it keeps the cyan.
  EXPECT_EQ(screen_.GetColourFade().Green, 0);
  EXPECT_EQ(screen_.GetColourFade().Blue, 0);
  EXPECT_EQ(screen_.GetColourFade().Direction, 0);
  screen_.FadeFromColour(500, 0, 255, 255);
  EXPECT_EQ(screen_.GetColourFade().Green, 255);
  EXPECT_EQ(screen_.GetColourFade().Direction, 1);
}

TEST_F(ScreenEffects, TheTimedMessageSlidesDownOverItsFirstSecondAndEnds) {
  // The baseline goes from 20 above the given top to 76 below it in 1000 ms, then stays: at 500 ms
  // it is -20 + 96 / 2 = 28, and at 5000 ms 300 + 76 = 376.
  EXPECT_EQ(CHudMessage::BarBaseline(0, 0), -20);
  EXPECT_EQ(CHudMessage::BarBaseline(0, 500), 28);
  EXPECT_EQ(CHudMessage::BarBaseline(0, 1000), 76);
  EXPECT_EQ(CHudMessage::BarBaseline(300, 5000), 376);
  EXPECT_EQ(CHudMessage::BarAlpha(0.0f), 0);
  EXPECT_EQ(CHudMessage::BarAlpha(0.5f), 255);
  screen_.Message.Set("saved", 3000);
  EXPECT_STREQ(screen_.Message.Text, "saved");
  g_game += 3000;
  screen_.Update();
  EXPECT_TRUE(screen_.Message.On);
  // The end is exclusive: at exactly 3000 ms the message is still on, and one millisecond later it
  // goes.
  g_game += 1;
  screen_.Update();
  EXPECT_FALSE(screen_.Message.On);
}

TEST(SplitSeparator, TheBandLiesAtTheMiddleOfEachLayout) {
  struct Case {
    // The band is 2 pixels thick and starts one pixel before the middle, 400 - 1 = 399 across or
    // 300 - 1 = 299 down. Layouts 2 to 5 cover just half the screen's length.
    int layout, x, y, w, h;
  } cases[] = {{0, 399, 0, 2, 600}, {1, 0, 299, 800, 2}, {2, 399, 0, 2, 300},
               {3, 400, 299, 400, 2}, {4, 399, 300, 2, 300}, {5, 0, 299, 400, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    int x = -1, y = -1, w = -1, h = -1;
    ASSERT_TRUE(SplitSeparatorRect(c.layout, 800, 600, &x, &y, &w, &h));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  int x, y, w, h;
  EXPECT_FALSE(SplitSeparatorRect(6, 800, 600, &x, &y, &w, &h));
  EXPECT_FALSE(SplitSeparatorRect(-1, 800, 600, &x, &y, &w, &h));
}

}  // namespace
