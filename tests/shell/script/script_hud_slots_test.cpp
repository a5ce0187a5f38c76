// Slots 288, 431 and 438 on the units level: the HUD's scale and mode, and
// markers over objects, added only while the in-game screen is up, one per
// object, at most eight; level start clears them.  Slots 395, 396 and 513
// keep the sky and weather words until the next level starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "control/hud/hud_script_words.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_level_fixture.h"
#include "shell/script/script_state.h"

namespace {

const ScriptFunctionTable& Hud = g_ScriptFunctionTable;

class HudSlots : public ScriptLevelTest {
 protected:
  void SetUp() override {
    ScriptLevelTest::SetUp();
    ResetScriptState(640, 480);
    savedScreen_ = ScreenId;
  }
  void TearDown() override {
    ScreenId = savedScreen_;
    ResetHudScriptWords();
    ScriptLevelTest::TearDown();
  }
  int savedScreen_ = 0;
};

TEST_F(HudSlots, MarkersOnlyWhileTheHudIsUpOnePerObjectAtMostEight) {
  ASSERT_TRUE(loaded_);
  const ScriptVec3 above{0.0f, 180.0f, 0.0f};
  ScreenId = SCREEN_IN_GAME - 1;
  Hud.HudAddMarker(120, &above, 1);
  EXPECT_EQ(CountHudMarkers(), 0) << "the HUD is not up";
  ScreenId = SCREEN_IN_GAME;
  Hud.HudAddMarker(120, &above, 1);
  ASSERT_EQ(CountHudMarkers(), 1);
  EXPECT_EQ(g_HudScriptWords.markers[0].objectId, 120);
  EXPECT_EQ(g_HudScriptWords.markers[0].offset.y, 180.0f);
  const ScriptVec3 higher{0.0f, 250.0f, 0.0f};
  Hud.HudAddMarker(120, &higher, 7);
  ASSERT_EQ(CountHudMarkers(), 1) << "a second marker over the same object replaces the first";
  EXPECT_EQ(g_HudScriptWords.markers[0].offset.y, 250.0f);
  EXPECT_EQ(g_HudScriptWords.markers[0].value, 7);
  // Ids no object bears and offsets that are not finite add nothing.
  const ScriptVec3 bad{std::nanf(""), 0.0f, 0.0f};
  for (std::int32_t id : {-1, 999, 0x7FFFFFFF}) Hud.HudAddMarker(id, &above, 0);
  Hud.HudAddMarker(121, &bad, 0);
  Hud.HudAddMarker(121, nullptr, 0);
  EXPECT_EQ(CountHudMarkers(), 1);
  // Eight objects fill the markers; a ninth is refused and the first eight stay.
  const std::int32_t ids[] = {100, 101, 102, 103, 110, 121, 122, 123};
  for (std::int32_t id : ids) Hud.HudAddMarker(id, &above, id);
  EXPECT_EQ(CountHudMarkers(), kHudMarkers);
  Hud.HudAddMarker(124, &above, 0);
  EXPECT_EQ(CountHudMarkers(), kHudMarkers);
  for (const HudMarker& m : g_HudScriptWords.markers) EXPECT_NE(m.objectId, 124);
  ResetScriptState(640, 480);
  EXPECT_EQ(CountHudMarkers(), 0) << "level start clears the markers";
}

TEST_F(HudSlots, ScaleAndModeAndLevelStartPutsThemBack) {
  ASSERT_TRUE(loaded_);
  Hud.HudSetScale(1.5f);
  Hud.HudSetMode(3);
  EXPECT_EQ(g_HudScriptWords.scale, 1.5f);
  EXPECT_EQ(g_HudScriptWords.mode, 3);
  for (float bad : {0.0f, -2.0f, std::nanf(""), INFINITY}) {
    Hud.HudSetScale(bad);
    EXPECT_EQ(g_HudScriptWords.scale, 1.5f) << bad;
  }
  Hud.SkySetValueA(3, 40);
  Hud.SkySetValueB(-1, 2);
  EXPECT_EQ(Hud.WeatherSetValues(1, 2, 3, 4), 1);
  EXPECT_EQ(g_ScriptState.skyValueA[1], 40);
  EXPECT_EQ(g_ScriptState.skyValueB[0], -1);
  EXPECT_EQ(g_ScriptState.weather[3], 4);
  ResetScriptState(640, 480);
  EXPECT_EQ(g_HudScriptWords.scale, 1.0f);
  EXPECT_EQ(g_HudScriptWords.mode, 0);
  EXPECT_EQ(g_ScriptState.skyValueA[1], 0);
  EXPECT_EQ(g_ScriptState.weather[3], 0);
  EXPECT_EQ(g_ScriptState.weatherSets, 0);
}

}  // namespace
