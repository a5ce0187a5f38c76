// A soldier world for the orders, routes and squad tests: the units' test
// world with the stats and rule files, sides 0 and 1 hostile, a fixed frame
// clock shared with the route code, a recorder of the units' mission
// events, the world's expanding-sphere events (where noises go), and a grid
// world (the route tests' own, '#' a wall) with its quadtree, markers and
// router, in which each soldier made gets a plain instance to stand for its
// body.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/stats/stats_assets.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "foundation/memory/linear_buffer.h"
#include "units/units_test_world.h"
#include "world/effects/sphere_events.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/quad_tree.h"
#include "world/routes/route_clock.h"
#include "world/routes/route_marker.h"
#include "world/routes/route_world_fixture.h"
#include "world/routes/router.h"

inline std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> g_ordersEvents;

inline void OrdersRecordEvent(std::uint32_t code, std::uint32_t* block, int words) {
  g_ordersEvents.emplace_back(code, std::vector<std::uint32_t>(block, block + words));
}

class SoldierOrdersWorld : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
    SetSidesHostile(0, 1, true);
    SetFrame(5000);
    SetRouteClocks(&clock_, &clock_);
    g_ordersEvents.clear();
    SetUnitEventHandler(OrdersRecordEvent);
    ASSERT_TRUE(sphereEvents_.CreatePools(&levelBuffer_));
    savedSphereEvents_ = g_SphereEvents;
    g_SphereEvents = &sphereEvents_;
  }
  void TearDown() override {
    g_SphereEvents = savedSphereEvents_;
    SetUnitEventHandler(nullptr);
    manager_->ClearAll();
    FreeRouteData();
    maze_.reset();
    // As a level change does: the stats records forget the models that the
    // world just freed.
    ClearResolvedAssets();
    SetRouteClocks(nullptr, nullptr);
    SetSmoothStuck(1);
    UnitsTestWorld::TearDown();
  }
  void SetFrame(std::uint32_t ms, float seconds = 1.0f / 30.0f) {
    CTimer::State s;
    clock_.SaveState(&s);
    s.gameTime = ms;
    s.frameTime = seconds;
    s.frameTimeMs = static_cast<std::uint32_t>(seconds * 1000.0f);
    s.running = 1;
    clock_.RestoreState(s);
  }
  // A grid world ('#' wall), its quadtree, markers and router.
  void World(const std::vector<const char*>& rows) {
    body_ = nullptr;
    const bool replaced = maze_ != nullptr;
    maze_ = route_fixture::MakeGridWorld(rows);
    // The world before is gone, and the models it held with it.
    if (replaced) ClearResolvedAssets();
    BuildRouteData(*maze_->env);
  }
  CHLOGrunt* Enemy(const CVector3& at = {}) { return Place(MakeSoldier("EnemyGuard", 1, at), at); }
  CHLOGrunt* Friend(const CVector3& at = {}) { return Place(MakeSoldier("SquadRifleman", 0, at), at); }
  // The test world makes no visuals: a soldier gets a plain instance of the
  // grid world to stand for its body, so that it has a place and a heading.
  CHLOGrunt* Place(CHLOGrunt* s, const CVector3& at) {
    if (s == nullptr || maze_ == nullptr) return s;
    if (body_ == nullptr) {
      body_ = new CEnvObject;
      body_->TemplateKind = OTYPE_ENV;
      maze_->env->AddObject(body_);
    }
    s->Instance = maze_->env->CreateInstance("Soldier", body_, at, {0, 0, 0}, nullptr, 0, 0);
    return s;
  }
  static CVector3 Cell(int x, int z) { return route_fixture::Maze::Centre(x, z); }
  int Spoken(int line) const {
    int n = 0;
    for (const SoundPlayRecord& r : sound_->PlayLog())
      if (r.event == line) ++n;
    return n;
  }
  // The live noise (sphere event) the unit made, or null.
  static const SphereEvent* NoiseOf(const CHLO* source) {
    for (int i = 0; g_SphereEvents != nullptr && i < g_SphereEvents->GetCapacity(); ++i) {
      const SphereEvent* e = g_SphereEvents->Get(i);
      if (e != nullptr && e->State == SPHERE_EVENT_ACTIVE && e->Source == source) return e;
    }
    return nullptr;
  }
  int EventsOf(std::uint32_t code) const {
    int n = 0;
    for (const auto& e : g_ordersEvents)
      if (e.first == code) ++n;
    return n;
  }
  std::unique_ptr<route_fixture::Maze> maze_;
  CEnvObject* body_ = nullptr;
  CLinearBuffer levelBuffer_{1u << 16, "orders test level"};
  SphereEvents sphereEvents_;
  SphereEvents* savedSphereEvents_ = nullptr;
};

inline float Dist(const CVector3& a, const CVector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

inline const std::vector<const char*> kOpenRows = {"........", "........", "........", "........",
                                                   "........", "........", "........", "........"};
