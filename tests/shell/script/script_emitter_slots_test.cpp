// Slots 345, 525, 562 and 455 on the units level: particles spread over a
// region for a time, a level emitter copied by name onto a building, a
// surface's impact spray at a waypoint, and a vehicle riding along with a
// movie camera for a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "render/textures/surfaces.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_level_fixture.h"
#include "foundation/memory/linear_buffer.h"
#include "world/cameras/movie_camera.h"
#include "world/effects/particle_emitters.h"
#include "world/effects/particle_pool.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo.h"
#include "world/regions/region_list.h"
#include "world/timing/timed_callback_list.h"

namespace {

// Calls go in through the script table, and results are read back from the engine's own globals:
// emitter records, the live particle count, the jeep's position. Emitter and particle checks
// compare with a count taken before the calls, so whatever the level already runs does not matter.
// Calls with bad arguments sit beside good ones, and the same count or position shows they did
// nothing. The ride test also needs a timed callback list, which its fixture publishes and steps
// after each world frame.
const ScriptFunctionTable& Fx = g_ScriptFunctionTable;

int Running() {
  int n = 0;
  for (int i = 0; i < g_ParticleEmitters->GetCount(); ++i) n += (g_ParticleEmitters->Get(i)->Flags & PEF_RUNNING) != 0;
  return n;
}

// Answers the first running record bound to the region, or null; stopped records are passed over
// even if they still point at it.
ParticleEmitter* WithRegion(const CRegion* region) {
  for (int i = 0; i < g_ParticleEmitters->GetCount(); ++i)
    if (ParticleEmitter* e = g_ParticleEmitters->Get(i); (e->Flags & PEF_RUNNING) && e->Region == region) return e;
  return nullptr;
}

using EmitterSlots = ScriptLevelTest;

TEST_F(EmitterSlots, RegionParticlesRunForTheirTimeAndBadNumbersStartNothing) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_ParticleEmitters, nullptr);
  ASSERT_NE(g_Regions, nullptr);
  const int before = Running();
  // Time and delay are given in milliseconds and stored in seconds: 500 becomes a RunningTime of
  // 0.5 and 250 a MinDelay of 0.25.
  Fx.RegionSpawnParticles(0, 9, 500, 250);
  ParticleEmitter* e = WithRegion(g_Regions->GetRegion(0));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Type, 9);
  EXPECT_NE(e->Flags & PEF_LIMITED, 0u);
  EXPECT_FLOAT_EQ(e->RunningTime, 0.5f);
  EXPECT_FLOAT_EQ(e->MinDelay, 0.25f);
  // A time of 0 sets no limit, so this emitter is the one still running at the end of the test.
  Fx.RegionSpawnParticles(0, 9, 0, 10);
  EXPECT_EQ(Running(), before + 2);
  for (int i = 0; i < g_ParticleEmitters->GetCount(); ++i) {
    const ParticleEmitter* r = g_ParticleEmitters->Get(i);
    if (r->Region == g_Regions->GetRegion(0)) {
      EXPECT_GE(r->MinDelay, kEmitterMinDelay) << "a delay of 10 ms is held to the least";
    }
  }
  // Regions and particle types outside the tables start nothing.
  for (std::int32_t region : {-1, g_Regions->GetCount(), 0x7FFFFFFF}) Fx.RegionSpawnParticles(region, 9, 0, 0);
  for (std::int32_t type : {-1, 19, 0x7FFFFFFF}) Fx.RegionSpawnParticles(1, type, 0, 0);
  EXPECT_EQ(Running(), before + 2);
  // The 0.5 second emitter ends within these frames, taking the count from before + 2 to before +
  // 1.
  for (int f = 0; f < 30; ++f) {  // about a second: the limited one has run out
    RunFrames(1);
    g_ParticleEmitters->Update();  // as the frame does after its views
  }
  EXPECT_EQ(Running(), before + 1);
}

TEST_F(EmitterSlots, ALevelEmitterIsCopiedByNameOntoABuilding) {
  ASSERT_TRUE(loaded_);
  CHLO* building = Object(705);
  ASSERT_NE(building, nullptr);
  ASSERT_EQ(building->Kind, HLO_BUILDING);
  // A stopped level emitter named "Smoke" in the last record.
  ParticleEmitter* model = g_ParticleEmitters->Get(g_ParticleEmitters->GetCount() - 1);
  *model = ParticleEmitter{};
  model->Type = 9;
  model->MinDelay = model->MaxDelay = 0.5f;
  // PEF_RUNNING is left out, so the model is not in the count taken below and a copy has to be
  // started by the slot itself.
  model->Flags = PEF_FROM_LEVEL | PEF_COLOURED;
  std::strcpy(model->Name, "Smoke");
  const int before = Running();
  const ScriptVec3 top{0.0f, 300.0f, 0.0f};
  Fx.BuildingAttachEffect(120, &top, "Smoke");  // a soldier
  Fx.BuildingAttachEffect(705, &top, "Fire");   // no such emitter
  Fx.BuildingAttachEffect(705, &top, nullptr);
  Fx.BuildingAttachEffect(705, nullptr, "Smoke");
  EXPECT_EQ(Running(), before);
  // The lower-case name still finds "Smoke": the lookup ignores case.
  Fx.BuildingAttachEffect(705, &top, "smoke");
  ASSERT_EQ(Running(), before + 1);
  const ParticleEmitter* copy = nullptr;
  // The copy is recognised by the building's instance, which the cleared model does not carry.
  for (int i = 0; i < g_ParticleEmitters->GetCount(); ++i)
    if (g_ParticleEmitters->Get(i)->Instance == building->Instance) copy = g_ParticleEmitters->Get(i);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, model);
  EXPECT_EQ(copy->Type, 9);
  EXPECT_EQ(copy->Position.y, 300.0f);
  EXPECT_EQ(copy->Flags & PEF_FROM_LEVEL, 0u);
  EXPECT_NE(copy->Flags & PEF_COLOURED, 0u);
  EXPECT_NE(copy->Flags & PEF_TAKEN, 0u) << "an unlimited copy keeps its record";
  EXPECT_EQ(model->Flags & PEF_RUNNING, 0u) << "the level's emitter stays as it was";
  *model = ParticleEmitter{};
}

TEST_F(EmitterSlots, ASurfacesImpactSprayAtAWaypoint) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_Surfaces, nullptr);
  ASSERT_NE(g_ParticlePool, nullptr);
  CSurface* surface = g_Surfaces->GetSurface(0);
  ASSERT_NE(surface, nullptr);
  // The surface belongs to the shared table, so the whole record is kept and put back after the
  // checks.
  const CSurface saved = *surface;
  // Equal least and greatest values take the chance out of the spray: exactly 3 each time, hence 6
  // particles.
  surface->ImpactCountMin = surface->ImpactCountMax = 3;
  surface->ImpactSpeedAxis = surface->ImpactSpeedEdge = 100.0f;
  surface->ImpactSizeMin = surface->ImpactSizeMax = 10.0f;
  // Dust on impact is switched off so that it cannot add to the particles counted.
  surface->Flags &= ~SURF_DUST_ON_IMPACT;
  const int live = g_ParticlePool->GetLiveCount();
  Fx.TexturePlaceAtWaypoint(0, 0);
  EXPECT_EQ(g_ParticlePool->GetLiveCount(), live + 6) << "two particles for each of the spray's three";
  // The waypoint comes first and the surface second; each is tried below and beyond its table
  // while the other stays valid.
  Fx.TexturePlaceAtWaypoint(-1, 0);
  Fx.TexturePlaceAtWaypoint(600, 0);
  Fx.TexturePlaceAtWaypoint(0, -1);
  Fx.TexturePlaceAtWaypoint(0, g_Surfaces->Count);
  EXPECT_EQ(g_ParticlePool->GetLiveCount(), live + 6);
  *surface = saved;
}

// Frames as the in-game frame runs them: the world, then the timed callbacks.
class RideSlots : public ScriptLevelTest {
 protected:
  // The list is published only once it has its entries and clocks; a failed CreateEntries leaves
  // g_TimedCallbacks unset.
  void SetUp() override {
    ScriptLevelTest::SetUp();
    ASSERT_TRUE(list_.CreateEntries(&buffer_));
    list_.SetClocks(g_GameClock, g_RealClock);
    g_TimedCallbacks = &list_;
  }
  // The global is cleared before the entries are dropped, so nothing can reach the list through it
  // while the level is torn down.
  void TearDown() override {
    g_TimedCallbacks = nullptr;
    list_.ForgetEntries();
    ScriptLevelTest::TearDown();
  }
  void Frames(int n) {
    for (int f = 0; f < n; ++f) {
      RunFrames(1);
      list_.Update();
    }
  }
  // Declared before the list so that it is destroyed after it, as the list's entries are created
  // from this buffer.
  CLinearBuffer buffer_{64 * 1024, "ride timed callbacks"};
  CTimedCallbackList list_;
};

TEST_F(RideSlots, AVehicleRidesWithAMovieCameraForTheTime) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_MovieCamera, nullptr);
  CHLO* jeep = Object(131);
  ASSERT_NE(jeep, nullptr);
  ASSERT_EQ(jeep->Kind, HLO_VEHICLE);
  const int camera = g_MovieCamera->CreateCamera("RideAlong");
  ASSERT_GE(camera, 0);
  g_MovieCamera->SetPosition(camera, CVector3{-500.0f, 400.0f, 1500.0f});
  Fx.VehicleMoveWithCamera(120, 1000, camera);  // a soldier
  Fx.VehicleMoveWithCamera(131, -1, camera);
  // Picks an index that differs from the camera just created: 1 if that one is 0, otherwise 0.
  Fx.VehicleMoveWithCamera(131, 1000, camera == 0 ? 1 : 0);  // not in use
  Frames(3);
  EXPECT_NEAR(jeep->GetPosition().x, 400.0f, 1.0f) << "nothing moved it yet";
  Fx.VehicleMoveWithCamera(131, 1000, camera);
  EXPECT_EQ(g_MovieCamera->GetViewportCamera(0), camera);
  Frames(3);
  // The jeep takes x and z from the camera but not its height of 400.
  EXPECT_NEAR(jeep->GetPosition().x, -500.0f, 1.0f);
  EXPECT_NEAR(jeep->GetPosition().z, 1500.0f, 1.0f);
  EXPECT_LT(jeep->GetPosition().y, 100.0f) << "on the ground below the camera";
  // With the 3 frames before, 43 have run, more than the 1000 ms ride at about 30 frames a second.
  Frames(40);  // past the time
  // Moving the camera after the ride tells the two outcomes apart: a jeep still riding would go to
  // x -800 instead of staying at -500.
  g_MovieCamera->SetPosition(camera, CVector3{-800.0f, 400.0f, 1200.0f});
  Frames(3);
  EXPECT_NEAR(jeep->GetPosition().x, -500.0f, 1.0f) << "the ride is over";
  g_MovieCamera->DeleteCamera(camera);
}

}  // namespace
