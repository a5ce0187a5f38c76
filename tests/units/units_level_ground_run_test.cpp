// Ten seconds of the units level's frames with the soldiers standing on each
// kind of ground the level has: the landscape's flat, the mound's slope, a
// stair of the flight and its landing and the ledge's top, with
// the guards walking their rounds and the prisoner in his house.  Every
// frame each soldier's feet must be within 2 units of the ground under him
// (the world's own line straight down through his feet), and a soldier
// standing still must stay where he was put.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "units/base/side_hostility.h"
#include "units/base/unit_types.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/space/world_hit.h"

namespace {

constexpr float kFeetTolerance = 2.0f;
constexpr int kTenSecondsOfFrames = 304;  // 33 ms each

class GroundRunTest : public UnitsLevelTest {
 protected:
  // The first surface straight down through (x, z) from `above`; -1e9 when none.
  static float GroundUnder(float x, float z, float above) {
    CVector3 at{};
    WorldHit* hit = nullptr;
    if (g_Environment->LineOfSight(nullptr, {x, above, z}, {x, above - 2000.0f, z}, &at, &hit, 0, nullptr) != 0)
      return -1e9f;
    return at.y;
  }
  // Stands the soldier with his feet on the ground at (x, z), facing north.
  static void StandOn(CHLOGrunt* s, float x, float z) {
    s->Instance->SetPosition({x, GroundUnder(x, z, 1000.0f), z}, true);
    s->CHLO::SetRotation({0.0f, 0.0f, 0.0f});
  }
};

TEST_F(GroundRunTest, EverySoldierKeepsHisFeetOnTheGroundUnderHimForTenSeconds) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_Environment, nullptr);
  // At peace, so that nobody fights, falls or lies down, and nobody sleeps.
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) SetSidesHostile(a, b, false);

  struct Spot {
    const char* ground;
    float x, z;
    float least, most;  // the height the ground there must have
  };
  // The stairs stand at (1000, 1000): steps 40 deep rising 20, the third
  // step's top 60; the landing 100 high from z 1140 on.  The ledge is 150
  // high about (1400, 1400); the mound rises into the south-west corner.
  const Spot spots[] = {
      {"the mound's slope", -1450.0f, -1700.0f, 20.0f, 200.0f},
      {"the third stair", 1000.0f, 1080.0f, 59.0f, 61.0f},
      {"the ledge's top", 1400.0f, 1400.0f, 149.0f, 151.0f},
      {"the stairs' landing", 1000.0f, 1230.0f, 99.0f, 101.0f},
  };
  std::vector<CHLOGrunt*> squad = Soldiers(0);
  ASSERT_GE(squad.size(), 4u);
  struct Placed {
    CHLOGrunt* soldier;
    const char* ground;
    CVector3 at;
  };
  std::vector<Placed> placed;
  for (int i = 0; i < 4; ++i) {
    const Spot& spot = spots[i];
    const float height = GroundUnder(spot.x, spot.z, 1000.0f);
    ASSERT_GE(height, spot.least) << spot.ground;
    ASSERT_LE(height, spot.most) << spot.ground;
    CHLOGrunt* s = squad[static_cast<std::size_t>(i)];
    StandOn(s, spot.x, spot.z);
    s->SetOrder(HOLD_POSITION);
    placed.push_back({s, spot.ground, s->GetPosition()});
  }
  // Three guards walk their rounds meanwhile, from the first waypoint of each.
  const struct {
    int id, waypoint;
  } walkers[] = {{120, 0}, {121, 2}, {124, 8}};
  for (const auto& w : walkers) {
    CHLOGrunt* guard = Soldier(w.id);
    ASSERT_NE(guard, nullptr) << w.id;
    guard->SetOrder(FOLLOW_WAYPOINTS);
    guard->SetWaypoint(w.waypoint);
  }
  // The mound really slopes where its soldier stands.
  const float across = GroundUnder(spots[0].x - 30.0f, spots[0].z, 1000.0f) - GroundUnder(spots[0].x + 30.0f, spots[0].z, 1000.0f);
  const float along = GroundUnder(spots[0].x, spots[0].z - 30.0f, 1000.0f) - GroundUnder(spots[0].x, spots[0].z + 30.0f, 1000.0f);
  ASSERT_GT(std::hypot(across, along), 10.0f) << "a rise of more than 10 over 60 units";

  std::vector<CHLOGrunt*> everyone;
  for (CHLOGrunt* s : Soldiers())
    if ((s->Flags & HLOF_ACTIVE) != 0 && s->health > 0.0f && s->vehicle == nullptr) everyone.push_back(s);
  ASSERT_GE(everyone.size(), 10u) << "the squad, the prisoner and the guards on foot";
  std::vector<CVector3> start;
  for (CHLOGrunt* s : everyone) start.push_back(s->GetPosition());

  struct Worst {
    float off = 0.0f;
    int frame = -1;
    CVector3 at{};
  };
  std::vector<Worst> worst(everyone.size());
  for (int frame = 0; frame < kTenSecondsOfFrames; ++frame) {
    RunFrames(1);
    for (std::size_t i = 0; i < everyone.size(); ++i) {
      const CVector3 at = everyone[i]->GetPosition();
      const float off = std::fabs(at.y - GroundUnder(at.x, at.z, at.y + 60.0f));
      if (off > worst[i].off) worst[i] = {off, frame, at};
    }
  }
  int walked = 0;
  for (std::size_t i = 0; i < everyone.size(); ++i) {
    const CVector3 at = everyone[i]->GetPosition();
    walked += std::hypot(at.x - start[i].x, at.z - start[i].z) > 100.0f ? 1 : 0;
    EXPECT_LE(worst[i].off, kFeetTolerance)
        << "soldier " << everyone[i]->Id << " at frame " << worst[i].frame << " at (" << worst[i].at.x << ", "
        << worst[i].at.y << ", " << worst[i].at.z << ")";
  }
  EXPECT_GE(walked, 3) << "the guards walk their rounds meanwhile";
  for (const Placed& p : placed) {
    const CVector3 at = p.soldier->GetPosition();
    EXPECT_LT(std::hypot(at.x - p.at.x, at.z - p.at.z), 5.0f) << p.ground << ": stood still";
    EXPECT_NEAR(at.y, p.at.y, kFeetTolerance) << p.ground;
  }
}

}  // namespace
