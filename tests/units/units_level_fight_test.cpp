// The fire fight on the units level, headless: the level loaded as the
// program loads it, the units the scenario description names put to rest or
// placed where it says, and the game's world step (projectile hits on bodies,
// corpses, the units' scheduler) run at the fixed 33 ms frame with a fixed
// seed for the time the description gives.  A trace of the fighters (health,
// position, order, action, target, rounds spent and magazine size every
// 100 ms) and of the mission events they raise (noticed, shot, damaged,
// killed) is written to a file that the test reads back: each side sees the
// other, takes targets and fires; an emptied magazine is reloaded and the
// soldier fires again; soldiers die by the other side's rounds; and the same
// seed gives the same events a second time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/maths/random_tables.h"
#include "foundation/time/timer.h"
#include "shell/frame/run_frame.h"
#include "sound/sound_manager.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_weapon_choice.h"
#include "units/units_level_fixture.h"
#include "world/animation/anim_object.h"
#include "world/effects/explosions.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::uint32_t kNoticedEvent = 52;

std::map<std::string, std::vector<float>> ReadFightScenario(const std::string& path) {
  std::map<std::string, std::vector<float>> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name;
    words >> name;
    float v = 0.0f;
    while (words >> v) out[name].push_back(v);
  }
  return out;
}

std::FILE* g_fightTrace = nullptr;
void TraceFightEvent(std::uint32_t code, std::uint32_t* block, int words) {
  if (g_fightTrace == nullptr) return;
  if (code != MEV_UNIT_KILLED && code != kNoticedEvent && code != MEV_SHOT_FIRED && code != MEV_UNIT_DAMAGED) return;
  std::fprintf(g_fightTrace, "event %u %u", UnitGameTime(), code);
  for (int i = 0; i < 3; ++i) std::fprintf(g_fightTrace, " %d", i < words ? static_cast<int>(block[i]) : -1);
  std::fprintf(g_fightTrace, "\n");
}

struct FighterLine {
  std::uint32_t time = 0;
  int id = 0, side = 0;
  float health = 0, x = 0, z = 0;
  int order = 0, action = 0, target = -1, spent = 0, rounds = 0, magazine = 0;
};
struct EventLine {
  std::uint32_t time = 0, code = 0;
  int a = -1, b = -1, c = -1;
  bool operator==(const EventLine& o) const {
    return time == o.time && code == o.code && a == o.a && b == o.b && c == o.c;
  }
};
struct FightTrace {
  std::vector<FighterLine> fighters;
  std::vector<EventLine> events;
};

class UnitsLevelFightTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    scenario_ = ReadFightScenario(std::string(UNITS_SCENARIO_DIR) + "fire_fight.txt");
    ASSERT_FALSE(scenario_.empty()) << "the scenario description";
    savedSound_ = g_SoundManager;
    g_SoundManager = &sound_;
    sound_.SetPlayLog(true);
    // A name of this process's own: another test program (or the runs of
    // the repeat test below) may write its trace at the same time.
    tracePath_ = (std::filesystem::temp_directory_path() /
                  ("fire_fight_trace." + std::to_string(getpid()) + ".txt"))
                     .string();
  }
  void TearDown() override {
    SetUnitEventHandler(nullptr);
    g_fightTrace = nullptr;
    g_SoundManager = savedSound_;
    std::error_code ignored;
    std::filesystem::remove(tracePath_, ignored);
    UnitsLevelTest::TearDown();
  }
  float Value(const char* name) const {
    auto it = scenario_.find(name);
    return it == scenario_.end() || it->second.empty() ? 0.0f : it->second[0];
  }
  // The squad and the guards of the scenario.
  std::vector<CHLOGrunt*> Fighters() const {
    std::vector<CHLOGrunt*> out;
    const std::vector<float>& guards = scenario_.at("guards");
    for (CHLOGrunt* s : Soldiers()) {
      bool guard = false;
      for (float g : guards) guard |= static_cast<int>(g) == s->Id;
      if (s->Side == 0 || guard) out.push_back(s);
    }
    return out;
  }
  // Runs the fight from the level's start, writing the trace.
  void Run() {
    // The units the scenario puts to rest take no part.
    if (auto resting = scenario_.find("resting"); resting != scenario_.end())
      for (float id : resting->second)
        if (CHLO* o = g_HLOManager->FindByIdSlow(static_cast<int>(id))) o->SetActive(0);
    // The soldiers the scenario places elsewhere than the level does: id, x,
    // z and heading, four numbers each.
    if (auto placed = scenario_.find("place"); placed != scenario_.end()) {
      const std::vector<float>& p = placed->second;
      ASSERT_EQ(p.size() % 4, 0u) << "place: an id, x, z and a heading each";
      for (std::size_t i = 0; i < p.size(); i += 4) {
        CHLOGrunt* s = Soldier(static_cast<int>(p[i]));
        ASSERT_NE(s, nullptr) << "place: no soldier " << p[i];
        Put(s, p[i + 1], p[i + 2], p[i + 3]);
      }
    }
    SeedRandomTables(static_cast<std::uint32_t>(Value("seed")));
    ResetWeaponChoiceGlobals();
    LinkWaypointSquads();
    const std::vector<CHLOGrunt*> fighters = Fighters();
    g_fightTrace = std::fopen(tracePath_.c_str(), "w");
    ASSERT_NE(g_fightTrace, nullptr);
    SetUnitEventHandler(TraceFightEvent);
    const std::uint32_t step = static_cast<std::uint32_t>(Value("trace_ms"));
    const std::uint32_t start = UnitGameTime();
    const std::uint32_t length = static_cast<std::uint32_t>(Value("seconds") * 1000.0f);
    std::uint32_t nextTrace = start;
    while (UnitGameTime() - start < length) {
      // The in-game frame's clocks and its world step.
      g_GameClock->Update();
      g_RealClock->Update();
      InGameWorldSteps();
      if (UnitGameTime() < nextTrace) continue;
      nextTrace += step;
      for (CHLOGrunt* s : fighters) {
        const CVector3 p = s->GetPosition();
        const CWeapon* w = s->HandWeapon();
        std::fprintf(g_fightTrace, "fighter %u %d %d %.1f %.1f %.1f %d %d %d %d %d %d\n", UnitGameTime(), s->Id,
                     s->Side, s->health, p.x, p.z, s->order, s->action,
                     s->currentTarget != nullptr ? s->currentTarget->Id : -1, w != nullptr ? w->spent : -1,
                     w != nullptr ? w->quantity : -1, w != nullptr ? w->MagazineSize() : -1);
      }
    }
    SetUnitEventHandler(nullptr);
    std::fclose(g_fightTrace);
    g_fightTrace = nullptr;
    // A run started by the repeatability test hands its trace over.
    if (const char* copy = std::getenv("HALBERD_FIGHT_TRACE_COPY"))
      std::filesystem::copy_file(tracePath_, copy, std::filesystem::copy_options::overwrite_existing);
  }
  FightTrace Read() const { return ReadTrace(tracePath_); }
  static FightTrace ReadTrace(const std::string& path) {
    FightTrace t;
    std::ifstream in(path);
    std::string word;
    while (in >> word) {
      if (word == "fighter") {
        FighterLine f;
        in >> f.time >> f.id >> f.side >> f.health >> f.x >> f.z >> f.order >> f.action >> f.target >> f.spent >>
            f.rounds >> f.magazine;
        t.fighters.push_back(f);
      } else if (word == "event") {
        EventLine e;
        in >> e.time >> e.code >> e.a >> e.b >> e.c;
        t.events.push_back(e);
      }
    }
    return t;
  }
  int SideOf(int id) const {
    for (CHLOGrunt* s : Soldiers())
      if (s->Id == id) return s->Side;
    return -1;
  }
  std::map<std::string, std::vector<float>> scenario_;
  CSoundManager sound_;
  CSoundManager* savedSound_ = nullptr;
  std::string tracePath_;
};

TEST_F(UnitsLevelFightTest, TheSquadAndTheGuardsSeeTargetFireReloadAndKill) {
  ASSERT_TRUE(loaded_);
  Run();
  const FightTrace t = Read();
  ASSERT_FALSE(t.fighters.empty());

  // Each side notices the other (event 52: looker, object) and fires (event
  // 60: weapon, user).
  std::set<int> noticingSides, firingSides;
  for (const EventLine& e : t.events) {
    // (The squad and the guards; the prisoner, woken by the shooting, may
    // notice someone too.)
    const int looker = SideOf(e.a), seen = SideOf(e.b);
    if (e.code == kNoticedEvent && (looker == 0 || looker == 1) && (seen == 0 || seen == 1) && looker != seen)
      noticingSides.insert(looker);
    if (e.code == MEV_SHOT_FIRED) firingSides.insert(SideOf(e.b));
  }
  EXPECT_EQ(noticingSides, (std::set<int>{0, 1}));
  EXPECT_EQ(firingSides, (std::set<int>{0, 1}));
  // Each side takes a soldier of the other as its target.
  std::set<int> targetingSides;
  for (const FighterLine& f : t.fighters)
    if (f.target >= 0 && SideOf(f.target) >= 0 && SideOf(f.target) != f.side) targetingSides.insert(f.side);
  EXPECT_EQ(targetingSides, (std::set<int>{0, 1}));

  // A magazine fired empty is reloaded by itself: the rounds spent, a whole
  // magazine's worth, go back to 0 while spare rounds are left, and the
  // soldier fires again (a top-up of a part-spent magazine does not count).
  bool reloadedAndFired = false;
  std::map<int, FighterLine> last;
  for (const FighterLine& f : t.fighters) {
    auto it = last.find(f.id);
    if (it != last.end() && it->second.magazine > 0 && it->second.spent >= it->second.magazine && f.spent == 0 &&
        f.rounds > 0 && f.health > 0.0f) {
      for (const EventLine& e : t.events)
        if (e.code == MEV_SHOT_FIRED && e.b == f.id && e.time > f.time) reloadedAndFired = true;
    }
    last[f.id] = f;
  }
  EXPECT_TRUE(reloadedAndFired) << "an emptied magazine reloaded and fired again";

  // Soldiers die by rounds of the other side: event 0 {soldier, killer, time}
  // once each, after the killer's shot and the victim's damage.
  std::set<int> dead;
  for (const EventLine& e : t.events) {
    if (e.code != MEV_UNIT_KILLED) continue;
    EXPECT_TRUE(dead.insert(e.a).second) << "killed once: " << e.a;
    ASSERT_GE(SideOf(e.b), 0) << "a soldier's kill";
    EXPECT_NE(SideOf(e.a), SideOf(e.b));
    EXPECT_EQ(static_cast<std::uint32_t>(e.c), e.time);
    bool shot = false, damaged = false;
    for (const EventLine& d : t.events) {
      shot |= d.code == MEV_SHOT_FIRED && d.b == e.b && d.time <= e.time;
      damaged |= d.code == MEV_UNIT_DAMAGED && d.a == e.a && d.time <= e.time;
    }
    EXPECT_TRUE(shot && damaged) << e.a << " killed by " << e.b;
  }
  EXPECT_GE(static_cast<int>(dead.size()), static_cast<int>(Value("deaths")));
  // The dead stay down and stop shooting.
  for (const EventLine& k : t.events) {
    if (k.code != MEV_UNIT_KILLED) continue;
    for (const EventLine& e : t.events)
      EXPECT_FALSE(e.code == MEV_SHOT_FIRED && e.b == k.a && e.time > k.time) << k.a << " fired after death";
  }
}

// A grenade the AI picks stays in the hand until it is thrown: a badly hurt
// guard with a rifle and grenades, fully aware of a squad soldier 1500 away
// in the open, changes to a grenade, throws it through the game's own steps
// (no call made for it), and the grenade bursts in a blast of its own; the
// throw made, the guard takes up its rifle again and fires it.  The run is
// capped in game time, the fight's other soldiers at rest.
TEST_F(UnitsLevelFightTest, AGuardThrowsTheGrenadeItChoseAndItBursts) {
  ASSERT_TRUE(loaded_);
  SetSidesHostile(0, 1, true);
  SetSidesHostile(1, 0, true);
  CHLOGrunt* thrower = nullptr;
  CHLOGrunt* target = nullptr;
  for (CHLOGrunt* s : Soldiers()) {
    if (s->Id == 123) thrower = s;
    else if (s->Id == 100) target = s;
    else s->SetActive(0);
  }
  ASSERT_NE(thrower, nullptr);
  ASSERT_NE(target, nullptr);
  // Open ground south of the crates and west of the step: the guard to the
  // west, facing east.
  Put(target, 100, -900, 270);
  Put(thrower, -1400, -900, 90);
  target->SetOrder(HOLD_POSITION);
  // The target fires at nobody: the grenade waits out its timer, and a shot
  // back in that time could kill the badly hurt guard before it is done.
  target->unitFlags &= ~UNITF_AI_ON;
  thrower->SetOrder(HOLD_POSITION);
  CWeapon* grenade = AsWeapon(thrower->CreateInventoryItem(FindStats("Grenade", STATS_WEAPON), 2));
  ASSERT_NE(grenade, nullptr);
  ASSERT_NE(thrower->HandWeapon(), nullptr);
  ASSERT_FALSE(thrower->HandWeapon()->IsGrenade()) << "the guard starts with its rifle";
  const int carried = grenade->quantity;
  thrower->health = thrower->GetMaxHealth() * 0.4f;  // badly hurt: a grenade is worth it
  thrower->SetFireAtWill(1);                         // it does not hold its fire
  thrower->currentTarget = target;
  thrower->awareness[0] = UnitAwareness{target, UnitGameTime(), UnitGameTime(), UnitGameTime(), 2.0f, 0};
  SeedRandomTables(1);
  ResetWeaponChoiceGlobals();
  int firstBlast = 0;
  for (int i = 0; g_Explosions != nullptr && i < g_Explosions->GetCapacity(); ++i)
    if (const Blast* b = g_Explosions->Get(i)) firstBlast = std::max(firstBlast, static_cast<int>(b->Serial));
  bool chosen = false, heldOn = false, thrown = false;
  const Blast* burst = nullptr;
  const std::uint32_t start = UnitGameTime();
  while (burst == nullptr && UnitGameTime() - start < 20000u) {
    g_GameClock->Update();
    g_RealClock->Update();
    InGameWorldSteps();
    const CWeapon* hand = thrower->HandWeapon();
    if (hand == grenade) {
      heldOn = chosen;  // in the hand on a later frame than the one it was picked in
      chosen = true;
    }
    thrown |= grenade->quantity < carried;
    for (int i = 0; g_Explosions != nullptr && i < g_Explosions->GetCapacity(); ++i) {
      const Blast* b = g_Explosions->Get(i);
      if (b != nullptr && static_cast<int>(b->Serial) > firstBlast && b->Owner == thrower) burst = b;
    }
  }
  EXPECT_TRUE(chosen) << "the guard picks its grenade";
  EXPECT_TRUE(heldOn) << "and keeps it in the hand";
  EXPECT_TRUE(thrown) << "the grenade leaves the hand";
  ASSERT_NE(burst, nullptr) << "the grenade bursts";
  // It bursts toward the target, far from the thrower's own feet.
  const CVector3 from = thrower->GetPosition();
  EXPECT_GT(std::hypot(burst->Centre.x - from.x, burst->Centre.z - from.z), 500.0f);
  EXPECT_GT(burst->Centre.x, from.x);
  // The throw made, it takes up its rifle again and fires it (a chosen
  // grenade does not stay in the hand for good).
  CWeapon* rifle = nullptr;
  int roundsInHand = 0;
  bool rifleFired = false;
  while (!rifleFired && UnitGameTime() - start < 60000u && thrower->health > 0.0f && target->health > 0.0f) {
    g_GameClock->Update();
    g_RealClock->Update();
    InGameWorldSteps();
    CWeapon* hand = thrower->HandWeapon();
    if (hand == nullptr || hand == grenade || !hand->IsGun()) continue;
    if (rifle != hand) {
      rifle = hand;
      roundsInHand = hand->quantity;
    }
    rifleFired = hand->quantity < roundsInHand;
  }
  ASSERT_NE(rifle, nullptr) << "the rifle back in the hand";
  EXPECT_TRUE(rifleFired) << "and fired";
}

// A grenade that has landed sends the soldiers within its blast's reach
// running before it bursts (a soldier holding his post); one beyond its
// reach stays where he is.
TEST_F(UnitsLevelFightTest, SoldiersWithinALandedGrenadesReachRunFromItBeforeItBursts) {
  ASSERT_TRUE(loaded_);
  SetSidesHostile(0, 1, true);
  SetSidesHostile(1, 0, true);
  CHLOGrunt* thrower = nullptr;
  CHLOGrunt* target = nullptr;
  CHLOGrunt* bystander = nullptr;
  for (CHLOGrunt* s : Soldiers()) {
    if (s->Id == 123) thrower = s;
    else if (s->Id == 100) target = s;
    else if (s->Side == 0 && bystander == nullptr) bystander = s;
    else s->SetActive(0);
  }
  ASSERT_NE(thrower, nullptr);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(bystander, nullptr);
  Put(target, 100, -900, 270);
  Put(bystander, 100, 1400, 270);
  Put(thrower, -1400, -900, 90);
  for (CHLOGrunt* s : {target, bystander}) {
    s->SetOrder(HOLD_POSITION);
    s->unitFlags &= ~UNITF_AI_ON;
  }
  thrower->SetOrder(HOLD_POSITION);
  CWeapon* grenade = AsWeapon(thrower->CreateInventoryItem(FindStats("Grenade", STATS_WEAPON), 2));
  ASSERT_NE(grenade, nullptr);
  const float reach = grenade->WeaponRecord()->Distance22;
  ASSERT_GT(reach, 0.0f);
  thrower->health = thrower->GetMaxHealth() * 0.4f;
  thrower->SetFireAtWill(1);
  thrower->currentTarget = target;
  thrower->awareness[0] = UnitAwareness{target, UnitGameTime(), UnitGameTime(), UnitGameTime(), 2.0f, 0};
  SeedRandomTables(1);
  ResetWeaponChoiceGlobals();
  int firstBlast = 0;
  for (int i = 0; g_Explosions != nullptr && i < g_Explosions->GetCapacity(); ++i)
    if (const Blast* b = g_Explosions->Get(i)) firstBlast = std::max(firstBlast, static_cast<int>(b->Serial));
  const CVector3 targetStart = target->GetPosition(), bystanderStart = bystander->GetPosition();
  bool targetRan = false, bystanderRan = false;
  const Blast* burst = nullptr;
  const std::uint32_t start = UnitGameTime();
  while (burst == nullptr && UnitGameTime() - start < 20000u) {
    g_GameClock->Update();
    g_RealClock->Update();
    InGameWorldSteps();
    for (int i = 0; g_Explosions != nullptr && i < g_Explosions->GetCapacity(); ++i) {
      const Blast* b = g_Explosions->Get(i);
      if (b != nullptr && static_cast<int>(b->Serial) > firstBlast && b->Owner == thrower) burst = b;
    }
    if (burst != nullptr) break;
    targetRan |= target->order == LEGGING_IT;
    bystanderRan |= bystander->order == LEGGING_IT;
  }
  ASSERT_NE(burst, nullptr) << "the grenade bursts";
  const auto flat = [](const CVector3& a, const CVector3& b) { return std::hypot(a.x - b.x, a.z - b.z); };
  ASSERT_LT(flat(burst->Centre, targetStart), reach) << "it lands by the target";
  ASSERT_GT(flat(burst->Centre, bystanderStart), reach) << "and far from the bystander";
  EXPECT_TRUE(targetRan) << "the target runs from the grenade before it bursts";
  EXPECT_GT(flat(burst->Centre, target->GetPosition()), flat(burst->Centre, targetStart)) << "he is farther from it";
  EXPECT_FALSE(bystanderRan) << "the bystander beyond its reach stays";
  EXPECT_LT(flat(bystander->GetPosition(), bystanderStart), 1.0f);
}

// The fight is repeatable: the program run twice on the same seed fights the
// same fight, event for event (each run is a run of this test program on its
// own, as a player's second start of the program is).
TEST_F(UnitsLevelFightTest, TheSameSeedFightsTheSameFightInEveryRun) {
  ASSERT_TRUE(loaded_);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::vector<EventLine>> runs;
  for (int run = 0; run < 2; ++run) {
    const std::string copy =
        (std::filesystem::temp_directory_path() /
         ("fire_fight_run" + std::to_string(run) + "." + std::to_string(getpid()) + ".txt"))
            .string();
    std::filesystem::remove(copy);
    // The run is the program's own: a share of the tests this process was
    // given (GoogleTest's shards) is not handed on to it.
    const std::string command = std::string("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX HALBERD_FIGHT_TRACE_COPY=") +
                                copy + " " + self +
                                " --gtest_filter=UnitsLevelFightTest.TheSquadAndTheGuards* > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "run " << run;
    runs.push_back(ReadTrace(copy).events);
    std::filesystem::remove(copy);
  }
  ASSERT_FALSE(runs[0].empty());
  EXPECT_TRUE(runs[0] == runs[1]) << runs[0].size() << " events, then " << runs[1].size();
}

}  // namespace
