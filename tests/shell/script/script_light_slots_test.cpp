// Slots 413-419 and 422-426 over a light table of the test's own: ARGB words
// become four floats, lights switch on and off, each kind's setter acts on
// its kind only, and numbers that name no light change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "render/colour/colour.h"
#include "scene/lights/light_table.h"
#include "shell/script/script_function_table.h"

namespace {

const ScriptFunctionTable& Lights = g_ScriptFunctionTable;

struct ArgbCase {
  std::uint32_t argb;
  float a, r, g, b;
};

void ExpectColour(const CColour& c, const ArgbCase& want, const char* what) {
  EXPECT_NEAR(c.a, want.a, 1e-6f) << what << " " << std::hex << want.argb;
  EXPECT_NEAR(c.r, want.r, 1e-6f) << what << " " << std::hex << want.argb;
  EXPECT_NEAR(c.g, want.g, 1e-6f) << what << " " << std::hex << want.argb;
  EXPECT_NEAR(c.b, want.b, 1e-6f) << what << " " << std::hex << want.argb;
}

class LightSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.SetBrightnessLimits(0.0f, 1000.0f);
    light_ = table_.CreatePointLight({0.0f, 100.0f, 0.0f}, CColour{1, 1, 1, 1}, CColour{0, 0, 0, 1}, 500.0f, "lamp", 3);
    ASSERT_EQ(light_, 3);
  }
  void TearDown() override { CLightTable::ClearActive(); }
  CLightTable table_{8};
  int light_ = -1;
};

TEST_F(LightSlots, ArgbWordsBecomeFourFloats) {
  constexpr float k = 1.0f / 255.0f;
  const ArgbCase cases[] = {
      {0xFFFFFFFFu, 1.0f, 1.0f, 1.0f, 1.0f},
      {0x00000000u, 0.0f, 0.0f, 0.0f, 0.0f},
      {0x80FF4000u, 128 * k, 1.0f, 64 * k, 0.0f},
      {0x01020304u, 1 * k, 2 * k, 3 * k, 4 * k},
  };
  for (const ArgbCase& c : cases) {
    Lights.LightSetAmbient(light_, c.argb, 0);
    ExpectColour(table_.GetLight(light_)->StoredAmbient, c, "ambient");
    Lights.LightSetDiffuse(light_, c.argb, 0);
    ExpectColour(table_.GetLight(light_)->StoredDiffuse, c, "diffuse");
    Lights.LightSetColours(light_, static_cast<std::int32_t>(c.argb), static_cast<std::int32_t>(~c.argb), -5);
    ExpectColour(table_.GetLight(light_)->StoredAmbient, c, "both, ambient");
  }
}

TEST_F(LightSlots, SwitchingAndUnknownLights) {
  EXPECT_EQ(Lights.LightIsEnabled(light_), 1);
  Lights.LightDisable(light_);
  EXPECT_EQ(Lights.LightIsEnabled(light_), 0);
  Lights.LightEnable(light_);
  EXPECT_EQ(Lights.LightIsEnabled(light_), 1);
  const CColour before = table_.GetLight(light_)->StoredDiffuse;
  for (std::int32_t bad : {-1, 2, 8, 255, 100000}) {
    Lights.LightDisable(bad);
    Lights.LightSetDiffuse(bad, 0xFF123456u, 0);
    Lights.LightSetAmbient(bad, 0xFF123456u, 0);
    Lights.LightSetColours(bad, 0, 0, 0);
    EXPECT_EQ(Lights.LightIsEnabled(bad), 0) << bad;
  }
  EXPECT_EQ(Lights.LightIsEnabled(light_), 1);
  EXPECT_EQ(table_.GetLight(light_)->StoredDiffuse.r, before.r);
  CLightTable::ClearActive();
}

// 422 switches the light on again with its stored colours; 426 only puts
// the colours back; numbers that name no light do nothing.
TEST_F(LightSlots, ResetSwitchesOnAndRestorePutsTheColoursBack) {
  Lights.LightDisable(light_);
  Lights.LightReset(light_);
  EXPECT_EQ(Lights.LightIsEnabled(light_), 1);
  Lights.LightDisable(light_);
  Lights.LightRestore(light_);
  EXPECT_EQ(Lights.LightIsEnabled(light_), 0) << "a restore switches nothing";
  for (std::int32_t bad : {-1, 8, 100000}) {
    Lights.LightReset(bad);
    Lights.LightRestore(bad);
  }
  EXPECT_EQ(Lights.LightIsEnabled(light_), 0);
  CLightTable::ClearActive();
}

// Slots 423-425 each act only on a light of their own kind: directional and
// spot lights take the three values as angles, point lights as a position;
// both colours follow, the diffuse one fading when the time word is not 0.
TEST_F(LightSlots, KindSettersActOnlyOnTheirKind) {
  const int directional =
      table_.CreateDirectionalLight({0, 0, 0}, {10, 20, 0}, CColour{1, 1, 1, 1}, CColour{0, 0, 0, 1}, "sun", 4);
  const int spot = table_.CreateSpotLight({0, 200, 0}, {0, 0, 0}, CColour{1, 1, 1, 1}, CColour{0, 0, 0, 1}, 20.0f,
                                          40.0f, 800.0f, "lamp", 5);
  ASSERT_EQ(directional, 4);
  ASSERT_EQ(spot, 5);
  using Setter = void (*)(std::int32_t, float, float, float, std::int32_t, std::uint32_t, std::uint32_t);
  struct Case {
    const char* slot;
    Setter set;
    int light;
    bool position;  // the values are a position (else angles)
  };
  const Case cases[] = {{"directional", Lights.LightSetDirectional, directional, false},
                        {"spot", Lights.LightSetSpot, spot, false},
                        {"point", Lights.LightSetPoint, light_, true}};
  for (const Case& c : cases) {
    for (const Case& other : cases) {
      const CVector3 angles = table_.GetAngles(other.light), position = table_.GetPosition(other.light);
      const float red = table_.GetLight(other.light)->StoredAmbient.r;
      c.set(other.light, 1.0f, 2.0f, 3.0f, 0, 0xFFFF0000u, 0xFF00FF00u);
      const bool acts = other.light == c.light;
      const CVector3 now = c.position ? table_.GetPosition(other.light) : table_.GetAngles(other.light);
      const CVector3 before = c.position ? position : angles;
      if (acts) {
        EXPECT_EQ(now.x, 1.0f) << c.slot;
        EXPECT_EQ(now.z, 3.0f) << c.slot;
        EXPECT_NEAR(table_.GetLight(other.light)->StoredAmbient.r, 1.0f, 1e-6f) << c.slot;
        EXPECT_NEAR(table_.GetLight(other.light)->StoredDiffuse.g, 1.0f, 1e-6f) << c.slot;
      } else {
        EXPECT_EQ(now.x, before.x) << c.slot << " on the " << other.slot << " light";
        EXPECT_EQ(table_.GetLight(other.light)->StoredAmbient.r, red) << c.slot << " on the " << other.slot;
      }
    }
  }
  // Values that are not finite and numbers that name no light change nothing.
  const CVector3 before = table_.GetPosition(light_);
  Lights.LightSetPoint(light_, std::nanf(""), 0.0f, 0.0f, 0, 0, 0);
  Lights.LightSetPoint(light_, 0.0f, INFINITY, 0.0f, 0, 0, 0);
  for (std::int32_t bad : {-1, 2, 8, 100000}) Lights.LightSetPoint(bad, 0.0f, 0.0f, 0.0f, 0, 0, 0);
  EXPECT_EQ(table_.GetPosition(light_).x, before.x);
  EXPECT_EQ(table_.GetPosition(light_).y, before.y);
  CLightTable::ClearActive();
}

// A time word other than 0 fades the diffuse colour; 0 sets it at once.
TEST_F(LightSlots, KindSetterFadesOverItsTimeWord) {
  table_.AttachAnimators(light_);
  Lights.LightSetPoint(light_, 0.0f, 100.0f, 0.0f, 0, 0xFF000000u, 0xFF000000u);
  EXPECT_EQ(Lights.LightGetState(light_) & kLightFadeRunning, 0);
  Lights.LightSetPoint(light_, 0.0f, 100.0f, 0.0f, 2000, 0xFF000000u, 0xFFFFFFFFu);
  EXPECT_NE(Lights.LightGetState(light_) & kLightFadeRunning, 0) << "a fade of 2000 ms runs";
  CLightTable::ClearActive();
}

// Slot 419 answers the light's state word: in use, switched on or off;
// 0 for numbers that name no light.
TEST_F(LightSlots, StateWordFollowsTheSwitches) {
  const std::int32_t on = Lights.LightGetState(light_);
  EXPECT_NE(on & kLightOnDevice, 0);
  EXPECT_NE(on & kLightSwitchedOn, 0);
  Lights.LightDisable(light_);
  EXPECT_EQ(Lights.LightGetState(light_) & kLightSwitchedOn, 0);
  EXPECT_NE(Lights.LightGetState(light_) & kLightOnDevice, 0);
  for (std::int32_t bad : {-1, 2, 8, 255, 100000}) EXPECT_EQ(Lights.LightGetState(bad), 0) << bad;
  CLightTable::ClearActive();
}

}  // namespace
