// The soldiers of the units level in a network game, one machine at a time
// (the role is a test role; messages go through the units' message queue
// and come back through the units' receiver): what the host's sender sends
// and when, what a client takes from a state, the events' effects on host
// and client (a client's medi-kit use asked of the host among them), and the
// client's pull towards the received position.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "control/commands/context_actions.h"
#include "control/players/local_player.h"
#include "control/player_camera.h"
#include "control/players/local_player_table.h"
#include "control/popups/vehicle_popup.h"
#include "foundation/time/timer.h"
#include "units/items/armed_charge_table.h"
#include "net/bits/bit_stream.h"
#include "net/mp/mp_game_hooks.h"
#include "net/mp_layer.h"
#include "net/net_services.h"
#include "platform/win32/debug_output.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "sound/sound_manager.h"
#include "units/base/unit_events.h"
#include "units/base/unit_network.h"
#include "units/base/unit_world.h"
#include "units/seat_turn.h"
#include "units/corpse/corpse_manager.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/soldier/grunt_messages.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/vehicle/vehicle.h"
#include "units/units_level_fixture.h"
#include "units/units_level_houses.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_set.h"
#include "world/cameras/movie_camera.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/repulsion.h"

namespace {

// A message taken from the queue: its type and a stream after the framing.
struct Sent {
  std::uint32_t type = 0;
  CBitStream stream;
};

class UnitsLevelNetworkTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    savedSound_ = g_SoundManager;
    g_SoundManager = &sound_;
    sound_.SetPlayLog(true);
    EditNetServices([](NetServices& s) { FillUnitNetworkServices(&s.Game); });
    SetUnitMessageQueue(&sent_);
    MPSetTestRole(1);
    MPLevelStart();
    SetClocks(60000);
  }
  void TearDown() override {
    SetUnitMessageQueue(nullptr);
    MPSetTestRole(0);
    MPResetHooks();
    g_LocalPlayers.RemoveAll();
    for (CHLOGrunt* s : Soldiers()) s->player = nullptr;
    g_SoundManager = savedSound_;
    UnitsLevelTest::TearDown();
  }
  // Both clocks at `ms`, frames of 1/30 s.
  static void SetClocks(std::uint32_t ms) {
    for (CTimer* clock : {g_GameClock, g_RealClock}) {
      CTimer::State state;
      clock->SaveState(&state);
      state.gameTime = ms;
      state.running = 1;
      state.frameTime = 1.0f / 30.0f;
      state.frameTimeMs = 33;
      clock->RestoreState(state);
    }
  }
  CHLOGrunt* Soldier(int id) {
    for (CHLOGrunt* s : Soldiers())
      if (s->Id == id) return s;
    return nullptr;
  }
  CInventoryItem* Item(int id) { return AsItem(g_HLOManager->GetObjectById(id)); }
  static void Put(CHLO* o, const CVector3& at) { o->Instance->SetPosition(at, false); }
  // The messages queued since the last call.
  std::vector<Sent> Take() {
    std::vector<Sent> out;
    for (const UnitSentMessage& m : sent_) {
      Sent s;
      s.stream.Begin(CBitStream::MODE_WRITE);
      s.stream.ImportBytes(m.bytes.data(), m.bytes.size(), m.bits);
      s.stream.End();
      s.stream.Begin(CBitStream::MODE_READ);
      std::uint32_t flag = 0;
      s.stream.ReadBits(&flag, 1);
      s.stream.ReadBits(&s.type, 5);
      out.push_back(std::move(s));
    }
    sent_.clear();
    return out;
  }
  // As Take, keeping the raw messages in `store` as well.
  std::vector<Sent> TakeKeeping(std::vector<UnitSentMessage>& store) {
    store = sent_;
    return Take();
  }
  // The host's words to the clients of one event code among the messages
  // queued since the last take (all of them taken); each one's raw message
  // is kept in `raw` when given, to be delivered later.
  std::vector<GruntEventFields> TakeWords(std::uint32_t code, std::vector<UnitSentMessage>* raw = nullptr) {
    const std::vector<UnitSentMessage> queued = sent_;
    std::vector<Sent> out = Take();
    std::vector<GruntEventFields> words;
    if (raw != nullptr) raw->clear();
    for (std::size_t i = 0; i < out.size(); ++i) {
      GruntEventMsg m(false);
      if (out[i].type != static_cast<std::uint32_t>(GMT_GRUNT_EVENT) || !m.Read(out[i].stream) || m.f.code != code)
        continue;
      words.push_back(m.f);
      if (raw != nullptr) raw->push_back(queued[i]);
    }
    return words;
  }
  // Hands every queued message to the receiver as from `slot`.
  void Deliver(int slot) {
    std::vector<UnitSentMessage> batch;
    batch.swap(sent_);
    for (const UnitSentMessage& m : batch) DispatchUnitMessage(m.bytes.data(), m.bytes.size(), m.bits, slot);
  }
  // One state message of the soldier's index, written and received.
  bool Receive(GruntStateMsg& m) {
    std::vector<UnitSentMessage> q;
    SetUnitMessageQueue(&q);
    const bool sent = SendUnitMessage(m);
    SetUnitMessageQueue(&sent_);
    return sent && DispatchUnitMessage(q[0].bytes.data(), q[0].bytes.size(), q[0].bits);
  }
  bool Receive(GruntEventMsg& m, int slot = 0) {
    std::vector<UnitSentMessage> q;
    SetUnitMessageQueue(&q);
    const bool sent = SendUnitMessage(m);
    SetUnitMessageQueue(&sent_);
    return sent && DispatchUnitMessage(q[0].bytes.data(), q[0].bytes.size(), q[0].bits, slot);
  }
  // A request to the host from the machine in `slot` for the soldier of
  // index `sender`, written and received.
  bool Request(int sender, std::uint32_t code, std::int32_t object, std::uint32_t v0, std::uint32_t v1, int slot) {
    GruntEventToHostMsg m;
    m.f.sender = static_cast<std::uint32_t>(sender);
    m.f.code = code;
    m.f.objects[0] = object;
    m.f.values[0] = v0;
    m.f.values[1] = v1;
    return Receive(m, slot);
  }
  // The one request to the host queued, read back; the raw message is kept
  // in `raw` to be delivered later.
  ::testing::AssertionResult TakeRequest(GruntEventToHostMsg* m, std::vector<UnitSentMessage>* raw) {
    *raw = sent_;
    std::vector<Sent> out = Take();
    if (out.size() != 1u) return ::testing::AssertionFailure() << out.size() << " messages queued";
    if (out[0].type != static_cast<std::uint32_t>(GMT_GRUNT_EVENT_TO_HOST))
      return ::testing::AssertionFailure() << "type " << out[0].type;
    if (!m->Read(out[0].stream)) return ::testing::AssertionFailure() << "unreadable";
    return ::testing::AssertionSuccess();
  }
  static std::uint32_t FlagsOf(Sent& s) {
    GruntStateMsg m;
    EXPECT_TRUE(m.Read(s.stream));
    return m.flags;
  }
  std::vector<UnitSentMessage> sent_;
  CSoundManager sound_;
  CSoundManager* savedSound_ = nullptr;
};

TEST_F(UnitsLevelNetworkTest, TheHostSendsChangesAndEveryFieldOnlyAtTheRefreshEvery500Ms) {
  CHLOGrunt* s = Soldier(102);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(MPGetObjectIndex(s, kSoldierReplicationList), 2);
  ASSERT_TRUE(s->SendState(0));
  std::vector<Sent> first = Take();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].type, static_cast<std::uint32_t>(GMT_GRUNT_STATE));
  EXPECT_EQ(FlagsOf(first[0]), static_cast<std::uint32_t>(GSF_ALL)) << "the first send is a full refresh";
  // Nothing changed: nothing goes, up to 499 ms later.
  for (std::uint32_t t : {60000u, 60033u, 60499u}) {
    SetClocks(t);
    EXPECT_FALSE(s->SendState(0)) << t;
  }
  EXPECT_TRUE(Take().empty());
  // A change sends only what changed.
  s->health -= 10.0f;
  ASSERT_TRUE(s->SendState(0));
  std::vector<Sent> change = Take();
  ASSERT_EQ(change.size(), 1u);
  EXPECT_EQ(FlagsOf(change[0]), static_cast<std::uint32_t>(GSF_HEALTH));
  // The killed boolean alone waits for the refresh, which carries everything.
  EXPECT_FALSE(s->SendState(1));
  SetClocks(60500);
  ASSERT_TRUE(s->SendState(1));
  std::vector<Sent> refresh = Take();
  ASSERT_EQ(refresh.size(), 1u);
  GruntStateMsg m;
  ASSERT_TRUE(m.Read(refresh[0].stream));
  EXPECT_EQ(m.flags, static_cast<std::uint32_t>(GSF_ALL));
  EXPECT_EQ(m.killed, 1u);
  EXPECT_EQ(m.index, 2u);
  // A soldier riding a vehicle sends nothing, even when due; outside a
  // network game nothing is sent either.
  SetClocks(61500);
  s->vehicle = reinterpret_cast<CHLOVehicle*>(s);
  EXPECT_FALSE(s->SendState(0));
  s->vehicle = nullptr;
  MPSetTestRole(0);
  EXPECT_FALSE(s->SendState(0));
  EXPECT_TRUE(Take().empty());
}

TEST_F(UnitsLevelNetworkTest, AClientTakesTheStateButKeepsItsOwnSoldiersStanceAndHandsAndUsesTheReserve) {
  MPSetTestRole(2);
  CHLOGrunt* remote = Soldier(101);
  CHLOGrunt* own = Soldier(100);
  ASSERT_NE(remote, nullptr);
  ASSERT_NE(own, nullptr);
  g_LocalPlayers.Add();
  own->player = g_LocalPlayers.Get(0);
  ASSERT_NE(own->Can(1), 0);
  const float most = remote->GetMaxHealth();
  ASSERT_GT(most, 60.0f);
  ASSERT_LE(most, 1023.0f);
  struct Case {
    CHLOGrunt* soldier;
    bool takesStance;
  };
  for (const Case& c : {Case{remote, true}, Case{own, false}}) {
    const int stanceBefore = c.soldier->stance;
    const int upperBefore = c.soldier->upperBodyState;
    GruntStateMsg m;
    m.index = static_cast<std::uint32_t>(MPGetObjectIndex(c.soldier, kSoldierReplicationList));
    m.flags = GSF_STANCE | GSF_UPPER_BODY_STATE | GSF_POSITION | GSF_HEADING;
    m.stance = STANCE_KNEEL;
    m.upperBodyState = 2;
    m.position[0] = 123.0f;
    m.position[2] = -456.0f;
    m.heading = 45.5f;
    ASSERT_NE(stanceBefore, STANCE_KNEEL);
    ASSERT_TRUE(Receive(m));
    EXPECT_EQ(c.soldier->stance, c.takesStance ? STANCE_KNEEL : stanceBefore);
    if (!c.takesStance) {
      EXPECT_EQ(c.soldier->upperBodyState, upperBefore);
    }
    EXPECT_EQ(c.soldier->referencePosition.x, 123.0f) << "the position is taken for either";
    EXPECT_EQ(c.soldier->referencePosition.z, -456.0f);
    EXPECT_FLOAT_EQ(c.soldier->targetHeading, 45.5f);
  }
  // The damage reserve takes a loss first and is cleared at full health.
  remote->health = 60.0f;
  remote->damageReserve = 30.0f;
  struct HealthCase {
    float received, health, reserve;
  };
  const HealthCase rows[] = {{40.0f, 60.0f, 10.0f}, {30.0f, 40.0f, 0.0f}, {20.0f, 20.0f, 0.0f}};
  for (const HealthCase& r : rows) {
    GruntStateMsg m;
    m.index = 1;
    m.flags = GSF_HEALTH;
    m.health = r.received;
    ASSERT_TRUE(Receive(m));
    EXPECT_FLOAT_EQ(remote->health, r.health) << r.received;
    EXPECT_FLOAT_EQ(remote->damageReserve, r.reserve) << r.received;
  }
  remote->damageReserve = 5.0f;
  GruntStateMsg full;
  full.index = 1;
  full.flags = GSF_HEALTH;
  full.health = 1023.0f;
  ASSERT_TRUE(Receive(full));
  EXPECT_FLOAT_EQ(remote->health, most) << "capped at the type's maximum";
  EXPECT_EQ(remote->damageReserve, 0.0f) << "cleared once back at the maximum";
}

// In a network game a soldier's line is spoken on this machine, placed at
// the soldier whatever its side (each machine speaks for what it runs and
// for what its peers' messages make it apply); the line's flags keep their
// meaning.
TEST_F(UnitsLevelNetworkTest, ASoldiersLineIsSpokenHerePlacedAtTheSoldier) {
  ASSERT_TRUE(UnitNetworkGame());
  constexpr int kLine = 1662, kAlternative = 3955;
  struct Case {
    const char* what;
    int soldier;
    bool dead;
    int aliveOnly, force;
    int heard;  // the line heard, 0 for none
    float range;
  } cases[] = {
      {"the main line", 100, false, 1, 0, kLine, 500.0f},
      {"the alternative, forced", 101, false, 0, 1, kAlternative, 200.0f},
      {"a dead soldier's line that needs the living", 102, true, 1, 0, 0, 0.0f},
      {"a dead soldier's line that does not", 103, true, 0, 0, kLine, 500.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = Soldier(c.soldier);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Can(1), 0);
    ASSERT_FALSE(s->IsEnemy()) << "a soldier of the local side";
    s->health = c.dead ? 0.0f : s->GetMaxHealth();
    s->stance = STANCE_RUN;  // in a network game a running soldier does not hold fire
    ASSERT_FALSE(s->IsHoldingFire());
    sound_.SetPlayLog(true);
    s->Speak(kLine, kAlternative, 0, c.aliveOnly, 0, c.force);
    std::vector<SoundPlayRecord> heard;
    for (const SoundPlayRecord& r : sound_.PlayLog())
      if (r.event == kLine || r.event == kAlternative) heard.push_back(r);
    if (c.heard == 0) {
      EXPECT_TRUE(heard.empty());
      continue;
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, c.heard);
    EXPECT_TRUE(heard[0].positional) << "placed in a network game though the soldier is no enemy";
    const CVector3 at = s->GetPosition();
    EXPECT_EQ(heard[0].position.x, at.x);
    EXPECT_EQ(heard[0].position.y, at.y);
    EXPECT_EQ(heard[0].position.z, at.z);
    EXPECT_EQ(heard[0].range, c.range);
    EXPECT_EQ(heard[0].tag, c.aliveOnly == 1 ? s->SoundEmitterId : 0u) << "the soldier's own voice only for the living";
  }
}

TEST_F(UnitsLevelNetworkTest, BadStatesAndUnknownIndexesChangeNothingAndASecondKillBurstsNoSecondBody) {
  MPSetTestRole(2);
  CHLOGrunt* s = Soldier(123);
  ASSERT_NE(s, nullptr);
  const int index = MPGetObjectIndex(s, kSoldierReplicationList);
  const int movement = s->movementState, stance = s->stance;
  // A state past the table, stances 4, 6 and 7, an upper-body state past its table.
  for (std::uint32_t badStance : {4u, 6u, 7u}) {
    GruntStateMsg m;
    m.index = static_cast<std::uint32_t>(index);
    m.flags = GSF_MOVEMENT_STATE | GSF_STANCE | GSF_UPPER_BODY_STATE;
    m.movementState = 200;
    m.stance = badStance;
    m.upperBodyState = 99;
    ASSERT_TRUE(Receive(m));
    EXPECT_EQ(s->movementState, movement);
    EXPECT_EQ(s->stance, stance);
    EXPECT_LT(s->upperBodyState, static_cast<int>(UPPER_BODY_STATE_COUNT));
  }
  // Index 15 names no soldier of this level: read and ignored.
  const std::vector<CHLOGrunt*> all = Soldiers();
  ASSERT_LT(all.size(), 16u);
  std::vector<float> healths;
  for (CHLOGrunt* g : all) healths.push_back(g->health);
  GruntStateMsg unknown;
  unknown.index = 15;
  unknown.flags = GSF_HEALTH;
  unknown.health = 1.0f;
  unknown.killed = 1;
  EXPECT_TRUE(Receive(unknown));
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->health, healths[i]);
  // The killed boolean on every refresh: the body bursts once.
  ASSERT_NE(g_CorpseManager, nullptr);
  const std::size_t poolsBefore = g_CorpseManager->BloodPools().size();
  GruntStateMsg killed;
  killed.index = static_cast<std::uint32_t>(index);
  killed.flags = GSF_HEALTH;
  killed.health = 0.0f;
  killed.killed = 1;
  ASSERT_TRUE(Receive(killed));
  EXPECT_LE(s->health, 0.0f);
  EXPECT_EQ(s->killedFlag, 1u);
  const std::size_t poolsAfterKill = g_CorpseManager->BloodPools().size();
  EXPECT_EQ(poolsAfterKill, poolsBefore + 1) << "the burst leaves its pool";
  for (int refresh = 0; refresh < 3; ++refresh) ASSERT_TRUE(Receive(killed));
  EXPECT_EQ(g_CorpseManager->BloodPools().size(), poolsAfterKill) << "no second burst";
}

std::vector<std::int32_t> g_deaths;  // the soldier of each death told to the mission
void RecordDeaths(std::uint32_t code, std::uint32_t* block, int) {
  if (code == MEV_UNIT_KILLED) g_deaths.push_back(static_cast<std::int32_t>(block[0]));
  // The mission lets items go as no mission at all would.
  if (code == MEV_ITEM_MAY_DROP || code == MEV_ITEM_MAY_TAKE) block[2] = 1;
}

// On a client the host decides a soldier's death: a blow this machine's
// copy of a round or blast deals him (with its source) wears him down but
// kills nobody, however hard, and the host's word of the kill (the killed
// boolean, with his health) then runs his death here once; its refreshes
// run nothing more.  A blow with no source (his own fall) is this
// machine's to decide: he dies at once, and the host's word of the same
// death changes nothing.
TEST_F(UnitsLevelNetworkTest, OnAClientASoldiersDeathRunsOnceAndOnlyWhenTheHostSaysSo) {
  MPSetTestRole(2);
  g_deaths.clear();
  SetUnitEventHandler(RecordDeaths);
  const std::vector<CHLOGrunt*> enemies = Soldiers(1);
  CHLOGrunt* shooter = Soldiers(0).at(0);
  struct Case {
    const char* what;
    std::function<void(CHLOGrunt*)> blow;
    bool hereDecides;
  } cases[] = {
      {"a round's hit", [&](CHLOGrunt* s) { s->Hit(CVector3{0, 0, 1}, s->health + 50.0f, shooter); }, false},
      {"a blast's lethal hit", [&](CHLOGrunt* s) { s->LethalHit(s->health + 50.0f, 0, shooter); }, false},
      {"a blow taken whole", [&](CHLOGrunt* s) { s->TakeDamage(2.0f * s->health, shooter); }, false},
      {"two blows in a row", [&](CHLOGrunt* s) {
         s->Hit(CVector3{0, 0, 1}, 0.75f * s->health, shooter);
         s->Hit(CVector3{0, 0, 1}, 0.75f * s->health + 1.0f, shooter);
       }, false},
      {"a fall with no source", [&](CHLOGrunt* s) { s->TakeDamage(2.0f * s->health, nullptr); }, true},
  };
  ASSERT_GE(enemies.size(), std::size(cases));
  std::size_t next = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = enemies[next++];
    const int index = MPGetObjectIndex(s, kSoldierReplicationList);
    ASSERT_GE(index, 0);
    ASSERT_GT(s->health, 0.0f);
    ASSERT_EQ(s->killedFlag, 0u);
    const float full = s->health;
    auto deaths = [&] { return std::count(g_deaths.begin(), g_deaths.end(), s->Id); };
    c.blow(s);
    if (c.hereDecides) {
      EXPECT_EQ(deaths(), 1);
      EXPECT_LE(s->health, 0.0f);
    } else {
      EXPECT_EQ(deaths(), 0) << "died before the host's word";
      EXPECT_GT(s->health, 0.0f);
      EXPECT_EQ(s->killedFlag, 0u);
      ASSERT_NE(s->Instance, nullptr);
      EXPECT_EQ(s->Instance->Flags & INSTF_DISABLED, 0u) << "the body burst before the host's word";
      // The host's refresh of a soldier it kept alive brings his health back.
      GruntStateMsg alive;
      alive.index = static_cast<std::uint32_t>(index);
      alive.flags = GSF_HEALTH;
      alive.health = full;
      ASSERT_TRUE(Receive(alive));
      EXPECT_EQ(s->health, full);
      EXPECT_EQ(deaths(), 0);
    }
    // The host's word of the kill, then its refreshes.
    GruntStateMsg killed;
    killed.index = static_cast<std::uint32_t>(index);
    killed.flags = GSF_HEALTH;
    killed.health = 0.0f;
    killed.killed = 1;
    for (int refresh = 0; refresh < 3; ++refresh) ASSERT_TRUE(Receive(killed));
    EXPECT_EQ(deaths(), 1);
    EXPECT_LE(s->health, 0.0f);
    EXPECT_EQ(s->killedFlag, 1u);
  }
  SetUnitEventHandler(nullptr);
}

TEST_F(UnitsLevelNetworkTest, EachEventCodeHasItsEffectOnTheHostAndOnAClient) {
  // The prisoner carries no weapon: what it is handed is the item named.
  CHLOGrunt* s = Soldier(110);
  CInventoryItem* rifle = Item(200);
  CInventoryItem* pistol = Item(201);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(rifle, nullptr);
  ASSERT_NE(pistol, nullptr);
  const int sender = MPGetObjectIndex(s, kSoldierReplicationList);
  const int rifleIndex = MPGetObjectIndex(rifle, rifle->Kind == HLO_WEAPON ? 6 : 5);
  ASSERT_GE(rifleIndex, 0);
  // The session's slot 1 owns soldier 100.
  EditNetServices([](NetServices& s) {
    s.Game.soldierExists = [](int slot) { return slot == 1; };
    s.Game.soldierId = [](int slot) { return slot == 1 ? 110 : -1; };
  });
  auto request = [&](std::uint32_t code, std::int32_t object, std::uint32_t v0, std::uint32_t v1, int slot) {
    return Request(sender, code, object, v0, v1, slot);
  };
  // --- At the host.  F22: the rifle lies far away: the request is refused.
  Put(s, CVector3{-300.0f, 0.0f, -1000.0f});
  ASSERT_TRUE(request(GE_ITEM_IN_HAND, rifleIndex, 1, 0, 1));
  EXPECT_EQ(rifle->holder, nullptr);
  EXPECT_TRUE(Take().empty());
  // Events for a soldier the slot does not own, and codes outside 1..20.
  Put(s, rifle->GetPosition());
  ASSERT_TRUE(request(GE_ITEM_IN_HAND, rifleIndex, 1, 0, 2));
  ASSERT_TRUE(request(0, rifleIndex, 0, 0, 1));
  ASSERT_TRUE(request(21, rifleIndex, 0, 0, 1));
  EXPECT_EQ(rifle->holder, nullptr);
  EXPECT_TRUE(Take().empty());
  // Within reach and free: taken into the hand, and the clients told (code 1).
  ASSERT_TRUE(request(GE_ITEM_IN_HAND, rifleIndex, 1, 0, 1));
  EXPECT_EQ(rifle->holder, s);
  EXPECT_EQ(s->itemInHand, rifle);
  std::vector<Sent> told = Take();
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told[0].type, static_cast<std::uint32_t>(GMT_GRUNT_EVENT));
  GruntEventMsg first(false);
  ASSERT_TRUE(first.Read(told[0].stream));
  EXPECT_EQ(first.f.code, static_cast<std::uint32_t>(GE_FIRE_ITEM));
  EXPECT_EQ(first.f.objects[0], rifleIndex);
  // The relays: what the host sends on, by code.
  struct Relay {
    std::uint32_t code;
    std::uint32_t relayed;  // 0: nothing goes to the clients
  };
  const Relay relays[] = {{GE_FIRE_ITEM, GE_ITEM_IN_HAND}, {GE_DROP_ITEM, GE_DROP_ITEM},
                          {GE_PICK_UP_ITEM, GE_PICK_UP_ITEM}, {GE_EXIT_VEHICLE, GE_EXIT_VEHICLE},
                          {GE_CLIMB_LADDER, GE_CLIMB_LADDER}, {GE_REGROUP_CALL, GE_REGROUP_CALL},
                          {GE_HOLD_CALL, GE_HOLD_CALL}, {GE_ENTER_VEHICLE, 0}, {GE_EXPLODE, 0}};
  for (const Relay& r : relays) {
    ASSERT_TRUE(request(r.code, rifleIndex, 7, 3, 1));
    std::vector<Sent> out = Take();
    if (r.relayed == 0) {
      EXPECT_TRUE(out.empty()) << "code " << r.code;
      continue;
    }
    ASSERT_EQ(out.size(), 1u) << "code " << r.code;
    GruntEventMsg e(false);
    ASSERT_TRUE(e.Read(out[0].stream));
    EXPECT_EQ(e.f.code, r.relayed);
    EXPECT_EQ(e.f.sender, static_cast<std::uint32_t>(sender));
    if (r.code == GE_CLIMB_LADDER) {
      EXPECT_EQ(e.f.values[0], 7u);
      EXPECT_EQ(e.f.values[1], 3u);
    }
  }
  // --- At a client.  The host says the pistol is in soldier 101's hand,
  // then that it dropped it, then that soldier 100 picked it up.
  MPSetTestRole(2);
  CHLOGrunt* other = Soldier(103);
  const int otherIndex = MPGetObjectIndex(other, kSoldierReplicationList);
  const int pistolIndex = MPGetObjectIndex(pistol, pistol->Kind == HLO_WEAPON ? 6 : 5);
  auto word = [&](int who, std::uint32_t code, std::int32_t object) {
    GruntEventMsg m(false);
    m.f.sender = static_cast<std::uint32_t>(who);
    m.f.code = code;
    m.f.objects[0] = object;
    return Receive(m);
  };
  ASSERT_TRUE(word(otherIndex, GE_ITEM_IN_HAND, pistolIndex));
  EXPECT_EQ(pistol->holder, other);
  EXPECT_EQ(other->itemInHand, pistol);
  ASSERT_TRUE(word(otherIndex, GE_DROP_ITEM, pistolIndex));
  EXPECT_EQ(pistol->holder, nullptr);
  Put(s, pistol->GetPosition());
  ASSERT_TRUE(word(sender, GE_PICK_UP_ITEM, pistolIndex));
  EXPECT_EQ(pistol->holder, s);
  // Unknown objects and codes do nothing at a client.
  ASSERT_TRUE(word(otherIndex, GE_ITEM_IN_HAND, 4000));
  ASSERT_TRUE(word(otherIndex, 99, pistolIndex));
  EXPECT_EQ(pistol->holder, s);
  // The host's word is not taken by the host itself.
  MPSetTestRole(1);
  ASSERT_TRUE(word(otherIndex, GE_DROP_ITEM, pistolIndex));
  EXPECT_EQ(pistol->holder, s);
}

// A client's pick-up is asked of the host, which runs his soldier: the host
// takes the item into that soldier's inventory too (so it lies free there no
// more) and tells the clients; an item out of his reach, out of play, or one
// another soldier took first, is refused and nobody is told.
TEST_F(UnitsLevelNetworkTest, TheHostTakesAClientsPickUpForHisSoldierOnlyWhenTheItemLiesFreeInReach) {
  CHLOGrunt* s = Soldier(110);
  CInventoryItem* rifle = Item(200);
  CInventoryItem* pistol = Item(201);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(rifle, nullptr);
  ASSERT_NE(pistol, nullptr);
  ASSERT_NE(AsWeapon(rifle), nullptr);
  // Another soldier who carries no rifle of its kind (a second one would
  // only give him its rounds).
  CHLOGrunt* other = nullptr;
  for (CHLOGrunt* g : Soldiers())
    if (g != s && other == nullptr && g->FindSameWeapon(AsWeapon(rifle)) == nullptr) other = g;
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(pistol->holder, nullptr);
  const int sender = MPGetObjectIndex(s, kSoldierReplicationList);
  auto indexOf = [](CInventoryItem* item) { return MPGetObjectIndex(item, item->Kind == HLO_WEAPON ? 6 : 5); };
  ASSERT_GE(sender, 0);
  ASSERT_GE(indexOf(pistol), 0);
  ASSERT_GE(indexOf(rifle), 0);
  EditNetServices([](NetServices& n) {
    n.Game.soldierExists = [](int slot) { return slot == 1; };
    n.Game.soldierId = [](int slot) { return slot == 1 ? 110 : -1; };
  });
  auto ask = [&](CInventoryItem* item) {
    Take();
    EXPECT_TRUE(Request(sender, GE_PICK_UP_ITEM, indexOf(item), 0, 0, 1));
    return TakeWords(GE_PICK_UP_ITEM);
  };
  const CVector3 lies = pistol->GetPosition();
  // Out of his reach: refused.
  Put(s, CVector3{lies.x + 400.0f, lies.y, lies.z});
  EXPECT_TRUE(ask(pistol).empty());
  EXPECT_EQ(pistol->holder, nullptr);
  // Another soldier took the rifle first: refused, the rifle stays his.
  ASSERT_NE(other->AddItem(rifle, 0, 1), nullptr);
  ASSERT_EQ(rifle->holder, other);
  Put(s, other->GetPosition());
  EXPECT_TRUE(ask(rifle).empty());
  EXPECT_EQ(rifle->holder, other);
  // Within reach but out of play (used up by an earlier take): refused.
  Put(s, lies);
  pistol->SetActive(0);
  EXPECT_TRUE(ask(pistol).empty());
  EXPECT_EQ(pistol->holder, nullptr);
  pistol->SetActive(1);
  // Free within reach: his on the host, and the clients told.
  const std::vector<GruntEventFields> words = ask(pistol);
  EXPECT_EQ(pistol->holder, s);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].sender, static_cast<std::uint32_t>(sender));
  EXPECT_EQ(words[0].objects[0], indexOf(pistol));
}

// A client's soldier fires in the mode set on his machine: the host's word
// to the other clients (event 1) carries that mode, not the one the host's
// copy of the weapon held before.
TEST_F(UnitsLevelNetworkTest, TheHostRelaysAClientsShotInTheFireModeItWasFiredIn) {
  CHLOGrunt* s = Soldier(110);
  CInventoryItem* rifle = Item(200);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(rifle, nullptr);
  ASSERT_FALSE(rifle->IsGrenade());
  const int sender = MPGetObjectIndex(s, kSoldierReplicationList);
  const int rifleIndex = MPGetObjectIndex(rifle, rifle->Kind == HLO_WEAPON ? 6 : 5);
  ASSERT_GE(rifleIndex, 0);
  EditNetServices([](NetServices& n) {
    n.Game.soldierExists = [](int slot) { return slot == 1; };
    n.Game.soldierId = [](int slot) { return slot == 1 ? 110 : -1; };
  });
  Put(s, rifle->GetPosition());
  const std::uint32_t wanted = rifle->fireMode == 1 ? 2u : 1u;
  ASSERT_TRUE(Request(sender, GE_ITEM_IN_HAND, rifleIndex, wanted, 0, 1));
  std::vector<Sent> told = Take();
  ASSERT_FALSE(told.empty());
  ASSERT_EQ(told[0].type, static_cast<std::uint32_t>(GMT_GRUNT_EVENT));
  GruntEventMsg relayed(false);
  ASSERT_TRUE(relayed.Read(told[0].stream));
  EXPECT_EQ(relayed.f.code, static_cast<std::uint32_t>(GE_FIRE_ITEM));
  EXPECT_EQ(relayed.f.objects[0], rifleIndex);
  EXPECT_EQ(relayed.f.values[0], wanted);
  EXPECT_EQ(rifle->fireMode, wanted);
}

// At a client, another machine's soldier firing (event 1) has his weapon up
// at once: the arms' clip of the aim he takes stands at its last key.
TEST_F(UnitsLevelNetworkTest, AtAClientAnotherSoldiersShotFindsHisArmsAtTheEndOfTheirClip) {
  MPSetTestRole(2);
  CHLOGrunt* other = Soldier(103);
  CInventoryItem* rifle = Item(200);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(rifle, nullptr);
  ASSERT_EQ(other->Can(1), 0);
  CAnimObject* anim = other->GetAnimObject();
  ASSERT_NE(anim, nullptr);
  const int before = other->upperBodyState;
  GruntEventMsg m(false);
  m.f.sender = static_cast<std::uint32_t>(MPGetObjectIndex(other, kSoldierReplicationList));
  m.f.code = GE_FIRE_ITEM;
  m.f.objects[0] = MPGetObjectIndex(rifle, rifle->Kind == HLO_WEAPON ? 6 : 5);
  ASSERT_TRUE(Receive(m));
  // (A rifle of a kind he carries joins his own, which is then in hand.)
  ASSERT_NE(other->itemInHand, nullptr);
  ASSERT_NE(other->upperBodyState, before);
  const AnimChannel& arms = anim->Channels[1];
  ASSERT_NE(arms.Set, nullptr);
  ASSERT_GT(arms.Set->KeyCount, 1);
  const float last = static_cast<float>(arms.Set->KeyCount - 1);
  EXPECT_EQ(arms.Blending ? arms.StartFrame : arms.CurrentFrame, last);
}

// A trigger pulled on a weapon with nothing to fire (event 20) is heard by
// the trigger's click, 3003 of the weapon's bank, out to 1000 at the soldier:
// at the host that hears of it and at a client the host tells, and never as
// a shot.
TEST_F(UnitsLevelNetworkTest, AnEmptyTriggerIsHeardAsItsClickOnTheHostAndOnAClientNotAsAShot) {
  CHLOGrunt* s = Soldier(110);
  CInventoryItem* pistol = Item(201);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(pistol, nullptr);
  ASSERT_TRUE(pistol->IsWeapon());
  // A bank of its own, that its sounds can be told from the others.
  CSoundBank bank;
  struct Restore {
    CInventoryItem* item;
    const CSoundBank* bank;
    ~Restore() { item->soundBank = bank; }
  } restore{pistol, pistol->soundBank};
  pistol->soundBank = &bank;
  const int sender = MPGetObjectIndex(s, kSoldierReplicationList);
  const int pistolIndex = MPGetObjectIndex(pistol, pistol->Kind == HLO_WEAPON ? 6 : 5);
  ASSERT_GE(pistolIndex, 0);
  EditNetServices([](NetServices& n) {
    n.Game.soldierExists = [](int slot) { return slot == 1; };
    n.Game.soldierId = [](int slot) { return slot == 1 ? 110 : -1; };
  });
  Put(s, pistol->GetPosition());
  const struct Case {
    const char* what;
    int role;  // 1 host, 2 client
  } cases[] = {{"at the host", 1}, {"at a client", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MPSetTestRole(c.role);
    sound_.SetPlayLog(true);
    if (c.role == 1) {
      ASSERT_TRUE(Request(sender, GE_WEAPON_OBJECT, pistolIndex, 0, 0, 1));
    } else {
      GruntEventMsg m(false);
      m.f.sender = static_cast<std::uint32_t>(sender);
      m.f.code = GE_WEAPON_OBJECT;
      m.f.objects[0] = pistolIndex;
      ASSERT_TRUE(Receive(m));
    }
    EXPECT_EQ(s->itemInHand, pistol);
    std::vector<SoundPlayRecord> clicks;
    int shots = 0;
    for (const SoundPlayRecord& r : sound_.PlayLog()) {
      if (r.bank != pistol->soundBank) continue;
      if (r.event == 3003) clicks.push_back(r);
      if (r.event == WEAPON_EVENT_FIRE) ++shots;
    }
    EXPECT_EQ(shots, 0);
    ASSERT_EQ(clicks.size(), 1u);
    const CVector3 at = s->GetPosition();
    EXPECT_TRUE(clicks[0].positional);
    EXPECT_EQ(clicks[0].position.x, at.x);
    EXPECT_EQ(clicks[0].position.z, at.z);
    EXPECT_EQ(clicks[0].range, 1000.0f);
    Take();
  }
}

// In a network game, putting nothing in the hand means the fist: the host's
// soldier takes its fist and tells the clients of it, and a client given that
// word holds the fist too.  A soldier without a fist keeps what it holds, and
// one whose fist is already in hand sends nothing.
TEST_F(UnitsLevelNetworkTest, NothingInHandMeansTheFistOnTheHostAndOnItsClients) {
  CHLOGrunt* s = Soldier(100);
  CHLOGrunt* bare = Soldier(101);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(bare, nullptr);
  CInventoryItem* gun = s->itemInHand;
  ASSERT_NE(gun, nullptr);
  ASSERT_NE(gun->WeaponClassOf(), WEAPON_FIST);
  // Every soldier is made with his bare hands; one that lost them keeps
  // what he holds.
  CInventoryItem* fist = s->FindWeaponOfClass(WEAPON_FIST);
  ASSERT_NE(fist, nullptr);
  ASSERT_EQ(fist->holder, s);
  CInventoryItem* bareFist = bare->FindWeaponOfClass(WEAPON_FIST);
  ASSERT_NE(bareFist, nullptr);
  ASSERT_EQ(bare->RemoveItem(bareFist, false, true), 1);
  ASSERT_EQ(bare->FindWeaponOfClass(WEAPON_FIST), nullptr);
  CInventoryItem* bareHolds = bare->itemInHand;
  MPCurrent()->lists_.Clear();
  BuildUnitReplicationLists(MPCurrent()->lists_);
  const int fistIndex = MPGetObjectIndex(fist, 6);
  ASSERT_GE(fistIndex, 0);
  Take();
  // --- At the host.
  bare->SelectItem(nullptr, false);
  EXPECT_EQ(bare->itemInHand, bareHolds);
  EXPECT_TRUE(Take().empty());
  s->SelectItem(nullptr, false);
  EXPECT_EQ(s->itemInHand, fist);
  EXPECT_EQ(s->previousItem, gun);
  std::vector<Sent> told = Take();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].type, static_cast<std::uint32_t>(GMT_GRUNT_EVENT));
  GruntEventMsg word(false);
  ASSERT_TRUE(word.Read(told[0].stream));
  EXPECT_EQ(word.f.code, static_cast<std::uint32_t>(GE_ITEM_IN_HAND));
  EXPECT_EQ(word.f.objects[0], fistIndex);
  s->SelectItem(nullptr, false);
  EXPECT_TRUE(Take().empty()) << "the fist is already in hand";
  EXPECT_EQ(s->previousItem, gun);
  // --- At a client: its own call changes nothing; the host's word does.
  s->SelectItem(gun, true);
  MPSetTestRole(2);
  s->SelectItem(nullptr, false);
  EXPECT_EQ(s->itemInHand, gun);
  EXPECT_TRUE(Take().empty());
  ASSERT_TRUE(Receive(word));
  EXPECT_EQ(s->itemInHand, fist);
  MPSetTestRole(1);
}

// At a client the host's word that a soldier picked an item up gives the
// soldier the item; for the soldier this machine's player controls the
// pick-up's sound plays (once), for any other soldier it does not.
TEST_F(UnitsLevelNetworkTest, AtAClientAPickUpSoundsOnlyForThePlayersOwnSoldier) {
  MPSetTestRole(2);
  // The prisoner carries nothing (a weapon it had would take the rounds of
  // one like it, not the weapon itself).
  CHLOGrunt* s = Soldier(110);
  ASSERT_NE(s, nullptr);
  g_LocalPlayers.Add();
  constexpr int kPickUpSound = 2272;
  struct Case {
    bool players;  // this machine's player controls the soldier
    int item;
    int sounds;
  } cases[] = {{false, 200, 0}, {true, 201, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players ? "the player's own soldier" : "a soldier of no player here");
    s->player = c.players ? g_LocalPlayers.Get(0) : nullptr;
    ASSERT_EQ(s->Can(1) != 0, c.players);
    CInventoryItem* item = Item(c.item);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->holder, nullptr);
    Put(s, item->GetPosition());
    GruntEventMsg m(false);
    m.f.sender = static_cast<std::uint32_t>(MPGetObjectIndex(s, kSoldierReplicationList));
    m.f.code = GE_PICK_UP_ITEM;
    m.f.objects[0] = MPGetObjectIndex(item, item->Kind == HLO_WEAPON ? 6 : 5);
    sound_.SetPlayLog(true);
    ASSERT_TRUE(Receive(m));
    EXPECT_EQ(item->holder, s);
    int played = 0;
    for (const SoundPlayRecord& r : sound_.PlayLog())
      if (r.event == kPickUpSound && r.kind == SPK_SINGLE) ++played;
    EXPECT_EQ(played, c.sounds);
  }
}

TEST_F(UnitsLevelNetworkTest, AClientsMediKitUseIsAskedOfTheHostWhichHealsOnlyAWoundedSoldierInReach) {
  CHLOGrunt* medic = Soldier(100);
  CHLOGrunt* mate = Soldier(101);
  ASSERT_NE(medic, nullptr);
  ASSERT_NE(mate, nullptr);
  CInventoryItem* kit = medic->GetMediKit();
  ASSERT_NE(kit, nullptr);
  kit->SetQuantity(20);
  const int mateIndex = MPGetObjectIndex(mate, kSoldierReplicationList);
  const int kitIndex = MPGetObjectIndex(kit, kItemReplicationList);
  ASSERT_GE(mateIndex, 0);
  ASSERT_GE(kitIndex, 0);
  // The session's slot 1 owns the medic.
  EditNetServices([](NetServices& s) {
    s.Game.soldierExists = [](int slot) { return slot == 1; };
    s.Game.soldierId = [](int slot) { return slot == 1 ? 100 : -1; };
  });
  const float half = mate->GetMaxHealth() * 0.5f;
  struct Case {
    const char* what;
    float distance;
    int slot;
    bool held;
    bool healed;
  } cases[] = {
      {"a mate 100 away", 100.0f, 1, true, true},
      {"a mate 399 away", 399.0f, 1, true, true},
      {"a mate 400 away", 400.0f, 1, true, false},
      {"asked by a machine that does not own the medic", 100.0f, 2, true, false},
      {"a kit the medic does not hold", 100.0f, 1, false, false},
  };
  std::uint32_t clock = 60000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVector3 at = medic->GetPosition();
    at.x += c.distance;
    Put(mate, at);
    // At the client: the use is sent to the host first, naming the mate and the kit.
    MPSetTestRole(2);
    clock += 10000;
    SetClocks(clock);
    mate->health = half;
    kit->UseItem(medic, mate, 1, 0);
    std::vector<UnitSentMessage> request;
    GruntEventToHostMsg m;
    ASSERT_TRUE(TakeRequest(&m, &request));
    EXPECT_EQ(m.f.code, static_cast<std::uint32_t>(GE_DETONATE));
    EXPECT_EQ(m.f.sender, static_cast<std::uint32_t>(MPGetObjectIndex(medic, kSoldierReplicationList)));
    EXPECT_EQ(m.f.objects[0], mateIndex);
    EXPECT_EQ(m.f.objects[1], kitIndex);
    // At the host.
    MPSetTestRole(1);
    clock += 10000;
    SetClocks(clock);
    mate->health = half;
    mate->pendingHealing = 0.0f;
    const int units = kit->GetQuantity();
    CUnit* holder = kit->holder;
    if (!c.held) kit->holder = mate;
    sent_ = request;
    Deliver(c.slot);
    kit->holder = holder;
    // The host's healing is pending, let in by the mate's healing step.
    EXPECT_EQ(mate->pendingHealing > 0.0f, c.healed) << mate->pendingHealing;
    EXPECT_EQ(kit->GetQuantity(), c.healed ? units - 1 : units);
    Take();
  }
  // Outside a network game nothing is sent.
  MPSetTestRole(0);
  clock += 10000;
  SetClocks(clock);
  mate->health = half;
  kit->UseItem(medic, mate, 1, 0);
  EXPECT_TRUE(Take().empty());
}

// A player's soldier mounting the tower's ladder in a network game: at a
// client the climb is told to the host (event 12: the ladder and its end);
// the host, which runs that soldier, mounts him on the same rungs and tells
// the clients; a player's own climb at the host is told to the clients.
TEST_F(UnitsLevelNetworkTest, AClimbOntoALadderIsToldToTheHostWhichMountsTheSoldierToo) {
  ASSERT_TRUE(g_LadderTable != nullptr && g_LadderTable->Count == 1);
  const LadderEntry& ladder = g_LadderTable->Entries[0];
  CHLOGrunt* s = Soldier(100);
  ASSERT_NE(s, nullptr);
  s->unitFlags &= ~UNITF_AI_ON;
  const int index = MPGetObjectIndex(s, kSoldierReplicationList);
  ASSERT_GE(index, 0);
  // The session's slot 1 owns him.
  EditNetServices([](NetServices& n) {
    n.Game.soldierExists = [](int slot) { return slot == 1; };
    n.Game.soldierId = [](int slot) { return slot == 1 ? 100 : -1; };
  });
  // Standing 60 south of the foot, facing the ladder, off it.
  auto atTheFoot = [&] {
    s->SetMovementState(MS_STAND);
    s->ladderIndex = -1;
    s->Instance->SetPosition(CVector3{ladder.Bottom.x, ladder.Bottom.y, ladder.Bottom.z - 60.0f}, true);
    s->CHLO::SetRotation({0.0f, 0.0f, 0.0f});
  };
  CLocalPlayer player;
  player.Soldier = s;
  // At the client: mounted here, and the host asked.
  MPSetTestRole(2);
  atTheFoot();
  ASSERT_EQ(DetectWorldContext(&player), CONTEXT_CLIMB_LADDER);
  ASSERT_TRUE(PerformWorldContext(&player, CONTEXT_CLIMB_LADDER));
  EXPECT_EQ(s->movementState, MS_LADDER_MOUNT_BOTTOM);
  std::vector<UnitSentMessage> request;
  GruntEventToHostMsg m;
  ASSERT_TRUE(TakeRequest(&m, &request));
  EXPECT_EQ(m.f.code, static_cast<std::uint32_t>(GE_CLIMB_LADDER));
  EXPECT_EQ(m.f.sender, static_cast<std::uint32_t>(index));
  EXPECT_EQ(m.f.values[0], 0u) << "the ladder";
  EXPECT_EQ(m.f.values[1], 0u) << "its foot";
  // At the host, his soldier still standing at the foot: mounted there too,
  // and the clients told.
  MPSetTestRole(1);
  atTheFoot();
  sent_ = request;
  Deliver(1);
  EXPECT_EQ(s->movementState, MS_LADDER_MOUNT_BOTTOM);
  EXPECT_EQ(s->ladderIndex, 0);
  std::vector<Sent> told = Take();
  ASSERT_EQ(told.size(), 1u);
  GruntEventMsg relayed(false);
  ASSERT_TRUE(relayed.Read(told[0].stream));
  EXPECT_EQ(relayed.f.code, static_cast<std::uint32_t>(GE_CLIMB_LADDER));
  EXPECT_EQ(relayed.f.values[0], 0u);
  EXPECT_EQ(relayed.f.values[1], 0u);
  // The host's own player: mounted, and the clients told.
  atTheFoot();
  ASSERT_EQ(DetectWorldContext(&player), CONTEXT_CLIMB_LADDER);
  ASSERT_TRUE(PerformWorldContext(&player, CONTEXT_CLIMB_LADDER));
  EXPECT_EQ(s->movementState, MS_LADDER_MOUNT_BOTTOM);
  told = Take();
  ASSERT_EQ(told.size(), 1u);
  ASSERT_TRUE(relayed.Read(told[0].stream));
  EXPECT_EQ(relayed.f.code, static_cast<std::uint32_t>(GE_CLIMB_LADDER));
  // Outside a network game nothing is sent.
  MPSetTestRole(0);
  atTheFoot();
  ASSERT_TRUE(PerformWorldContext(&player, CONTEXT_CLIMB_LADDER));
  EXPECT_TRUE(Take().empty());
}

// A player's interaction in a network game: the host's own player's starts
// or ends at the host, which tells the clients (event 17 or 18 with the
// partner and the game time); a client only asks the host (the request
// carries no fields) and waits for the host's word.
TEST_F(UnitsLevelNetworkTest, APlayersInteractionGoesOutWithItsPartnerAndTheTimeAndOnlyTheHostsIsMadeAtOnce) {
  CHLOGrunt* s = Soldier(100);
  ASSERT_NE(s, nullptr);
  CInventoryItem* partner = s->GetMediKit();
  ASSERT_NE(partner, nullptr);
  const int partnerIndex = MPGetObjectIndex(partner, kItemReplicationList);
  ASSERT_GE(partnerIndex, 0);
  struct Case {
    const char* what;
    int role;
    int code;
    std::uint32_t type;
    std::uint32_t event;
    std::int32_t object;
    std::uint32_t time;
    bool runningBefore, runningAfter;  // the interaction, before and after
  } cases[] = {
      {"the host, beginning", 1, 21, GMT_GRUNT_EVENT, GE_INTERACTION_START, partnerIndex, 70000, false, true},
      {"the host, ending", 1, 22, GMT_GRUNT_EVENT, GE_INTERACTION_STOP, partnerIndex, 71000, true, false},
      {"a client, beginning", 2, 21, GMT_GRUNT_EVENT_TO_HOST, GE_INTERACTION_START, 0, 0, false, false},
      {"a client, ending", 2, 22, GMT_GRUNT_EVENT_TO_HOST, GE_INTERACTION_STOP, 0, 0, true, true},
  };
  std::uint32_t clock = 70000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MPSetTestRole(c.role);
    SetClocks(clock);
    clock += 1000;
    Take();
    if (c.runningBefore) {
      s->unitFlags |= UNITF_INTERACTING;
      s->interactionPartner = partner;
    } else {
      s->unitFlags &= ~UNITF_INTERACTING;
      s->interactionPartner = nullptr;
    }
    s->SetInteraction(partner, c.code, 1);
    EXPECT_EQ((s->unitFlags & UNITF_INTERACTING) != 0, c.runningAfter);
    EXPECT_EQ(s->interactionPartner, c.runningAfter ? partner : nullptr);
    if (c.runningAfter && !c.runningBefore) {
      EXPECT_EQ(s->interactionStart, c.time);
    }
    std::vector<Sent> out = Take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, c.type);
    GruntEventMsg m(c.role == 2);
    ASSERT_TRUE(m.Read(out[0].stream));
    EXPECT_EQ(m.f.code, c.event);
    EXPECT_EQ(m.f.sender, static_cast<std::uint32_t>(MPGetObjectIndex(s, kSoldierReplicationList)));
    EXPECT_EQ(m.f.objects[0], c.object);
    EXPECT_EQ(m.f.values[0], c.time);
  }
  s->unitFlags &= ~UNITF_INTERACTING;
  s->interactionPartner = nullptr;
}

// The host's defusal of a timed charge goes to the clients (event 18, the
// interaction with the charge over, with the defused word): a client's copy
// of the charge is defused at once, its defuser's interaction ends, and a
// second word changes nothing.  Only the host's defusal goes out.
TEST_F(UnitsLevelNetworkTest, TheHostsDefusalOfATimedChargeDefusesItOnTheClients) {
  CHLOGrunt* defuser = nullptr;
  CWeapon* charge = nullptr;
  for (CHLOGrunt* s : Soldiers())
    if (CWeapon* c = s->FindWeaponOfClass(WEAPON_C4_CHARGE); c != nullptr && defuser == nullptr) {
      defuser = s;
      charge = c;
    }
  ASSERT_NE(charge, nullptr) << "the level's engineer carries a charge";
  ASSERT_TRUE(charge->SetFireMode(FM_TIMED, false));
  const int chargeIndex = MPGetObjectIndex(charge, kWeaponReplicationList);
  ASSERT_GE(chargeIndex, 0);
  auto arm = [&] {
    g_ArmedChargeTable.Remove(charge);
    return charge->Arm(defuser) == 1 && g_ArmedChargeTable.Contains(charge) != 0;
  };
  // The host defuses: one word to the clients.
  ASSERT_TRUE(arm());
  Take();
  ASSERT_EQ(charge->Defuse(defuser, true), 1);
  EXPECT_EQ(charge->fired, 0);
  std::vector<UnitSentMessage> word;
  std::vector<Sent> out = TakeKeeping(word);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].type, static_cast<std::uint32_t>(GMT_GRUNT_EVENT));
  GruntEventMsg m(false);
  ASSERT_TRUE(m.Read(out[0].stream));
  EXPECT_EQ(m.f.code, static_cast<std::uint32_t>(GE_INTERACTION_STOP));
  EXPECT_EQ(m.f.sender, static_cast<std::uint32_t>(MPGetObjectIndex(defuser, kSoldierReplicationList)));
  EXPECT_EQ(m.f.objects[0], chargeIndex);
  EXPECT_EQ(m.f.values[0], kChargeDefusedWord);
  // Without its notice, or on a client, a defusal sends nothing.
  ASSERT_TRUE(arm());
  ASSERT_EQ(charge->Defuse(defuser, false), 1);
  EXPECT_TRUE(Take().empty());
  MPSetTestRole(2);
  ASSERT_TRUE(arm());
  ASSERT_EQ(charge->Defuse(defuser, true), 1);
  EXPECT_TRUE(Take().empty());
  // At a client whose copy is armed and being defused: the host's word
  // defuses it and ends the interaction; said again, nothing changes.
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);
    if (time == 0) {
      ASSERT_TRUE(arm());
      defuser->SetInteraction(charge, 21, 0);
      ASSERT_NE(defuser->unitFlags & UNITF_INTERACTING, 0u);
    }
    sent_ = word;
    Deliver(0);
    EXPECT_EQ(charge->fired, 0);
    EXPECT_EQ(g_ArmedChargeTable.Contains(charge), 0);
    EXPECT_EQ(defuser->unitFlags & UNITF_INTERACTING, 0u);
    EXPECT_EQ(defuser->interactionPartner, nullptr);
  }
}

// The explosions a bound plug-in hears.
int g_clientChargeBlasts = 0;
void CountClientChargeBlasts(std::uint32_t code, std::uint32_t*, int) {
  if (code == MEV_CHARGE_EXPLODED) ++g_clientChargeBlasts;
}

// A client's copy of an armed timed charge lying in the world does not go
// off when its own timer runs out, nor when it is hit: it goes off once, on
// the host's word (event 4), and a second word finds it gone.
TEST_F(UnitsLevelNetworkTest, AClientsCopyOfATimedChargeGoesOffOnceAndOnlyOnTheHostsWord) {
  CHLOGrunt* planter = nullptr;
  CWeapon* charge = nullptr;
  for (CHLOGrunt* s : Soldiers())
    if (CWeapon* c = s->FindWeaponOfClass(WEAPON_C4_CHARGE); c != nullptr && planter == nullptr) {
      planter = s;
      charge = c;
    }
  ASSERT_NE(charge, nullptr) << "the level's engineer carries a charge";
  ASSERT_TRUE(charge->SetFireMode(FM_TIMED, false));
  ASSERT_GT(charge->altQuantity, 0) << "its timer";
  // The host's word that it went off, kept for the client.
  std::vector<UnitSentMessage> word;
  Take();
  ASSERT_TRUE(planter->SendEventToClients(GE_EXPLODE, charge, 0, 0));
  ASSERT_EQ(TakeKeeping(word).size(), 1u);
  // At the client: armed, and laid on the ground as a planting leaves it.
  MPSetTestRole(2);
  g_clientChargeBlasts = 0;
  SetUnitEventHandler(CountClientChargeBlasts);
  SetClocks(80000);
  planter->SelectItem(charge, true);
  ASSERT_EQ(charge->Arm(planter), 1);
  ASSERT_EQ(planter->DropItem(charge, 1), 1);
  ASSERT_NE(charge->Flags & HLOF_ACTIVE, 0u);
  // Its timer long run out, and a round striking it: still armed here.
  SetClocks(80000 + static_cast<std::uint32_t>(charge->altQuantity) + 5000);
  g_HLOManager->UpdatePass();
  charge->Hit(CVector3{0.0f, 0.0f, 1.0f}, 50.0f, nullptr);
  EXPECT_EQ(g_clientChargeBlasts, 0);
  EXPECT_EQ(charge->fired, 1);
  EXPECT_NE(charge->Flags & HLOF_ACTIVE, 0u);
  // The host's word sets it off; said again, nothing more goes off.
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE(time);
    sent_ = word;
    Deliver(0);
    EXPECT_EQ(g_clientChargeBlasts, 1);
    EXPECT_EQ(charge->fired, 0);
    EXPECT_EQ(charge->Flags & HLOF_ACTIVE, 0u);
  }
  SetUnitEventHandler(nullptr);
}

// The soldier the session's slot 1 owns in the charge tests below.
int g_slotOneSoldier = -1;
void OwnSlotOneSoldier(NetServices& n) {
  n.Game.soldierExists = [](int slot) { return slot == 1; };
  n.Game.soldierId = [](int slot) { return slot == 1 ? g_slotOneSoldier : -1; };
}

// The first soldier carrying a charge (the level's engineer), and the charge
// set to its timer.
CWeapon* EngineersTimedCharge(const std::vector<CHLOGrunt*>& soldiers, CHLOGrunt** holder) {
  for (CHLOGrunt* s : soldiers)
    if (CWeapon* c = s->FindWeaponOfClass(WEAPON_C4_CHARGE)) {
      *holder = s;
      return c->SetFireMode(FM_TIMED, false) ? c : nullptr;
    }
  return nullptr;
}

// Charges defused as a bound plug-in hears of them.
int g_chargeDefusals = 0;
void CountChargeDefusals(std::uint32_t code, std::uint32_t*, int) {
  if (code == MEV_CHARGE_DEFUSED) ++g_chargeDefusals;
}

// The host arms a timed charge only while its table of armed charges has
// room.  With the four entries taken, neither its own player's planting nor
// a client's request arms the charge: it stays in the planter's hand, and
// the clients are not told to arm theirs (event 9).  With an entry free the
// client's request arms it, and the word goes out once.
TEST_F(UnitsLevelNetworkTest, AChargeTheHostCannotArmForAFullTableIsNotAnnouncedToTheClients) {
  CHLOGrunt* planter = nullptr;
  CWeapon* charge = EngineersTimedCharge(Soldiers(), &planter);
  ASSERT_NE(charge, nullptr) << "the level's engineer carries a charge";
  planter->unitFlags &= ~UNITF_AI_ON;
  g_slotOneSoldier = planter->Id;
  EditNetServices(OwnSlotOneSoldier);
  const int index = MPGetObjectIndex(planter, kSoldierReplicationList);
  ASSERT_GE(index, 0);
  // Four timed charges armed elsewhere take the table's entries.
  const void* record = FindStats("C4", STATS_WEAPON);
  ASSERT_NE(record, nullptr);
  std::vector<CWeapon*> others;
  for (int i = 0; i < ArmedChargeTable::kEntries; ++i) {
    CWeapon* other = AsWeapon(SpawnWorldItem(record, planter->Side));
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->SetFireMode(FM_TIMED, false));
    ASSERT_EQ(other->Arm(planter), 1);
    others.push_back(other);
  }
  std::uint32_t clock = 90000;
  const struct {
    const char* what;
    bool clientAsks;  // else the host's own player kneels
    bool tableFull;
  } cases[] = {
      {"the host's own player, the table full", false, true},
      {"a client's request, the table full", true, true},
      {"a client's request, an entry free", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.tableFull) g_ArmedChargeTable.Remove(others.back());
    planter->SelectItem(charge, true);
    ASSERT_EQ(planter->HandWeapon(), charge);
    Take();
    if (c.clientAsks) {
      SetClocks(clock += 10000);
      ASSERT_TRUE(Request(index, GE_PLANT_CHARGE, 0, 0, 0, 1));
    } else {
      // Kneeling, and well past the planting time.
      SetClocks(clock += 10000);
      planter->PlantCharge(0);
      SetClocks(clock += 10000);
      planter->PlantCharge(0);
    }
    const std::vector<GruntEventFields> words = TakeWords(GE_PLANT_CHARGE);
    EXPECT_EQ(planter->unitFlags & UNITF_PLANTING, 0u);
    if (c.tableFull) {
      EXPECT_EQ(charge->fired, 0);
      EXPECT_EQ(charge->holder, planter) << "the charge stays in hand";
      EXPECT_TRUE(words.empty()) << "the clients were told to arm a charge the host did not";
    } else {
      EXPECT_EQ(charge->fired, 1);
      EXPECT_EQ(g_ArmedChargeTable.Contains(charge), 1);
      EXPECT_EQ(charge->holder, nullptr) << "the charge is laid down";
      ASSERT_EQ(words.size(), 1u);
      EXPECT_EQ(words[0].sender, static_cast<std::uint32_t>(index));
    }
  }
}

// On a client, its own player's soldier defusing a timed charge: when his
// defusing has run its 5000 ms there, it ends, but the charge stays armed.
// The host times the same defusing (begun there earlier) and its word, event
// 18 with the defused word, defuses the charge here, once.
TEST_F(UnitsLevelNetworkTest, AClientsOwnDefusingEndsOnItsTimeButItsChargeIsDefusedOnTheHostsWord) {
  CHLOGrunt* engineer = nullptr;
  CWeapon* charge = EngineersTimedCharge(Soldiers(), &engineer);
  ASSERT_NE(charge, nullptr) << "the level's engineer carries a charge";
  CHLOGrunt* own = engineer;
  own->unitFlags &= ~UNITF_AI_ON;
  auto arm = [&] {
    g_ArmedChargeTable.Remove(charge);
    return charge->Arm(engineer) == 1 && g_ArmedChargeTable.Contains(charge) != 0;
  };
  // The host's word of the defusal, kept for the client.
  ASSERT_TRUE(arm());
  Take();
  ASSERT_EQ(charge->Defuse(own, true), 1);
  std::vector<UnitSentMessage> word;
  ASSERT_EQ(TakeWords(GE_INTERACTION_STOP, &word).size(), 1u);
  // At the client the charge lies armed where he laid it, and his player's
  // soldier begins to defuse it (as the host's word of the interaction
  // begins it there).
  MPSetTestRole(2);
  g_LocalPlayers.Add();
  own->player = g_LocalPlayers.Get(0);
  ASSERT_NE(own->Can(1), 0);
  g_chargeDefusals = 0;
  SetUnitEventHandler(CountChargeDefusals);
  SetClocks(90000);
  own->SelectItem(charge, true);
  ASSERT_TRUE(arm());
  ASSERT_EQ(own->DropItem(charge, 1), 1);
  own->SetInteraction(charge, 21, 0);
  ASSERT_NE(own->unitFlags & UNITF_INTERACTING, 0u);
  // His 5000 ms run out here: the frame ends his defusing, not the charge.
  SetClocks(95100);
  g_HLOManager->UpdatePass();
  EXPECT_EQ(own->unitFlags & UNITF_INTERACTING, 0u);
  EXPECT_EQ(own->interactionPartner, nullptr);
  EXPECT_EQ(charge->fired, 1);
  EXPECT_EQ(g_ArmedChargeTable.Contains(charge), 1);
  EXPECT_EQ(g_chargeDefusals, 0);
  EXPECT_TRUE(TakeWords(GE_INTERACTION_STOP).empty());
  // The host's word defuses it; said again, nothing more happens.
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE(time);
    sent_ = word;
    Deliver(0);
    EXPECT_EQ(charge->fired, 0);
    EXPECT_EQ(g_ArmedChargeTable.Contains(charge), 0);
    EXPECT_EQ(g_chargeDefusals, 1);
  }
  SetUnitEventHandler(nullptr);
}

// A soldier killed while he defuses a timed charge: the host ends his
// defusing and tells the clients (event 18 naming the charge, with the time,
// not the defused word); a client's copy of him, still defusing, ends on
// that word; the charge stays armed on every machine.
TEST_F(UnitsLevelNetworkTest, ASoldierKilledWhileHeDefusesStopsOnTheHostAndOnItsWordOnTheClients) {
  CHLOGrunt* engineer = nullptr;
  CWeapon* charge = EngineersTimedCharge(Soldiers(), &engineer);
  ASSERT_NE(charge, nullptr) << "the level's engineer carries a charge";
  const int chargeIndex = MPGetObjectIndex(charge, kWeaponReplicationList);
  ASSERT_GE(chargeIndex, 0);
  CHLOGrunt* defuser = nullptr;
  for (CHLOGrunt* s : Soldiers(engineer->Side))
    if (s != engineer && defuser == nullptr) defuser = s;
  ASSERT_NE(defuser, nullptr);
  const int defuserIndex = MPGetObjectIndex(defuser, kSoldierReplicationList);
  ASSERT_GE(defuserIndex, 0);
  // The charge planted where the engineer stands, and the defuser at it.
  engineer->SelectItem(charge, true);
  ASSERT_EQ(charge->Arm(engineer), 1);
  ASSERT_EQ(engineer->DropItem(charge, 1), 1);
  defuser->SetInteraction(charge, 21, 0);
  ASSERT_NE(defuser->unitFlags & UNITF_INTERACTING, 0u);
  Take();
  // At the host he is killed.
  SetClocks(62000);
  defuser->TakeDamage(2.0f * defuser->health + 10.0f, nullptr);
  ASSERT_LE(defuser->health, 0.0f);
  EXPECT_EQ(defuser->unitFlags & UNITF_INTERACTING, 0u);
  EXPECT_EQ(defuser->interactionPartner, nullptr);
  EXPECT_EQ(charge->fired, 1);
  std::vector<UnitSentMessage> word;
  const std::vector<GruntEventFields> words = TakeWords(GE_INTERACTION_STOP, &word);
  ASSERT_EQ(words.size(), 1u) << "the clients were not told his defusing ended";
  EXPECT_EQ(words[0].sender, static_cast<std::uint32_t>(defuserIndex));
  EXPECT_EQ(words[0].objects[0], chargeIndex);
  EXPECT_NE(words[0].values[0], kChargeDefusedWord) << "told as a defusal";
  // At a client whose copy of him is still defusing.
  MPSetTestRole(2);
  defuser->SetInteraction(charge, 21, 0);
  ASSERT_NE(defuser->unitFlags & UNITF_INTERACTING, 0u);
  sent_ = word;
  Deliver(0);
  EXPECT_EQ(defuser->unitFlags & UNITF_INTERACTING, 0u);
  EXPECT_EQ(defuser->interactionPartner, nullptr);
  EXPECT_EQ(charge->fired, 1);
  EXPECT_EQ(g_ArmedChargeTable.Contains(charge), 1);
}

// A client's request to begin or end defusing names no charge: the host
// begins it with the armed charge its own search finds beside the soldier,
// ends it with the charge he works at, and tells the clients each time with
// that charge.
TEST_F(UnitsLevelNetworkTest, TheHostDefusesForAClientsRequestTheArmedChargeBesideHisSoldier) {
  CHLOGrunt* engineer = nullptr;
  CWeapon* charge = EngineersTimedCharge(Soldiers(), &engineer);
  ASSERT_NE(charge, nullptr) << "the level's engineer carries a charge";
  engineer->unitFlags &= ~UNITF_AI_ON;
  const int chargeIndex = MPGetObjectIndex(charge, kWeaponReplicationList);
  ASSERT_GE(chargeIndex, 0);
  g_slotOneSoldier = engineer->Id;
  EditNetServices(OwnSlotOneSoldier);
  const int index = MPGetObjectIndex(engineer, kSoldierReplicationList);
  ASSERT_GE(index, 0);
  // The charge armed and laid where he stands.
  engineer->SelectItem(charge, true);
  ASSERT_EQ(charge->Arm(engineer), 1);
  ASSERT_EQ(engineer->DropItem(charge, 1), 1);
  ASSERT_EQ(engineer->FindNearestArmedCharge(), charge);
  Take();
  const struct {
    std::uint32_t code;
    bool running;
  } steps[] = {{GE_INTERACTION_START, true}, {GE_INTERACTION_STOP, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.code);
    ASSERT_TRUE(Request(index, step.code, 0, 0, 0, 1));
    EXPECT_EQ((engineer->unitFlags & UNITF_INTERACTING) != 0, step.running);
    EXPECT_EQ(engineer->interactionPartner, step.running ? static_cast<CHLO*>(charge) : nullptr);
    const std::vector<GruntEventFields> words = TakeWords(step.code);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].sender, static_cast<std::uint32_t>(index));
    EXPECT_EQ(words[0].objects[0], chargeIndex);
    EXPECT_NE(words[0].values[0], kChargeDefusedWord);
  }
  EXPECT_EQ(charge->fired, 1) << "an ended defusing defuses nothing";
}

TEST_F(UnitsLevelNetworkTest, OnAClientTheLadderTopStatesShowTheItemInHandOnItsConnector) {
  MPSetTestRole(2);
  CHLOGrunt* s = Soldier(103);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->itemInHand, nullptr);
  CAnimObject* anim = s->GetAnimObject();
  ASSERT_NE(anim, nullptr);
  const int connector = s->HandConnectorOf(s->itemInHand);
  ASSERT_GE(connector, 0) << "the weapon in hand hangs on a connector of the body";
  ASSERT_NE(anim->GetConnectorAttachment(connector), nullptr);
  CEnvObject* model = anim->GetConnectorAttachment(connector);
  struct Case {
    int state;
    bool shown;
  } cases[] = {{MS_LADDER_CLIMB_UP, false}, {MS_LADDER_MOUNT_TOP, true}, {MS_LADDER_TOP, false},
               {MS_LADDER_DISMOUNT_TOP, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    anim->AttachToConnector(connector, nullptr);  // hidden, as on the ladder
    GruntStateMsg m;
    m.index = static_cast<std::uint32_t>(MPGetObjectIndex(s, kSoldierReplicationList));
    m.flags = GSF_MOVEMENT_STATE;
    m.movementState = static_cast<std::uint32_t>(c.state);
    ASSERT_TRUE(Receive(m));
    EXPECT_EQ(s->movementState, c.state);
    EXPECT_EQ(anim->GetConnectorAttachment(connector), c.shown ? model : nullptr);
  }
}

// On a client a received fall puts the state's clip at its playback point:
// 200 ms into the fall, 1500 ms into the landing, 800 ms into the injured
// landing (at most at its last key); another state starts at its start.
TEST_F(UnitsLevelNetworkTest, OnAClientTheFallStatesPlaceTheirClipAtTheirPlaybackPoint) {
  MPSetTestRole(2);
  CHLOGrunt* s = Soldier(122);
  ASSERT_NE(s, nullptr);
  CAnimObject* anim = s->GetAnimObject();
  ASSERT_NE(anim, nullptr);
  struct Case {
    int state;
    float ms;  // the playback point; negative: none
  } cases[] = {{MS_FALL, 200.0f}, {MS_FALL_LAND, 1500.0f}, {MS_FALL_LAND_INJURED, 800.0f}, {MS_FALL_LAND_DIE, -1.0f}};
  int placedPastStart = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    s->SetMovementState(MS_STAND_IDLE);
    GruntStateMsg m;
    m.index = static_cast<std::uint32_t>(MPGetObjectIndex(s, kSoldierReplicationList));
    m.flags = GSF_MOVEMENT_STATE;
    m.movementState = static_cast<std::uint32_t>(c.state);
    ASSERT_TRUE(Receive(m));
    ASSERT_EQ(s->movementState, c.state);
    const AnimChannel& channel = anim->Channels[0];
    ASSERT_NE(channel.Set, nullptr) << "the state's clip plays";
    const float frame = channel.Blending ? channel.StartFrame : channel.CurrentFrame;
    if (c.ms < 0.0f) {
      EXPECT_EQ(frame, 0.0f);
      continue;
    }
    const float last = static_cast<float>(channel.Set->KeyCount - 1);
    const float expected = std::min(c.ms * 0.001f * channel.Set->FrameRate, last);
    EXPECT_NEAR(frame, expected, 0.001f);
    placedPastStart += expected > 0.0f ? 1 : 0;
  }
  EXPECT_EQ(placedPastStart, 3) << "each fall clip is long enough to show the placing";
}

// Event 10 asks the host to board in a message that names nothing: the
// host boards the soldier into the vehicle his own boarding search finds
// before him there, in the seat it finds.  A seat change goes as event 10
// in the layout of the host's word (the vehicle, the seat, its role), from
// the soldier's own client: the host moves one aboard only to a free seat
// of his own vehicle in that seat's role.  The host tells the clients of
// each move; a client asks and moves on the host's word; the seat pop-up
// goes the same way.
TEST_F(UnitsLevelNetworkTest, ASeatChangeGoesOnlyToAFreeSeatOfTheSoldiersOwnVehicleOnEveryMachine) {
  CHLOVehicle* jeep = AsVehicle(g_HLOManager->FindByIdSlow(131));
  CHLOVehicle* tank = AsVehicle(g_HLOManager->FindByIdSlow(132));
  CHLOGrunt* crewman = Soldier(120);
  CHLOGrunt* rider = Soldier(103);
  ASSERT_TRUE(jeep != nullptr && tank != nullptr && crewman != nullptr && rider != nullptr);
  Wake({131, 120});
  const int jeepIndex = MPGetObjectIndex(jeep, kVehicleReplicationList);
  const int tankIndex = MPGetObjectIndex(tank, kVehicleReplicationList);
  const int sender = MPGetObjectIndex(crewman, kSoldierReplicationList);
  ASSERT_GE(jeepIndex, 0);
  ASSERT_GE(tankIndex, 0);
  ASSERT_GE(sender, 0);
  ASSERT_EQ(jeep->CrewCount(), 4);
  ASSERT_EQ(jeep->RoleOfSeat(1), CREW_GUNNER);
  // The session's slot 1 owns the crewman.
  EditNetServices([](NetServices& s) {
    s.Game.soldierExists = [](int slot) { return slot == 1; };
    s.Game.soldierId = [](int slot) { return slot == 1 ? 120 : -1; };
  });
  // A boarding request (the fields set as a hostile client may: they do
  // not travel) and a seat request, from the machine of `slot`.
  auto board = [&](int slot = 1) { return Request(sender, GE_ENTER_VEHICLE, tankIndex, 3, CREW_DRIVER, slot); };
  auto ask = [&](std::int32_t vehicle, std::uint32_t seat, std::uint32_t role, int slot = 1) {
    GruntEventMsg m(false);
    m.f.sender = static_cast<std::uint32_t>(sender);
    m.f.code = GE_ENTER_VEHICLE;
    m.f.objects[0] = vehicle;
    m.f.values[0] = seat;
    m.f.values[1] = role;
    return Receive(m, slot);
  };
  // The words to the clients since the last call: vehicle, seat, role of each event 10.
  auto told = [&](int who) {
    std::vector<std::array<std::int32_t, 3>> words;
    for (Sent& m : Take()) {
      GruntEventMsg e(false);
      if (m.type != static_cast<std::uint32_t>(GMT_GRUNT_EVENT) || !e.Read(m.stream)) continue;
      if (e.f.code == GE_ENTER_VEHICLE && e.f.sender == static_cast<std::uint32_t>(who))
        words.push_back({e.f.objects[0], static_cast<std::int32_t>(e.f.values[0]),
                         static_cast<std::int32_t>(e.f.values[1])});
    }
    return words;
  };
  using Words = std::vector<std::array<std::int32_t, 3>>;

  // --- At the host.  Far from every vehicle, a boarding request finds nothing.
  const CVector3 at = jeep->VehiclePosition();
  Put(crewman, CVector3{at.x - 3000.0f, at.y, at.z});
  ASSERT_EQ(crewman->FindVehicleToBoard(nullptr, nullptr), nullptr);
  ASSERT_TRUE(board());
  EXPECT_EQ(crewman->vehicle, nullptr);
  EXPECT_TRUE(Take().empty());
  // The crewman on foot 250 before the jeep, facing it.
  Put(crewman, CVector3{at.x - 250.0f, at.y, at.z});
  crewman->SetRotation(CVector3{0.0f, 90.0f, 0.0f});
  ASSERT_EQ(crewman->FindVehicleToBoard(nullptr, nullptr), jeep);
  struct Refused {
    const char* what;
    std::int32_t vehicle;
    std::uint32_t seat, role;
  };
  const Refused onFoot[] = {
      {"a seat asked by a soldier not aboard", jeepIndex, 1, CREW_GUNNER},
      {"the driver's seat asked by a soldier not aboard", jeepIndex, 0, CREW_DRIVER},
      {"a seat of a vehicle that does not exist", 200, 0, CREW_DRIVER},
  };
  for (const Refused& r : onFoot) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(ask(r.vehicle, r.seat, r.role));
    EXPECT_EQ(crewman->vehicle, nullptr);
    EXPECT_TRUE(Take().empty());
  }
  // A machine that does not own the crewman asks to board: refused.
  ASSERT_TRUE(board(2));
  EXPECT_EQ(crewman->vehicle, nullptr);
  EXPECT_TRUE(Take().empty());
  // Boarding: the host finds the jeep before him (not the tank the fields
  // named), chooses the driver's seat and says so.
  ASSERT_TRUE(board());
  ASSERT_EQ(crewman->vehicle, jeep);
  EXPECT_EQ(jeep->GetDriver(), crewman);
  EXPECT_EQ(told(sender), (Words{{jeepIndex, 0, CREW_DRIVER}}));
  // Asked again aboard: the clients are told again where he sits.
  ASSERT_TRUE(board());
  EXPECT_EQ(crewman->vehicleSeat, 0);
  EXPECT_EQ(told(sender), (Words{{jeepIndex, 0, CREW_DRIVER}}));
  // Another soldier sits in the first passenger seat.
  ASSERT_EQ(rider->EnterVehicle(jeep, CREW_PASSENGER, 2, true), 1);
  ASSERT_EQ(jeep->GetSeat(2), rider);
  Take();
  const Refused aboard[] = {
      {"a vehicle that does not exist", 200, 1, CREW_GUNNER},
      {"a vehicle he is not in", tankIndex, 1, CREW_GUNNER},
      {"a seat past the crew", jeepIndex, 4, CREW_PASSENGER},
      {"a seat far past the crew", jeepIndex, 254, CREW_PASSENGER},
      {"a taken seat", jeepIndex, 2, CREW_PASSENGER},
      {"a role that is not the seat's", jeepIndex, 1, CREW_PASSENGER},
      {"his own seat", jeepIndex, 0, CREW_DRIVER},
  };
  for (const Refused& r : aboard) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(ask(r.vehicle, r.seat, r.role));
    EXPECT_EQ(crewman->vehicle, jeep);
    EXPECT_EQ(crewman->vehicleSeat, 0);
    EXPECT_EQ(jeep->GetDriver(), crewman);
    EXPECT_EQ(jeep->GetSeat(1), nullptr);
    EXPECT_EQ(jeep->GetSeat(2), rider);
    EXPECT_TRUE(Take().empty());
  }
  // A machine that does not own the crewman asks for the gun: refused too.
  ASSERT_TRUE(ask(jeepIndex, 1, CREW_GUNNER, 2));
  EXPECT_EQ(crewman->vehicleSeat, 0);
  EXPECT_TRUE(Take().empty());

  // --- At the crewman's client: the pop-up's choice of the gun only asks,
  // in the layout of the host's word.
  MPSetTestRole(2);
  g_LocalPlayers.Add();
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  ASSERT_NE(player, nullptr);
  player->Soldier = crewman;
  crewman->player = player;
  VehicleChoice(player, static_cast<std::uint16_t>(kVehicleFirstCode + 1));
  EXPECT_EQ(crewman->vehicleSeat, 0) << "a client waits for the host's word";
  EXPECT_EQ(jeep->GetDriver(), crewman);
  std::vector<UnitSentMessage> request;
  std::vector<Sent> queued = TakeKeeping(request);
  ASSERT_EQ(queued.size(), 1u);
  ASSERT_EQ(queued[0].type, static_cast<std::uint32_t>(GMT_GRUNT_EVENT));
  GruntEventMsg asked(false);
  ASSERT_TRUE(asked.Read(queued[0].stream));
  EXPECT_EQ(asked.f.code, static_cast<std::uint32_t>(GE_ENTER_VEHICLE));
  EXPECT_EQ(asked.f.sender, static_cast<std::uint32_t>(sender));
  EXPECT_EQ(asked.f.objects[0], jeepIndex);
  EXPECT_EQ(asked.f.values[0], 1u);
  EXPECT_EQ(asked.f.values[1], static_cast<std::uint32_t>(CREW_GUNNER));
  // --- The host takes the request: the crewman sits at the gun, the
  // driver's seat is empty, and the clients are told.
  MPSetTestRole(1);
  crewman->player = nullptr;
  sent_ = request;
  Deliver(1);
  EXPECT_EQ(crewman->vehicle, jeep);
  EXPECT_EQ(crewman->vehicleSeat, 1);
  EXPECT_EQ(crewman->vehicleRole, CREW_GUNNER);
  EXPECT_EQ(jeep->GetSeat(1), crewman);
  EXPECT_EQ(jeep->GetDriver(), nullptr);
  EXPECT_TRUE(crewman->IsVehicleGunner());
  EXPECT_EQ(crewman->movementState, MS_VEHICLE_GUNNER);
  EXPECT_EQ(told(sender), (Words{{jeepIndex, 1, CREW_GUNNER}}));

  // --- At a client, the host's word for the rider.
  MPSetTestRole(2);
  const int riderIndex = MPGetObjectIndex(rider, kSoldierReplicationList);
  ASSERT_GE(riderIndex, 0);
  auto word = [&](std::int32_t vehicle, std::uint32_t seat, std::uint32_t role) {
    GruntEventMsg m(false);
    m.f.sender = static_cast<std::uint32_t>(riderIndex);
    m.f.code = GE_ENTER_VEHICLE;
    m.f.objects[0] = vehicle;
    m.f.values[0] = seat;
    m.f.values[1] = role;
    return Receive(m);
  };
  struct Word {
    const char* what;
    std::int32_t vehicle;
    std::uint32_t seat, role;
    int seatAfter;
  };
  const Word words[] = {
      {"a vehicle that does not exist", 200, 3, CREW_PASSENGER, 2},
      {"a vehicle he is not in", tankIndex, 0, CREW_DRIVER, 2},
      {"a taken seat", jeepIndex, 1, CREW_GUNNER, 2},
      {"a seat past the crew", jeepIndex, 7, CREW_PASSENGER, 2},
      {"the other passenger seat", jeepIndex, 3, CREW_PASSENGER, 3},
  };
  for (const Word& w : words) {
    SCOPED_TRACE(w.what);
    ASSERT_TRUE(word(w.vehicle, w.seat, w.role));
    EXPECT_EQ(rider->vehicle, jeep);
    EXPECT_EQ(rider->vehicleSeat, w.seatAfter);
    EXPECT_EQ(jeep->GetSeat(w.seatAfter), rider);
    EXPECT_EQ(jeep->GetSeat(1), crewman);
  }
  EXPECT_EQ(jeep->GetSeat(2), nullptr);
  EXPECT_EQ(rider->movementState, MS_VEHICLE_PASSENGER);
  EXPECT_TRUE(Take().empty()) << "a client's move on the host's word asks nothing";

  // --- A player on the host chooses a seat in the pop-up: moved at once,
  // the clients told; a taken seat stays its holder's.
  MPSetTestRole(1);
  crewman->player = player;
  VehicleChoice(player, static_cast<std::uint16_t>(kVehicleFirstCode + 3));
  EXPECT_EQ(crewman->vehicleSeat, 1);
  EXPECT_EQ(jeep->GetSeat(3), rider);
  VehicleChoice(player, static_cast<std::uint16_t>(kVehicleFirstCode + 0));
  EXPECT_EQ(jeep->GetDriver(), crewman);
  EXPECT_EQ(jeep->GetSeat(1), nullptr);
  EXPECT_EQ(crewman->vehicleRole, CREW_DRIVER);
  EXPECT_EQ(told(sender), (Words{{jeepIndex, 0, CREW_DRIVER}}));
}

// A vehicle wrecked with a soldier aboard: the host bails him out beside it
// while it dies, and a client, whose copy of the vehicle bails nobody out,
// takes him out on the host's word, so its final stage does not kill him.
// The host's frames are recorded and played to the same level in the
// client's role, a frame's messages before each client frame.
TEST_F(UnitsLevelNetworkTest, ACrewmanTheHostBailsOutOfAWreckIsOutAndAliveOnAClient) {
  CHLOVehicle* jeep = AsVehicle(g_HLOManager->FindByIdSlow(131));
  CHLOGrunt* crewman = Soldier(120);
  ASSERT_NE(jeep, nullptr);
  ASSERT_NE(crewman, nullptr);
  ASSERT_GE(jeep->NetworkId(), 0);
  const int index = MPGetObjectIndex(crewman, kSoldierReplicationList);
  ASSERT_GE(index, 0);
  Wake({131, 120});
  const CVector3 at = jeep->VehiclePosition();
  auto board = [&] {
    Put(crewman, CVector3{at.x - 250.0f, at.y, at.z});
    return crewman->EnterVehicle(jeep, CREW_DRIVER, 0, true) == 1 && crewman->vehicle == jeep;
  };
  auto aboard = [&] {
    for (int seat = 0; seat < jeep->CrewCount(); ++seat)
      if (jeep->GetSeat(seat) == crewman) return true;
    return false;
  };
  // The client's copy starts as the host's did: standing, unhurt.
  const int standing = crewman->movementState;
  const float health = crewman->health;
  ASSERT_TRUE(board());
  RunFrames(1);
  Take();

  // --- The host wrecks the jeep and runs until it is a wreck.
  jeep->ApplyDamage(jeep->health + 1.0f, nullptr, true, 1.0f, false);
  ASSERT_TRUE(jeep->IsDying());
  std::vector<std::vector<UnitSentMessage>> frames(1);
  frames[0].swap(sent_);  // the destroyed vehicle
  bool told = false;
  for (int f = 0; f < 60 && !jeep->wrecked; ++f) {
    RunFrames(1);
    for (Sent& m : TakeKeeping(frames.emplace_back())) {
      if (m.type != static_cast<std::uint32_t>(GMT_GRUNT_EVENT)) continue;
      GruntEventMsg e(false);
      ASSERT_TRUE(e.Read(m.stream));
      told = told || (e.f.sender == static_cast<std::uint32_t>(index) && e.f.code == GE_EXIT_VEHICLE);
    }
  }
  ASSERT_TRUE(jeep->wrecked) << "the final stage never came";
  EXPECT_EQ(crewman->vehicle, nullptr);
  EXPECT_FALSE(aboard());
  EXPECT_GT(crewman->health, 0.0f);
  EXPECT_EQ(crewman->killedFlag, 0u);
  EXPECT_GT(std::hypot(crewman->GetPosition().x - at.x, crewman->GetPosition().z - at.z), 250.0f)
      << "bailed out beside the wreck";
  // Out of his seat he takes the leaving pose, not the driver's.
  EXPECT_TRUE(crewman->movementState < MS_IN_VEHICLE || crewman->movementState > MS_VEHICLE_TANK_GUNNER)
      << "still in the seated state " << crewman->movementState;
  EXPECT_TRUE(told) << "the clients were not told he left";
  // The host sends his state a while longer: he stands where he landed.
  for (int f = 0; f < 20; ++f) {
    RunFrames(1);
    TakeKeeping(frames.emplace_back());
  }
  const CVector3 hostPlace = crewman->GetPosition();
  const float hostHealth = crewman->health;

  // --- The same jeep and crewman as the client had them before the wreck.
  MPSetTestRole(2);
  jeep->Reset();
  ASSERT_GT(jeep->health, 0.0f);
  crewman->SetMovementState(standing);
  crewman->health = health;
  ASSERT_TRUE(board());
  crewman->referencePosition = crewman->GetPosition();
  // His health as the client's wreck reaches its final stage (the host's
  // later state messages would bring a soldier killed there back to his
  // health on the host).
  float healthAtWreck = -1.0f;
  for (std::vector<UnitSentMessage>& frame : frames) {
    for (const UnitSentMessage& m : frame) DispatchUnitMessage(m.bytes.data(), m.bytes.size(), m.bits, 0);
    RunFrames(1);
    if (jeep->wrecked && healthAtWreck < 0.0f) healthAtWreck = crewman->health;
  }
  sent_.clear();
  ASSERT_TRUE(jeep->wrecked) << "the client's copy reached its final stage";
  EXPECT_GT(healthAtWreck, 0.0f) << "killed by the client's final stage";
  EXPECT_EQ(crewman->vehicle, nullptr);
  EXPECT_EQ(crewman->vehicleSeat, -1);
  EXPECT_EQ(crewman->vehicleRole, CREW_NOT_ABOARD);
  EXPECT_FALSE(aboard()) << "a rider in the client's wreck";
  EXPECT_EQ(crewman->killedFlag, 0u) << "killed by the client's final stage";
  EXPECT_GT(crewman->health, 0.0f);
  EXPECT_NEAR(crewman->health, hostHealth, 1.0f);
  // The host's word on where he stands has reached the client (a soldier
  // asleep here stays put until he wakes; awake, the pull takes him there).
  EXPECT_LE(std::hypot(crewman->referencePosition.x - hostPlace.x, crewman->referencePosition.z - hostPlace.z), 1.0f)
      << "the client does not know where the host put him";
}

std::vector<std::string> g_levelListTraces;
void CaptureLevelListTrace(const char* text, void*) { g_levelListTraces.push_back(text); }

// At a client the host's word seats a soldier in the squad's jeep (turned
// away from the level's axes), and the host's last full state of him,
// written while he still stood (its body offset nought: he did not aim),
// comes after it: he still faces the way his seat faces, turned from it as
// a soldier on foot facing straight ahead is from the world, as it arrives
// and riding on.
TEST_F(UnitsLevelNetworkTest, OnAClientARiderFacesHisSeatThroughTheHostsStateOfHim) {
  MPSetTestRole(2);
  CHLOVehicle* jeep = AsVehicle(g_HLOManager->FindByIdSlow(131));
  CHLOGrunt* rider = Soldier(120);
  CHLOGrunt* walker = Soldier(101);
  ASSERT_TRUE(jeep != nullptr && rider != nullptr && walker != nullptr);
  Wake({131, 120});
  const float straight = seat_turn::OnFoot(walker, 0.0f);
  jeep->Instance->SetMatrixAngles(CVector3{0.0f, 120.0f, 0.0f});
  jeep->PlaceParts();
  RunFrames(1);
  const CVector3 at = jeep->VehiclePosition();
  Put(rider, CVector3{at.x - 250.0f, at.y, at.z});
  rider->SetRotation(CVector3{0.0f, 90.0f, 0.0f});
  const int riderIndex = MPGetObjectIndex(rider, kSoldierReplicationList);
  const int jeepIndex = MPGetObjectIndex(jeep, kVehicleReplicationList);
  ASSERT_GE(riderIndex, 0);
  ASSERT_GE(jeepIndex, 0);
  GruntEventMsg seated(false);
  seated.f.sender = static_cast<std::uint32_t>(riderIndex);
  seated.f.code = GE_ENTER_VEHICLE;
  seated.f.objects[0] = jeepIndex;
  seated.f.values[0] = 0;
  seated.f.values[1] = CREW_DRIVER;
  ASSERT_TRUE(Receive(seated));
  ASSERT_EQ(jeep->GetDriver(), rider);
  auto off = [&] { return seat_turn::Apart(seat_turn::FromSeat(rider), straight); };
  EXPECT_NEAR(off(), 0.0f, 1.0f) << "as he sits down";
  GruntStateMsg m;
  m.index = static_cast<std::uint32_t>(riderIndex);
  m.flags = GSF_ROTATION | GSF_HEADING;
  m.heading = 90.0f;
  ASSERT_TRUE(Receive(m));
  EXPECT_NEAR(off(), 0.0f, 1.0f) << "as the state arrives";
  RunFrames(3);
  EXPECT_NEAR(off(), 0.0f, 1.0f) << "riding on";
}

// The units level keeps what replicates within the fields that name it: the
// level's start numbers every soldier, vehicle and feature, each by an index
// of its own that its messages can carry, and reports no list cut short.
TEST_F(UnitsLevelNetworkTest, EverySoldierVehicleAndFeatureOfTheLevelHasAnIndexItsMessagesCanCarry) {
  g_levelListTraces.clear();
  SetDebugOutputHook(CaptureLevelListTrace, nullptr);
  MPLevelStart();
  SetDebugOutputHook(nullptr, nullptr);
  for (const std::string& t : g_levelListTraces) EXPECT_NE(t.find("Replication list"), 0u) << t;
  struct Case {
    int kind;
    int field;  // how many indexes the messages can carry
  } cases[] = {{HLO_VEHICLE, kMostReplicatedVehicles}, {HLO_GRUNT, kMostReplicatedSoldiers}, {HLO_FEATURE, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::set<int> indexes;
    int objects = 0;
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (CHLO* head : {g_HLOManager->FirstActive(side, c.kind), g_HLOManager->FirstInactive(side, c.kind)})
        for (CHLO* o = head; o != nullptr; o = o->Next) {
          ++objects;
          const int index = MPGetObjectIndex(o, c.kind);
          EXPECT_GE(index, 0) << "object " << o->Id;
          EXPECT_LT(index, c.field) << "object " << o->Id;
          indexes.insert(index);
        }
    EXPECT_GT(objects, 0);
    EXPECT_EQ(static_cast<int>(indexes.size()), objects) << "two objects share an index";
  }
}

class ClientStepTest : public UnitsLevelNetworkTest {
 protected:
  void SetUp() override {
    UnitsLevelNetworkTest::SetUp();
    MPSetTestRole(2);
    soldier_ = Soldier(120);
    ASSERT_NE(soldier_, nullptr);
    // On open ground, nothing in the way for 300 around.
    Put(soldier_, CVector3{0.0f, 0.0f, 600.0f});
    start_ = soldier_->GetPosition();
    soldier_->movementAnimMode = 2;
  }
  // The received position `distance` away along +x, and one move step.
  void StepAt(float dx, float dz = 0.0f) {
    soldier_->referencePosition = CVector3{start_.x + dx, start_.y, start_.z + dz};
    soldier_->ClientMoveStep();
  }
  CHLOGrunt* soldier_ = nullptr;
  CVector3 start_{};
};

TEST_F(ClientStepTest, PulledAtFourAndAHalfTimesTheDistanceArrivedWithinFiveAndSnappedFromTwoHundred) {
  struct Case {
    float distance;
    int state;         // movement state (0: leave as is)
    int result;        // 0 pulled, 1 arrived, 2 snapped
    float speed;       // the pull's speed
  };
  const Case cases[] = {
      {4.0f, 0, 1, 0.0f},     {5.0f, 0, 1, 0.0f},     {10.0f, 0, 0, 90.0f},   {100.0f, 0, 0, 450.0f},
      {199.0f, 0, 0, 895.5f}, {200.0f, 0, 2, 0.0f},   {200.0f, 57, 0, 900.0f}, {200.0f, 63, 0, 900.0f},
      {5.01f, 0, 0, 90.0f},
  };
  for (const Case& c : cases) {
    Put(soldier_, start_);
    if (c.state != 0) soldier_->movementState = c.state;
    StepAt(c.distance);
    EXPECT_EQ(soldier_->clientStepResult, c.result) << c.distance << " state " << c.state;
    EXPECT_NEAR(soldier_->clientPullSpeed, c.speed, 0.01f) << c.distance;
    const CVector3 at = soldier_->GetPosition();
    if (c.result != 0) {
      EXPECT_FLOAT_EQ(at.x, start_.x + c.distance) << "placed exactly on the received position";
      EXPECT_FLOAT_EQ(at.z, start_.z);
    } else {
      EXPECT_NEAR(at.x - start_.x, std::fmin(c.speed / 30.0f, c.distance), 0.01f) << c.distance;
    }
    soldier_->movementState = MS_STAND_IDLE;
  }
}

TEST_F(ClientStepTest, TheDriftBendsThePullToTheSideTheAnimationModeNames) {
  // Facing +z, the received position 100 ahead: mode 2 runs straight, modes
  // 0 and 1 bend to opposite sides.
  float sideways[3] = {};
  for (std::uint32_t mode : {0u, 1u, 2u}) {
    Put(soldier_, start_);
    soldier_->SetRotation(CVector3{0.0f, 0.0f, 0.0f});
    soldier_->targetHeading = 0.0f;
    StepAt(0.0f);  // the state steps settle first
    ASSERT_EQ(soldier_->clientStepResult, 1);
    soldier_->movementAnimMode = mode;
    StepAt(0.0f, 100.0f);
    sideways[mode] = soldier_->GetPosition().x - start_.x;
    EXPECT_GT(soldier_->GetPosition().z - start_.z, 0.0f);
  }
  EXPECT_NEAR(sideways[2], 0.0f, 0.01f);
  EXPECT_LT(sideways[0] * sideways[1], 0.0f) << sideways[0] << " " << sideways[1];
  EXPECT_GT(std::fabs(sideways[0]), 1.0f);
}

TEST_F(ClientStepTest, ASnapOfSixHundredMakesEveryUnitForgetThePlayersSoldier) {
  CHLOGrunt* watcher = Soldier(121);
  CHLOGrunt* own = Soldier(100);
  ASSERT_NE(watcher, nullptr);
  ASSERT_NE(own, nullptr);
  g_LocalPlayers.Add();
  own->player = g_LocalPlayers.Get(0);
  watcher->AddToAwareness(own, true);
  ASSERT_TRUE(watcher->IsAwareOf(own));
  const CVector3 p = own->GetPosition();
  own->referencePosition = CVector3{p.x + 450.0f, p.y, p.z};
  own->ClientMoveStep();
  EXPECT_EQ(own->clientStepResult, 2);
  EXPECT_TRUE(watcher->IsAwareOf(own)) << "450 snaps but is remembered";
  own->referencePosition = CVector3{p.x + 450.0f + 600.0f, p.y, p.z};
  own->ClientMoveStep();
  EXPECT_EQ(own->clientStepResult, 2);
  EXPECT_FALSE(watcher->IsAwareOf(own));
}

TEST_F(ClientStepTest, ASnapStartsTheBlendingOfTheViewsFollowingThePlayersSoldierAfresh) {
  CHLOGrunt* own = Soldier(100);
  ASSERT_NE(own, nullptr);
  g_LocalPlayers.Add();
  own->player = g_LocalPlayers.Get(0);
  // View 1 follows the player's soldier, view 2 another soldier; each has
  // smoothed a few frames of its chase camera.
  CMovieCamera cameras(nullptr);
  const int chaseOwn = cameras.CreateCamera("OWN");
  const int chaseOther = cameras.CreateCamera("OTHER");
  cameras.SetChaseObject(chaseOwn, own->Instance);
  cameras.SetChaseObject(chaseOther, soldier_->Instance);
  cameras.StartCamera(1, chaseOwn);
  cameras.StartCamera(2, chaseOther);
  CPlayerCamera viewOwn(&cameras, 1, chaseOwn), viewOther(&cameras, 2, chaseOther);
  viewOwn.SetTarget(own);
  viewOther.SetTarget(soldier_);
  CPlayerCamera* saved[kPlayerCameraSlots];
  std::copy(std::begin(g_PlayerCameras), std::end(g_PlayerCameras), saved);
  g_PlayerCameras[1] = &viewOwn;
  g_PlayerCameras[2] = &viewOther;
  struct Case {
    const char* what;
    CHLOGrunt* soldier;
    float distance;
    bool reset;
  } cases[] = {
      {"pulled: the views keep blending", own, 100.0f, false},
      {"another soldier snapped", soldier_, 300.0f, false},
      {"the player's soldier snapped", own, 300.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int frame = 0; frame < 3; ++frame) cameras.Update();
    ASSERT_GT(cameras.ViewportSmoothingCount(1), 0);
    ASSERT_GT(cameras.ViewportSmoothingCount(2), 0);
    const CVector3 p = c.soldier->GetPosition();
    c.soldier->referencePosition = CVector3{p.x + c.distance, p.y, p.z};
    c.soldier->ClientMoveStep();
    EXPECT_EQ(cameras.ViewportSmoothingCount(1) == 0, c.reset);
    EXPECT_GT(cameras.ViewportSmoothingCount(2), 0) << "the other view is not the player's";
  }
  std::copy(std::begin(saved), std::end(saved), g_PlayerCameras);
}

// The view probe found a wall 25 ahead of the head (its push-out pointing
// back along the pull): the blocker (the flat marker plate, 2 thick, stood
// up to face the push-out direction) stands 45 ahead of the body, where the
// head would enter the wall, its thickness on the body's side, its near face
// at 43, so the pull of 15 this frame stops 7.9 along, a sphere's radius
// short of the plate, whichever way the pull goes; a lying soldier takes
// none.  Afterwards the blocker is out of the way.
TEST_F(ClientStepTest, TheHeadRoomBlockerStopsAPullShortOfTheWallTheHeadWouldEnter) {
  ASSERT_NE(g_Environment->CrawlBlocker, nullptr) << "the level's marker plate";
  soldier_->SetRotation(CVector3{0.0f, 0.0f, 0.0f});
  soldier_->targetHeading = 0.0f;
  struct Case {
    const char* what;
    int state;
    float lookAtLimit;
    CVector3 along;  // the pull's direction; the push-out is its opposite
    float advance;
  } cases[] = {
      {"no wall near the head", MS_STAND_IDLE, 3.4028235e38f, {0.0f, 0.0f, 1.0f}, 15.0f},
      {"a wall 25 north of the head", MS_STAND_IDLE, 25.0f, {0.0f, 0.0f, 1.0f}, 7.9f},
      {"a wall 25 east of the head", MS_STAND_IDLE, 25.0f, {1.0f, 0.0f, 0.0f}, 7.9f},
      {"a wall 25 west of the head", MS_STAND_IDLE, 25.0f, {-1.0f, 0.0f, 0.0f}, 7.9f},
      {"a wall 30.000002 ahead: too far", MS_STAND_IDLE, 30.000002f, {0.0f, 0.0f, 1.0f}, 15.0f},
      {"lying", MS_PRONE, 25.0f, {0.0f, 0.0f, 1.0f}, 15.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(soldier_, start_);
    soldier_->SetMovementState(c.state);
    StepAt(0.0f);  // the state steps settle first
    soldier_->lookAtLimit = c.lookAtLimit;
    soldier_->viewProbe.pushOut = CVector3{-c.along.x, -c.along.y, -c.along.z};
    StepAt(c.along.x * 100.0f, c.along.z * 100.0f);
    EXPECT_EQ(soldier_->clientStepResult, 0);
    const CVector3 at = soldier_->GetPosition();
    EXPECT_NEAR((at.x - start_.x) * c.along.x + (at.z - start_.z) * c.along.z, c.advance, 0.5f);
    EXPECT_NE(g_Environment->CrawlBlocker->Flags & INSTF_NOT_COLLIDABLE, 0u) << "the blocker is put away";
  }
}

// Two soldiers lie 250 apart on open ground. Each one's ground fit lays the
// level's one marker plate under his body, where the host has him lying on
// its top; the next one's fit takes it away to lay it under his own. The
// first body stays where it lay, and no body hangs under the plate.
TEST_F(ClientStepTest, ALyingBodyStaysWhereItLayWhenTheMarkerIsLaidUnderAnother) {
  CEnvInstance* marker = g_Environment->CrawlBlocker;
  ASSERT_NE(marker, nullptr) << "the level's marker plate";
  CHLOGrunt* other = Soldier(121);
  ASSERT_NE(other, nullptr);
  Put(other, CVector3{start_.x - 250.0f, start_.y, start_.z});
  other->movementAnimMode = 2;
  CHLOGrunt* const bodies[2] = {soldier_, other};
  CVector3 lay[2]{};
  for (int i = 0; i < 2; ++i) {
    CHLOGrunt* body = bodies[i];
    body->SetMovementState(MS_PRONE);
    body->referencePosition = body->GetPosition();
    body->ClientMoveStep();  // the state steps settle; the fit lays the plate under him
    ASSERT_EQ(body->GetMovementClass(), MCLASS_LYING);
    // The plate's top on the vertical through the body: his place on the host.
    const CVector3 p = body->GetPosition();
    CVector3 top{};
    WorldHit* hit = nullptr;
    ASSERT_EQ(g_Environment->LineOfSight(nullptr, CVector3{p.x, p.y + 50.0f, p.z}, CVector3{p.x, p.y - 50.0f, p.z}, &top,
                                         &hit, 0, nullptr),
              0);
    ASSERT_EQ(hit->Instance, marker) << "the plate lies under the body just fitted";
    ASSERT_GT(top.y, p.y + 1.0f);
    lay[i] = CVector3{p.x, top.y, p.z};
  }
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    for (int i = 0; i < 2; ++i) {
      bodies[i]->referencePosition = lay[i];
      bodies[i]->ClientMoveStep();
      EXPECT_EQ(bodies[i]->clientStepResult, 1) << "arrived";
    }
    // The plate went on to the second body after the first lay down on it.
    for (int i = 0; i < 2; ++i) {
      const CVector3 at = bodies[i]->GetPosition();
      EXPECT_LT(std::hypot(at.x - lay[i].x, at.z - lay[i].z), 1.0f)
          << bodies[i]->Id << " carried to (" << at.x << ", " << at.z << ")";
      EXPECT_NE(bodies[i]->GroundRoot, marker) << "the plate is no body's ground";
      EXPECT_NE(bodies[i]->Instance->GetRoot(), marker);
    }
  }
}

// On a client the ground the pulled body stands on after its move is the
// soldier's ground, as on the host: a soldier left with another ground (as
// when he walked off the one he started on) takes the one under him again,
// and then finds the item lying on it.
TEST_F(ClientStepTest, APulledSoldierTakesTheGroundUnderHimAndFindsTheItemLyingOnIt) {
  CEnvInstance* const under = soldier_->GroundInstance;
  ASSERT_NE(under, nullptr);
  CInventoryItem* item = Item(201);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->holder, nullptr);
  Put(item, CVector3{start_.x + 60.0f, start_.y, start_.z});
  item->SetGroundInstance(under);
  soldier_->SetGroundInstance(item->Instance);  // a ground he no longer stands on
  ASSERT_EQ(soldier_->FindNearestPickup(), nullptr);
  StepAt(50.0f);
  ASSERT_EQ(soldier_->clientStepResult, 0);
  EXPECT_EQ(soldier_->moveController.GroundInstance, under);
  EXPECT_EQ(soldier_->GroundInstance, under);
  EXPECT_EQ(soldier_->FindNearestPickup(), item);
}

// On a client the view probe measures the head's room from where the
// soldier stands: inside the east house, 25 from its west wall, and inside
// the west house, 25 from its east wall (two walls that face opposite ways,
// so that no single stale point could face both), the nearest wall is found
// and its push-out points from the wall into the room.
TEST_F(ClientStepTest, TheViewProbeFindsTheWallBesideTheHeadWhereverTheSoldierStands) {
  struct Case {
    const char* what;
    float x, z;
    float pushX;  // the push-out's sign across the wall
  } cases[] = {
      {"east house, by its west wall", kEastHouse.x - 290.0f + 10.0f + 25.0f, kEastHouse.z, 1.0f},
      {"west house, by its east wall", kWestHouse.x + 290.0f - 10.0f - 25.0f, kWestHouse.z, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(soldier_, CVector3{c.x, kEastHouse.y, c.z});
    soldier_->SetRotation(CVector3{0.0f, 0.0f, 0.0f});
    soldier_->referencePosition = soldier_->GetPosition();
    soldier_->ClientMoveStep();
    ASSERT_EQ(soldier_->clientStepResult, 1);
    EXPECT_LT(soldier_->lookAtLimit, 30.000002f);
    EXPECT_GT(soldier_->viewProbe.pushOut.x * c.pushX, 0.9f);
  }
}

TEST_F(ClientStepTest, OnAClientNoSoldierThinks) {
  std::vector<std::string> trace;
  SetGruntStepTrace(&trace);
  RunFrames(10);
  SetGruntStepTrace(nullptr);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "GruntThink"), 0);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "stance think"), 0) << "the scheduled think runs on the host";
  EXPECT_GT(std::count(trace.begin(), trace.end(), "RemoteSoldierStep"), 0);
  // The host does think, and the client sends no states.
  EXPECT_TRUE(Take().empty());
  MPSetTestRole(1);
  SetGruntStepTrace(&trace);
  RunFrames(2);
  SetGruntStepTrace(nullptr);
  EXPECT_GT(std::count(trace.begin(), trace.end(), "GruntThink"), 0);
  EXPECT_FALSE(Take().empty());
}

}  // namespace
