// The units level's other vehicles on the east of the field, loaded as the
// program loads the level: the tank rolls its track with the guard who
// drives it, a squad soldier boards the empty boat and gets out again, the
// goat stands and walks on its own skeleton, and a helicopter stirs up the
// dust below it.  They
// wait inactive for the mission; each test wakes what it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "shell/stats/stats_names.h"
#include "units/base/anim_slot_ids.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/damage/body_hits.h"
#include "units/items/weapon.h"
#include "units/round_end.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "units/vehicle/vehicle.h"
#include "units_level_vehicle_ids.h"
#include "units/vehicle/vehicle_states.h"
#include "vehicle_event_recorder.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_set.h"
#include "world/dynamics/drive_dynamics.h"
#include "world/dynamics/dynamics_world.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "scene/vertex_anim/vertex_anim.h"
#include "scene/vertex_anim/vertex_anim_mesh.h"
#include "world/dynamics/tank_dynamics.h"
#include "world/effects/effect_pool.h"
#include "world/effects/explosions.h"
#include "world/environment/environment.h"
#include "world/effects/particle_emitters.h"
#include "world/effects/particle_pool.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/objects/hlo_world.h"

namespace vehicle_field_test {

using vehicle_tests::kBoatId;
using vehicle_tests::kGoatId;
using vehicle_tests::kGunId;
using vehicle_tests::kGunnerId;
using vehicle_tests::kTankDriverId;
using vehicle_tests::kTankId;

using vehicle_tests::Count;
using vehicle_tests::Raised;
using vehicle_tests::g_raised;

float Flat(const CVector3& a, const CVector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The distance from a point to the nearest leg of a road (flat).
float DistanceToRoad(const CVector3& p, const std::vector<CVector3>& road) {
  float best = 1e30f;
  for (std::size_t i = 0; i + 1 < road.size(); ++i) {
    const CVector3& a = road[i];
    const CVector3& b = road[i + 1];
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float length2 = dx * dx + dz * dz;
    float t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz)));
  }
  return best;
}

class VehicleFieldTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    vehicle_tests::ResetRecorder();
    UnitsLevelTest::SetUp();
    SetUnitEventHandler(vehicle_tests::RecordingPlugin);
    SetProjectileBodyHits(true);  // as the frame's projectile step does
  }
  void TearDown() override {
    SetProjectileBodyHits(false);
    SetUnitEventHandler(nullptr);
    UnitsLevelTest::TearDown();
  }
  // A helicopter of the demo's kind made active at a point (null when the
  // factory refuses it).
  static CHLOVehicle* MakeHelicopter(const char* name, const CVector3& at) {
    HLOSpawnRecord r;
    r.Init();
    std::snprintf(r.statsName, sizeof r.statsName, "UnitsHeli");
    std::snprintf(r.objectName, sizeof r.objectName, "%s", name);
    std::snprintf(r.templateName, sizeof r.templateName, "Heli01");
    r.templateKind = -1;
    r.statsTable = 2;
    r.side = 3;
    r.position = at;
    r.objectFlags = HLOF_ACTIVE;
    r.id = g_HLOManager->NextFreeId();
    CHLOVehicle* heli = AsVehicle(g_HLOManager->CreateObject(r));
    if (heli != nullptr) g_HLOManager->ActivateObject(heli);
    return heli;
  }
  // The level's helicopter (136), woken and run five frames (null when the
  // level has none).
  CHLOVehicle* WokenLevelHelicopter() {
    CHLOVehicle* heli = AsVehicle(Object(136));
    if (heli == nullptr) return nullptr;
    Wake({136});
    RunFrames(5);
    return heli;
  }
  // Particles alive of one type.
  static int AliveParticles(std::uint32_t type) {
    int count = 0;
    for (int i = 0; i < g_ParticlePool->GetCapacity(); ++i) {
      const CParticle* p = g_ParticlePool->GetParticle(i);
      if (p->State == PARTICLE_ALIVE && p->Type == type) ++count;
    }
    return count;
  }
};

TEST_F(VehicleFieldTest, TheFieldsVehiclesAndTheirCrewsWaitInactive) {
  ASSERT_TRUE(loaded_);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  for (int id : {kTankDriverId, kGunnerId, kTankId, kGunId, kBoatId, kGoatId}) {
    SCOPED_TRACE(id);
    CHLO* o = Object(id);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Flags & HLOF_ACTIVE, 0u);
  }
  for (int id : {kTankId, kGunId, kBoatId}) ASSERT_NE(AsVehicle(Object(id)), nullptr) << id;
  EXPECT_EQ(AsVehicle(Object(kTankId))->Propulsion(), PROPULSION_TRACKS);
  EXPECT_EQ(AsVehicle(Object(kGunId))->Propulsion(), PROPULSION_NONE);
  EXPECT_EQ(AsVehicle(Object(kBoatId))->Propulsion(), PROPULSION_AMPHIBIOUS);
  // Nobody boards before the vehicles are woken.
  RunFrames(30);
  EXPECT_EQ(Count(26), 0);
  EXPECT_EQ(Soldier(kTankDriverId)->vehicle, nullptr);
}

TEST_F(VehicleFieldTest, TheGuardBoardsTheTankAndItRollsItsTrackUnderTankDynamics) {
  ASSERT_TRUE(loaded_);
  Wake({kTankDriverId, kTankId});
  RunFrames(1);
  CHLOVehicle* tank = AsVehicle(Object(kTankId));
  CHLOGrunt* driver = Soldier(kTankDriverId);
  ASSERT_NE(tank, nullptr);
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(tank->tank, nullptr) << "the tank rolls under its tank dynamics";
  ASSERT_EQ(driver->vehicle, tank);
  int seat = -1;
  EXPECT_EQ(tank->GetCrewRole(driver, &seat), CREW_DRIVER);
  EXPECT_EQ(seat, 0);
  EXPECT_EQ(Count(27), 1);
  // The track: from where the tank stands to its first waypoint, then round
  // the square.
  const int first = tank->waypoint;
  ASSERT_GE(first, 0);
  std::vector<CVector3> road{tank->VehiclePosition()};
  std::vector<int> order;
  for (int w = first; order.size() < 5; w = g_EnvWaypoints->GetNext(w)) {
    ASSERT_GE(w, 0);
    order.push_back(w);
    road.push_back(g_EnvWaypoints->GetWaypointPosition(w));
  }
  ASSERT_EQ(order.back(), first) << "the track closes after four waypoints";
  // The tank's own waypoint events (event 8: the vehicle, the waypoint).
  auto reachedByTank = [] {
    std::vector<int> out;
    for (const Raised& r : g_raised)
      if (r.code == 8 && r.words.size() >= 2 && r.words[0] == static_cast<std::uint32_t>(kTankId))
        out.push_back(static_cast<int>(r.words[1]));
    return out;
  };
  // Positions every 100 ms until the tank has reached the track's first two
  // waypoints (up its first leg, then along the square's west side).
  for (int sample = 0; sample < 1500 && reachedByTank().size() < 2; ++sample) {
    RunFrames(3);
    const CVector3 p = tank->VehiclePosition();
    ASSERT_LT(DistanceToRoad(p, road), 300.0f) << "sample " << sample << " at " << p.x << ", " << p.z;
  }
  const std::vector<int> reached = reachedByTank();
  ASSERT_EQ(reached.size(), 2u) << "the tank reached two waypoints in time";
  EXPECT_EQ(reached, std::vector<int>(order.begin(), order.begin() + 2));
  EXPECT_GT(tank->VehiclePosition().z, road[2].z - 200.0f) << "up the square's west side";
  EXPECT_GT(tank->health, 0.0f);
}

// The tank's two tracks are the vehicle's two extra body instances, made
// from the models its dynamics data names and run by its tank dynamics:
// while its guard drives it they ride with the hull and their links run by
// how far each track has gone (a link pitch, the data's cycle length, every
// cycle of the model's frames); once it stops following its track and
// stands, so do their links.
TEST_F(VehicleFieldTest, TheTanksTracksRideWithTheHullAndTheirLinksRunOnlyWhileItDrives) {
  ASSERT_TRUE(loaded_);
  Wake({kTankDriverId, kTankId});
  RunFrames(1);
  CHLOVehicle* tank = AsVehicle(Object(kTankId));
  ASSERT_NE(tank, nullptr);
  ASSERT_NE(tank->tank, nullptr);
  ASSERT_EQ(Soldier(kTankDriverId)->vehicle, tank);
  ASSERT_EQ(tank->extraInstanceCount, 2);
  const char* models[2] = {"Tank01_TrackLeft", "Tank01_TrackRight"};
  CEnvInstance* tracks[2] = {tank->extraInstances[0], tank->extraInstances[1]};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(models[k]);
    ASSERT_NE(tracks[k], nullptr);
    EXPECT_EQ(tank->tank->Tracks[k], tracks[k]) << "the dynamics run the vehicle's extra instances";
    ASSERT_NE(tracks[k]->Template, nullptr);
    EXPECT_EQ(tracks[k]->Template, g_Environment->FindObjectByName(models[k])) << "the model the data names";
    EXPECT_FALSE(tracks[k]->SetCollidable(false, false)) << "never collided with: the hull's box stands for it";
    ASSERT_EQ(tracks[k]->Template->TemplateKind, OTYPE_VERTEXANIM);
    EXPECT_GT(tracks[k]->GetVertexAnimFrameCount(), 1);
  }
  // The data's cycle length is the models' link pitch: a bottom-run link
  // moves on by a pitch over the frames.
  const int frames = tracks[0]->GetVertexAnimFrameCount();
  auto* anim = static_cast<CVertexAnim*>(tracks[0]->Template->OtherMesh);
  ASSERT_NE(anim, nullptr);
  float pitch = 0.0f;
  for (CVertexAnimMesh* mesh = anim->Meshes; mesh != nullptr && pitch == 0.0f; mesh = mesh->Next) {
    mesh->Interpolate(0.0f);
    const std::vector<RenderVertex> at0 = mesh->Work;
    mesh->Interpolate(1.0f);
    for (std::size_t i = 0; i < at0.size() && pitch == 0.0f; ++i)
      if (std::fabs(at0[i].y) < 1e-3f && std::fabs(mesh->Work[i].y) < 1e-3f && std::fabs(at0[i].z) < 100.0f)
        pitch = std::fabs(mesh->Work[i].z - at0[i].z) * static_cast<float>(frames);
  }
  EXPECT_NEAR(pitch, tank->tank->TrackCycleLength, 0.05f);

  auto hullAt = [&] {
    CVector3 p;
    tank->Instance->GetPosition(&p);
    return p;
  };
  auto expectOnHull = [&](const char* when) {
    const CVector3 h = hullAt();
    for (CEnvInstance* t : tracks) {
      CVector3 p;
      t->GetPosition(&p);
      EXPECT_LT(std::hypot(p.x - h.x, p.y - h.y, p.z - h.z), 1.0f) << when;
    }
  };

  // Its guard drives it up its first leg.
  float run[2] = {};  // frames each track's links have run, unwrapped
  float last[2] = {tracks[0]->GetVertexAnimFrame(), tracks[1]->GetVertexAnimFrame()};
  float travelled = 0.0f;
  CVector3 before = hullAt();
  for (int frame = 0; frame < 900 && travelled < 600.0f; ++frame) {
    RunFrames(1);
    for (int k = 0; k < 2; ++k) {
      const float now = tracks[k]->GetVertexAnimFrame();
      EXPECT_GE(now, 0.0f);
      EXPECT_LT(now, static_cast<float>(frames));
      float step = now - last[k];
      if (step > frames * 0.5f) step -= static_cast<float>(frames);
      if (step < -frames * 0.5f) step += static_cast<float>(frames);
      run[k] += step;
      last[k] = now;
    }
    const CVector3 h = hullAt();
    travelled += std::hypot(h.x - before.x, h.z - before.z);
    before = h;
    if (frame % 30 == 0) expectOnHull("driving");
  }
  ASSERT_GE(travelled, 600.0f) << "the tank drove off";
  // Turns on the spot cancel out; on the whole both tracks ran forwards
  // about as far as the hull went.
  const float distance = (run[0] + run[1]) * 0.5f * tank->tank->TrackCycleLength / static_cast<float>(frames);
  EXPECT_GT(run[0], 0.0f);
  EXPECT_GT(run[1], 0.0f);
  EXPECT_NEAR(distance, travelled, travelled * 0.35f);
  expectOnHull("driven");

  // It stops following its track: once it stands, the links stand too.
  tank->StopFollowingWaypoints(false);
  RunFrames(180);
  const CVector3 stopped = hullAt();
  const float standing[2] = {tracks[0]->GetVertexAnimFrame(), tracks[1]->GetVertexAnimFrame()};
  RunFrames(60);
  const CVector3 still = hullAt();
  EXPECT_LT(std::hypot(still.x - stopped.x, still.z - stopped.z), 1.0f) << "the tank stands";
  for (int k = 0; k < 2; ++k) EXPECT_EQ(tracks[k]->GetVertexAnimFrame(), standing[k]) << models[k];
  expectOnHull("standing");
}

TEST_F(VehicleFieldTest, ASquadSoldierBoardsTheEmptyBoatAndGetsOutBesideIt) {
  ASSERT_TRUE(loaded_);
  Wake({kBoatId});
  RunFrames(1);
  CHLOVehicle* boat = AsVehicle(Object(kBoatId));
  ASSERT_NE(boat, nullptr);
  EXPECT_EQ(boat->CrewCount(), 6);
  // A squad soldier in front of the boat's side, facing it.
  CHLOGrunt* s = Soldiers(0).front();
  const CVector3 at = boat->VehiclePosition();
  s->Instance->SetPosition(CVector3{at.x, at.y, at.z - 250.0f}, true);
  s->CHLO::SetRotation({0.0f, 0.0f, 0.0f});
  int role = -1, seat = -1;
  CHLOVehicle* found = s->FindVehicleToBoard(&role, &seat);
  ASSERT_EQ(found, boat) << "the boat is the vehicle in reach";
  ASSERT_EQ(s->EnterVehicle(boat, role, seat, false), 1);
  EXPECT_EQ(Count(26), 1);
  EXPECT_EQ(Count(27), 1);
  EXPECT_EQ(s->vehicle, boat);
  EXPECT_EQ(boat->GetCrewRole(s, &seat), CREW_DRIVER);
  EXPECT_EQ(seat, 0);
  RunFrames(15);
  ASSERT_EQ(s->ExitVehicle(true, false), 1);
  EXPECT_EQ(Count(28), 1);
  EXPECT_EQ(s->vehicle, nullptr);
  EXPECT_EQ(boat->GetCrewRole(s, &seat), CREW_NOT_ABOARD);
  EXPECT_GT(Flat(s->GetPosition(), boat->VehiclePosition()), 150.0f) << "clear of the hull";
  EXPECT_LT(std::fabs(s->GetPosition().y), 5.0f) << "on the ground";
}

// A squad in the boat: a follower riding with its leader stays aboard; once
// the leader is out, the follower gets out to follow him; a member aboard
// is not called out of it when another takes the squad's lead, and one
// taken on as follower from another vehicle leaves that vehicle first.
TEST_F(VehicleFieldTest, AFollowerRidesWithItsLeaderAndLeavesAVehicleItsLeaderIsNotIn) {
  ASSERT_TRUE(loaded_);
  Wake({kBoatId});
  RunFrames(1);
  CHLOVehicle* boat = AsVehicle(Object(kBoatId));
  ASSERT_NE(boat, nullptr);
  const std::vector<CHLOGrunt*> squad = Soldiers(0);
  ASSERT_GE(squad.size(), 3u);
  CHLOGrunt* leader = squad[0];
  CHLOGrunt* follower = squad[1];
  CHLOGrunt* other = squad[2];
  const CVector3 at = boat->VehiclePosition();
  auto board = [&](CHLOGrunt* s, float dx) {
    s->Instance->SetPosition(CVector3{at.x + dx, at.y, at.z - 250.0f}, true);
    int role = -1, seat = -1;
    return boat->FindAnySeat(s, &role, &seat) && s->EnterVehicle(boat, role, seat, false) == 1;
  };
  ASSERT_TRUE(board(leader, 0.0f));
  ASSERT_TRUE(board(follower, 60.0f));
  leader->AddFollower(follower, 0);
  ASSERT_EQ(follower->leader, leader);
  ASSERT_EQ(follower->order, FOLLOW_LEADER);
  RunFrames(30);
  EXPECT_EQ(follower->vehicle, boat) << "riding with its leader it stays aboard";
  EXPECT_EQ(Count(28), 0);

  // Another member on foot takes the squad's lead: those aboard keep their seats.
  other->Instance->SetPosition(CVector3{at.x + 600.0f, at.y, at.z - 600.0f}, true);
  other->TakeSquadLead();
  RunFrames(5);
  EXPECT_EQ(leader->vehicle, boat);
  EXPECT_EQ(follower->vehicle, boat);
  EXPECT_NE(leader->leader, other);
  EXPECT_EQ(Count(28), 0);

  // The leader gets out: his follower, left in a vehicle he is not in, follows him out.
  ASSERT_EQ(leader->ExitVehicle(true, false), 1);
  RunFrames(30);
  EXPECT_EQ(follower->vehicle, nullptr) << "out of the boat to follow its leader";
  EXPECT_EQ(Count(28), 2);

  // Taken on as follower by a leader on foot, a rider leaves the boat at once.
  leader->DismissFollower(follower, 0);
  RunFrames(30);
  ASSERT_TRUE(board(follower, 60.0f));
  const int outBefore = Count(28);
  other->AddFollower(follower, 0);
  EXPECT_EQ(follower->vehicle, nullptr);
  EXPECT_EQ(follower->leader, other);
  EXPECT_EQ(Count(28), outBefore + 1);
}

// The goat's body is its own model on its own skeleton: its clips fit it,
// it stands and then walks off as its states say, without physics.
TEST_F(VehicleFieldTest, TheGoatStandsAndWalksOnItsOwnSkeleton) {
  ASSERT_TRUE(loaded_);
  Wake({kGoatId});
  RunFrames(2);
  CHLOVehicle* goat = AsVehicle(Object(kGoatId));
  ASSERT_NE(goat, nullptr);
  ASSERT_TRUE(goat->IsGoat());
  auto* anim = dynamic_cast<CAnimObject*>(goat->Instance);
  ASSERT_NE(anim, nullptr) << "the goat's model is skinned";
  for (int slot : {ANIM_GOAT_STANDING, ANIM_GOAT_GRAZING, ANIM_GOAT_WALK, ANIM_GOAT_DEATH}) {
    SCOPED_TRACE(slot);
    AnimSet* set = GetAnimSlot(slot);
    ASSERT_NE(set, nullptr) << "the level registers the goat's clips";
    EXPECT_EQ(set->TrackCount, anim->GetNodeCount()) << "a clip for the goat's own skeleton";
  }
  EXPECT_EQ(goat->GetState(), VS_GOAT_STANDING);
  EXPECT_EQ(anim->GetChannelSet(0), GetAnimSlot(ANIM_GOAT_STANDING));
  EXPECT_EQ(goat->car, nullptr);
  EXPECT_EQ(goat->tank, nullptr);
  // Restless after a while: it walks (the walking clip plays).
  bool walked = false;
  for (int frame = 0; frame < 600 && !walked; ++frame) {
    RunFrames(1);
    walked = goat->GetState() == VS_GOAT_WALKING && anim->GetChannelSet(0) == GetAnimSlot(ANIM_GOAT_WALK);
  }
  EXPECT_TRUE(walked) << "the goat set off within 20 s";
}

// The goat's body takes part in no line or collision test, but rounds
// strike it: a rifleman 3 m off, his rifle raised onto the middle of the
// goat's body, hits it, and the goat is hurt by him.
TEST_F(VehicleFieldTest, ARoundStrikesTheGoatThatOtherTestsPassThrough) {
  ASSERT_TRUE(loaded_);
  Wake({kGoatId});
  RunFrames(1);
  CHLOVehicle* goat = AsVehicle(Object(kGoatId));
  ASSERT_NE(goat, nullptr);
  ASSERT_TRUE(goat->IsGoat());
  ASSERT_NE(goat->Instance, nullptr);
  ASSERT_NE(goat->Instance->Flags & INSTF_NOT_COLLIDABLE, 0u) << "the goat is in no collision test";
  ASSERT_NE(goat->Instance->Template, nullptr);
  CHLOGrunt* rifleman = Soldiers(0).at(0);
  CWeapon* rifle = rifleman->FindWeaponOfClass(WEAPON_ASSAULT_RIFLE);
  ASSERT_NE(rifle, nullptr);
  // Only the rifleman and the goat: nobody else crosses the line of fire.
  for (CHLOGrunt* s : Soldiers())
    if (s != rifleman) s->SetActive(0);
  const EnvBounds& box = goat->Instance->Template->GetBounds();
  const CVector3 local{(box.Min.x + box.Max.x) * 0.5f, (box.Min.y + box.Max.y) * 0.5f,
                       (box.Min.z + box.Max.z) * 0.5f};
  CVector3 middle{};
  goat->Instance->GetWorldMatrix().TransformPoint(local, &middle);
  // The line from 3 m west of the goat's middle meets only the goat: no
  // ground or other body within it.  His aim (his heading and his look) is
  // turned from his hand onto the goat's middle.
  Put(rifleman, middle.x - 300.0f, middle.z, 90.0f);
  RunFrames(1);
  CVector3 hand{};
  ASSERT_EQ(rifleman->GetJointPoint(JOINT_R_HAND, &hand), 1);
  CVector3 facing{};
  rifleman->GetRotation(facing);
  const float look =
      std::atan2(hand.y - middle.y, std::hypot(middle.x - hand.x, middle.z - hand.z)) * 180.0f / 3.14159265f;
  const float toward = std::atan2(middle.x - hand.x, middle.z - hand.z) * 180.0f / 3.14159265f;
  rifleman->headRotationOffset = CVector3{look - facing.x, toward - facing.y, 0.0f};
  const float health = goat->health;
  ASSERT_GT(health, 0.0f);
  vehicle_tests::ResetRecorder();
  g_roundEnd = RoundEnd{};
  CEffectInstance* round = rifle->TraceShot(rifleman, nullptr, false);
  ASSERT_NE(round, nullptr);
  g_roundImpact = round->OnFinish;
  round->OnFinish = NoteRoundEnd;
  for (int f = 0; f < 30 && !g_roundEnd.ended; ++f) RunFrames(1);
  g_roundImpact = nullptr;
  ASSERT_TRUE(g_roundEnd.ended) << "the round flew out";
  ASSERT_TRUE(g_roundEnd.struck);
  EXPECT_LT(std::hypot(g_roundEnd.point.x - middle.x, g_roundEnd.point.z - middle.z), 100.0f)
      << "it stopped at (" << g_roundEnd.point.x << ", " << g_roundEnd.point.y << ", " << g_roundEnd.point.z
      << "), not on the goat";
  bool hitByHim = false;
  for (const Raised& r : g_raised)
    hitByHim = hitByHim || (r.code == 31 && r.words.size() >= 2 && r.words[0] == static_cast<std::uint32_t>(kGoatId) &&
                            r.words[1] == static_cast<std::uint32_t>(rifleman->Id));
  EXPECT_TRUE(hitByHim) << "the goat was hit by the rifleman";
  EXPECT_LT(goat->health, health) << "the goat was hurt";
  // Outside the projectiles' step nothing meets it.
  EXPECT_NE(goat->Instance->Flags & INSTF_NOT_COLLIDABLE, 0u);
}

// A blast reaches the goat as it reaches every vehicle: a grenade's worth
// set off beside it by a squad soldier hurts it, and one strong enough kills
// it (it goes into its dying state, raising the vehicle's death event).
TEST_F(VehicleFieldTest, ABlastBesideTheGoatHurtsItAndAStrongOneKillsIt) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_Explosions, nullptr);
  Wake({kGoatId});
  RunFrames(1);
  CHLOVehicle* goat = AsVehicle(Object(kGoatId));
  ASSERT_NE(goat, nullptr);
  CHLOGrunt* thrower = Soldiers(0).at(0);
  const float health = goat->health;
  ASSERT_GT(health, 0.0f);
  const struct {
    const char* what;
    float power;
    bool dies;
  } cases[] = {{"a weak blast", health * 0.5f, false}, {"a strong blast", health * 20.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vehicle_tests::ResetRecorder();
    const float before = goat->health;
    const CVector3 at = goat->VehiclePosition();
    g_Explosions->Create(CVector3{at.x + 50.0f, at.y + 30.0f, at.z}, nullptr, 300.0f, c.power, thrower, 0,
                         BLAST_DAMAGING | BLAST_HITS_OBJECTS, nullptr);
    RunFrames(10);
    EXPECT_LT(goat->health, before) << "the blast reached the goat";
    EXPECT_EQ(goat->health <= 0.0f, c.dies);
    EXPECT_EQ(Count(6) > 0, c.dies) << "the vehicle's death event";
    if (c.dies) {
      EXPECT_TRUE(goat->GetState() == VS_GOAT_DYING || goat->GetState() == VS_GOAT_DEAD);
    }
  }
}

// A helicopter sent to a waypoint behind it, held there for a second first,
// hangs still while held; then it turns round to the waypoint under its
// drive dynamics (not flying on along its heading), keeps 300 above the
// ground there rather than coming down to the waypoint on the ground, and
// gets there: its last waypoint, so it stops following.  The level's own
// helicopter does as one made in play, and the body drawn never turns
// about from one frame to the next.
TEST_F(VehicleFieldTest, AHelicopterTurnsRoundToAWaypointBehindItAndReachesIt300AboveTheGround) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_EnvWaypoints, nullptr);
  const CVector3 start{2000.0f, 600.0f, 5000.0f};
  const CVector3 mark{2000.0f, 0.0f, 2000.0f};  // 3 km south, on the ground
  const int w = g_EnvWaypoints->Add(mark, nullptr);
  ASSERT_GE(w, 0);
  // The yaw of the body as drawn (its world matrix's forward axis).
  auto drawnYaw = [](const CHLOVehicle* heli) {
    const CMatrix& m = heli->Instance->GetWorldMatrix();
    return std::atan2(m.m[2][0], m.m[2][2]) * 57.29578f;
  };
  auto turn = [](float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); };
  const struct Case {
    const char* what;
    bool levels;
  } cases[] = {{"the level's own", true}, {"made in play", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOVehicle* heli = nullptr;
    if (c.levels) {
      constexpr int kHeliId = 136;
      heli = AsVehicle(Object(kHeliId));
      ASSERT_NE(heli, nullptr);
      Wake({kHeliId});
      RunFrames(1);
      ASSERT_NE(heli->drive, nullptr);
      // Lifted off its pad to the start, facing north.
      heli->drive->SetPosition(start);
      heli->drive->SetAngles(CVector3{0.0f, 0.0f, 0.0f});
      heli->SetPlacement(start, 0.0f);
    } else {
      heli = MakeHelicopter("Heli02", start);
      ASSERT_NE(heli, nullptr);
    }
    RunFrames(1);
    ASSERT_NE(heli->drive, nullptr);
    // (Give or take the wobble of a hover under way: up to 2 degrees.)
    ASSERT_LT(std::fabs(std::remainder(heli->Heading(), 360.0f)), 2.5f) << "starts facing north";
    heli->waypoint = w;
    heli->followingWaypoints = 1;
    heli->destinationMode = 1;
    heli->destination = mark;
    // Held for a second first: it hangs where it is, facing as it was (give
    // or take its hover's wobble).
    heli->holdUntil = UnitGameTime() + 1000;
    RunFrames(25);
    EXPECT_LT(std::fabs(std::remainder(heli->Heading(), 360.0f)), 5.0f) << "turned while held";
    const CVector3 held = heli->VehiclePosition();
    EXPECT_LT(std::hypot(held.x - start.x, held.z - start.z), 30.0f) << "moved while held";
    EXPECT_NEAR(held.y, start.y, 40.0f) << "rose or sank while held";
    RunFrames(6);
    float nearest = 1e9f;
    int turnedAt = -1;
    bool stopped = false;
    float worstStep = 0.0f;
    float lastDrawn = drawnYaw(heli);
    for (int frame = 0; frame < 450 && !stopped; ++frame) {  // 15 s
      RunFrames(1);
      const CVector3 at = heli->VehiclePosition();
      nearest = std::min(nearest, std::hypot(at.x - mark.x, at.z - mark.z));
      if (turnedAt < 0 && std::fabs(std::remainder(heli->Heading() - 180.0f, 360.0f)) < 10.0f) turnedAt = frame;
      if (frame == 0) {
        EXPECT_NEAR(heli->destination.y, mark.y + 300.0f, 1.0f) << "not raised 300 above the ground";
      }
      const float drawn = drawnYaw(heli);
      worstStep = std::max(worstStep, turn(drawn, lastDrawn));
      lastDrawn = drawn;
      stopped = heli->followingWaypoints == 0;
    }
    EXPECT_GE(turnedAt, 0) << "never turned round, heading " << heli->Heading();
    EXPECT_LT(turnedAt, 120) << "took more than 4 s to turn round";
    EXPECT_TRUE(stopped) << "did not get there in 15 s: came within " << nearest;
    EXPECT_LT(nearest, 200.0f);
    EXPECT_GT(heli->VehiclePosition().y, mark.y + 100.0f) << "came down to the waypoint on the ground";
    EXPECT_LT(worstStep, 10.0f) << "the body drawn turned by this much in one frame";
    if (!c.levels) g_HLOManager->DeleteObject(heli);
  }
}

// A helicopter turning round towards a waypoint behind it that is told to
// stop following waypoints stops turning: it hangs facing where it faced
// (give or take its hover's wobble), rather than spinning in place.
TEST_F(VehicleFieldTest, AHelicopterThatStopsFollowingWaypointsStopsTurning) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_EnvWaypoints, nullptr);
  const CVector3 start{2000.0f, 600.0f, 5000.0f};
  const CVector3 mark{2000.0f, 0.0f, 2000.0f};  // behind it, to the south
  const int w = g_EnvWaypoints->Add(mark, nullptr);
  ASSERT_GE(w, 0);
  constexpr int kHeliId = 136;
  CHLOVehicle* heli = AsVehicle(Object(kHeliId));
  ASSERT_NE(heli, nullptr);
  Wake({kHeliId});
  RunFrames(1);
  ASSERT_NE(heli->drive, nullptr);
  heli->drive->SetPosition(start);
  heli->drive->SetAngles(CVector3{0.0f, 0.0f, 0.0f});
  heli->SetPlacement(start, 0.0f);
  RunFrames(1);
  heli->waypoint = w;
  heli->followingWaypoints = 1;
  heli->destinationMode = 1;
  heli->destination = mark;
  // A second into its turn round.
  RunFrames(30);
  const float turning = heli->Heading();
  ASSERT_GT(std::fabs(std::remainder(turning, 360.0f)), 20.0f) << "it never began to turn";
  heli->StopFollowingWaypoints(false);
  RunFrames(60);
  EXPECT_EQ(heli->followingWaypoints, 0);
  EXPECT_LT(std::fabs(std::remainder(heli->Heading() - turning, 360.0f)), 8.0f)
      << "it went on turning, from " << turning << " to " << heli->Heading();
}

// A helicopter following waypoints that has flown past its waypoint
// (further from the waypoint it left than the leg was long) is there,
// though 500 beyond it; one as far short of it is not yet.
TEST_F(VehicleFieldTest, AHelicopterThatHasFlownPastItsWaypointIsThere) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_EnvWaypoints, nullptr);
  constexpr int kHeliId = 136;
  const CVector3 left{2000.0f, 600.0f, 5000.0f};
  const CVector3 mark{2000.0f, 0.0f, 2000.0f};
  const int from = g_EnvWaypoints->Add(left, nullptr);
  const int to = g_EnvWaypoints->Add(mark, nullptr);
  ASSERT_GE(from, 0);
  ASSERT_GE(to, 0);
  CHLOVehicle* heli = AsVehicle(Object(kHeliId));
  ASSERT_NE(heli, nullptr);
  Wake({kHeliId});
  RunFrames(1);
  ASSERT_NE(heli->drive, nullptr);
  auto place = [&](const CVector3& at) {
    heli->drive->SetPosition(at);
    heli->drive->SetAngles(CVector3{0.0f, 180.0f, 0.0f});
    heli->SetPlacement(at, 180.0f);
  };
  auto arrivals = [&]() {
    int n = 0;
    for (const vehicle_tests::Raised& r : vehicle_tests::g_raised)
      n += r.code == 8 && r.words.size() >= 2 && r.words[0] == static_cast<std::uint32_t>(kHeliId) &&
                   r.words[1] == static_cast<std::uint32_t>(to)
               ? 1
               : 0;
    return n;
  };
  const struct Case {
    const char* what;
    float beyond;  // z of the helicopter from the waypoint's (it flies south, to -z)
    bool there;
  } cases[] = {{"flown 500 past it", -500.0f, true}, {"500 short of it", 500.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // It takes the waypoint where it left the one before.
    place(left);
    RunFrames(1);
    heli->previousWaypoint = from;
    heli->waypoint = to;
    heli->followingWaypoints = 1;
    heli->destinationMode = 1;
    heli->destination = mark;
    heli->holdUntil = 0;
    RunFrames(2);
    ASSERT_EQ(heli->waypoint, to);
    const float keptHeight = heli->destination.y;
    ASSERT_GT(keptHeight, mark.y + 250.0f) << "it keeps its height over the ground at the waypoint";
    vehicle_tests::ResetRecorder();
    place(CVector3{mark.x, keptHeight + 150.0f, mark.z + c.beyond});
    RunFrames(3);
    EXPECT_EQ(arrivals(), c.there ? 1 : 0) << "at (" << heli->VehiclePosition().x << ", " << heli->VehiclePosition().y
                                           << ", " << heli->VehiclePosition().z << ")";
    EXPECT_EQ(heli->followingWaypoints, c.there ? 0 : 1) << "its last waypoint: there, it stops following";
  }
  heli->StopFollowingWaypoints(false);
}

// A helicopter stirs up the dust emitters below it within 30 m (not while a
// cut-scene runs); a deleted helicopter is forgotten by the emitters it
// stirred.
TEST_F(VehicleFieldTest, AHelicopterStirsUpTheDustBelowItWithinReach) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_ParticleEmitters, nullptr);
  const CVector3 hover{3600.0f, 600.0f, 3600.0f};
  auto dust = [](const CVector3& at) {
    ParticleEmitter* e = g_ParticleEmitters->FindFree();
    if (e != nullptr) {
      e->Position = at;
      e->Type = 10;
      e->MinDelay = e->MaxDelay = 0.2f;
    }
    return e;
  };
  ParticleEmitter* under = dust({hover.x + 2000.0f, 0.0f, hover.z});   // 2.1 km off
  ParticleEmitter* beyond = dust({hover.x, 0.0f, hover.z + 3100.0f});  // 3.16 km off
  ParticleEmitter* above = dust({hover.x, 900.0f, hover.z});           // over the helicopter
  ASSERT_NE(under, nullptr);
  ASSERT_NE(beyond, nullptr);
  ASSERT_NE(above, nullptr);
  CHLOVehicle* heli = MakeHelicopter("Heli01", hover);
  ASSERT_NE(heli, nullptr);
  ASSERT_TRUE(heli->IsFlying());
  // Under a cut-scene it stirs nothing.
  SetCutsceneRunning(true);
  RunFrames(15);
  SetCutsceneRunning(false);
  EXPECT_EQ(under->DisturbingObject, nullptr);
  RunFrames(15);
  EXPECT_EQ(under->DisturbingObject, heli);
  EXPECT_FLOAT_EQ(under->DisturbRadius, 3000.0f);
  EXPECT_EQ(beyond->DisturbingObject, nullptr) << "out of reach";
  EXPECT_EQ(above->DisturbingObject, nullptr) << "not below it";
  // Gone: the emitter no longer names it, and goes on running.
  g_HLOManager->DeleteObject(heli);
  EXPECT_EQ(under->DisturbingObject, nullptr);
  RunFrames(10);
  for (ParticleEmitter* e : {under, beyond, above}) e->Flags = 0;
}

// The fixed gun's partisan gunner turns the gun onto a guard who stands in
// its arc (the tank's driver, who has no round to walk), fires, and its
// rounds strike him: the shots leave from the gun's muzzle, credited to the
// gunner.
TEST_F(VehicleFieldTest, TheFixedGunsGunnerTurnsItOnAGuardInItsArcAndFires) {
  ASSERT_TRUE(loaded_);
  // As the units demo sets the sides the partisans are no enemies of the
  // squad; and the squad leaves the guard to the gun.
  SetSidesHostile(0, 2, false);
  SetSidesHostile(0, 1, false);
  Wake({kGunnerId, kGunId, kTankDriverId});
  RunFrames(1);
  CHLOVehicle* gun = AsVehicle(Object(kGunId));
  CHLOGrunt* gunner = Soldier(kGunnerId);
  CHLOGrunt* guard = Soldier(kTankDriverId);
  ASSERT_NE(gun, nullptr);
  ASSERT_NE(gunner, nullptr);
  ASSERT_NE(guard, nullptr);
  ASSERT_EQ(gunner->vehicle, gun);
  int seat = -1;
  EXPECT_EQ(gun->GetCrewRole(gunner, &seat), CREW_GUNNER);
  EXPECT_EQ(seat, 0);
  CWeapon* weapon = gun->GetWeapon(0);
  ASSERT_NE(weapon, nullptr);
  EXPECT_EQ(gunner->GetCurrentItem(), weapon) << "a gunner's current item is its seat's gun";
  EXPECT_TRUE(gunner->IsVehicleGunner());
  // The guard 20 m off, 40 degrees to the gun's right (its heading is 270).
  const CVector3 at = gun->VehiclePosition();
  const float bearing = 310.0f;
  guard->Instance->SetPosition(CVector3{at.x + 2000.0f * std::sin(bearing * 0.0174533f), at.y,
                                        at.z + 2000.0f * std::cos(bearing * 0.0174533f)},
                               true);
  const float before = guard->health;
  const int rounds = weapon->quantity;
  const float yaw0 = gun->GetCurrentAim(0).y;
  bool targeted = false;
  for (int frame = 0; frame < 450 && guard->health >= before; ++frame) {
    RunFrames(1);
    targeted = targeted || gunner->currentTarget == guard;
  }
  EXPECT_TRUE(targeted) << "the gunner took the guard as its target";
  EXPECT_NEAR(gun->GetCurrentAim(0).y, bearing - gun->Heading(), 5.0f) << "from " << yaw0;
  EXPECT_LT(weapon->quantity, rounds) << "the gun fired";
  const std::uint32_t gunId = static_cast<std::uint32_t>(weapon->Id);
  int shots = 0;
  for (const Raised& r : g_raised)
    if (r.code == MEV_SHOT_FIRED && r.words.size() >= 2 && r.words[0] == gunId) {
      ++shots;
      EXPECT_EQ(r.words[1], static_cast<std::uint32_t>(kGunnerId)) << "fired by its gunner";
    }
  EXPECT_GT(shots, 0);
  // The mission's hold gate (event 68) is asked for the gunner with its vehicle.
  bool gated = false;
  for (const Raised& r : g_raised)
    if (r.code == 68 && r.words.size() >= 2 && r.words[0] == static_cast<std::uint32_t>(kGunnerId)) {
      gated = true;
      EXPECT_EQ(r.words[1], static_cast<std::uint32_t>(kGunId));
    }
  EXPECT_TRUE(gated);
  EXPECT_LT(guard->health, before) << "the rounds struck the guard";
  EXPECT_EQ(guard->lastAttacker, gunner);
  // The other gun of the post stays still: nobody mans it.
  EXPECT_EQ(gun->GetCurrentAim(1).y, 0.0f);
}

// The squad's heavy fires its anti-tank launcher at the squad's parked jeep
// from 8 m: the round strikes the jeep, which dies, burns and becomes its
// wreck.
TEST_F(VehicleFieldTest, AnAntiTankRoundSetsAJeepAlightAndLeavesItsWreck) {
  ASSERT_TRUE(loaded_);
  constexpr int kHeavyId = 102;
  constexpr int kParkedJeepId = 131;
  CHLOVehicle* jeep = AsVehicle(Object(kParkedJeepId));
  CHLOGrunt* heavy = Soldier(kHeavyId);
  ASSERT_NE(jeep, nullptr);
  ASSERT_NE(heavy, nullptr);
  CWeapon* law = heavy->FindWeaponOfClass(WEAPON_ANTI_TANK);
  ASSERT_NE(law, nullptr) << "the heavy carries the launcher";
  RunFrames(1);
  const CVector3 at = jeep->VehiclePosition();
  heavy->Instance->SetPosition(CVector3{at.x, at.y, at.z - 800.0f}, true);
  heavy->CHLO::SetRotation({0.0f, 0.0f, 0.0f});
  heavy->SelectItem(law, true);
  RunFrames(1);
  const CEnvObject* intact = jeep->Instance->Template;
  law->PullTrigger(heavy);
  law->Fire(heavy, jeep);
  law->ReleaseTrigger();
  // The round strikes the hull (event 31 names the heavy), the jeep dies
  // (event 6), goes through its dying blasts and becomes its wreck, which
  // burns and smokes.
  // The final explosion throws a cloud of ground debris (particles of type
  // 11) and eight pieces of the jeep's own body (type 14 of its intact
  // model): counted in the frame before it and in its frame.
  struct Debris {
    int cloud = 0, pieces = 0;
  };
  auto countDebris = [&] {
    Debris d;
    for (int i = 0; i < g_ParticlePool->GetCapacity(); ++i) {
      const CParticle* p = g_ParticlePool->GetParticle(i);
      if (p->State != PARTICLE_ALIVE) continue;
      if (p->Type == 11) ++d.cloud;
      if (p->Type == 14 && p->Mesh == intact) ++d.pieces;
    }
    return d;
  };
  bool dying = false;
  Debris before, after;
  for (int frame = 0; frame < 300 && !jeep->wrecked; ++frame) {
    before = countDebris();
    RunFrames(1);
    dying = dying || jeep->IsDying();
  }
  after = countDebris();
  EXPECT_GT(after.cloud, before.cloud) << "the debris cloud";
  EXPECT_EQ(after.pieces - before.pieces, 8) << "the pieces thrown off the body";
  auto raisedFor = [](std::uint32_t code) {
    for (const Raised& r : g_raised)
      if (r.code == code && r.words.size() >= 2 && r.words[0] == static_cast<std::uint32_t>(kParkedJeepId) &&
          r.words[1] == static_cast<std::uint32_t>(kHeavyId))
        return true;
    return false;
  };
  EXPECT_TRUE(raisedFor(31)) << "hit by the heavy";
  EXPECT_TRUE(raisedFor(6)) << "destroyed by the heavy";
  EXPECT_EQ(jeep->health, 0.0f);
  EXPECT_TRUE(dying) << "through its dying phase";
  ASSERT_TRUE(jeep->wrecked);
  EXPECT_NE(jeep->Instance->Template, intact);
  EXPECT_EQ(jeep->Instance->Template, g_Environment->FindObjectByName("Jeep01_Wreck")) << "the wreck swapped in";
  EXPECT_NE(jeep->smokeEmitter, nullptr) << "the wreck's fire";
  EXPECT_NE(jeep->wreckSmokeEmitter, nullptr) << "the wreck's smoke column";
  EXPECT_GE(jeep->blastCount, 2) << "the first blast and the final explosion";
}

// The level's helicopter waits on its pad, crewless (a flying vehicle takes
// no crew, and its stats ask for none: no message), its door gun on its
// mount; woken, its rotors stir up the dust on the pad below it.
TEST_F(VehicleFieldTest, TheLevelsHelicopterStirsUpTheDustOnItsPadOnceAwake) {
  ASSERT_TRUE(loaded_);
  constexpr int kHeliId = 136;
  CHLOVehicle* heli = AsVehicle(Object(kHeliId));
  ASSERT_NE(heli, nullptr);
  EXPECT_EQ(heli->Flags & HLOF_ACTIVE, 0u) << "waits for the mission";
  EXPECT_TRUE(heli->IsFlying());
  EXPECT_EQ(heli->CrewCount(), 0);
  EXPECT_EQ(heli->crew, nullptr);
  ASSERT_NE(heli->GetWeapon(0), nullptr) << "the door gun";
  EXPECT_TRUE(boxes_.empty()) << "no crew message: " << (boxes_.empty() ? "" : boxes_.front());
  // The level's dust: on the pad and under the round.
  ASSERT_NE(g_ParticleEmitters, nullptr);
  std::vector<ParticleEmitter*> dust;
  for (int i = 0; i < g_ParticleEmitters->GetCount(); ++i)
    if (ParticleEmitter* e = g_ParticleEmitters->Get(i); e != nullptr && e->Type == 10 && (e->Flags & PEF_RUNNING))
      dust.push_back(e);
  ASSERT_EQ(dust.size(), 3u);
  const CVector3 pad = heli->VehiclePosition();
  ParticleEmitter* onPad = nullptr;
  for (ParticleEmitter* e : dust)
    if (Flat(e->Position, pad) < 1.0f) onPad = e;
  ASSERT_NE(onPad, nullptr);
  RunFrames(30);
  for (ParticleEmitter* e : dust) EXPECT_EQ(e->DisturbingObject, nullptr) << "asleep, it stirs nothing";
  Wake({kHeliId});
  RunFrames(30);
  EXPECT_NE(heli->drive, nullptr) << "flown by its drive dynamics";
  EXPECT_EQ(onPad->DisturbingObject, heli) << "the dust below it is stirred up";
  EXPECT_FLOAT_EQ(onPad->DisturbRadius, 3000.0f);
  // The dust under the round's far corner lies beyond 30 m: untouched.
  for (ParticleEmitter* e : dust) {
    if (Flat(e->Position, pad) > 3000.0f) {
      EXPECT_EQ(e->DisturbingObject, nullptr);
    }
  }
}

// The helicopter destroyed: at its final explosion its drive dynamics are
// switched off and leave the physics world (the wreck is stepped no more),
// and no debris cloud rises from a flying body, though pieces fly off it.
TEST_F(VehicleFieldTest, ADestroyedHelicoptersDynamicsLeaveThePhysicsWorld) {
  ASSERT_TRUE(loaded_);
  CHLOVehicle* heli = WokenLevelHelicopter();
  ASSERT_NE(heli, nullptr);
  ASSERT_NE(heli->drive, nullptr);
  ASSERT_NE(heli->drive->On, 0) << "awake, its drive is on";
  auto inWorld = [&] { return g_DynamicsWorld->Contains(heli->drive); };
  ASSERT_TRUE(inWorld());
  const CEnvObject* intact = heli->Instance->Template;
  heli->ApplyDamage(heli->health + 1.0f, nullptr, true, 1.0f, false);
  ASSERT_TRUE(heli->IsDying());
  int cloudBefore = 0;
  for (int frame = 0; frame < 100 && heli->IsDying(); ++frame) {
    cloudBefore = AliveParticles(11);
    RunFrames(1);
  }
  ASSERT_FALSE(heli->IsDying());
  EXPECT_EQ(heli->drive->On, 0);
  EXPECT_FALSE(inWorld());
  int cloud = 0, pieces = 0;
  for (int i = 0; i < g_ParticlePool->GetCapacity(); ++i) {
    const CParticle* p = g_ParticlePool->GetParticle(i);
    if (p->State != PARTICLE_ALIVE) continue;
    if (p->Type == 11) ++cloud;
    if (p->Type == 14 && p->Mesh == intact) ++pieces;
  }
  EXPECT_LE(cloud, cloudBefore) << "no debris cloud from a flying body";
  EXPECT_EQ(pieces, 8);
}


// The script's re-spawn of the destroyed helicopter puts it back in play
// under its physics: its drive joins the physics world again, switched on,
// and the world's steps move it as they did before it was destroyed.
TEST_F(VehicleFieldTest, AHelicopterResetAfterItWasDestroyedIsUnderItsDynamicsAgain) {
  ASSERT_TRUE(loaded_);
  CHLOVehicle* heli = WokenLevelHelicopter();
  ASSERT_NE(heli, nullptr);
  ASSERT_NE(heli->drive, nullptr);
  auto inWorld = [&] { return g_DynamicsWorld->Contains(heli->drive); };
  heli->ApplyDamage(heli->health + 1.0f, nullptr, true, 1.0f, false);
  for (int frame = 0; frame < 100 && heli->IsDying(); ++frame) RunFrames(1);
  ASSERT_TRUE(heli->destroyed);
  ASSERT_FALSE(inWorld());
  heli->Reset();
  EXPECT_GT(heli->health, 0.0f);
  EXPECT_NE(heli->Flags & HLOF_ACTIVE, 0u);
  EXPECT_TRUE(inWorld()) << "the re-spawned helicopter is stepped by the physics again";
  EXPECT_NE(heli->drive->On, 0) << "its drive is switched on";
  // Placed 6 m up and left to itself, the stepped drive moves it.
  const CVector3 up{4000.0f, 600.0f, 4000.0f};
  heli->drive->SetPosition(up);
  heli->SetPlacement(up, 0.0f);
  RunFrames(30);
  const CVector3 now = heli->VehiclePosition();
  EXPECT_GT(std::fabs(now.x - up.x) + std::fabs(now.y - up.y) + std::fabs(now.z - up.z), 1.0f)
      << "the helicopter hangs where it was put: nothing steps its drive";
}

}  // namespace vehicle_field_test
