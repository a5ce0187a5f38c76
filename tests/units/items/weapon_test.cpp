// Weapons on records made here: ammunition and reload, fire modes with the
// launcher's second set, the trigger step with its shots and dry clicks,
// charges armed, set off and defused, and records that hold bad values.
#include "units/items/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "foundation/memory/linear_buffer.h"
#include "foundation/memory/memory_manager.h"
#include "control/players/local_player_table.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/unit_events.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "world/effects/effect_pool.h"
#include "world/effects/effects_hooks.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

// Checks a weapon's counts, modes, events and sounds by building it from a hand-filled record and
// driving it step by step. Record supplies a baseline, WeaponTest::Make turns a copy of it into a
// weapon that the object manager owns, and a test then writes the count fields directly before
// calling the method it is about. Results are read from the weapon's own fields, from events_ once
// RecordEvents has been called, and from the sound play log once SetPlayLog(true) has. Time moves
// when a test calls SetTime, so intervals and timers are exact to the millisecond. Tests that need
// a soldier call LoadStats first.
char g_weaponName[] = "TestWeapon";

// Whatever is not set here is zero, and tests rely on that: Float45, the spread, stays 0, so a
// weapon from this record shoots exactly where it aims. The magazine size is narrowed to 16 bits
// and the magazine count to 8, so arguments above 65535 and 255 would wrap.
WeaponStats Record(std::uint32_t weaponClass, int roundsPerMag, int maxMagazines, std::uint32_t modes) {
  WeaponStats w{};
  w.Kind = STATS_WEAPON;
  w.Name = g_weaponName;
  w.WeaponClass = weaponClass;
  w.RoundsPerMag = static_cast<std::uint16_t>(roundsPerMag);
  w.MaxMagazines = static_cast<std::uint8_t>(maxMagazines);
  w.FireModeFlags = modes;
  // This is where the three shots per pull expected of burst mode come from.
  w.numRoundsPerBurst = 3;
  // The fire interval in milliseconds: after a shot at 20000 the weapon is ready again at 20100.
  w.Time11 = 100;
  // A timed charge's delay in milliseconds; it turns up in the charge's altQuantity, so arming at
  // 5000 makes it due at 15000.
  w.Timer = 10000;
  // Far enough that IsQuiet is false; the quiet pistol in KindsFollowTheClass lowers this to 700.
  w.Distance18 = 1500.0f;
  return w;
}

// The first n words of a raised block.
std::vector<std::uint32_t> Words(const RaisedEvent& e, std::size_t n) {
  // The length is clamped to the block, so a block shorter than n gives a shorter vector and fails
  // the caller's comparison instead of being read past its end.
  return std::vector<std::uint32_t>(e.words.begin(), e.words.begin() + static_cast<std::ptrdiff_t>(std::min(n, e.words.size())));
}

class WeaponTest : public UnitsTestWorld {
 protected:
  // The player table is global, so players added by one test would still be there in the next. The
  // records_ member outlives this call, so each weapon's record still exists while the object
  // manager deletes the weapon.
  void TearDown() override {
    g_LocalPlayers.RemoveAll();
    UnitsTestWorld::TearDown();  // the object manager deletes the weapons
  }
  // A weapon of a record made here, filed by the object manager as the
  // factory files one.
  CWeapon* Make(const WeaponStats& stats, std::uint8_t chargeByte = 0) {
    // Each weapon gets its own copy of the record, held through a pointer so that its address
    // stays put when the vector grows. Two weapons made from one WeaponStats therefore hold
    // different records with equal contents, which the transfer test depends on.
    records_.push_back(std::make_unique<WeaponStats>(stats));
    HLOSpawnRecord r;
    r.id = manager_->NextFreeId();
    r.kind = HLO_WEAPON;
    // For a charge this byte selects the mode and whether it starts armed; the default 0 leaves it
    // unarmed.
    r.thirdByte = chargeByte;
    std::strcpy(r.statsName, g_weaponName);
    MEM_OWNER();
    auto* w = MEM_NEW(MEMCAT_WORLD_OBJECT) CWeapon(r, records_.back().get());
    w->Kind = HLO_WEAPON;
    // From here the object manager owns the weapon, so a test must not delete it.
    manager_->InsertObject(w);
    return w;
  }
  // Counts over the whole log, so a caller interested in one stretch of time takes the count
  // before and after and subtracts.
  int Plays(int event) const {
    int n = 0;
    for (const SoundPlayRecord& p : sound_->PlayLog()) n += p.event == event;
    return n;
  }
  std::vector<std::unique_ptr<WeaponStats>> records_;
};

// --- Ammunition ---------------------------------------------------------------------

TEST_F(WeaponTest, ReloadMovesRoundsAsTheMagazinesAllow) {
  // In each row quantity plus loose is the same before and after, as a reload only moves rounds.
  // Quantity includes what is still in the gun: 40 with 20 spent is 10 in the gun and a spare 30.
  // On reload those 10 join the 25 loose to make 35, of which 30 form a new magazine, leaving
  // quantity 60 and loose 5. A shotgun loads one shell instead: opening a box of 8 turns 16 into
  // 16 - 8 + 1 = 9, with the other 7 loose.
  const struct {
    const char* what;
    std::uint32_t weaponClass;
    int spent, quantity, loose;
    int wantSpent, wantQuantity, wantLoose;
  } cases[] = {
      {"empty magazine, one spare, 10 loose", WEAPON_ASSAULT_RIFLE, 30, 30, 10, 0, 30, 10},
      {"5 left and nothing else: as it began", WEAPON_ASSAULT_RIFLE, 25, 5, 0, 25, 5, 0},
      {"half spent, two spares: the rest goes loose", WEAPON_ASSAULT_RIFLE, 15, 75, 0, 0, 60, 15},
      {"loose rounds make up a magazine", WEAPON_ASSAULT_RIFLE, 20, 40, 25, 0, 60, 5},
      {"nothing spent: nothing happens", WEAPON_ASSAULT_RIFLE, 0, 60, 3, 0, 60, 3},
      {"shotgun, a loose shell goes in", WEAPON_SHOTGUN, 2, 16, 3, 1, 17, 2},
      {"shotgun, a box is opened for one shell", WEAPON_SHOTGUN, 2, 16, 0, 1, 9, 7},
      {"shotgun, nothing to load", WEAPON_SHOTGUN, 2, 0, 0, 2, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Eight magazines allow 240 rounds, or 64 shells, so the maximum does not come into play in
    // any row.
    CWeapon* w = Make(Record(c.weaponClass, c.weaponClass == WEAPON_SHOTGUN ? 8 : 30, 8, FM_SINGLE));
    w->spent = c.spent;
    w->quantity = c.quantity;
    w->looseRounds = c.loose;
    w->Reload();
    EXPECT_EQ(w->spent, c.wantSpent);
    EXPECT_EQ(w->quantity, c.wantQuantity);
    EXPECT_EQ(w->looseRounds, c.wantLoose);
  }
}

TEST_F(WeaponTest, AShotgunLoadsOneShellACall) {
  CWeapon* w = Make(Record(WEAPON_SHOTGUN, 8, 4, FM_SINGLE));
  w->spent = 3;
  w->quantity = 10;
  w->looseRounds = 2;
  // Quantity goes 11, 12, 5 and loose goes 1, 0, 7. The sum stays at the 12 rounds there were at
  // the start.
  for (int call = 1; call <= 3; ++call) {
    w->Reload();
    EXPECT_EQ(w->spent, 3 - call) << call;
  }
  EXPECT_EQ(w->quantity, 12 - 8 + 1) << "two loose shells, then a box opened for the third";
  EXPECT_EQ(w->looseRounds, 7);
  w->Reload();
  EXPECT_EQ(w->quantity, 5) << "nothing spent: nothing loads";
}

TEST_F(WeaponTest, TransferMovesOnlyTheRoundsThereAreAndRespectsTheTargetsMaximum) {
  const WeaponStats rifle = Record(WEAPON_ASSAULT_RIFLE, 30, 4, FM_SINGLE);  // at most 120
  // The result is the number of whole magazines moved, the least of those asked for, those the
  // giver has and those the target has room for. With 45 rounds and 3 asked, 45 / 30 gives 1; a
  // target at 100 has room for 20 of its 120, less than a magazine, so nothing moves.
  const struct {
    const char* what;
    int from, to, magazines;
    int result, wantFrom, wantTo;
  } cases[] = {
      {"two magazines", 90, 30, 2, 1, 30, 90},
      {"fewer rounds than asked: whole magazines there are", 45, 0, 3, 1, 15, 30},
      {"not one magazine", 20, 0, 1, 0, 20, 0},
      {"the target nearly full", 90, 100, 2, 0, 90, 100},
      {"the target takes one of two", 90, 90, 2, 1, 60, 120},
      {"no magazines asked", 90, 0, 0, 0, 90, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CWeapon* a = Make(rifle);
    CWeapon* b = Make(rifle);
    // Both take the first weapon's record.
    b->Stats = a->Stats;
    a->quantity = c.from;
    b->quantity = c.to;
    EXPECT_EQ(a->TransferAmmo(b, c.magazines), c.result);
    EXPECT_EQ(a->quantity, c.wantFrom);
    EXPECT_EQ(b->quantity, c.wantTo);
  }
  // Another record's weapon takes nothing.
  CWeapon* a = Make(rifle);
  // Its record has the same contents but is a separate copy, and equal contents are not enough for
  // a transfer.
  CWeapon* other = Make(rifle);
  a->quantity = 90;
  EXPECT_EQ(a->TransferAmmo(other, 1), 0);
  EXPECT_EQ(a->quantity, 90);
}

TEST_F(WeaponTest, InitialQuantityLooseRoundsAndPickUpsStayWithinTheMaximum) {
  CWeapon* w = Make(Record(WEAPON_ASSAULT_RIFLE, 30, 4, FM_SINGLE));
  EXPECT_EQ(w->quantity, 30) << "made with one magazine";
  w->SetInitialQuantity(3);
  EXPECT_EQ(w->quantity, 90);
  // Nine magazines would be 270 rounds; the record's four hold it to 120.
  w->SetInitialQuantity(9);
  EXPECT_EQ(w->quantity, 120);
  w->SetInitialQuantity(-2);
  EXPECT_EQ(w->quantity, 0) << "a negative count fills nothing";
  // Starting from nothing, 70 rounds make two full magazines, and the remaining 10 stay loose.
  w->AddLooseRounds(70);
  EXPECT_EQ(w->quantity, 60);
  EXPECT_EQ(w->looseRounds, 10);
  SetTime(50000);
  w->PickUpAmmo(1, 1000);
  EXPECT_EQ(w->quantity, 90);
  // The clock has not moved since the pick-up before, so the 1000 ms interval refuses this one;
  // the next comes 2000 ms later and is let through.
  w->PickUpAmmo(1, 1000);
  EXPECT_EQ(w->quantity, 90) << "within the interval";
  SetTime(52000);
  // Five magazines on top of 90 would make 240, so this call reaches the cap as well as the
  // interval.
  w->PickUpAmmo(5, 1000);
  EXPECT_EQ(w->quantity, 120) << "never beyond the maximum";
}

// --- Fire modes ------------------------------------------------------------------------

TEST_F(WeaponTest, ARifleWithALauncherCyclesThroughTheLauncherAndSwapsTheSetsBothWays) {
  CWeapon* w = Make(Record(WEAPON_GRENADE_LAUNCH_RIFLE, 30, 6, FM_SINGLE | FM_BURST | FM_LAUNCHER));
  EXPECT_EQ(w->fireMode, FM_BURST) << "burst before single when automatic is not offered";
  // The two sets get different numbers, so the steps below can tell which one is in use: 57 and 3
  // for the rifle, 4 and 1 for the launcher. A swap exchanges quantity and spent with altQuantity
  // and altSpent, so two swaps must bring 57 and 3 back unchanged.
  w->quantity = 57;
  w->spent = 3;
  w->altQuantity = 4;
  w->altSpent = 1;
  w->burstLeft = 2;
  const struct {
    bool forward;
    std::uint32_t mode;
    int quantity, spent;
  } steps[] = {
      {true, FM_SINGLE, 57, 3},     // 2 -> 4, 8 not offered -> 1
      {true, FM_LAUNCHER, 4, 1},    // the launcher's set
      {true, FM_BURST, 57, 3},      // and back
      {false, FM_LAUNCHER, 4, 1},
      {false, FM_SINGLE, 57, 3},
  };
  for (const auto& s : steps) {
    // Worked out before cycling, because leaving the launcher can only be seen while fireMode
    // still holds the old mode. Of the five steps just the first, burst to single, swaps nothing.
    const bool swaps = s.mode == FM_LAUNCHER || w->fireMode == FM_LAUNCHER;
    // Set again at each step, since a swap clears it and the next step could not otherwise show
    // whether the burst was kept.
    w->burstLeft = 2;
    EXPECT_TRUE(w->CycleFireMode(s.forward));
    EXPECT_EQ(w->fireMode, s.mode);
    EXPECT_EQ(w->quantity, s.quantity) << s.mode;
    EXPECT_EQ(w->spent, s.spent) << s.mode;
    EXPECT_EQ(w->burstLeft, swaps ? 0 : 2) << "a swap ends the burst";
  }
  EXPECT_FALSE(w->SetFireMode(FM_AUTOMATIC, true)) << "not offered";
  // Both bits are offered singly, so it is the combination that is refused.
  EXPECT_FALSE(w->SetFireMode(FM_BURST | FM_SINGLE, false)) << "one bit only";
}

TEST_F(WeaponTest, ChargeModesCycleInTheirOwnOrder) {
  CWeapon* c4 = Make(Record(WEAPON_C4_CHARGE, 1, 2, FM_UNARMABLE | FM_TIMED | FM_TIMED_SECOND | FM_PROXIMITY | FM_REMOTE));
  EXPECT_EQ(c4->fireMode, FM_REMOTE) << "remote first";
  // The two timer modes are offered too but are passed over: from remote the walk goes through
  // unarmable and proximity and comes back to remote.
  const std::uint32_t forward[] = {FM_UNARMABLE, FM_PROXIMITY, FM_REMOTE};
  for (std::uint32_t m : forward) {
    EXPECT_TRUE(c4->CycleFireMode(true));
    EXPECT_EQ(c4->fireMode, m);
  }
  c4->SetFireMode(FM_TIMED, false);
  // NextFireMode only reports the mode. The charge is still on FM_TIMED for the next line, which
  // could not give FM_UNARMABLE if the mode had moved on.
  EXPECT_EQ(c4->NextFireMode(), std::uint32_t{FM_TIMED_SECOND});
  EXPECT_EQ(c4->PreviousFireMode(), std::uint32_t{FM_UNARMABLE});
  CWeapon* gun = Make(Record(WEAPON_PISTOL, 15, 4, FM_SINGLE));
  EXPECT_FALSE(gun->CycleFireMode(true)) << "a single mode stays";
}

// A charge whose walk from its mode finds no other mode the order's ring
// offers (the unarmable, proximity and remote modes lead only to each
// other) steps on into the timer's settings, so every mode it offers can be
// chosen both ways round.
TEST_F(WeaponTest, AChargeWithNothingElseInItsRingStepsIntoItsTimerBothWays) {
  // Each list that is not empty ends on the start mode, so the walk is checked all the way round,
  // and the backward list visits the same modes in the opposite order.
  const struct {
    const char* what;
    std::uint32_t offered, start;
    std::vector<std::uint32_t> forward, backward;
  } cases[] = {
      {"remote and the timer", FM_REMOTE | FM_TIMED | FM_TIMED_SECOND, FM_REMOTE,
       {FM_TIMED, FM_TIMED_SECOND, FM_REMOTE}, {FM_TIMED_SECOND, FM_TIMED, FM_REMOTE}},
      {"proximity and the timer", FM_PROXIMITY | FM_TIMED | FM_TIMED_SECOND, FM_TIMED,
       {FM_TIMED_SECOND, FM_PROXIMITY, FM_TIMED}, {FM_PROXIMITY, FM_TIMED_SECOND, FM_TIMED}},
      {"remote alone", FM_REMOTE, FM_REMOTE, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool forward : {true, false}) {
      // A new weapon for each direction, so that both walks begin at the mode the constructor
      // picks, which the next line checks.
      CWeapon* w = Make(Record(WEAPON_C4_CHARGE, 1, 2, c.offered));
      ASSERT_EQ(w->fireMode, c.start);
      const std::vector<std::uint32_t>& steps = forward ? c.forward : c.backward;
      for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_TRUE(w->CycleFireMode(forward)) << forward << " step " << i;
        EXPECT_EQ(w->fireMode, steps[i]) << forward << " step " << i;
      }
      // With an empty list the loop above checks nothing; this is where a charge with one mode is
      // seen to refuse both directions and stay as it was.
      if (steps.empty()) {
        EXPECT_FALSE(w->CycleFireMode(forward));
        EXPECT_EQ(w->fireMode, c.start);
      }
    }
  }
}

// --- The trigger -----------------------------------------------------------------------

TEST_F(WeaponTest, EachModeFiresItsCountAPullAndAnEmptyWeaponClicksOncePerPull) {
  ASSERT_TRUE(LoadStats());
  CHLOGrunt* user = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(user, nullptr);
  g_LocalPlayers.Add();
  user->player = g_LocalPlayers.Get(0);
  // Ten frames of 150 ms leave room for a shot in each frame, so the mode or the rounds set the
  // count: one for single, three for burst, ten for automatic, and four when only four rounds are
  // there.
  const struct {
    std::uint32_t mode;
    int rounds;
    int frames;
    int wantShots, wantClicks;
  } cases[] = {
      {FM_SINGLE, 30, 10, 1, 0},
      {FM_BURST, 30, 10, 3, 0},
      {FM_AUTOMATIC, 30, 10, 10, 0},
      {FM_AUTOMATIC, 4, 10, 4, 0},  // emptied by its shots: no click in the same pull
      {FM_SINGLE, 0, 10, 0, 1},
  };
  // Carried on through all pulls and cases, so the clock never runs backwards and each pull begins
  // after the one before.
  std::uint32_t t = 100000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    CWeapon* w = Make(Record(WEAPON_ASSAULT_RIFLE, 30, 8, FM_SINGLE | FM_BURST | FM_AUTOMATIC));
    ASSERT_TRUE(w->SetFireMode(c.mode, false));
    w->quantity = c.rounds;
    sound_->SetPlayLog(true);
    // Two pulls: the counts are per pull.
    for (int pull = 0; pull < 2; ++pull) {
      // The log still holds the first pull's sounds during the second, so each pull is measured as
      // a difference.
      const int shotsBefore = Plays(WEAPON_EVENT_FIRE);
      const int clicksBefore = Plays(WEAPON_EVENT_DRY_CLICK);
      // The first pull used rounds up; without this refill the second would start with fewer and
      // could not give the same counts.
      w->quantity = c.rounds;
      w->spent = 0;
      w->PullTrigger(user);
      for (int f = 0; f < c.frames; ++f) {
        t += 150;  // past the 100 ms fire interval
        SetTime(t);
        w->UpdateTrigger(user, true);
      }
      w->ReleaseTrigger();
      // A step with the trigger up lets the weapon see the release before the next pull, and a
      // shot or click wrongly made on release would still fall into this pull's counts.
      w->UpdateTrigger(user, false);
      EXPECT_EQ(Plays(WEAPON_EVENT_FIRE) - shotsBefore, c.wantShots) << "pull " << pull;
      EXPECT_EQ(Plays(WEAPON_EVENT_DRY_CLICK) - clicksBefore, c.wantClicks) << "pull " << pull;
    }
  }
}

TEST_F(WeaponTest, AShotCountsItsRoundAndIsTold) {
  ASSERT_TRUE(LoadStats());
  RecordEvents();
  CHLOGrunt* user = MakeSoldier("SquadRifleman", 0);
  CWeapon* w = Make(Record(WEAPON_ASSAULT_RIFLE, 30, 8, FM_SINGLE));
  // The statistics are global and may already hold shots from other tests, so only the difference
  // is compared.
  const std::uint32_t shotsBefore = g_ItemStatistics.ShotsFired;
  SetTime(20000);
  w->Fire(user, nullptr);
  EXPECT_EQ(w->quantity, 29);
  EXPECT_EQ(w->spent, 1);
  EXPECT_EQ(w->fired, 1);
  EXPECT_EQ(w->lastUseTime, 20000u);
  EXPECT_EQ(g_ItemStatistics.ShotsFired, shotsBefore + 1);
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back().code, std::uint32_t{MEV_SHOT_FIRED});
  // The event names the weapon first and the shooter second.
  EXPECT_EQ(Words(events_.back(), 2), (std::vector<std::uint32_t>{static_cast<std::uint32_t>(w->Id),
                                                                 static_cast<std::uint32_t>(user->Id)}));
  EXPECT_EQ(w->GetTimeUntilReady(user), 100u);
  // 60 of the 100 ms have passed, which leaves 40.
  SetTime(20060);
  EXPECT_EQ(w->GetTimeUntilReady(user), 40u);
  SetTime(20100);
  EXPECT_EQ(w->GetTimeUntilReady(user), 0u);
}

// The trigger step's shot is the soldier's last shot (what its recoil, its
// player's scope and its network state go by); a dry click is none.
TEST_F(WeaponTest, ASoldiersShotThroughTheTriggerIsItsLastShotAndAClickIsNot) {
  ASSERT_TRUE(LoadStats());
  CHLOGrunt* user = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(user, nullptr);
  CWeapon* w = Make(Record(WEAPON_ASSAULT_RIFLE, 30, 8, FM_SINGLE));
  ASSERT_EQ(user->lastFiredTime, 0u);
  // The pulls are 500 ms apart, well beyond the 100 ms interval, so the third differs only in
  // having no rounds: it clicks at 21000 and the last shot stays at 20500.
  const struct {
    std::uint32_t at;
    int rounds;
    std::uint32_t wantLastShot;
  } pulls[] = {{20000, 30, 20000}, {20500, 30, 20500}, {21000, 0, 20500}};
  for (const auto& p : pulls) {
    SCOPED_TRACE(p.at);
    SetTime(p.at);
    w->quantity = p.rounds;
    w->spent = 0;
    w->PullTrigger(user);
    w->UpdateTrigger(user, true);
    w->ReleaseTrigger();
    EXPECT_EQ(user->lastFiredTime, p.wantLastShot);
  }
}

// A player's soldier seen through his own eyes (the player's camera in its
// first-person mode) fires scoped shots: each leaves for the point under
// the cross-hair (the end of the player's aim line) with three quarters of
// the spread the same shot has otherwise, which goes along his facing.
TEST_F(WeaponTest, AZoomedPlayersShotGoesForTheCrossHairWithThreeQuartersOfTheSpread) {
  ASSERT_TRUE(LoadStats());
  CLinearBuffer buffer(1u << 16, "scoped shots");
  CEffectPool pool(4);
  ASSERT_TRUE(pool.CreatePools(&buffer));
  // Declared after the buffer and the pool, so it is destroyed before them: the globals point back
  // to the old pool and clock before this pool goes, even when an assertion leaves the test early.
  struct Restore {
    CEffectPool* pool;
    CTimer* clock;
    ~Restore() {
      g_EffectPool = pool;
      g_EffectsHooks.GameClock = clock;
    }
  } restore{g_EffectPool, g_EffectsHooks.GameClock};
  g_EffectPool = &pool;
  g_EffectsHooks.GameClock = &clock_;
  // The clock stays here for the rest of the test. Fire is called directly and launches a shot
  // each time without waiting out the interval.
  SetTime(20000);
  CHLOGrunt* user = MakePlayerSoldier("SquadRifleman", 0);
  ASSERT_NE(user, nullptr);
  ASSERT_NE(user->Can(1), 0);
  CPlayerCamera view(nullptr, 0, -1);
  user->player->camera = &view;
  // The cross-hair rests on a point off to the right and above his facing.
  user->player->aimHitPoint = CVector3{800.0f, 400.0f, 2000.0f};
  // The distance decides whether the aim point counts: at 2200 a scoped shot goes for it, at 99900
  // it is ignored although aimHitPoint is unchanged.
  user->player->aimDistance = 2200.0f;
  // One shot: its heading and pitch (degrees) as the pool launched it.
  auto shoot = [&](CWeapon* w, float* heading, float* pitch) {
    // Emptying the pool makes this shot the only live effect to be found below, and keeps four
    // slots enough for any number of shots.
    pool.Clear();
    w->Fire(user, nullptr);
    for (int i = 0; i < pool.GetCapacity(); ++i) {
      const CEffectInstance* e = pool.Get(i);
      if (e == nullptr || e->State == EFFECT_FREE) continue;
      // Heading is measured from +z towards +x and pitch upwards from the horizontal, both taken
      // from the line between the flight's start and target; 57.29578 turns radians into degrees.
      const float dx = e->Target.x - e->Start.x, dy = e->Target.y - e->Start.y, dz = e->Target.z - e->Start.z;
      *heading = std::atan2(dx, dz) * 57.29578f;
      *pitch = std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 57.29578f;
      return true;
    }
    return false;
  };
  CVector3 start = user->GetPosition();
  start.y += 100.0f;  // no hand joint without a visual: the muzzle stands 100 up
  // The cross-hair's direction is taken from the muzzle, not from the soldier's feet. For a
  // soldier at the origin the offsets are 800, 300 and 2000, giving a heading of about 21.8
  // degrees and a pitch of about 7.9.
  const float dx = 800.0f - start.x, dy = 400.0f - start.y, dz = 2000.0f - start.z;
  const float crossHeading = std::atan2(dx, dz) * 57.29578f;
  const float crossPitch = std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 57.29578f;

  // Without spread: scoped, the shot goes for the cross-hair; in the chase
  // view, straight along his facing (heading and pitch 0).
  CWeapon* exact = Make(Record(WEAPON_ASSAULT_RIFLE, 30, 8, FM_SINGLE));
  exact->quantity = 1000;
  float heading = 0.0f, pitch = 0.0f;
  // Mode 2 is the first-person view and mode 1 the chase view; the same weapon is fired in both,
  // so the view alone makes the difference.
  view.SetMode(2);
  ASSERT_TRUE(shoot(exact, &heading, &pitch));
  EXPECT_NEAR(heading, crossHeading, 0.01f);
  EXPECT_NEAR(pitch, crossPitch, 0.01f);
  view.SetMode(1);
  ASSERT_TRUE(shoot(exact, &heading, &pitch));
  EXPECT_NEAR(heading, 0.0f, 0.01f);
  EXPECT_NEAR(pitch, 0.0f, 0.01f);
  // Nothing under the cross-hair: along his facing, scoped or not.
  view.SetMode(2);
  user->player->aimDistance = 99900.0f;
  ASSERT_TRUE(shoot(exact, &heading, &pitch));
  EXPECT_NEAR(heading, 0.0f, 0.01f);
  user->player->aimDistance = 2200.0f;

  // With spread: the widest deviation of many shots stays within three
  // quarters of the full spread scoped, and reaches past it unscoped.
  WeaponStats wide = Record(WEAPON_ASSAULT_RIFLE, 30, 8, FM_SINGLE);
  wide.Float45 = 4.0f;
  CWeapon* loose = Make(wide);
  // The two rounds of 80 shots need 160, more than the one magazine of 30 the weapon is made with.
  loose->quantity = 1000;
  // The record's 4 degrees pass through the soldier's skill before they become his spread, so the
  // bounds are computed from his own factor and modifier and follow the stats tables.
  const float full = user->GetSkillModifier(4, 4.0f * user->GetSkillFactor(4));
  // Keeps the bounds meaningful: above 0.5 degrees, the gap between full and three-quarter spread
  // is more than ten times the 0.01 tolerance.
  ASSERT_GT(full, 0.5f);
  constexpr int kShots = 80;
  for (const bool scoped : {false, true}) {
    SCOPED_TRACE(scoped ? "scoped" : "unscoped");
    view.SetMode(scoped ? 2 : 1);
    float widest = 0.0f;
    for (int i = 0; i < kShots; ++i) {
      ASSERT_TRUE(shoot(loose, &heading, &pitch));
      // Heading and pitch stray separately, so each shot gives two samples, measured from the
      // cross-hair when scoped and from his facing when not.
      widest = std::max({widest, std::fabs(heading - (scoped ? crossHeading : 0.0f)),
                         std::fabs(pitch - (scoped ? crossPitch : 0.0f))});
    }
    // If the full spread were 4, the widest unscoped shot would have to lie above 3.2 and within
    // 4.01, and the widest scoped one above 2.4 and within 3.01. The lower limits matter as much
    // as the upper: without them a weapon with no spread at all would pass.
    const float bound = scoped ? 0.75f * full : full;
    EXPECT_LE(widest, bound + 0.01f);
    EXPECT_GT(widest, 0.8f * bound);
    if (!scoped) {
      EXPECT_GT(widest, 0.75f * full + 0.01f) << "an unscoped shot goes wider than a scoped one can";
    }
  }
  // The camera is a local of this test, while the soldier and his player last until TearDown, so
  // the pointer must not be left behind.
  user->player->camera = nullptr;
}

// --- Charges ---------------------------------------------------------------------------

TEST_F(WeaponTest, ALevelPlacedChargeIsArmedAtOnceInTheModeOfItsByte) {
  const WeaponStats c4 = Record(WEAPON_C4_CHARGE, 1, 2, FM_TIMED | FM_TIMED_SECOND | FM_REMOTE);
  // For a charge, fired serves as the armed flag. Byte 1 gives FM_LEVEL_PLACED although the record
  // does not offer that mode; bytes 2 and 3 arm the charge in its default mode, and 0 and 4 leave
  // it unarmed. The last use time is 1 in each row, armed or not.
  const struct {
    std::uint8_t byte;
    std::uint32_t mode;
    int armed;
  } cases[] = {{0, FM_REMOTE, 0}, {1, FM_LEVEL_PLACED, 1}, {2, FM_REMOTE, 1}, {3, FM_REMOTE, 1}, {4, FM_REMOTE, 0}};
  for (const auto& c : cases) {
    CWeapon* w = Make(c4, c.byte);
    EXPECT_EQ(w->fireMode, c.mode) << int(c.byte);
    EXPECT_EQ(w->fired, c.armed) << int(c.byte);
    EXPECT_EQ(w->lastUseTime, 1u) << int(c.byte);
  }
}

TEST_F(WeaponTest, ATimedChargeGoesOffOnTheFirstUpdateAfterItsTimeWithItsPosition) {
  RecordEvents();
  CWeapon* c4 = Make(Record(WEAPON_C4_CHARGE, 1, 2, FM_TIMED | FM_TIMED_SECOND));
  ASSERT_EQ(c4->fireMode, FM_TIMED);
  ASSERT_EQ(c4->altQuantity, 10000);
  SetTime(5000);
  ASSERT_EQ(c4->Arm(nullptr), 1);
  // Armed at 5000 with 10000 to run, the charge is due at 15000, but the comparison is strict, so
  // it takes one millisecond more.
  SetTime(15000);
  c4->Update();
  EXPECT_TRUE(events_.empty()) << "exactly at its time: not yet";
  SetTime(15001);
  c4->Update();
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].code, std::uint32_t{MEV_CHARGE_EXPLODED});
  ASSERT_GE(events_[0].words.size(), 3u);
  float x = 1.0f;
  // The event's words are raw 32-bit values and the first holds the bits of a float, so they are
  // copied as they are; a numeric conversion would give a different number.
  std::memcpy(&x, &events_[0].words[0], 4);
  EXPECT_EQ(x, c4->GetPosition().x);
  // Going off clears the armed flag, which is why the second Update raises nothing.
  EXPECT_EQ(c4->fired, 0);
  c4->Update();
  EXPECT_EQ(events_.size(), 1u) << "once";
}

TEST_F(WeaponTest, DefusingAnArmedTimedChargeStopsItAndIsTold) {
  ASSERT_TRUE(LoadStats());
  RecordEvents();
  CHLOGrunt* engineer = MakeSoldier("SquadEngineer", 0);
  CWeapon* c4 = Make(Record(WEAPON_C4_CHARGE, 1, 2, FM_TIMED | FM_TIMED_SECOND));
  c4->Arm(nullptr);
  EXPECT_EQ(c4->Defuse(engineer, false), 1);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].code, std::uint32_t{MEV_CHARGE_DEFUSED});
  EXPECT_EQ(Words(events_[0], 2), (std::vector<std::uint32_t>{static_cast<std::uint32_t>(engineer->Id),
                                                             static_cast<std::uint32_t>(c4->Id)}));
  // Far beyond the 10000 ms the timer had to run, so a charge still armed would go off in the next
  // Update.
  SetTime(1000000);
  c4->Update();
  EXPECT_EQ(events_.size(), 1u) << "defused: it never goes off";
  c4->Defuse(nullptr, false);
  EXPECT_EQ(events_.back().words[0], 0xFFFFFFFFu) << "no defuser: -1";
  // Only timed charges are defused, only charges armed.
  CWeapon* remote = Make(Record(WEAPON_C4_CHARGE, 1, 2, FM_REMOTE));
  EXPECT_EQ(remote->Defuse(engineer, false), 0);
  CWeapon* unarmable = Make(Record(WEAPON_C4_CHARGE, 1, 2, FM_UNARMABLE));
  EXPECT_EQ(unarmable->Arm(engineer), 0);
  EXPECT_EQ(Make(Record(WEAPON_PISTOL, 15, 4, FM_SINGLE))->Arm(engineer), 0);
}

// --- Bad records -----------------------------------------------------------------------

TEST_F(WeaponTest, ARecordWithoutRoundsPerMagazineSaysSoOnceAndDividesByNothing) {
  // Zero rounds per magazine would be a divisor in the calls below, each of which has to cope with
  // it.
  CWeapon* w = Make(Record(WEAPON_ASSAULT_RIFLE, 0, 4, FM_SINGLE));
  w->quantity = 3;
  w->spent = 1;
  w->Reload();
  w->AddLooseRounds(5);
  EXPECT_FALSE(w->WantsReload());
  w->SetInitialQuantity(2);
  // Two magazines come out as two rounds, as if a magazine held one.
  EXPECT_EQ(w->quantity, 2);
  int said = 0;
  for (const std::string& b : boxes_) said += b.find("no rounds per magazine") != std::string::npos;
  // Several calls meet the bad value, yet a single message box is expected for the weapon.
  EXPECT_EQ(said, 1);
}

TEST_F(WeaponTest, KindsFollowTheClass) {
  // A smoke grenade is a grenade but not a frag or flash one, a rifle with a launcher still counts
  // as a gun, and charges, knives and fists are none of these kinds.
  const struct {
    std::uint32_t weaponClass;
    bool gun, grenade, fragOrFlash, smoke;
  } cases[] = {
      {WEAPON_ASSAULT_RIFLE, true, false, false, false}, {WEAPON_GRENADE_LAUNCH_RIFLE, true, false, false, false},
      {WEAPON_GRENADE, false, true, true, false},         {WEAPON_SMOKE_GRENADE, false, true, false, true},
      {WEAPON_FLASH_GRENADE, false, true, true, false},   {WEAPON_C4_CHARGE, false, false, false, false},
      {WEAPON_COMBAT_KNIFE, false, false, false, false},  {WEAPON_FIST, false, false, false, false},
  };
  for (const auto& c : cases) {
    CWeapon* w = Make(Record(c.weaponClass, 1, 1, FM_SINGLE | FM_TIMED | FM_TIMED_SECOND));
    EXPECT_EQ(w->IsGun(), c.gun) << c.weaponClass;
    EXPECT_EQ(w->IsGrenade(), c.grenade) << c.weaponClass;
    EXPECT_EQ(w->IsFragOrFlash(), c.fragOrFlash) << c.weaponClass;
    EXPECT_EQ(w->IsSmoke(), c.smoke) << c.weaponClass;
  }
  WeaponStats quiet = Record(WEAPON_PISTOL, 15, 4, FM_SINGLE);
  // The class stays the same as in the pistol two lines down; this distance alone makes the weapon
  // quiet.
  quiet.Distance18 = 700.0f;
  EXPECT_TRUE(Make(quiet)->IsQuiet());
  EXPECT_FALSE(Make(Record(WEAPON_PISTOL, 15, 4, FM_SINGLE))->IsQuiet());
}

}  // namespace
