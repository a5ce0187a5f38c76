// Weapon blasts in the units level: a charge going off, a grenade bursting
// and a rocket striking hurt a soldier by its distance from the blast (a
// fifth through a wall) and nothing beyond the blast's radius, both when the
// blast is applied at once and through the game's frames; an enemy's
// grenade bursts at half strength; a charge destroys a crate, brings the
// dump down once into one wreck and damages a tank, which a blast hurts less
// through its thicker armour; and the player-damage cheat keeps the local
// side's soldiers whole while a hostile side's soldier is still hurt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "units/items/armed_charge_table.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/feature/building.h"
#include "units/feature/feature.h"
#include "units/items/weapon.h"
#include "units/items/weapon_blast.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "units/vehicle/units_level_vehicle_ids.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "world/effects/effect_pool.h"
#include "world/effects/explosions.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

enum class BlastBy { Charge, Grenade, Rocket };

const char* BlastRecordName(BlastBy how) {
  switch (how) {
    case BlastBy::Charge: return "C4";
    case BlastBy::Grenade: return "Grenade";
    case BlastBy::Rocket: return "LAW";
  }
  return "";
}

std::vector<std::uint32_t> g_blastTestEvents;
// As the mission plug-ins do: a charge's explosion destroys the dump too.
bool g_killDumpOnCharge = false;
constexpr std::int32_t kDumpId = 705;
void RecordBlastTestEvent(std::uint32_t code, std::uint32_t*, int) {
  g_blastTestEvents.push_back(code);
  if (code != MEV_CHARGE_EXPLODED || !g_killDumpOnCharge || g_HLOManager == nullptr) return;
  if (CHLOBuilding* dump = AsBuilding(g_HLOManager->FindByIdSlow(kDumpId)); dump != nullptr && !dump->IsDestroyed())
    dump->Destroy(dump->GetHealth() + 1.0f, nullptr, 0);
}

class WeaponBlastTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    g_ArmedChargeTable.Clear();
    g_blastTestEvents.clear();
    SetUnitEventHandler(&RecordBlastTestEvent);
    squad_ = Soldiers(0);
    guards_ = Soldiers(1);
  }
  // The level is loaded with a squad soldier and two guards.
  bool Ready() const { return loaded_ && !squad_.empty() && guards_.size() >= 2; }
  // The sides at peace, so that no one fights; the blasts' owner far off
  // and the first guard, the one hurt, standing at (x, z) facing `yaw`.
  CHLOGrunt* GuardAtPeace(float x, float z, float yaw) {
    SetSidesHostile(0, 1, false);
    Put(squad_[0], -4000, -4000, 0);
    Put(guards_[0], x, z, yaw);
    return guards_[0];
  }
  std::vector<CHLOGrunt*> squad_, guards_;
  void TearDown() override {
    SetUnitEventHandler(nullptr);
    SetPlayerDamage(1);
    g_ArmedChargeTable.Clear();
    UnitsLevelTest::TearDown();
  }
  static CWeapon* Give(CHLOGrunt* s, BlastBy how) {
    CWeapon* w = AsWeapon(s->CreateInventoryItem(FindStats(BlastRecordName(how), STATS_WEAPON), 1));
    if (w != nullptr) s->SelectItem(w, true);
    return w;
  }
  // Only `awake` thinks for itself: no other soldier moves, fights or is
  // told about the blast.
  void OnlyAwake(CHLOGrunt* awake) {
    for (CHLOGrunt* s : Soldiers()) {
      if (s == awake)
        s->unitFlags |= UNITF_AI_ON;
      else
        s->unitFlags &= ~UNITF_AI_ON;
    }
  }
  // The weapon's blast at `at`, as the game starts it: a charge that `owner`
  // sets off where it lies, or `owner`'s grenade or rocket bursting there.
  // Answers the blast's power (0 when it could not be started).
  static float Burst(BlastBy how, CHLOGrunt* owner, const CVector3& at) {
    CWeapon* w = Give(owner, how);
    if (w == nullptr || w->WeaponRecord() == nullptr) return 0.0f;
    const float power = static_cast<float>(w->WeaponRecord()->explosiveDamage);
    if (how == BlastBy::Charge) {
      owner->SelectItem(nullptr, true);
      if (owner->RemoveItem(w, true, true) != 1) return 0.0f;
      w->Instance->SetPosition(at, false);
      w->SetGroundRoot(owner->GroundRoot);
      w->Explode(owner, false);
      return power;
    }
    CEffectInstance flight;
    flight.User = static_cast<std::uint32_t>(w->Id);
    flight.Owner = owner;
    flight.Position = at;
    flight.Zone = owner->GroundInstance;
    ProjectileImpact(&flight, nullptr);
    return how == BlastBy::Rocket ? owner->GetSkillModifier(11, power) : power;
  }
  // What the blast's fall-off gives the soldier's bounds now, in the open:
  // 0 once its feet lie beyond the blast's radius.
  static float FallOff(BlastBy how, float power, CHLOGrunt* victim, const CVector3& at) {
    victim->Instance->UpdateBoundingSphere();
    const CSphere& s = victim->Instance->GetWorldSphere();
    const float size = static_cast<float>(FindWeapon(how)->Distance22);
    const CVector3 feet = victim->GetPosition();
    const float fx = feet.x - at.x, fy = feet.y - at.y, fz = feet.z - at.z;
    if (!(std::sqrt(fx * fx + fy * fy + fz * fz) < size)) return 0.0f;
    const float dx = s.Centre.x - at.x, dy = s.Centre.y - at.y, dz = s.Centre.z - at.z;
    return (1.0f - std::sqrt(dx * dx + dy * dy + dz * dz) / (s.Radius + size)) * power;
  }
  // The soldier's loss to a blast at `at`, with the fall-off it would take
  // in the open.  With `eye` the blast reaches it at once as the soldier's
  // senses step lets it (the line of sight to that point); without, through
  // 40 frames of the world step and the scheduler.
  float LossTo(BlastBy how, CHLOGrunt* owner, CHLOGrunt* victim, const CVector3& at, const CVector3* eye,
               float* expected) {
    g_Explosions->Reset();
    victim->health = kHealth;
    const float power = Burst(how, owner, at);
    *expected = FallOff(how, power, victim, at);
    if (eye != nullptr)
      g_Explosions->GetBlastEffect(victim, eye);
    else
      RunFrames(40);
    return kHealth - victim->health;
  }
  float LossTo(BlastBy how, CHLOGrunt* owner, CHLOGrunt* victim, float distance, bool direct, float* expected) {
    const CVector3 feet = victim->GetPosition();
    CVector3 head{};
    if (victim->GetJointPoint(JOINT_HEAD, &head) == 0) head = CVector3{feet.x, feet.y + 170.0f, feet.z};
    return LossTo(how, owner, victim, CVector3{feet.x + distance, feet.y + 50.0f, feet.z}, direct ? &head : nullptr,
                  expected);
  }
  // Large enough that no blast kills, small enough that a float health
  // keeps the loss to a hundredth.
  static constexpr float kHealth = 100000.0f;
  static const WeaponStats* FindWeapon(BlastBy how) {
    const void* stats = FindStats(BlastRecordName(how), STATS_WEAPON);
    return static_cast<const WeaponStats*>(stats);
  }
};

// A guard (side 1) hurt by a squad soldier's (side 0) weapons, the sides at
// peace so that no one fights, the blast reaching the guard's head in the
// open: the loss is the blast's fall-off with the distance of the guard's
// bounds (the rocket's power raised by its shooter's skill), and nothing
// once the guard's feet lie beyond the blast's radius.
TEST_F(WeaponBlastTest, ASoldierIsHurtByTheBlastsFallOffWithinItsRadiusAndNotBeyond) {
  ASSERT_TRUE(Ready());
  CHLOGrunt* owner = squad_[0];
  CHLOGrunt* victim = GuardAtPeace(0, 0, 0);
  OnlyAwake(nullptr);
  struct Row {
    BlastBy how;
    float distance;
    bool hurt;
  };
  // Radii: the charge 1200, the grenade 800, the rocket 650.
  const Row rows[] = {
      {BlastBy::Charge, 300, true},   {BlastBy::Charge, 1000, true},   {BlastBy::Charge, 1250, false},
      {BlastBy::Grenade, 200, true},  {BlastBy::Grenade, 600, true},   {BlastBy::Grenade, 850, false},
      {BlastBy::Rocket, 250, true},   {BlastBy::Rocket, 500, true},    {BlastBy::Rocket, 700, false},
  };
  float previous = 0.0f;
  const Row* last = nullptr;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(BlastRecordName(r.how)) + " at " + std::to_string(r.distance));
    float expected = 0.0f;
    const float loss = LossTo(r.how, owner, victim, r.distance, true, &expected);
    if (r.hurt) {
      ASSERT_GT(expected, 0.0f);
      EXPECT_NEAR(loss, expected, 0.001f * expected);
      if (last != nullptr && last->how == r.how && last->hurt) {
        EXPECT_LT(loss, previous) << "farther, less";
      }
    } else {
      EXPECT_EQ(expected, 0.0f);
      EXPECT_EQ(loss, 0.0f);
    }
    previous = loss;
    last = &r;
  }
}

// Through the game's own frames (the scheduler's senses step lets the
// blasts reach the soldier at a random joint): each weapon hurts a guard
// within its radius, by no more than its fall-off in the open, and not
// beyond it.
TEST_F(WeaponBlastTest, TheFramesSensesStepLetsEachWeaponsBlastHurtASoldier) {
  ASSERT_TRUE(Ready());
  CHLOGrunt* owner = squad_[0];
  CHLOGrunt* victim = GuardAtPeace(0, 0, 0);
  Wake({victim->Id});
  OnlyAwake(victim);
  for (BlastBy how : {BlastBy::Charge, BlastBy::Grenade, BlastBy::Rocket}) {
    SCOPED_TRACE(BlastRecordName(how));
    float expected = 0.0f;
    const float loss = LossTo(how, owner, victim, 200.0f, false, &expected);
    EXPECT_GT(loss, 0.0f);
    EXPECT_LE(loss, 1.2f * expected) << "the soldier's bounds change with its pose";
    const float radius = static_cast<float>(FindWeapon(how)->Distance22);
    EXPECT_EQ(LossTo(how, owner, victim, radius + 50.0f, false, &expected), 0.0f);
  }
}

// The same grenade bursting at the same place hurts half as much thrown by
// an enemy soldier (here another guard) as thrown by a squad soldier.
TEST_F(WeaponBlastTest, AnEnemysGrenadeBurstsAtHalfStrength) {
  ASSERT_TRUE(Ready());
  CHLOGrunt* victim = GuardAtPeace(0, 0, 0);
  Put(guards_[1], 4000, 4000, 0);
  OnlyAwake(nullptr);
  float expected = 0.0f;
  const float bySquad = LossTo(BlastBy::Grenade, squad_[0], victim, 400.0f, true, &expected);
  EXPECT_NEAR(bySquad, expected, 0.001f * expected);
  const float byGuard = LossTo(BlastBy::Grenade, guards_[1], victim, 400.0f, true, &expected);
  ASSERT_GT(bySquad, 0.0f);
  EXPECT_NEAR(byGuard, 0.5f * bySquad, 0.001f * bySquad);
}

// A charge outside the west house's west wall (the house stands at
// (-900, 300), 600 wide, its walls 300 high) and a guard inside it: the
// blast reaching for the guard's head runs into the wall and leaves a fifth
// of what the same blast does with a clear line.
TEST_F(WeaponBlastTest, AWallBetweenTheBlastAndTheSoldierLeavesAFifth) {
  ASSERT_TRUE(Ready());
  CHLOGrunt* owner = squad_[0];
  CHLOGrunt* victim = GuardAtPeace(-1000, 300, 90);
  OnlyAwake(nullptr);
  const CVector3 feet = victim->GetPosition();
  const CVector3 at{-1260.0f, feet.y + 50.0f, 300.0f};
  CVector3 head{};
  ASSERT_NE(victim->GetJointPoint(JOINT_HEAD, &head), 0);
  float expected = 0.0f;
  const float behind = LossTo(BlastBy::Charge, owner, victim, at, &head, &expected);
  ASSERT_GT(expected, 0.0f);
  EXPECT_NEAR(behind, 0.2f * expected, 0.002f * expected);
  // The same blast and guard with a clear line (to a point above the blast).
  const CVector3 clear{at.x, at.y + 100.0f, at.z};
  const float open = LossTo(BlastBy::Charge, owner, victim, at, &clear, &expected);
  EXPECT_NEAR(open, expected, 0.001f * expected);
}

// A charge set off beside a crate, the dump and the tank: the crate is
// destroyed, the dump collapses with one event 5 and is left as one wreck,
// and the tank loses health.
TEST_F(WeaponBlastTest, AChargeDestroysACrateBringsTheDumpDownOnceAndDamagesATank) {
  ASSERT_TRUE(Ready());
  CHLOGrunt* owner = squad_[0];
  Put(owner, -4000, -4000, 0);
  OnlyAwake(nullptr);
  Wake({702, kDumpId, vehicle_tests::kTankId});
  CHLOFeature* crate = AsFeature(Object(702));
  CHLOBuilding* dump = AsBuilding(Object(kDumpId));
  auto* tank = dynamic_cast<CHLOVehicle*>(Object(vehicle_tests::kTankId));
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(dump, nullptr);
  ASSERT_NE(tank, nullptr);
  ASSERT_GT(crate->GetHealth(), 0.0f);
  ASSERT_GT(tank->health, 0.0f);

  const auto beside = [](CHLO* o) {
    CVector3 p = o->GetPosition();
    p.y += 50.0f;
    return p;
  };
  g_Explosions->Reset();
  ASSERT_GT(Burst(BlastBy::Charge, owner, beside(crate)), 0.0f);
  RunFrames(40);
  EXPECT_TRUE(crate->IsDestroyed());

  // By the blast alone, and with the mission destroying the dump as the
  // charge goes off (before its blast reaches the dump).
  const CEnvObject* intact = dump->Instance->Template;
  for (bool missionKills : {false, true}) {
    SCOPED_TRACE(missionKills ? "the mission destroys it too" : "the blast alone");
    dump->Reset();
    ASSERT_FALSE(dump->IsDestroyed());
    g_Explosions->Reset();
    g_blastTestEvents.clear();
    g_killDumpOnCharge = missionKills;
    ASSERT_GT(Burst(BlastBy::Charge, owner, beside(dump)), 0.0f);
    RunFrames(90);  // the collapse takes 600 to 1000 ms
    g_killDumpOnCharge = false;
    EXPECT_TRUE(dump->IsDestroyed());
    EXPECT_FALSE(dump->IsCollapsing());
    EXPECT_EQ(std::count(g_blastTestEvents.begin(), g_blastTestEvents.end(), kBuildingDestroyedEvent), 1);
    EXPECT_TRUE(dump->swapped);
    EXPECT_NE(dump->Instance->Template, intact) << "one wreck: a second would swap the intact model back";
  }

  g_Explosions->Reset();
  const float before = tank->health;
  ASSERT_GT(Burst(BlastBy::Charge, owner, beside(tank)), 0.0f);
  RunFrames(40);
  EXPECT_LT(tank->health, before);
}

// A grenade bursting at the same distance from the tank's centre on each of
// its four sides: the side it meets takes its armour off the blast (the
// tank's record gives 60, 80, 80 and 120), so two sides lose alike and the
// spread of the four is three times the step from the weakest side.
TEST_F(WeaponBlastTest, ABlastHurtsATankLessThroughItsThickerArmour) {
  ASSERT_TRUE(Ready());
  CHLOGrunt* owner = squad_[0];
  Put(owner, -4000, -4000, 0);
  OnlyAwake(nullptr);
  auto* tank = dynamic_cast<CHLOVehicle*>(Object(vehicle_tests::kTankId));
  ASSERT_NE(tank, nullptr);
  ASSERT_NE(tank->Instance, nullptr);
  tank->Instance->UpdateBoundingSphere();
  const CVector3 centre = tank->Instance->GetWorldSphere().Centre;
  const float full = tank->health;
  ASSERT_GT(full, 0.0f);
  std::vector<float> losses;
  const float offsets[4][2] = {{500, 0}, {-500, 0}, {0, 500}, {0, -500}};
  for (const auto& o : offsets) {
    g_Explosions->Reset();
    tank->health = full;
    ASSERT_GT(Burst(BlastBy::Grenade, owner, CVector3{centre.x + o[0], centre.y, centre.z + o[1]}), 0.0f);
    g_Explosions->GetBlastEffect(tank, nullptr);
    losses.push_back(full - tank->health);
  }
  std::sort(losses.begin(), losses.end());
  ASSERT_GT(losses[0], 0.0f) << "the thickest armour still lets the blast through";
  EXPECT_NEAR(losses[1], losses[2], 0.01f);
  EXPECT_GT(losses[3], losses[2]);
  EXPECT_NEAR(losses[3] - losses[0], 3.0f * (losses[3] - losses[2]), 0.05f);
}

// With player damage off a squad soldier (the local side) takes nothing
// from a guard's charge; a guard of a side hostile to the local side is
// still hurt by the same blast; with it on again the squad soldier is hurt.
TEST_F(WeaponBlastTest, ThePlayerDamageCheatKeepsTheLocalSidesSoldiersWhole) {
  ASSERT_TRUE(Ready());
  SetSidesHostile(0, 1, true);
  CHLOGrunt* mate = squad_[0];
  CHLOGrunt* guard = guards_[0];
  CHLOGrunt* owner = guards_[1];
  Wake({guard->Id, owner->Id});
  Put(owner, 4000, 4000, 0);
  Put(mate, 0, 0, 0);
  Put(guard, 0, 6000, 0);
  float expected = 0.0f;

  SetPlayerDamage(0);
  OnlyAwake(mate);
  EXPECT_EQ(LossTo(BlastBy::Charge, owner, mate, 500.0f, false, &expected), 0.0f);
  ASSERT_GT(expected, 0.0f);
  OnlyAwake(guard);
  EXPECT_GT(LossTo(BlastBy::Charge, owner, guard, 500.0f, false, &expected), 0.0f) << "a hostile side";

  SetPlayerDamage(1);
  OnlyAwake(mate);
  EXPECT_GT(LossTo(BlastBy::Charge, owner, mate, 500.0f, false, &expected), 0.0f);
}

}  // namespace

// The senses step lets a grenade's blast reach a rider only where its seat
// leaves it in the open: the partisan behind the fixed gun is hurt, the guard
// inside the tank's hull is not.
TEST_F(WeaponBlastTest, TheSensesStepLetsABlastReachAFixedGunsGunnerButNotATanksDriver) {
  ASSERT_TRUE(Ready());
  Wake({vehicle_tests::kGunnerId, vehicle_tests::kGunId, vehicle_tests::kTankDriverId, vehicle_tests::kTankId});
  RunFrames(1);
  CHLOGrunt* owner = squad_[0];
  SetSidesHostile(0, 1, false);
  SetSidesHostile(0, 2, false);
  Put(owner, -4000, -4000, 0);
  const struct {
    int rider;
    bool hurt;
  } cases[] = {{vehicle_tests::kGunnerId, true}, {vehicle_tests::kTankDriverId, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rider);
    CHLOGrunt* rider = Soldier(c.rider);
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(rider->vehicle, nullptr) << "seated";
    g_Explosions->Reset();
    rider->health = kHealth;
    const CVector3 feet = rider->GetPosition();
    ASSERT_GT(Burst(BlastBy::Grenade, owner, CVector3{feet.x + 150.0f, feet.y + 50.0f, feet.z}), 0.0f);
    GruntSenses(rider);
    EXPECT_EQ(rider->health < kHealth, c.hurt);
  }
}
