// A local player's soldier walking on the units level: his forward control
// walks him by his movement state and the collision move, so he never
// enters a crate or a house's wall (a house's doorway lets him in); his turn
// control turns him on the way.  A guard aiming at him while he runs aims
// ahead of him by the way he runs in the time the guard's round takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screens/screen_manager.h"
#include "shell/stats/stats_names.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "units/units_level_houses.h"
#include "world/objects/chlo_manager.h"

namespace {

class PlayerWalkTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    savedScreen_ = ScreenId;
    ScreenId = 14;
    me_ = Soldier(100);
    ASSERT_NE(me_, nullptr);
    // Everyone else out of the world: nobody follows, meets or fights him.
    for (CHLOGrunt* s : Soldiers())
      if (s != me_ && (s->Flags & HLOF_ACTIVE) != 0) g_HLOManager->DeactivateObject(s);
    player_ = g_LocalPlayers.Add();
    ASSERT_NE(player_, nullptr);
    me_->player = player_;
    player_->Soldier = me_;
    player_->ObjectLink = me_;
    me_->stance = STANCE_WALK;
  }
  void TearDown() override {
    g_LocalPlayers.RemoveAll();
    for (CHLOGrunt* s : Soldiers()) s->player = nullptr;
    ScreenId = savedScreen_;
    UnitsLevelTest::TearDown();
  }
  // Frames with the forward key (and a turn key, -1 left, 1 right) held:
  // the soldier's ground position after each.
  std::vector<CVector3> Walk(int frames, float turn = 0.0f, float forward = -1.0f, float strafe = 0.0f) {
    std::vector<CVector3> path;
    for (int f = 0; f < frames; ++f) {
      player_->ForwardAxis = forward;
      player_->StrafeAxis = strafe;
      player_->TurnAxis = turn;
      player_->keyUsed = 1;
      RunFrames(1);
      path.push_back(me_->GetPosition());
    }
    return path;
  }
  int savedScreen_ = 0;
  CHLOGrunt* me_ = nullptr;
  CLocalPlayer* player_ = nullptr;
};

// Walking south at CrateA (its centre at (-200, -300), 80 across): he
// comes to it and his centre never comes inside its half-diagonal.
TEST_F(PlayerWalkTest, WalkingIntoACrateHeNeverEntersIt) {
  Put(me_, -200.0f, -100.0f, 180.0f);
  const std::vector<CVector3> path = Walk(60);
  float nearest = 1e9f;
  for (const CVector3& at : path) {
    const float d = std::hypot(at.x + 200.0f, at.z + 300.0f);
    nearest = std::min(nearest, d);
    EXPECT_GT(d, 57.0f) << "inside the crate at (" << at.x << ", " << at.z << ")";
  }
  EXPECT_LT(nearest, 120.0f) << "he came up to the crate";
}

// Walked straight at a house's wall, from outside each house and from
// inside one, he comes up to its face and stays out of it (his centre a
// body's radius from the wall, less what the collision move's pull-backs
// leave).
TEST_F(PlayerWalkTest, WalkingIntoAHousesWallHeStopsAtItsFace) {
  struct Case {
    const char* name;
    float x, z, yaw;  // start and heading (0 north, +z; 90 east, +x)
  };
  const Case cases[] = {
      {"the west house's east wall from outside", -450.0f, 300.0f, 270.0f},
      {"the west house's north wall from outside", -1000.0f, 750.0f, 180.0f},
      {"the east house's west wall from outside", 450.0f, 200.0f, 90.0f},
      {"the east house's east wall from inside", 1000.0f, 250.0f, 90.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(me_, c.x, c.z, c.yaw);
    RunFrames(2);
    const WallApproach a = MeasureWallApproach(Walk(90));
    EXPECT_GT(a.least, kSoldierBodyRadius - 3.0f) << "into the wall at " << GroundPointText(a.deepest);
    EXPECT_LT(a.last, kSoldierBodyRadius + 10.0f) << "he never came up to the wall";
    Walk(3, 0.0f, 0.0f, 0.0f);  // let go
  }
}

// Walked north at the west house's doorway he goes in (the door before it
// opens for the squad) and touches neither post.
TEST_F(PlayerWalkTest, HeWalksIntoAHouseThroughItsDoorway) {
  Put(me_, kWestHouse.x, -150.0f, 0.0f);
  RunFrames(2);
  const std::vector<CVector3> path = Walk(150);
  EXPECT_TRUE(InsideHouse(path.back(), kWestHouse)) << "he ended at " << GroundPointText(path.back());
  const WallApproach a = MeasureWallApproach(path);
  EXPECT_GT(a.least, kSoldierBodyRadius - 3.0f) << "into the wall at " << GroundPointText(a.deepest);
}

// Walking with the right key held turns him as he goes: after a second at
// 135 degrees a second he faces about 135 degrees further round, and he
// walked a curve to the right (east, from a start facing north).
TEST_F(PlayerWalkTest, TheTurnKeyTurnsHimWhileHeWalks) {
  Put(me_, 300.0f, -600.0f, 0.0f);
  const std::vector<CVector3> path = Walk(30, 1.0f);
  CVector3 rotation{};
  me_->GetRotation(rotation);
  EXPECT_NEAR(rotation.y, 135.0f * 30.0f * 0.033f, 3.0f);
  EXPECT_GT(path.back().x, 300.0f + 20.0f) << "the heading took him east of his start";
}

// Each movement key held for a second from a stand, facing north (heading
// 0, +z) on open ground: he goes the way the key names, turned off his
// heading by his movement state, and keeps facing north.
TEST_F(PlayerWalkTest, EachMovementKeyTakesHimItsWayRoundHisHeading) {
  struct Case {
    const char* key;
    float forward, strafe;
    float dx, dz;  // the way he should go
  };
  const Case cases[] = {
      {"forward", -1.0f, 0.0f, 0.0f, 1.0f},
      {"back", 1.0f, 0.0f, 0.0f, -1.0f},
      {"strafe left", 0.0f, -1.0f, -1.0f, 0.0f},
      {"strafe right", 0.0f, 1.0f, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Put(me_, 300.0f, -600.0f, 0.0f);
    RunFrames(2);  // standing again before the key goes down
    const CVector3 start = me_->GetPosition();
    const std::vector<CVector3> path = Walk(30, 0.0f, c.forward, c.strafe);
    const float x = path.back().x - start.x;
    const float z = path.back().z - start.z;
    const float moved = std::hypot(x, z);
    EXPECT_GT(moved, 40.0f) << "he hardly moved";
    // The cosine between the way he went and the way the key names.
    EXPECT_GT((x * c.dx + z * c.dz) / std::max(moved, 1e-3f), 0.97f) << "went (" << x << ", " << z << ")";
    CVector3 rotation{};
    me_->GetRotation(rotation);
    EXPECT_NEAR(std::remainder(rotation.y, 360.0f), 0.0f, 0.5f) << "the key turned him";
    Walk(3, 0.0f, 0.0f, 0.0f);  // let go
  }
}

// While the order pop-up is up its rows take the forward and backward keys,
// but the strafe keys still side-step him; the inventory pop-up holds every
// key.  A second of each from a stand, facing north on open ground.
TEST_F(PlayerWalkTest, WithTheOrderPopUpUpHeStillSideStepsButDoesNotWalk) {
  struct Case {
    const char* what;
    bool orders, inventory;
    float forward, strafe;
    float dx;  // -1 left, 1 right, 0 he stays
  };
  const Case cases[] = {
      {"order pop-up, strafe left", true, false, 0.0f, -1.0f, -1.0f},
      {"order pop-up, strafe right", true, false, 0.0f, 1.0f, 1.0f},
      {"order pop-up, forward", true, false, -1.0f, 0.0f, 0.0f},
      {"order pop-up, back", true, false, 1.0f, 0.0f, 0.0f},
      {"inventory pop-up, strafe left", false, true, 0.0f, -1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(me_, 300.0f, -600.0f, 0.0f);
    player_->OrderPopup = player_->InventoryPopup = 0;
    RunFrames(2);  // standing again before the key goes down
    player_->OrderPopup = c.orders ? 1 : 0;
    player_->InventoryPopup = c.inventory ? 1 : 0;
    const CVector3 start = me_->GetPosition();
    const std::vector<CVector3> path = Walk(30, 0.0f, c.forward, c.strafe);
    const float x = path.back().x - start.x;
    const float z = path.back().z - start.z;
    if (c.dx == 0.0f) {
      EXPECT_LT(std::hypot(x, z), 5.0f) << "went (" << x << ", " << z << ")";
    } else {
      EXPECT_GT(x * c.dx, 40.0f) << "went (" << x << ", " << z << ")";
      EXPECT_LT(std::fabs(z), 0.25f * std::fabs(x)) << "went (" << x << ", " << z << ")";
    }
    Walk(3, 0.0f, 0.0f, 0.0f);  // let go
  }
  player_->OrderPopup = player_->InventoryPopup = 0;
}

// Each soldier walks at his own pace: the squad's kinds by their role
// (rifleman 1.025, heavy weapons 0.95, combat engineer 1.1 of the walk's
// speed), measured over a second of a steady walk on open ground.
TEST_F(PlayerWalkTest, EachSoldierWalksAtTheSpeedFactorOfHisRole) {
  struct Case {
    int id;
    const char* role;
    float factor;
  };
  const Case cases[] = {{100, "rifleman", 1.025f}, {102, "heavy weapons", 0.95f}, {103, "combat engineer", 1.1f}};
  std::vector<float> speeds;
  std::vector<float> topSpeeds;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    CHLOGrunt* s = Soldier(c.id);
    ASSERT_NE(s, nullptr);
    // He alone in the world, the player's soldier.
    for (CHLOGrunt* other : Soldiers())
      if ((other->Flags & HLOF_ACTIVE) != 0) g_HLOManager->DeactivateObject(other);
    g_HLOManager->ActivateObject(s);
    me_->player = nullptr;
    me_ = s;
    me_->player = player_;
    player_->Soldier = me_;
    player_->ObjectLink = me_;
    me_->stance = STANCE_WALK;
    // West along z = -800, clear of the houses, crates and trees.
    Put(me_, -1500.0f, -800.0f, 270.0f);
    RunFrames(2);
    Walk(15);  // up to speed
    const CVector3 from = me_->GetPosition();
    const std::vector<CVector3> path = Walk(30);
    const float moved = std::hypot(path.back().x - from.x, path.back().z - from.z);
    EXPECT_GT(moved, 40.0f) << "he hardly moved";
    // The walk's top speed is the walk state's times his factor (he is
    // unhurt and follows nobody).
    ASSERT_GT(me_->maxSpeed, 0.0f);
    topSpeeds.push_back(me_->maxSpeed / c.factor);
    speeds.push_back(moved / c.factor);
    Walk(3, 0.0f, 0.0f, 0.0f);  // let go
  }
  // Divided by his factor, each has the same top speed and walked about as
  // far as the others (the walk's start and the ground's bumps differ a
  // little; the factors lie 5 to 7 in 100 apart).
  ASSERT_EQ(speeds.size(), 3u);
  EXPECT_NEAR(topSpeeds[1] / topSpeeds[0], 1.0f, 1e-4f);
  EXPECT_NEAR(topSpeeds[2] / topSpeeds[0], 1.0f, 1e-4f);
  EXPECT_NEAR(speeds[1] / speeds[0], 1.0f, 0.025f);
  EXPECT_NEAR(speeds[2] / speeds[0], 1.0f, 0.025f);
}

// A guard 1500 south of him aims his rifle at him (the guard's own aim
// update): while he runs west across the guard's view the guard's aim line
// passes ahead of the body point it aims at, west of it by his speed times
// the time the guard's round takes to reach him; once he stands it passes
// through that point.
TEST_F(PlayerWalkTest, AGuardAimsAheadOfHimByHisRunOverTheRoundsFlightTime) {
  CHLOGrunt* guard = nullptr;
  for (CHLOGrunt* s : Soldiers(1))
    if (s->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE) != nullptr) guard = s;
  ASSERT_NE(guard, nullptr) << "a guard with a rifle";
  CWeapon* rifle = guard->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
  guard->SelectItem(rifle, true);
  ASSERT_EQ(guard->HandWeapon(), rifle);
  Put(guard, -1800.0f, -2300.0f, 0.0f);
  me_->stance = STANCE_RUN;
  Put(me_, -1500.0f, -800.0f, 270.0f);
  RunFrames(2);
  // Where the guard's aim line passes his body point, along the way he runs
  // (the guard not moving, his aim update alone run).
  struct Lead {
    float ahead = 0.0f, aside = 0.0f, expected = 0.0f;
  };
  auto measure = [&]() {
    Lead out;
    guard->currentTarget = me_;
    guard->UpdateAim();
    CVector3 eye{}, body{};
    EXPECT_EQ(guard->GetJointPoint(4, &eye), 1);
    EXPECT_EQ(me_->GetJointPoint(guard->targetJoint, &body), 1);
    CVector3 rotation{};
    guard->GetRotation(rotation);
    const float yaw = (rotation.y + guard->aimYaw) * 0.017453292f;
    const float flat = std::hypot(body.x - eye.x, body.z - eye.z);
    const float lx = eye.x + flat * std::sin(yaw) - body.x, lz = eye.z + flat * std::cos(yaw) - body.z;
    const CVector3 way = me_->velocityDirection;
    out.ahead = lx * way.x + lz * way.z;
    out.aside = std::fabs(lx * way.z - lz * way.x);
    const float distance = std::sqrt((me_->GetPosition().x - eye.x) * (me_->GetPosition().x - eye.x) +
                                     (me_->GetPosition().y - eye.y) * (me_->GetPosition().y - eye.y) +
                                     (me_->GetPosition().z - eye.z) * (me_->GetPosition().z - eye.z));
    out.expected = me_->speed * distance / rifle->RoundSpeed();
    return out;
  };
  Walk(20);
  ASSERT_GT(me_->speed, 100.0f) << "he runs";
  const Lead running = measure();
  EXPECT_GT(running.expected, 3.0f);
  EXPECT_NEAR(running.ahead, running.expected, 0.2f * running.expected) << "the aim passes him by the wrong lead";
  EXPECT_LT(running.aside, 0.2f * running.expected);
  Walk(30, 0.0f, 0.0f, 0.0f);  // let go
  ASSERT_EQ(me_->speed, 0.0f) << "he stands";
  const Lead standing = measure();
  EXPECT_LT(std::hypot(standing.ahead, standing.aside), 0.5f) << "the aim passes beside him while he stands";
}

}  // namespace
