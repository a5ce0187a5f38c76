// Where a soldier's head turns: towards a point it is told to look at
// (relative to its body and its head's own offset, folded into a half turn
// either way and held inside the head's limits), and the idle glance with
// its cones, its pause of two to five seconds and the soldiers that never
// glance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "control/players/local_player.h"
#include "net/mp_layer.h"
#include "units/soldier/soldier_orders_world.h"

namespace {

using LookTest = SoldierOrdersWorld;

constexpr float kLookDegToRad = 3.14159265f / 180.0f;

// The point `distance` away from `from` at yaw (about +z, towards +x) and
// pitch (positive looks down) in degrees.
CVector3 LookTarget(const CVector3& from, float yaw, float pitch, float distance) {
  const float flat = distance * std::cos(pitch * kLookDegToRad);
  return {from.x + flat * std::sin(yaw * kLookDegToRad), from.y - distance * std::sin(pitch * kLookDegToRad),
          from.z + flat * std::cos(yaw * kLookDegToRad)};
}

TEST_F(LookTest, LookingAtAPointTurnsTheHeadRelativeToBodyAndOffsetWithinItsLimits) {
  World(kOpenRows);
  CHLOGrunt* s = Enemy(Cell(3, 3));
  ASSERT_NE(s, nullptr);
  struct Case {
    const char* what;
    float bodyYaw;
    CVector3 offset;      // the head's own turn (pitch, yaw)
    float yaw, pitch;     // of the point from the soldier
    float lookPitch, lookYaw;
  };
  const Case cases[] = {
      {"straight ahead", 0.0f, {}, 0.0f, 0.0f, 0.0f, 0.0f},
      {"to the right", 0.0f, {}, 30.0f, 0.0f, 0.0f, 30.0f},
      {"the body's heading is taken off", 100.0f, {}, 120.0f, 0.0f, 0.0f, 20.0f},
      {"past north from a body turned left of it", 350.0f, {}, 20.0f, 0.0f, 0.0f, 30.0f},
      {"past north from a body turned right of it", 20.0f, {}, 350.0f, 0.0f, 0.0f, -30.0f},
      {"above", 0.0f, {}, 0.0f, -20.0f, -20.0f, 0.0f},
      {"below", 0.0f, {}, 0.0f, 20.0f, 20.0f, 0.0f},
      {"the head's offset is taken off", 0.0f, {5.0f, 10.0f, 0.0f}, 30.0f, -20.0f, -25.0f, 20.0f},
      {"far to the right: held at the limit", 0.0f, {}, 120.0f, 0.0f, 0.0f, 45.0f},
      {"far to the left: held at the limit", 0.0f, {}, 240.0f, 0.0f, 0.0f, -45.0f},
      {"steeply down: held at the limit", 0.0f, {}, 0.0f, 70.0f, 50.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->CHLO::SetRotation({0.0f, c.bodyYaw, 0.0f});
    s->headRotationOffset = c.offset;
    s->desiredHeadRotation = {};
    s->LookAt(LookTarget(s->GetPosition(), c.yaw, c.pitch, 400.0f));
    EXPECT_NEAR(s->desiredHeadRotation.x, c.lookPitch, 0.01f);
    EXPECT_NEAR(s->desiredHeadRotation.y, c.lookYaw, 0.01f);
    EXPECT_EQ(s->desiredHeadRotation.z, 0.0f);
    // Only the head turns.
    CVector3 body{};
    s->GetRotation(body);
    EXPECT_NEAR(body.y, c.bodyYaw, 0.01f);
  }
}

// What many glances in a row cover: the extremes of pitch and yaw and of the
// pause before the next.
struct GlanceSpread {
  float pitchLo = 1e9f, pitchHi = -1e9f, yawLo = 1e9f, yawHi = -1e9f;
  std::uint32_t pauseLo = 0xffffffffu, pauseHi = 0;
};

TEST_F(LookTest, AGlanceLooksWithinItsConeAndPausesTwoToFiveSeconds) {
  World(kOpenRows);
  CHLOGrunt* s = Enemy(Cell(3, 3));
  ASSERT_NE(s, nullptr);
  struct Case {
    const char* what;
    GruntStance stance;
    Alertness alertness;
    float pitchLo, pitchHi, yawMax;
  };
  const Case cases[] = {
      {"walking, passive", STANCE_WALK, PASSIVE, -8.75f, 8.75f, 22.5f},
      {"walking, alert: doubled", STANCE_WALK, ALERT, -17.5f, 17.5f, 45.0f},
      {"kneeling, alarmed: doubled", STANCE_KNEEL, ALARMED, -17.5f, 17.5f, 45.0f},
      {"running, passive", STANCE_RUN, PASSIVE, -8.75f, 17.5f, 11.25f},
      {"running, alert: not doubled", STANCE_RUN, ALERT, -8.75f, 17.5f, 11.25f},
  };
  std::uint32_t now = 10000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->stance = c.stance;
    s->baseAlertness = PASSIVE;
    s->alertness = c.alertness;
    GlanceSpread spread;
    for (int i = 0; i < 400; ++i) {
      now = std::max(now, s->nextGlanceTime);
      SetFrame(now);
      s->Glance();
      ASSERT_GT(s->nextGlanceTime, now);
      const std::uint32_t pause = s->nextGlanceTime - now;
      spread.pauseLo = std::min(spread.pauseLo, pause);
      spread.pauseHi = std::max(spread.pauseHi, pause);
      spread.pitchLo = std::min(spread.pitchLo, s->desiredHeadRotation.x);
      spread.pitchHi = std::max(spread.pitchHi, s->desiredHeadRotation.x);
      spread.yawLo = std::min(spread.yawLo, s->desiredHeadRotation.y);
      spread.yawHi = std::max(spread.yawHi, s->desiredHeadRotation.y);
    }
    // Inside the cone, and reaching out to near its edges on every side.
    const float pitchSpan = c.pitchHi - c.pitchLo;
    EXPECT_GE(spread.pitchLo, c.pitchLo - 1e-3f);
    EXPECT_LE(spread.pitchHi, c.pitchHi + 1e-3f);
    EXPECT_LT(spread.pitchLo, c.pitchLo + 0.1f * pitchSpan);
    EXPECT_GT(spread.pitchHi, c.pitchHi - 0.1f * pitchSpan);
    EXPECT_GE(spread.yawLo, -c.yawMax - 1e-3f);
    EXPECT_LE(spread.yawHi, c.yawMax + 1e-3f);
    EXPECT_LT(spread.yawLo, -0.8f * c.yawMax);
    EXPECT_GT(spread.yawHi, 0.8f * c.yawMax);
    EXPECT_GE(spread.pauseLo, 2000u);
    EXPECT_LE(spread.pauseHi, 5000u);
    EXPECT_LT(spread.pauseLo, 2300u);
    EXPECT_GT(spread.pauseHi, 4700u);
  }
}

TEST_F(LookTest, NoGlanceBeforeItsTimeNorFromTheDeadTheAimingUnderLevelRulesOrAnAIInANetworkGame) {
  World(kOpenRows);
  CLocalPlayer player;
  player.ControlMode = CONTROL_STEER;
  struct Case {
    const char* what;
    void (*set)(CHLOGrunt* s, CLocalPlayer* player);
    bool glances;
  };
  const Case cases[] = {
      {"a living AI soldier in single player", [](CHLOGrunt*, CLocalPlayer*) {}, true},
      {"before its time", [](CHLOGrunt* s, CLocalPlayer*) { s->nextGlanceTime = UnitGameTime() + 1; }, false},
      {"dead", [](CHLOGrunt* s, CLocalPlayer*) { s->health = 0.0f; }, false},
      {"aiming", [](CHLOGrunt* s, CLocalPlayer*) { s->upperBodyState = UB_AIMING; }, false},
      {"under the level's rules", [](CHLOGrunt*, CLocalPlayer*) { g_Environment->Flags |= 1u; }, false},
      {"an AI soldier in a network game", [](CHLOGrunt*, CLocalPlayer*) { MPSetTestRole(1); }, false},
      {"a player's soldier in a network game",
       [](CHLOGrunt* s, CLocalPlayer* p) {
         MPSetTestRole(1);
         s->player = p;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = Enemy(Cell(2, 2));
    ASSERT_NE(s, nullptr);
    s->stance = STANCE_WALK;
    s->nextGlanceTime = 0;
    // A look no glance can give (beyond the passive cone).
    s->desiredHeadRotation = {30.0f, 40.0f, 0.0f};
    c.set(s, &player);
    const std::uint32_t next = s->nextGlanceTime;
    s->Glance();
    if (c.glances) {
      EXPECT_GE(s->nextGlanceTime, UnitGameTime() + 2000u);
      EXPECT_LE(std::fabs(s->desiredHeadRotation.x), 8.75f);
      EXPECT_LE(std::fabs(s->desiredHeadRotation.y), 22.5f);
    } else {
      EXPECT_EQ(s->nextGlanceTime, next);
      EXPECT_EQ(s->desiredHeadRotation.x, 30.0f);
      EXPECT_EQ(s->desiredHeadRotation.y, 40.0f);
    }
    MPSetTestRole(0);
    g_Environment->Flags &= ~1u;
    s->player = nullptr;
  }
}

}  // namespace
