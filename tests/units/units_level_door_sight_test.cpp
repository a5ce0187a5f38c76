// Sight through a doorway of the units demo level: the east house's door
// stands between a guard outside and a squad soldier inside.  Closed it
// hides each from the other (its leaf is met by the sight line); open it
// does not, and the guard who could not see the soldier notices him once the
// door has opened.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/time/timer.h"
#include "units/base/unit_world.h"
#include "units/door/door.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/animation/anim_object.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/space/world_hit.h"

namespace {

class DoorSightTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    door_ = AsDoor(g_HLOManager->FindByIdSlow(701));
    ASSERT_NE(door_, nullptr);
    guard_ = Soldiers(1).front();
    squaddie_ = Soldiers(0).front();
    for (CHLOGrunt* s : Soldiers())
      if (s != guard_ && s != squaddie_) {
        s->Instance->Disable();
        s->unitFlags |= UNITF_SILENT;
      }
    for (CHLOGrunt* s : {guard_, squaddie_}) {
      s->alertness = ALERT;
      s->ClearAwareness();
    }
    // The door keeps to what the test asks of it.
    door_->doorFlags &= ~(DOORF_AUTO_OPEN | DOORF_AUTO_CLOSE);
  }
  static float Ground(float x, float z) {
    CVector3 at{};
    WorldHit* hit = nullptr;
    if (g_Environment->LineOfSight(nullptr, {x, 1000.0f, z}, {x, -1000.0f, z}, &at, &hit, 0, nullptr) != 0) return 0.0f;
    return at.y;
  }
  static void Place(CHLOGrunt* s, float x, float z, float fx, float fz) {
    s->Instance->SetPosition({x, Ground(x, z), z}, true);
    const float heading = std::atan2(fx - x, fz - z) * 180.0f / 3.14159265f;
    s->CHLO::SetRotation({0.0f, heading < 0.0f ? heading + 360.0f : heading, 0.0f});
    s->headRotationOffset = {};
    s->recoil = {};
    s->GetAnimObject()->InvalidatePose();
    s->GetAnimObject()->EvaluatePose();
  }
  // The guard south of the doorway looking in, the soldier inside looking out.
  void PlaceBoth() {
    Place(guard_, 900.0f, -500.0f, 900.0f, 350.0f);
    Place(squaddie_, 900.0f, 350.0f, 900.0f, -500.0f);
  }
  // Runs frames until the door has come to rest (at most 5 s).
  void SettleDoor() {
    for (int i = 0; i < 150 && door_->IsMoving(); ++i) RunFrames(1);
    EXPECT_FALSE(door_->IsMoving());
    PlaceBoth();
  }

  CHLODoor* door_ = nullptr;
  CHLOGrunt* guard_ = nullptr;
  CHLOGrunt* squaddie_ = nullptr;
};

TEST_F(DoorSightTest, AClosedDoorHidesWhatLiesBehindItAndAnOpenOneDoesNot) {
  struct Step {
    int request;  // 0 open, 1 close
    bool seen;
  };
  const Step steps[] = {{1, false}, {0, true}, {1, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.request == 0 ? "open" : "closed");
    door_->SetState(s.request);
    SettleDoor();
    EXPECT_EQ(door_->BlocksSight(), !s.seen);
    EXPECT_EQ(guard_->CanSee(squaddie_, 19, 1, 1), s.seen) << "the guard";
    EXPECT_EQ(squaddie_->CanSee(guard_, 19, 1, 1), s.seen) << "the squad soldier";
  }
}

TEST_F(DoorSightTest, AGuardBehindAClosedDoorNoticesTheSquadWhenItOpens) {
  door_->SetState(1);
  SettleDoor();
  guard_->alertness = PASSIVE;
  guard_->ClearAwareness();
  for (int i = 0; i < 4; ++i) guard_->UpdateAwareness();
  EXPECT_FALSE(guard_->IsAwareOf(squaddie_)) << "the closed door hides him";
  door_->SetState(0);
  SettleDoor();
  guard_->UpdateAwareness();
  EXPECT_TRUE(guard_->IsAwareOf(squaddie_));
  EXPECT_EQ(guard_->currentTarget, squaddie_);
}

}  // namespace
