// The soldier's weapon handling on the tools' stats and rules: the trigger
// behind the mission's hold gate, the automatic reload's time and the reload
// it leads to, the shotgun's pump, the grenade warnings, planting a charge
// through the armed-charge table, and defusing one.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/memory/memory_manager.h"
#include "units/items/armed_charge_table.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "world/objects/chlo_manager.h"

namespace {

class GruntWeaponHandlingTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
    g_ArmedChargeTable.Clear();
  }
  void TearDown() override {
    g_ArmedChargeTable.Clear();
    g_LocalPlayers.RemoveAll();
    UnitsTestWorld::TearDown();
  }
  // A soldier of the kind holding a new weapon of the record named.
  CWeapon* GiveWeapon(CHLOGrunt* s, const char* record, int count = 1) {
    const void* stats = FindStats(record, STATS_WEAPON);
    EXPECT_NE(stats, nullptr) << record;
    CWeapon* w = AsWeapon(s->CreateInventoryItem(stats, count));
    EXPECT_NE(w, nullptr) << record;
    if (w != nullptr) s->SelectItem(w, true);
    return w;
  }
  // A demo charge set to its timer (it starts on its remote mode): the
  // armed-charge table and defusing are the timer's.
  CWeapon* GiveTimedCharge(CHLOGrunt* s) {
    CWeapon* c4 = GiveWeapon(s, "C4", 1);
    if (c4 != nullptr) {
      EXPECT_TRUE(c4->SetFireMode(FM_TIMED, false)) << "the demo charge offers its timer";
    }
    return c4;
  }
  int Plays(int event) const {
    int n = 0;
    for (const SoundPlayRecord& p : sound_->PlayLog()) n += p.event == event;
    return n;
  }
  const SoundPlayRecord* LastPlay(int event) const {
    const SoundPlayRecord* last = nullptr;
    for (const SoundPlayRecord& p : sound_->PlayLog())
      if (p.event == event) last = &p;
    return last;
  }
  int Raised(std::uint32_t code) const {
    int n = 0;
    for (const RaisedEvent& e : events_) n += e.code == code;
    return n;
  }
  // An engineer at the origin who begins (code 21, at 80000 ms) to defuse a
  // timed charge a second engineer 3000 away armed; events recorded.  The
  // charge is null when any step failed.
  struct Defusal {
    CHLOGrunt* defuser = nullptr;
    CHLOGrunt* planter = nullptr;
    CWeapon* charge = nullptr;
  };
  Defusal StartDefusal() {
    Defusal d;
    d.defuser = MakeSoldier("SquadEngineer", 0, {0, 0, 0});
    d.planter = MakeSoldier("SquadEngineer", 0, {3000, 0, 0});
    if (d.defuser == nullptr || d.planter == nullptr) return d;
    CWeapon* charge = GiveTimedCharge(d.planter);
    if (charge == nullptr || charge->Arm(d.planter) != 1) return d;
    RecordEvents();
    SetTime(80000);
    d.defuser->SetInteraction(charge, 21, 1);
    d.charge = charge;
    return d;
  }
  void AttachPlayer(CHLOGrunt* s) {
    CLocalPlayer* p = g_LocalPlayers.Add();
    s->player = p;
    p->Soldier = s;
  }
};

// --- The trigger, its gate and the automatic reload ------------------------------------

TEST_F(GruntWeaponHandlingTest, TheMissionsHoldGateDecidesWhetherAnAimedGunFires) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  CWeapon* rifle = GiveWeapon(s, "Rifle", 3);
  ASSERT_NE(rifle, nullptr);
  RecordEvents();
  struct Case {
    int upperBody;
    std::uint32_t answer;  // 68's answer word
    bool fires;
  } cases[] = {
      {UB_AIMING, 1, true},
      {UB_AIMING, 0, false},   // the plug-in holds the gun
      {UB_LOWERED, 1, false},  // not aimed: the trigger is not held
      {UB_AIMING_PRONE, 1, true},
  };
  std::uint32_t now = 5000;
  for (const Case& c : cases) {
    answers_ = {{68u, c.answer}};
    now += 1000;
    SetTime(now);
    s->upperBodyState = c.upperBody;
    rifle->fired = 0;
    rifle->PullTrigger(s);
    const int before = rifle->quantity;
    const int gates = Raised(68);
    s->UpdateWeaponHandling();
    EXPECT_EQ(rifle->quantity < before, c.fires) << "upper body " << c.upperBody << " answer " << c.answer;
    EXPECT_EQ(Raised(68) - gates, c.upperBody == UB_LOWERED ? 0 : 1) << "the gate is asked only while aiming";
  }
  // The gate's block: soldier id, item id, the preset answer 1.
  auto last = std::find_if(events_.rbegin(), events_.rend(), [](const RaisedEvent& e) { return e.code == 68u; });
  ASSERT_NE(last, events_.rend());
  const RaisedEvent& gate = *last;
  ASSERT_GE(gate.words.size(), 3u);
  EXPECT_EQ(gate.words[0], static_cast<std::uint32_t>(s->Id));
  EXPECT_EQ(gate.words[1], static_cast<std::uint32_t>(rifle->Id));
}

TEST_F(GruntWeaponHandlingTest, AnEmptyMagazineTimesTheReloadAndTheUpperBodyCarriesItOut) {
  CHLOGrunt* s = MakeSoldier("EnemyGuard", 1);
  ASSERT_NE(s, nullptr);
  CWeapon* rifle = GiveWeapon(s, "Rifle", 3);
  ASSERT_NE(rifle, nullptr);
  s->upperBodyState = UB_LOWERED;
  rifle->spent = rifle->MagazineSize();  // the magazine is empty
  SetTime(10000);
  s->UpdateWeaponHandling();
  // The rifle's 80 ms by the reload modifier of row 2: a rookie guard with
  // its rifle skill at level 1 reads two rows up (1.2).
  const std::uint32_t delay = static_cast<std::uint32_t>(s->GetSkillModifier(10, 80.0f));
  EXPECT_EQ(delay, 96u);
  EXPECT_EQ(s->reloadTime, 10000u + delay);
  // Not yet due: the upper body waits.
  SetTime(10000 + delay - 1);
  s->StepUpperBodyState();
  EXPECT_EQ(s->upperBodyState, UB_LOWERED);
  EXPECT_EQ(Plays(2), 0);
  // Due: the reload begins with its sound at the soldier, range 200.
  SetTime(10000 + delay);
  s->StepUpperBodyState();
  EXPECT_EQ(s->upperBodyState, UB_RELOAD);
  ASSERT_NE(LastPlay(2), nullptr);
  EXPECT_FLOAT_EQ(LastPlay(2)->range, 200.0f);
  EXPECT_EQ(LastPlay(2)->tag, rifle->SoundEmitterId) << "on the rifle's own sound handle";
  // Its animation over (the once-played mark), the magazine goes in.
  s->soldierFlags |= 0x1;
  s->StepUpperBodyState();
  EXPECT_EQ(rifle->spent, 0);
  EXPECT_EQ(s->reloadTime, 0u);
  EXPECT_EQ(s->upperBodyState, UB_LOWERED);
}

TEST_F(GruntWeaponHandlingTest, AReloadRequestNeedsAWeaponThatCanTakeOneAndARuleThatAllowsIt) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  CWeapon* rifle = GiveWeapon(s, "Rifle", 3);
  ASSERT_NE(rifle, nullptr);
  s->upperBodyState = UB_LOWERED;
  // A full magazine takes no reload.
  EXPECT_EQ(s->CanStartReload(), 0);
  EXPECT_EQ(s->StartReload(), 0);
  EXPECT_EQ(Plays(2), 0);
  rifle->spent = 5;
  EXPECT_EQ(s->CanStartReload(), 1);
  EXPECT_EQ(s->upperBodyState, UB_LOWERED) << "asking changes nothing";
  EXPECT_EQ(s->StartReload(), 1);
  EXPECT_EQ(s->upperBodyState, UB_RELOAD);
  EXPECT_EQ(Plays(2), 1);
  // Mid-reload no rule takes a second one: refused, silent.
  EXPECT_EQ(s->CanStartReload(), 0);
  EXPECT_EQ(s->StartReload(), 0);
  EXPECT_EQ(Plays(2), 1);
}

// A player's pull of the trigger on a magazine more than half spent asks for
// a reload only while that pull has not fired: a pull that fires (the gun
// aimed) keeps firing, and its magazine is not topped up between the shots.
TEST_F(GruntWeaponHandlingTest, APlayersPullReloadsOnlyWhileItHasNotFired) {
  struct Case {
    const char* what;
    int upperBody;
    bool fires;    // the pull fires a round this frame
    bool reloads;  // the upper body starts the reload
  } cases[] = {
      {"aimed: the pull fires", UB_AIMING, true, false},
      {"lowered: the pull does not fire", UB_LOWERED, false, true},
  };
  std::uint32_t now = 30000;
  for (const Case& c : cases) {
    CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
    ASSERT_NE(s, nullptr) << c.what;
    AttachPlayer(s);
    ASSERT_NE(s->Can(1), 0) << c.what;
    CWeapon* rifle = GiveWeapon(s, "Rifle", 3);
    ASSERT_NE(rifle, nullptr) << c.what;
    ASSERT_TRUE(rifle->SetFireMode(FM_SINGLE, false)) << c.what;
    const int size = rifle->MagazineSize();
    ASSERT_GE(size, 4) << c.what;
    rifle->spent = size / 2 + 1;  // more than half the magazine is gone
    s->upperBodyState = c.upperBody;
    now += 10000;
    SetTime(now);
    answers_ = {{68u, 1u}};
    rifle->PullTrigger(s);
    const int spentBefore = rifle->spent;
    s->UpdateWeaponHandling();
    ASSERT_EQ(rifle->spent == spentBefore + 1, c.fires) << c.what;
    CVector3 position = s->GetPosition(), rotation{};
    s->GetRotation(rotation);
    s->StepMovementState(&position, &rotation);
    s->StepUpperBodyState();
    EXPECT_EQ(s->upperBodyState == UB_RELOAD || s->upperBodyState == UB_RELOAD_PRONE, c.reloads) << c.what;
    EXPECT_EQ(rifle->spent == spentBefore + 1, c.fires) << c.what << ": the magazine is as the shot left it";
    s->SelectItem(nullptr, true);
    s->RemoveItem(rifle, false, true);
  }
}

// The reload sound plays on the weapon's own sound handle (the tag the
// think step's listener update moves with the item in hand), not on none:
// a soldier who walks off while reloading takes the sound with him.
TEST_F(GruntWeaponHandlingTest, TheReloadSoundPlaysOnTheWeaponsOwnHandle) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  CWeapon* rifle = GiveWeapon(s, "Rifle", 3);
  ASSERT_NE(rifle, nullptr);
  ASSERT_NE(rifle->SoundEmitterId, 0u);
  ASSERT_NE(rifle->SoundEmitterId, s->SoundEmitterId);
  s->upperBodyState = UB_LOWERED;
  rifle->spent = 5;
  ASSERT_EQ(s->StartReload(), 1);
  const SoundPlayRecord* reload = LastPlay(2);
  ASSERT_NE(reload, nullptr);
  EXPECT_EQ(reload->tag, rifle->SoundEmitterId);
  EXPECT_EQ(reload->bank, rifle->soundBank);
  EXPECT_FLOAT_EQ(reload->range, 200.0f);
}

TEST_F(GruntWeaponHandlingTest, AShotgunIsPumpedAfterAShotUnlessTheShotEmptiedIt) {
  // A shotgun of its own: the demo's weapons have none.
  static char name[] = "TestShotgun";
  WeaponStats record{};
  record.Kind = STATS_WEAPON;
  record.Name = name;
  record.WeaponClass = WEAPON_SHOTGUN;
  record.RoundsPerMag = 2;
  record.MaxMagazines = 4;
  record.FireModeFlags = FIREMODE_SINGLE;
  record.Time17 = 500;
  CHLOGrunt* s = MakeSoldier("EnemyGuard", 1);
  ASSERT_NE(s, nullptr);
  HLOSpawnRecord r;
  r.id = manager_->NextFreeId();
  r.kind = HLO_WEAPON;
  std::strcpy(r.statsName, name);
  MEM_OWNER();
  auto* shotgun = MEM_NEW(MEMCAT_WORLD_OBJECT) CWeapon(r, &record);
  shotgun->Kind = HLO_WEAPON;
  manager_->InsertObject(shotgun);
  shotgun->SetInitialQuantity(2);
  ASSERT_NE(s->AddItem(shotgun, 0, 1), nullptr);
  s->SelectItem(shotgun, true);
  s->upperBodyState = UB_AIMING;
  SetTime(20000);
  // First shot: a round is left, the gun is pumped 100 above the soldier.
  shotgun->PullTrigger(s);
  s->UpdateWeaponHandling();
  EXPECT_EQ(shotgun->spent, 1);
  ASSERT_EQ(Plays(3275), 1);
  const CVector3 at = s->GetPosition();
  EXPECT_FLOAT_EQ(LastPlay(3275)->position.y, at.y + 100.0f);
  EXPECT_FLOAT_EQ(LastPlay(3275)->range, 300.0f);
  // Second shot empties it: no pump, and the next step times the reload.
  s->upperBodyState = UB_AIMING;
  SetTime(30000);
  shotgun->fired = 0;
  shotgun->PullTrigger(s);
  s->UpdateWeaponHandling();
  EXPECT_EQ(shotgun->spent, 2);
  EXPECT_EQ(Plays(3275), 1);
  EXPECT_EQ(s->reloadTime, 0u);
  s->UpdateWeaponHandling();
  EXPECT_EQ(s->reloadTime, 30000u + static_cast<std::uint32_t>(s->GetSkillModifier(10, 500.0f)));
  s->SelectItem(nullptr, true);
  s->RemoveItem(shotgun, false, true);
}

// "Grenade out" as a launcher's shot leaves: on the shooter's own voice (it
// speaks only while alive), and never from a local player's own soldier
// when the screen is not split.
TEST_F(GruntWeaponHandlingTest, ALauncherShotSaysGrenadeOutExceptFromThePlayersOwnSoldier) {
  static char name[] = "TestLauncher";
  WeaponStats record{};
  record.Kind = STATS_WEAPON;
  record.Name = name;
  record.WeaponClass = WEAPON_GRENADE_LAUNCHER;
  record.RoundsPerMag = 4;
  record.MaxMagazines = 2;
  record.FireModeFlags = FIREMODE_SINGLE;
  record.Time17 = 500;
  struct Case {
    const char* who;
    bool player;
    int lines;  // "grenade out" lines played
  } cases[] = {{"a guard", false, 1}, {"the player's soldier", true, 0}};
  std::uint32_t now = 20000;
  for (const Case& c : cases) {
    CHLOGrunt* s = MakeSoldier(c.player ? "SquadRifleman" : "EnemyGuard", c.player ? 0 : 1);
    ASSERT_NE(s, nullptr) << c.who;
    if (c.player) AttachPlayer(s);
    ASSERT_EQ(s->Can(1) != 0, c.player) << c.who;
    HLOSpawnRecord r;
    r.id = manager_->NextFreeId();
    r.kind = HLO_WEAPON;
    std::strcpy(r.statsName, name);
    MEM_OWNER();
    auto* launcher = MEM_NEW(MEMCAT_WORLD_OBJECT) CWeapon(r, &record);
    launcher->Kind = HLO_WEAPON;
    manager_->InsertObject(launcher);
    launcher->SetInitialQuantity(4);
    ASSERT_NE(s->AddItem(launcher, 0, 1), nullptr) << c.who;
    s->SelectItem(launcher, true);
    s->upperBodyState = UB_AIMING;
    now += 10000;
    SetTime(now);
    const int before = Plays(2005) + Plays(3955);
    launcher->PullTrigger(s);
    s->UpdateWeaponHandling();
    EXPECT_EQ(launcher->spent, 1) << c.who << " fired";
    EXPECT_EQ(Plays(2005) + Plays(3955) - before, c.lines) << c.who;
    if (c.lines > 0) {
      const SoundPlayRecord* line = LastPlay(2005) != nullptr ? LastPlay(2005) : LastPlay(3955);
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->tag, s->SoundEmitterId) << "on the shooter's own voice";
    }
    s->SelectItem(nullptr, true);
    s->RemoveItem(launcher, false, true);
  }
}

// --- Grenades ---------------------------------------------------------------------------

TEST_F(GruntWeaponHandlingTest, AGrenadeWithNothingLeftIsNotThrown) {
  CHLOGrunt* s = MakeSoldier("EnemyGuard", 1);
  ASSERT_NE(s, nullptr);
  CWeapon* grenade = GiveWeapon(s, "Grenade", 1);
  ASSERT_NE(grenade, nullptr);
  grenade->quantity = 0;
  s->throwPending = 1;
  s->ReleaseGrenade();
  EXPECT_EQ(s->throwPending, 1u);
  EXPECT_EQ(s->soldierFlags & 0x1000u, 0u);
  EXPECT_EQ(s->itemInHand, grenade);
}

// --- Charges ----------------------------------------------------------------------------

TEST_F(GruntWeaponHandlingTest, PlantingArmsTheChargeOnTheFirstStepAfterItsTwoSecondsAndDropsIt) {
  CHLOGrunt* s = MakeSoldier("SquadEngineer", 0, {100, 0, 100});
  ASSERT_NE(s, nullptr);
  CWeapon* c4 = GiveTimedCharge(s);
  ASSERT_NE(c4, nullptr);
  ASSERT_EQ(c4->fireMode, FM_TIMED);
  RecordEvents();
  SetTime(50000);
  s->PlantCharge(0);
  EXPECT_NE(s->unitFlags & UNITF_PLANTING, 0u);
  EXPECT_EQ(s->plantStartTime, 50000u);
  SetTime(52000);  // 2000 ms have passed, not more
  s->PlantCharge(0);
  EXPECT_EQ(g_ArmedChargeTable.Contains(c4), 0);
  EXPECT_EQ(s->plantStartTime, 50000u) << "the planting is not restamped";
  SetTime(52001);
  s->PlantCharge(0);
  EXPECT_EQ(g_ArmedChargeTable.Contains(c4), 1);
  EXPECT_EQ(g_ArmedChargeTable.Planter(c4), s);
  EXPECT_EQ(s->unitFlags & UNITF_PLANTING, 0u);
  EXPECT_EQ(Plays(30), 1);
  EXPECT_FLOAT_EQ(LastPlay(30)->range, 300.0f);
  EXPECT_EQ(Raised(23), 1);
  EXPECT_NE(s->itemInHand, c4) << "dropped where it stands";
  EXPECT_EQ(c4->holder, nullptr);
}

// The charge's timer has two settings, and the player's fire-mode key steps
// from its remote mode to the first and on to the second.  Planted on either
// it goes off by its timer, or is defused (five seconds of an engineer's
// work) and then never goes off.
TEST_F(GruntWeaponHandlingTest, AChargePlantedOnEitherTimerSettingGoesOffByItsTimerOrIsDefused) {
  const struct {
    const char* what;
    int cycles;  // presses of the fire-mode key from the remote mode
    std::uint32_t mode;
    bool defused;
  } cases[] = {{"first setting", 1, FM_TIMED, false},
               {"second setting", 2, FM_TIMED_SECOND, false},
               {"second setting, defused", 2, FM_TIMED_SECOND, true}};
  float x = 0.0f;
  std::uint32_t t = 0;
  for (const auto& c : cases) {
    x += 5000.0f;
    t += 100000;
    CHLOGrunt* s = MakeSoldier("SquadEngineer", 0, {x, 0, 100});
    ASSERT_NE(s, nullptr) << c.what;
    CWeapon* c4 = GiveWeapon(s, "C4", 1);
    ASSERT_NE(c4, nullptr) << c.what;
    ASSERT_EQ(c4->fireMode, FM_REMOTE) << c.what;
    for (int i = 0; i < c.cycles; ++i) EXPECT_TRUE(c4->CycleFireMode(true)) << c.what;
    ASSERT_EQ(c4->fireMode, c.mode) << c.what;
    RecordEvents();
    events_.clear();
    SetTime(t);
    s->PlantCharge(0);
    SetTime(t + 2001);
    s->PlantCharge(0);
    ASSERT_EQ(c4->fired, 1) << c.what << ": armed";
    EXPECT_EQ(g_ArmedChargeTable.Contains(c4), 1) << c.what << ": in the table of timed charges";
    if (c.defused) {
      CHLOGrunt* engineer = MakeSoldier("SquadEngineer", 0, {x, 0, 300});
      ASSERT_NE(engineer, nullptr);
      engineer->SetInteraction(c4, 21, 1);
      SetTime(t + 7001);
      GruntProcess(engineer);
      EXPECT_EQ(Raised(66), 1) << c.what;
      EXPECT_EQ(c4->fired, 0) << c.what;
    }
    // Its timer (ten seconds) runs out; the next update after it sets it off.
    SetTime(t + 12002);
    c4->Update();
    EXPECT_EQ(Raised(MEV_CHARGE_EXPLODED), c.defused ? 0 : 1) << c.what;
    EXPECT_EQ(g_ArmedChargeTable.Contains(c4), 0) << c.what;
  }
}

// While he plants it the charge in his hand is no weapon he may use (the
// player's aim and fire paths ask this); an empty charge or a finished
// planting leave it usable again.
TEST_F(GruntWeaponHandlingTest, AChargeBeingPlantedIsNotAWeaponToUse) {
  CHLOGrunt* s = MakeSoldier("SquadEngineer", 0, {100, 0, 100});
  ASSERT_NE(s, nullptr);
  CWeapon* c4 = GiveTimedCharge(s);
  ASSERT_NE(c4, nullptr);
  ASSERT_EQ(s->itemInHand, c4);
  s->SetMovementState(MS_STAND);
  s->SetUpperBodyState(UB_AIMING);
  // (The engineer's own charges took the new one's: it holds them again.)
  c4->quantity = 2;
  ASSERT_EQ(s->Can(18), 1) << "a charge in hand, standing and aiming";
  SetTime(50000);
  s->PlantCharge(0);
  ASSERT_NE(s->unitFlags & UNITF_PLANTING, 0u);
  const struct {
    int charges;
    int usable;
  } cases[] = {{1, 0}, {3, 0}, {0, 1}};
  const int had = c4->quantity;
  for (const auto& c : cases) {
    c4->quantity = c.charges;
    EXPECT_EQ(s->Can(18), c.usable) << c.charges << " charges while planting";
  }
  c4->quantity = had;
  s->unitFlags &= ~static_cast<std::uint32_t>(UNITF_PLANTING);
  EXPECT_EQ(s->Can(18), 1) << "no longer planting";
}

TEST_F(GruntWeaponHandlingTest, AFifthArmedChargeIsRefusedAndStaysInHand) {
  CHLOGrunt* s = MakeSoldier("SquadEngineer", 0);
  ASSERT_NE(s, nullptr);
  // Four charges armed already, by a second engineer.
  CHLOGrunt* other = MakeSoldier("SquadEngineer", 0, {2000, 0, 0});
  ASSERT_NE(other, nullptr);
  for (int i = 0; i < 4; ++i) {
    CWeapon* c = GiveTimedCharge(other);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Arm(other), 1) << i;
  }
  CWeapon* fifth = GiveTimedCharge(s);
  ASSERT_NE(fifth, nullptr);
  RecordEvents();
  SetTime(60000);
  s->PlantCharge(0);
  SetTime(70000);
  s->PlantCharge(0);
  EXPECT_EQ(g_ArmedChargeTable.Contains(fifth), 0);
  EXPECT_EQ(fifth->fired, 0);
  EXPECT_EQ(s->itemInHand, fifth);
  EXPECT_EQ(s->unitFlags & UNITF_PLANTING, 0u) << "the planting still ends";
  EXPECT_EQ(Plays(30), 0);
  EXPECT_EQ(Raised(23), 0);
}

TEST_F(GruntWeaponHandlingTest, DefusingRunsFiveSecondsAndTakesTheChargeOutOfTheTable) {
  const Defusal d = StartDefusal();
  ASSERT_NE(d.charge, nullptr);
  CHLOGrunt* s = d.defuser;
  CHLOGrunt* planter = d.planter;
  CWeapon* charge = d.charge;
  EXPECT_NE(s->unitFlags & UNITF_INTERACTING, 0u);
  EXPECT_EQ(s->interactionPartner, charge);
  EXPECT_EQ(s->interactionStart, 80000u);
  SetTime(84999);
  GruntProcess(s);
  EXPECT_EQ(g_ArmedChargeTable.Contains(charge), 1) << "not yet";
  SetTime(85000);
  GruntProcess(s);
  EXPECT_EQ(g_ArmedChargeTable.Contains(charge), 0);
  EXPECT_EQ(charge->fired, 0);
  EXPECT_EQ(s->unitFlags & UNITF_INTERACTING, 0u);
  EXPECT_EQ(Raised(66), 1);
  // Code 22 ends one early and leaves the charge alone.
  CWeapon* second = GiveTimedCharge(planter);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->Arm(planter), 1);
  s->SetInteraction(second, 21, 1);
  s->SetInteraction(second, 22, 1);
  EXPECT_EQ(s->interactionPartner, nullptr);
  EXPECT_EQ(s->unitFlags & UNITF_INTERACTING, 0u);
  EXPECT_EQ(g_ArmedChargeTable.Contains(second), 1);
}

TEST_F(GruntWeaponHandlingTest, DeathWhilePlantingEndsThePlantingAndArmsNothing) {
  CHLOGrunt* s = MakeSoldier("SquadEngineer", 0, {100, 0, 100});
  ASSERT_NE(s, nullptr);
  CWeapon* c4 = GiveTimedCharge(s);
  ASSERT_NE(c4, nullptr);
  RecordEvents();
  SetTime(50000);
  c4->PullTrigger(s);
  ASSERT_NE(c4->triggerPulled, 0);
  s->PlantCharge(0);
  ASSERT_NE(s->unitFlags & UNITF_PLANTING, 0u);
  SetTime(51000);
  s->TakeDamage(100000.0f, nullptr);
  ASSERT_LE(s->health, 0.0f);
  EXPECT_EQ(s->unitFlags & UNITF_PLANTING, 0u) << "the planting ends with him";
  EXPECT_EQ(c4->triggerPulled, 0);
  // Past the two seconds the planting would have taken, nothing is armed.
  SetTime(53000);
  GruntProcess(s);
  EXPECT_EQ(g_ArmedChargeTable.Contains(c4), 0);
  EXPECT_EQ(c4->fired, 0);
  EXPECT_EQ(Raised(23), 0);
}

TEST_F(GruntWeaponHandlingTest, ADefusalWhoseChargeGoesAwayEndsAndDefusesNothing) {
  const Defusal d = StartDefusal();
  ASSERT_NE(d.charge, nullptr);
  CHLOGrunt* s = d.defuser;
  CHLOGrunt* planter = d.planter;
  CWeapon* charge = d.charge;
  ASSERT_NE(s->unitFlags & UNITF_INTERACTING, 0u);
  // The charge is taken out of the world while he works at it.
  SetTime(82000);
  planter->SelectItem(nullptr, true);
  planter->RemoveItem(charge, true, true);
  manager_->DeleteObject(charge);
  EXPECT_EQ(s->interactionPartner, nullptr);
  // His next frame ends the interaction, well before its 5000 ms are up.
  SetTime(82033);
  GruntProcess(s);
  EXPECT_EQ(s->unitFlags & UNITF_INTERACTING, 0u) << "the interaction ends with its partner";
  SetTime(85000);
  GruntProcess(s);
  EXPECT_EQ(s->unitFlags & UNITF_INTERACTING, 0u);
  EXPECT_EQ(Raised(66), 0) << "nothing was defused";
}

TEST_F(GruntWeaponHandlingTest, AChargeThatGoesAwayLeavesNoEntryBehind) {
  CHLOGrunt* planter = MakeSoldier("SquadEngineer", 0);
  ASSERT_NE(planter, nullptr);
  CWeapon* charge = GiveTimedCharge(planter);
  ASSERT_NE(charge, nullptr);
  ASSERT_EQ(charge->Arm(planter), 1);
  planter->SelectItem(nullptr, true);
  planter->RemoveItem(charge, true, true);
  manager_->DeleteObject(charge);
  for (int i = 0; i < ArmedChargeTable::kEntries; ++i) EXPECT_EQ(g_ArmedChargeTable.Get(i).Charge, nullptr);
}

}  // namespace
