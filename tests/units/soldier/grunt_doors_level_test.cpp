// A soldier's use of the units level's doors: the door before it opens and,
// used again, shuts; a door is kept by the soldier's distance.
#include <gtest/gtest.h>

#include "units/door/door.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kWestDoorId = 700;
constexpr int kGuardId = 120;

class GruntDoorUse : public UnitsLevelTest {
 protected:
  CHLODoor* Door() const { return FindDoorById(kWestDoorId); }
  CHLOGrunt* Guard() const {
    CHLO* o = g_HLOManager->FindByIdSlow(kGuardId);
    return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
  }
  // The guard put `back` units before the door's middle, facing it.
  void StandBefore(CHLOGrunt* s, CHLODoor* d, float back) {
    const CVector3 hinge = d->GetPosition();
    const CVector3 middle{(hinge.x + d->openAreaPoint.x) * 0.5f, hinge.y, (hinge.z + d->openAreaPoint.z) * 0.5f};
    s->PlaceAt(middle, back, CVector3{0.0f, 0.0f, 0.0f}, 0, 1);
  }
};

TEST_F(GruntDoorUse, TheDoorBeforeTheSoldierOpensAndUsedAgainShuts) {
  ASSERT_TRUE(loaded_);
  CHLODoor* door = Door();
  CHLOGrunt* guard = Guard();
  ASSERT_NE(door, nullptr);
  ASSERT_NE(guard, nullptr);
  ASSERT_NE(door->doorFlags & DOORF_CLOSED, 0u) << "the level's doors start shut";
  StandBefore(guard, door, 150.0f);
  ASSERT_EQ(guard->UseNearbyDoor(), door);
  EXPECT_EQ(door->doorFlags & DOORF_CLOSED, 0u) << "opening";
  EXPECT_TRUE(door->IsMoving());
  ASSERT_EQ(guard->UseNearbyDoor(), door);
  EXPECT_NE(door->doorFlags & DOORF_CLOSED, 0u) << "shutting again";
  // Facing away, or too far, no door is used.
  guard->PlaceAt(guard->GetPosition(), 0.0f, CVector3{0.0f, 180.0f, 0.0f}, 0, 1);
  EXPECT_EQ(guard->UseNearbyDoor(), nullptr);
  StandBefore(guard, door, 600.0f);
  EXPECT_EQ(guard->UseNearbyDoor(), nullptr);
}

TEST_F(GruntDoorUse, ADoorIsShutBehindTheSoldierAndOpenedBeforeIt) {
  ASSERT_TRUE(loaded_);
  CHLODoor* door = Door();
  CHLOGrunt* guard = Guard();
  // Near its open point, the shut door opens.
  guard->PlaceAt(door->openAreaPoint, 50.0f, CVector3{0.0f, 0.0f, 0.0f}, 0, 1);
  guard->UpdateDoorByDistance(door);
  EXPECT_EQ(door->doorFlags & DOORF_CLOSED, 0u);
  RunFrames(120);  // it comes to rest open (the level's own rules may not shut it: nobody of the squad is near)
  ASSERT_TRUE(door->IsOpen());
  // Far from it, the open door shuts.
  StandBefore(guard, door, 900.0f);
  guard->UpdateDoorByDistance(door);
  EXPECT_NE(door->doorFlags & DOORF_CLOSED, 0u);
  // A shut door far from the soldier stays shut.
  RunFrames(120);
  ASSERT_TRUE(door->IsClosed());
  guard->UpdateDoorByDistance(door);
  EXPECT_TRUE(door->IsClosed());
}

}  // namespace
