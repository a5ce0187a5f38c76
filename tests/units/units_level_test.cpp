// The units demo level as the program loads it: the squad, the prisoner and
// the guards are made by the game's factory from their stats records, stand
// on the ground in their uniforms, and breathe through their idle
// animations frame after frame, with no message box.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "render/bsp/bsp_query.h"
#include "render/textures/texture.h"
#include "foundation/byte_reader.h"
#include "shell/script/script_function_table.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_assets.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "shell/stats/world_object_stats.h"
#include "shell/stats/item_stats.h"
#include "units/base/anim_slot_ids.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_world.h"
#include "units/door/door.h"
#include "foundation/time/timer.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"
#include "units/base/hlo_scheduler.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/environment/env_waypoints.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_set.h"
#include "render/volumes/sphere.h"
#include "world/space/world_hit.h"

namespace {

TEST_F(UnitsLevelTest, TheSquadThePrisonerAndTheGuardsStandInTheirUniformsWithoutAMessageBox) {
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(levelBoxes_, 0);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  // The soldiers' 218 slots and the goat's four.
  EXPECT_EQ(slotsFilled_, 222);
  EXPECT_EQ(Soldiers(0).size(), 4u);
  // Six guards on their rounds, the patrol jeep's driver and the tank's
  // driver; the prisoner and the partisan who mans the fixed gun.
  EXPECT_EQ(Soldiers(1).size(), 8u);
  EXPECT_EQ(Soldiers(2).size(), 2u);
  std::map<int, const char*> uniform = {{0, "UniformSquad"}, {1, "UniformGuard"}, {2, "UniformPrisoner"}};
  for (CHLOGrunt* s : Soldiers()) {
    SCOPED_TRACE(s->Id);
    CAnimObject* anim = s->GetAnimObject();
    ASSERT_NE(anim, nullptr);
    // Every soldier is active but the crews of the patrol jeep, the tank and
    // the fixed gun, who wait with their vehicles for the mission to wake them.
    EXPECT_EQ((s->Flags & HLOF_ACTIVE) != 0, s->Id != 126 && s->Id != 127 && s->Id != 128);
    // On the ground: the level is flat where they stand (the houses' floors 2 up).
    EXPECT_NEAR(s->GetPosition().y, s->referencePosition.y, 0.01f);
    EXPECT_LT(std::fabs(s->GetPosition().y), 3.0f);
    ASSERT_NE(anim->SkinTexture, nullptr);
    EXPECT_STRCASEEQ(anim->SkinTexture->Name, uniform[s->Side]);
    EXPECT_NE(anim->GetChannelSet(0), nullptr) << "an idle animation plays";
    EXPECT_EQ(anim->GetChannel(0).RepeatCount, kAnimRepeatLoop);
  }
}

// Nothing the level places lies under its ground: the ground tile's surface
// under each world object (as the level made it) and under each visible
// instance set on the ground rises no higher than the thing's own feet.
TEST_F(UnitsLevelTest, NothingTheLevelPlacesLiesUnderTheGround) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_Environment, nullptr);
  const CEnvInstance* ground = g_Environment->FindInstanceByName("Ground");
  ASSERT_NE(ground, nullptr);
  ASSERT_NE(ground->Template, nullptr);
  // The tile lies at the origin unturned: its own space is the world's.
  auto surface = [&](const CVector3& at, float* height) {
    if (std::fabs(at.x) > 1800.0f || std::fabs(at.z) > 1800.0f) return false;
    if (BspSegmentQuery(ground->Template->Bsp, {at.x, 5000.0f, at.z}, {at.x, -5000.0f, at.z}, 0) == nullptr)
      return false;
    *height = GetBspSegmentResult().Point.y;
    return true;
  };
  int checked = 0;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int kind = 0; kind < g_HLOManager->Kinds(); ++kind)
      for (CHLO* first : {g_HLOManager->FirstActive(side, kind), g_HLOManager->FirstInactive(side, kind)})
        for (CHLO* o = first; o != nullptr; o = o->Next) {
          const CVector3 at = o->GetPosition();
          float height = 0.0f;
          if (!surface(at, &height)) continue;
          EXPECT_LE(height, at.y + 1.0f) << "object " << o->Id << " at " << at.x << ", " << at.z;
          ++checked;
        }
  for (CEnvInstance* i = g_Environment->InstanceList; i != nullptr; i = i->EnvLink) {
    if (i->Parent != ground || (i->Flags & INSTF_HIDDEN) != 0) continue;
    CVector3 at{};
    i->GetPosition(&at);
    float height = 0.0f;
    if (!surface(at, &height)) continue;
    EXPECT_LE(height, at.y + 1.0f) << "instance at " << at.x << ", " << at.z;
    ++checked;
  }
  EXPECT_GT(checked, 40);
}

// No waypoint lies inside anything the level places: a soldier standing on
// any waypoint (a body 35 round, up to 180 tall) has nothing solid above his
// feet on the vertical through his middle or through the four edges of his
// body, so no walker is sent into a box, a crate, the dump or a wall.  A
// roofless room's floor is no obstacle: the east house holds a guard's
// round.
TEST_F(UnitsLevelTest, NoWaypointLiesInsideAnythingTheLevelPlaces) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_EnvWaypoints, nullptr);
  constexpr float kBodyRadius = 35.0f, kFeet = 20.0f, kAbove = 1000.0f;
  const auto blocked = [](const CVector3& feet, float dx, float dz, CVector3* point) {
    const CVector3 top{feet.x + dx, feet.y + kAbove, feet.z + dz};
    const CVector3 bottom{feet.x + dx, feet.y + kFeet, feet.z + dz};
    return g_Environment->LineOfSight(nullptr, top, bottom, point, nullptr, 0, nullptr) == 0;
  };
  // The verticals see what stands there: the ammunition dump's middle and a
  // crate's are blocked, open ground beside them is not.
  CVector3 point{};
  const CHLO* dump = Object(705);
  ASSERT_NE(dump, nullptr);
  EXPECT_TRUE(blocked(dump->GetPosition(), 0.0f, 0.0f, &point)) << "the dump";
  EXPECT_TRUE(blocked(CVector3{-200.0f, 0.0f, -300.0f}, 0.0f, 0.0f, &point)) << "CrateA";
  EXPECT_FALSE(blocked(CVector3{-200.0f, 0.0f, -500.0f}, 0.0f, 0.0f, &point)) << "south of CrateA";
  const int count = g_EnvWaypoints->Count();
  ASSERT_GT(count, 18) << "the guards', the script's and the patrol's waypoints";
  for (int w = 0; w < count; ++w) {
    const CVector3 at = g_EnvWaypoints->GetWaypointPosition(w);
    for (const auto& [dx, dz] : {std::pair{0.0f, 0.0f}, std::pair{kBodyRadius, 0.0f}, std::pair{-kBodyRadius, 0.0f},
                                 std::pair{0.0f, kBodyRadius}, std::pair{0.0f, -kBodyRadius}}) {
      EXPECT_FALSE(blocked(at, dx, dz, &point)) << "waypoint " << w << " at " << at.x << ", " << at.z
                                                << " lies under something at " << point.x << ", " << point.y << ", "
                                                << point.z;
    }
  }
}

// The squad's patrol leads its leader clear of what the level places: the
// body's sphere (35 round, 55 above the feet) swept from the leader's place
// along its waypoints meets nothing but the ground, with the door on the
// patrol standing open as it does for the squad (shut, it stands across the
// way to waypoint 17: the leg passes its doorway).
TEST_F(UnitsLevelTest, TheSquadsPatrolLegsAreClearOfWhatTheLevelPlaces) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_EnvWaypoints, nullptr);
  CHLODoor* door = FindDoorById(713);
  ASSERT_NE(door, nullptr);
  ASSERT_TRUE(door->IsClosed());
  door->RestoreState(UnitGameTime(), door->doorFlags & ~(DOORF_CLOSED | DOORF_MOVING));
  ASSERT_TRUE(door->IsOpen());
  constexpr float kBodyHeight = 55.0f, kBodyRadius = 35.0f;
  CEnvInstance* ground = g_Environment->FindInstanceByName("Ground");
  ASSERT_NE(ground, nullptr);
  const CHLOGrunt* leader = Soldier(100);
  ASSERT_NE(leader, nullptr);
  ASSERT_GE(leader->waypoint, 0) << "the leader has a patrol";
  CVector3 from = leader->GetPosition();
  int legs = 0;
  std::set<int> seen;
  for (int w = leader->waypoint; w >= 0 && seen.insert(w).second; w = g_EnvWaypoints->GetNext(w), ++legs) {
    const CVector3 to = g_EnvWaypoints->GetWaypointPosition(w);
    CSphere body;
    body.Set(CVector3{from.x, from.y + kBodyHeight, from.z}, kBodyRadius);
    WorldHit hit{};
    const int met = g_Environment->SweepSphere(ground, body, CVector3{to.x - from.x, 0.0f, to.z - from.z}, &hit, 0);
    EXPECT_FALSE(met != 0 && hit.Instance != ground)
        << "the way to waypoint " << w << " meets something at " << hit.WorldPoint.x << ", " << hit.WorldPoint.z;
    from = to;
  }
  EXPECT_EQ(legs, 5);
}

TEST_F(UnitsLevelTest, SoldiersBreatheThroughTheirIdlesFrameAfterFrame) {
  ASSERT_TRUE(loaded_);
  // At peace (no side hostile to another) nobody takes a target: every
  // soldier idles.  (With the level's sides hostile the squad sees the
  // prisoner through the west house's doorway and aims at him.)
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) SetSidesHostile(a, b, false);
  const std::vector<CHLOGrunt*> soldiers = Soldiers();
  ASSERT_FALSE(soldiers.empty());
  std::vector<CVector3> before;
  for (CHLOGrunt* s : soldiers) {
    s->GetAnimObject()->EvaluatePose();
    CVector3 p{};
    ASSERT_TRUE(s->GetAnimObject()->GetJointPosition(JOINT_HEAD, &p));
    before.push_back(p);
  }
  RunFrames(15);
  int moved = 0;
  for (std::size_t i = 0; i < soldiers.size(); ++i) {
    CAnimObject* anim = soldiers[i]->GetAnimObject();
    anim->EvaluatePose();
    CVector3 p{};
    ASSERT_TRUE(anim->GetJointPosition(JOINT_HEAD, &p));
    moved += std::fabs(p.x - before[i].x) + std::fabs(p.y - before[i].y) + std::fabs(p.z - before[i].z) > 0.05f;
    EXPECT_GT(p.y, before[i].y - 20.0f) << "still standing";
  }
  EXPECT_EQ(moved, static_cast<int>(soldiers.size()));
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A set that no level slot holds (another loader's, here a copy of the
// walk under a name of its own) played by a soldier for the script: the
// script's release of it while he plays it keeps it loaded; once no body
// plays it, the release frees it.
TEST_F(UnitsLevelTest, TheScriptsReleaseKeepsASetASoldierStillPlays) {
  ASSERT_TRUE(loaded_);
  const AnimSet* walk = GetAnimSlot(ANIM_STANDING_WALK_WITH_PISTOL);
  ASSERT_NE(walk, nullptr);
  const std::vector<std::uint8_t> bytes = walk->CacheBytes();
  auto* copy = new AnimSet;
  ByteReader in(bytes.data(), bytes.size());
  ASSERT_TRUE(copy->ReadCache(in));
  copy->NameHash = AnimSetNameHash("held_by_no_slot.prs");
  AnimSet** tail = &g_AnimSetManager.First;
  while (*tail != nullptr) tail = &(*tail)->Next;
  *tail = copy;
  const auto loaded = [&] {
    for (const AnimSet* s = g_AnimSetManager.First; s != nullptr; s = s->Next)
      if (s == copy) return true;
    return false;
  };
  const ScriptFunctionTable& script = g_ScriptFunctionTable;
  ScriptAnimSet* handle = script.AnimationFind("held_by_no_slot.prs");
  ASSERT_EQ(handle, reinterpret_cast<ScriptAnimSet*>(copy));
  CHLOGrunt* actor = Soldiers(2).front();  // the prisoner, who waits where he stands
  script.GruntPlayScriptedAnimMode(actor->Id, handle, 1);
  ASSERT_EQ(actor->GetAnimObject()->GetChannelSet(0), copy);
  script.AnimationRelease(handle);
  EXPECT_TRUE(loaded()) << "freed under the soldier who plays it";
  // Played by nobody, the release frees it.
  script.GruntPlayScriptedAnimMode(actor->Id, nullptr, 1);
  EXPECT_EQ(actor->movementState, 3) << "without a set the soldier stands again in state 3";
  const auto plays = [&] {
    const CAnimObject* body = actor->GetAnimObject();
    return body->GetChannelSet(0) == copy || body->GetChannelSet(1) == copy;
  };
  for (int frame = 0; frame < 60 && plays(); ++frame) RunFrames(1);
  ASSERT_FALSE(plays()) << "back to his own clips";
  script.AnimationRelease(handle);
  EXPECT_FALSE(loaded());
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(UnitsLevelTest, TheSchedulerCountsTheSoldiersOfOtherSidesNearThePlayersSoldier) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_HLOScheduler, nullptr);
  const std::vector<CHLOGrunt*> squad = Soldiers(0);
  const std::vector<CHLOGrunt*> guards = Soldiers(1);
  const std::vector<CHLOGrunt*> prisoner = Soldiers(2);
  ASSERT_EQ(guards.size(), 8u);
  ASSERT_EQ(prisoner.size(), 2u);  // the prisoner, and the partisan who mans the fixed gun
  CHLOGrunt* player = squad[0];
  const CVector3 at = player->GetPosition();
  auto place = [&](CHLOGrunt* s, float x, float y, float z) {
    s->Instance->SetPosition(CVector3{at.x + x, at.y + y, at.z + z}, false);
  };
  for (std::size_t i = 1; i < squad.size(); ++i) place(squad[i], 100.0f * i, 0, 0);  // the own side: never counted
  place(guards[0], 900, 0, 0);
  place(guards[1], 0, 0, 6990);
  place(guards[2], 0, 600, 6990);  // 7015.8 away
  place(guards[3], -4000, 0, -5000);
  place(guards[4], 20000, 0, 0);
  place(guards[5], 0, 0, -30000);
  place(guards[6], 0, 0, 40000);  // the patrol jeep's driver: far off too
  place(guards[7], 0, 0, 45000);  // the tank's driver likewise
  place(prisoner[0], 500, 0, 500);  // another side: counted
  place(prisoner[1], 0, 0, 50000);  // the fixed gun's partisan: far off
  g_HLOScheduler->Update();
  EXPECT_EQ(g_HLOScheduler->enemiesNearPlayer, 0u) << "no local player has a soldier";
  g_LocalPlayers.Get(0)->Soldier = player;
  g_HLOScheduler->Update();
  EXPECT_EQ(g_HLOScheduler->enemiesNearPlayer, 2u) << "within the first radius of 1000";
  g_HLOScheduler->nearRadius = 7000.0f;  // as the frame sets it
  g_HLOScheduler->Update();
  EXPECT_EQ(g_HLOScheduler->enemiesNearPlayer, 4u);
  g_LocalPlayers.Get(0)->Soldier = nullptr;
}

// Sets the game clock's time (ms), keeping it running.
void SetGameTime(std::uint32_t ms) {
  CTimer::State state;
  g_GameClock->SaveState(&state);
  state.gameTime = ms;
  state.running = 1;
  g_GameClock->RestoreState(state);
}

TEST_F(UnitsLevelTest, CalmSquadSoldiersVaryTheirIdlesEveryTenToFifteenSecondsAfterThirtyCalmSeconds) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* own = Soldiers(0)[0];
  CHLOGrunt* guard = Soldiers(1)[0];
  ASSERT_EQ(own->movementState, MS_STAND);
  ASSERT_TRUE(own->unitFlags & UNITF_HOLDING_FIRE);
  CAnimObject* anim = own->GetAnimObject();
  AnimSet* idle = anim->GetChannelSet(0);
  ASSERT_NE(idle, nullptr);
  std::set<AnimSet*> variations;
  for (int i = 0; i < 4; ++i) variations.insert(GetAnimSlot(kAnimationSets[own->animSet][MA_STANDING_IDLE_VARIATION + i]));
  ASSERT_EQ(variations.count(nullptr), 0u) << "the level fills the variation slots";

  const std::uint32_t t0 = 100000;
  SetGameTime(t0);
  for (CHLOGrunt* s : {own, guard}) s->calmSince = t0 - 30000;
  own->PlayMovementAnim(own->movementState, 0);
  EXPECT_EQ(own->nextCalmVariationTime, 0u) << "calm for exactly 30 s: not yet";
  SetGameTime(t0 + 1);
  own->PlayMovementAnim(own->movementState, 0);
  const std::uint32_t due = own->nextCalmVariationTime;
  EXPECT_GE(due, t0 + 1 + 10000);
  EXPECT_LE(due, t0 + 1 + 15000);
  EXPECT_EQ(anim->GetChannelSet(0), idle) << "the first time only sets the clock";
  SetGameTime(due);
  own->PlayMovementAnim(own->movementState, 0);
  EXPECT_EQ(anim->GetChannelSet(0), idle);
  SetGameTime(due + 1);
  own->PlayMovementAnim(own->movementState, 0);
  EXPECT_EQ(variations.count(anim->GetChannelSet(0)), 1u) << "one of the four variations plays";
  EXPECT_EQ(own->calmVariation, anim->GetChannelSet(0));
  EXPECT_GE(own->nextCalmVariationTime, due + 1 + 10000);
  EXPECT_LE(own->nextCalmVariationTime, due + 1 + 15000);
  // It plays out: asked again, the variation is kept.
  SetGameTime(due + 200);
  own->PlayMovementAnim(own->movementState, 0);
  EXPECT_EQ(own->calmVariation, anim->GetChannelSet(0));
  // A target ends the calm.
  own->currentTarget = guard;
  own->PlayMovementAnim(own->movementState, 0);
  EXPECT_EQ(own->calmSince, due + 200);
  own->currentTarget = nullptr;
  // Guards are not friends: they never vary this way.
  AnimSet* guardIdle = guard->GetAnimObject()->GetChannelSet(0);
  for (std::uint32_t t = t0; t < t0 + 60000; t += 1000) {
    SetGameTime(t);
    guard->PlayMovementAnim(guard->movementState, 0);
  }
  EXPECT_EQ(guard->GetAnimObject()->GetChannelSet(0), guardIdle);
  EXPECT_EQ(guard->nextCalmVariationTime, 0u);
}

TEST_F(UnitsLevelTest, EachRecordsAssetsAreResolvedOncePerLevel) {
  ASSERT_TRUE(loaded_);
  auto* guardKind = static_cast<HumanStats*>(FindStats("EnemyGuard", 1));
  auto* squadKind = static_cast<HumanStats*>(FindStats("SquadRifleman", 1));
  ASSERT_NE(guardKind, nullptr);
  ASSERT_NE(squadKind, nullptr);
  ASSERT_NE(guardKind->Model, nullptr);
  EXPECT_NE(guardKind->SecondModel, nullptr) << "the guard's helmet";
  EXPECT_EQ(squadKind->SecondModel, nullptr) << "no name, nothing resolved and no box";
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  void* model = guardKind->Model;
  // Another guard of the same record resolves nothing again.
  guardKind->SecondModel = reinterpret_cast<void*>(0x1);  // a marker a second resolution would replace
  HLOSpawnRecord r;
  r.Init();
  std::snprintf(r.statsName, sizeof r.statsName, "EnemyGuard");
  std::snprintf(r.objectName, sizeof r.objectName, "GruntBoxMan");
  std::snprintf(r.templateName, sizeof r.templateName, "GruntBoxMan");
  r.templateKind = -1;  // the template's own type: an animated figure
  r.statsTable = 1;
  r.side = 1;
  r.objectFlags = HLOF_ACTIVE;
  CHLO* another = g_HLOManager->CreateObject(r);
  ASSERT_NE(another, nullptr);
  ASSERT_NE(static_cast<CHLOGrunt*>(another)->GetAnimObject(), nullptr);
  EXPECT_NE(static_cast<CHLOGrunt*>(another)->GetAnimObject()->GetChannelSet(0), nullptr) << "made idling";
  EXPECT_EQ(guardKind->SecondModel, reinterpret_cast<void*>(0x1));
  EXPECT_EQ(guardKind->Model, model);
  // A new level starts from nothing.
  ClearResolvedAssets();
  EXPECT_EQ(guardKind->Model, nullptr);
  EXPECT_EQ(guardKind->SecondModel, nullptr);
  CHLO* third = g_HLOManager->CreateObject(r);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(guardKind->Model, model) << "the same template of this level";
  EXPECT_NE(guardKind->SecondModel, nullptr);
  EXPECT_NE(guardKind->SecondModel, reinterpret_cast<void*>(0x1));
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The level-start clear leaves no record that an object of the last level
// bound holding that level's models and textures, whatever its table: each
// kind of record the level places is checked, the movers' target records
// among them.
TEST_F(UnitsLevelTest, ALevelStartForgetsTheAssetsOfEveryRecordTheLastLevelBound) {
  ASSERT_TRUE(loaded_);
  struct Bound {
    const char* name;
    void* const* model;
    void* const* texture;
  };
  std::vector<Bound> bound;
  std::set<std::uint32_t> kinds;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int kind = HLO_VEHICLE; kind <= HLO_CORPSE; ++kind)
      for (CHLO* list : {g_HLOManager->FirstActive(side, kind), g_HLOManager->FirstInactive(side, kind)})
        for (CHLO* o = list; o != nullptr; o = o->Next) {
          auto* stats = const_cast<void*>(o->Stats);
          if (stats == nullptr) continue;
          const std::uint32_t statsKind = *static_cast<const std::uint32_t*>(stats);
          Bound b{nullptr, nullptr, nullptr};
          if (statsKind == STATS_HUMAN) {
            auto* r = static_cast<HumanStats*>(stats);
            b = {r->Name, &r->Model, &r->Texture};
          } else if (statsKind == STATS_WEAPON) {
            auto* r = static_cast<WeaponStats*>(stats);
            b = {r->Name, &r->Model, &r->Texture};
          } else if (statsKind == STATS_BUILDING || statsKind == STATS_FEATURE || statsKind == STATS_DOOR ||
                     statsKind == STATS_TARGET) {
            auto* r = static_cast<WorldObjectStatsHead*>(stats);
            b = {r->Name, &r->Model, &r->Texture};
          } else if (IsItemStatsKind(statsKind)) {
            auto* r = static_cast<InventoryStats*>(stats);
            b = {r->Name, &r->Model, &r->Texture};
          } else {
            continue;
          }
          if (*b.model == nullptr) continue;
          bound.push_back(b);
          kinds.insert(statsKind);
        }
  EXPECT_TRUE(kinds.count(STATS_TARGET)) << "the level places a mover whose target record binds a model";
  EXPECT_TRUE(kinds.count(STATS_HUMAN));
  ClearResolvedAssets();
  for (const Bound& b : bound) {
    EXPECT_EQ(*b.model, nullptr) << b.name << " keeps the last level's model";
    EXPECT_EQ(*b.texture, nullptr) << b.name << " keeps the last level's texture";
  }
}

// Each weapon's model casts the shadow model of its class: the binding hangs
// that model on the weapon's own.
TEST_F(UnitsLevelTest, AWeaponsModelCastsTheShadowModelOfItsClass) {
  ASSERT_TRUE(loaded_);
  int checked = 0;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* list : {g_HLOManager->FirstActive(side, HLO_WEAPON), g_HLOManager->FirstInactive(side, HLO_WEAPON)})
      for (CHLO* o = list; o != nullptr; o = o->Next) {
        if (o->Stats == nullptr || *static_cast<const std::uint32_t*>(o->Stats) != STATS_WEAPON) continue;
        const auto* weapon = static_cast<const WeaponStats*>(o->Stats);
        if (weapon->Model == nullptr || weapon->Shadow.Name[0] == 0) continue;
        ASSERT_NE(weapon->Shadow.Object, nullptr) << weapon->Shadow.Name;
        EXPECT_EQ(static_cast<const CEnvObject*>(weapon->Model)->ShadowTemplate, weapon->Shadow.Object)
            << weapon->Name << " should cast " << weapon->Shadow.Name;
        ++checked;
      }
  EXPECT_GT(checked, 0) << "the level places no weapon with a model and a class shadow";
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

}  // namespace

// A crate's sides are nodes of their own: a sphere swept through the world
// meets them where the crate stands, even before anything has drawn or
// animated it (its node matrices were then left at the world's origin,
// where an unseen crate stopped a walking soldier).
TEST_F(UnitsLevelTest, ASweptSphereMeetsACratesSidesWhereItStandsAndNotAtTheWorldsOrigin) {
  ASSERT_TRUE(loaded_);
  CEnvInstance* crate = g_Environment->FindInstanceByName("CrateA");
  ASSERT_NE(crate, nullptr);
  CEnvInstance* ground = g_Environment->FindInstanceByName("Ground");
  struct Case {
    CVector3 from, move;
    bool meetsTheCrate;
  };
  // CrateA stands at (-200, -300), met from the north and the west (CrateB
  // stands south of it); the origin holds nothing at body height.
  for (const Case& c : {Case{{-10.0f, 55.0f, -100.0f}, {0.0f, 0.0f, 100.0f}, false},
                        Case{{-200.0f, 40.0f, -150.0f}, {0.0f, 0.0f, -200.0f}, true},
                        Case{{-350.0f, 40.0f, -300.0f}, {200.0f, 0.0f, 0.0f}, true}}) {
    SCOPED_TRACE(c.from.x);
    CSphere sphere;
    sphere.Set(c.from, 35.0f);
    WorldHit hit{};
    const int met = g_Environment->SweepSphere(ground, sphere, c.move, &hit, 0);
    EXPECT_EQ(met != 0 && hit.Instance == crate, c.meetsTheCrate);
    if (c.meetsTheCrate && met != 0) {
      // Within the crate's half-diagonal (57) and the sphere's radius of its place.
      EXPECT_LT(std::hypot(hit.WorldPoint.x + 200.0f, hit.WorldPoint.z + 300.0f), 57.0f + 35.0f);
    }
  }
}
