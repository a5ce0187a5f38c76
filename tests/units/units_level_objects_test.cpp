// The units level's doors, scenery, target and birds as the program loads
// them: made by the factory with their classes, the doors opening for the
// squad and closing behind it, a crate and the dump destroyed into their
// damaged models (the dump's wreck no longer in the way), and a flock over
// the tree line.
#include <gtest/gtest.h>

#include <cmath>

#include "units/boid/boid.h"
#include "units/door/door.h"
#include "units/feature/building.h"
#include "units/feature/feature.h"
#include "units/mover/mover.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_types.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "shell/script/script_scenery_slots.h"
#include "shell/stats/stats_names.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/quad_tree.h"

namespace {

TEST_F(UnitsLevelTest, DoorsSceneryAndTheTargetAreMadeWithTheirClassesWithoutAMessageBox) {
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(levelBoxes_, 0);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  for (std::int32_t id : {700, 701}) {
    CHLODoor* d = AsDoor(Object(id));
    ASSERT_NE(d, nullptr) << id;
    EXPECT_TRUE(d->IsClosed());
    EXPECT_NE(d->Instance, nullptr);
  }
  for (std::int32_t id : {702, 703, 704, 706, 707, 708, 709, 710}) {
    CHLOFeature* f = AsFeature(Object(id));
    ASSERT_NE(f, nullptr) << id;
    EXPECT_GT(f->GetHealth(), 0.0f);
  }
  CHLOBuilding* dump = AsBuilding(Object(705));
  ASSERT_NE(dump, nullptr);
  EXPECT_FLOAT_EQ(dump->GetHealth(), 1500.0f);
  CHLOMover* target = AsMover(Object(711));
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->IsLowered());
}

// The level's pop-up target starts lowered: a soldier hostile to its side,
// standing before it and looking at it, neither takes it as a target nor
// notices it; once the script has raised it he may do both.
TEST_F(UnitsLevelTest, ALoweredTargetIsNoTargetAndARaisedOneIs) {
  ASSERT_TRUE(loaded_);
  CHLOMover* target = AsMover(Object(711));
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(target->IsLowered());
  CHLOGrunt* guard = nullptr;
  for (CHLOGrunt* s : Soldiers())
    if (s->Side != target->Side && s->health > 0.0f && s->vehicle == nullptr) guard = s;
  ASSERT_NE(guard, nullptr);
  for (CHLOGrunt* s : Soldiers())
    if (s != guard && (s->Flags & HLOF_ACTIVE) != 0) g_HLOManager->DeactivateObject(s);
  WakeObject(guard);
  SetSidesHostile(guard->Side, target->Side, true);
  const CVector3 at = target->GetPosition();
  Put(guard, at.x, at.z - 400.0f, 0.0f);  // facing +z, at it
  guard->unitFlags |= UNITF_AI_ON | UNITF_TARGET_SEARCH;
  RunFrames(30);
  EXPECT_FALSE(guard->CanTarget(target, 0)) << "lowered";
  EXPECT_FALSE(guard->IsAwareOf(target)) << "lowered";
  script_slot::MoverSetState(711, 1);
  RunFrames(90);
  ASSERT_FALSE(target->IsLowered());
  ASSERT_FALSE(target->IsMoving());
  Put(guard, at.x, at.z - 400.0f, 0.0f);
  EXPECT_TRUE(guard->CanTarget(target, 0)) << "raised";
}

// A guard aims his rifle at the raised target's middle height (the middle of
// its box), not at a point a soldier's height above its foot: the level's
// target, made low here, is aimed at below that point.
TEST_F(UnitsLevelTest, AGuardAimsAtTheMiddleHeightOfARaisedTarget) {
  ASSERT_TRUE(loaded_);
  CHLOMover* target = AsMover(Object(711));
  ASSERT_NE(target, nullptr);
  script_slot::MoverSetState(711, 1);
  RunFrames(90);
  ASSERT_FALSE(target->IsLowered());
  ASSERT_FALSE(target->IsMoving());
  target->Instance->SetScale(CVector3{1.0f, 0.4f, 1.0f});
  CHLOGrunt* guard = nullptr;
  for (CHLOGrunt* s : Soldiers())
    if (s->Side != target->Side && s->vehicle == nullptr && s->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE) != nullptr)
      guard = s;
  ASSERT_NE(guard, nullptr) << "a soldier with a rifle";
  WakeObject(guard);
  guard->SelectItem(guard->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE), true);
  const CVector3 at = target->GetPosition();
  Put(guard, at.x, at.z - 800.0f, 0.0f);
  guard->currentTarget = target;
  guard->UpdateAim();
  CVector3 eye{};
  ASSERT_EQ(guard->GetJointPoint(4, &eye), 1);
  CVector3 low{}, high{};
  target->Instance->ComputeWorldBox(&low, &high);
  const float middle = (low.y + high.y) * 0.5f;
  const float flat = std::hypot(at.x - eye.x, at.z - eye.z);
  const auto pitchTo = [&](float y) { return std::atan2(y - eye.y, flat) * 57.29578f; };
  ASSERT_GT(std::fabs(pitchTo(middle) - pitchTo(at.y + 100.0f)), 0.5f) << "the two points differ";
  EXPECT_NEAR(guard->aimPitch, pitchTo(middle), 0.05f);
}

// The squad stands and moves where its own frame puts it: the door's closed
// position is put 450 units from a squad soldier, then given back (the
// doorway, over 1000 units from the squad) as if he had gone.
TEST_F(UnitsLevelTest, ADoorOpensForASquadSoldierNearItAndClosesTenSecondsAfterHeLeaves) {
  ASSERT_TRUE(loaded_);
  CHLODoor* door = AsDoor(Object(700));
  ASSERT_NE(door, nullptr);
  std::vector<CHLOGrunt*> squad = Soldiers(0);
  ASSERT_FALSE(squad.empty());
  RunFrames(10);
  EXPECT_TRUE(door->IsClosed()) << "the squad stands far off";
  const CVector3 p = squad.front()->GetPosition();
  const CVector3 doorway = door->closedPosition;
  door->closedPosition = CVector3{p.x + 450.0f, p.y, p.z};
  RunFrames(5);  // two doors: each thinks every other frame
  EXPECT_TRUE(door->IsMoving());
  RunFrames(60);  // 1.5 s on the 33 ms clock
  EXPECT_TRUE(door->IsOpen());
  door->closedPosition = doorway;
  EXPECT_EQ(door->openAreaPoint.x, doorway.x);
  RunFrames(200);  // 6.6 s: not yet
  EXPECT_TRUE(door->IsOpen());
  RunFrames(200);
  EXPECT_FALSE(door->IsOpen());
  RunFrames(60);
  EXPECT_TRUE(door->IsClosed());
}

TEST_F(UnitsLevelTest, ACrateAndTheDumpAreDestroyedIntoTheirDamagedModels) {
  ASSERT_TRUE(loaded_);
  CHLOFeature* crate = AsFeature(Object(702));
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(crate->Instance, nullptr);
  ASSERT_NE(crate->damagedModel.Template, nullptr) << "WoodCrateFragment";
  const CEnvObject* intact = crate->Instance->Template;
  crate->Hit(CVector3{0, 0, 1}, 1000.0f, nullptr);
  EXPECT_TRUE(crate->IsDestroyed());
  EXPECT_NE(crate->Instance->Template, intact);
  EXPECT_EQ(crate->damagedModel.Template, intact) << "the pair keeps the intact model";
  CHLOBuilding* dump = AsBuilding(Object(705));
  ASSERT_NE(dump, nullptr);
  ASSERT_NE(dump->damagedModel.Template, nullptr) << "AmmoDump_Wreck";
  const CEnvObject* whole = dump->Instance->Template;
  dump->Hit(CVector3{0, 0, 1}, 5000.0f, nullptr);
  EXPECT_TRUE(dump->IsCollapsing());
  RunFrames(40);  // 1.3 s: past the longest collapse
  EXPECT_FALSE(dump->IsCollapsing());
  EXPECT_NE(dump->Instance->Template, whole);
  dump->Reset();
  EXPECT_EQ(dump->Instance->Template, whole);
  EXPECT_FLOAT_EQ(dump->GetHealth(), 1500.0f);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A destroyed building leaves the obstacles the soldiers' way-finding keeps:
// with the route data made from the level as it stands (the level's stored
// data are made without its game objects, so there the dump closes
// nothing), the straight way across the dump's ground is closed while it
// stands and open once its collapse has ended, and a soldier sent across
// then takes the straight route.
TEST_F(UnitsLevelTest, ADestroyedBuildingNoLongerBlocksTheWayAcrossIt) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_Environment, nullptr);
  BuildRouteData(*g_Environment);
  ASSERT_NE(g_QuadTree, nullptr);
  CHLOBuilding* dump = AsBuilding(Object(705));
  ASSERT_NE(dump, nullptr);
  const CVector3 at = dump->GetPosition();  // 800 across
  const CVector3 west{at.x - 700.0f, at.y, at.z}, east{at.x + 700.0f, at.y, at.z};
  EXPECT_EQ(QuadTreeRaycastPoints(west, east), 0) << "the dump stands in the way";
  dump->Hit(CVector3{0, 0, 1}, 5000.0f, nullptr);
  RunFrames(40);  // past the longest collapse
  ASSERT_FALSE(dump->IsCollapsing());
  ASSERT_LE(dump->GetHealth(), 0.0f);
  EXPECT_EQ(QuadTreeRaycastPoints(west, east), 1) << "what is left of it no longer does";
  CHLOGrunt* s = Soldier(121);
  ASSERT_NE(s, nullptr);
  Put(s, west.x, west.z, 90.0f);
  s->SetAction(ACTION_HOLD_POSITION);
  ASSERT_EQ(s->RouteTo(east, 0), 1);
  EXPECT_EQ(s->action, ACTION_FOLLOW_ROUTE);
  EXPECT_EQ(s->routePath.Count, 1u) << "straight across";
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(UnitsLevelTest, AFlockOfBirdsFliesOverTheTreeLine) {
  ASSERT_TRUE(loaded_);
  SetFlockCameraQuery([](const CVector3&, float) { return true; });
  BoidFlock* flock = CreateFlock(9, 10);
  ASSERT_NE(flock, nullptr);
  std::vector<CHLOBoid*> birds;
  for (CHLO* o = g_HLOManager->FirstActive(0, HLO_BOID); o != nullptr; o = o->Next)
    if (CHLOBoid* b = AsBoid(o)) birds.push_back(b);
  ASSERT_EQ(birds.size(), 10u);
  for (CHLOBoid* b : birds) ASSERT_NE(b->Instance, nullptr);
  const CVector3 start = birds[0]->GetPosition();
  RunFrames(60);
  const CVector3 now = birds[0]->GetPosition();
  EXPECT_TRUE(now.x != start.x || now.z != start.z) << "the birds fly";
  for (CHLOBoid* b : birds) EXPECT_LE(b->Speed(), b->maxSpeed * 1.0001f);
  SetFlockCameraQuery(nullptr);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

}  // namespace
