// The players' soldiers of a network game on the units level: a host and a
// client session layer in this process on 127.0.0.1 (one world between them)
// go through the lobby into the round, each player's soldier enters at its
// team's spawn place dressed and armed as its character, the client's
// soldier gets the items the host's loadout names, a loadout respawns a dead
// soldier, and a player that leaves takes its soldier out of the world.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "control/control_services.h"
#include "control/players/local_player.h"
#include "control/players/player_input_msg.h"
#include "foundation/memory/linear_buffer.h"
#include "foundation/text/hash.h"
#include "foundation/time/timer.h"
#include "menus/overlays/radar.h"
#include "menus/screens/menus_control_services.h"
#include "menus/screens/screen_manager.h"
#include "net/net_services.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "sound/sound_manager.h"
#include "units/base/unit_world.h"
#include "units/feature/feature.h"
#include "units/items/strike_list.h"
#include "world/engine.h"
#include "world/timing/timed_callback_list.h"
#include "mp_fixture.h"
#include "strike_slot_fixture.h"
#include "net/mp/mp_queues.h"
#include "net/messages/game_event_message.h"
#include "net/mp_layer.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/items/inventory_item.h"
#include "net/bits/bit_stream.h"
#include "units/feature/feature_destroyed_msg.h"
#include "units/items/weapon.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_messages.h"
#include "units/vehicle/vehicle.h"
#include "units/vehicle/vehicle_messages.h"
#include "units/units_level_fixture.h"
#include "world/animation/anim_object.h"
#include "world/environment/environment.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo_manager.h"

namespace {

// What a soldier carries but its fists (an emptied grenade or medi-kit,
// which the soldier keeps, counts as nothing).
bool Counts(const CInventoryItem* item) {
  if (item == nullptr || item->WeaponClassOf() == WEAPON_FIST) return false;
  return (!item->IsGrenade() && !item->IsMediKit()) || item->GetQuantity() > 0;
}

std::set<std::string> Carried(const CHLOGrunt* s) {
  std::set<std::string> names;
  for (int i = 0; s->inventory != nullptr && i < 25; ++i)
    if (Counts(s->inventory[i])) names.insert(s->inventory[i]->StatsName());
  return names;
}

std::set<const CInventoryItem*> CarriedObjects(const CHLOGrunt* s) {
  std::set<const CInventoryItem*> items;
  for (int i = 0; s->inventory != nullptr && i < 25; ++i)
    if (Counts(s->inventory[i])) items.insert(s->inventory[i]);
  return items;
}

float GroundDistance(const CHLOGrunt* s, const CVector3& p) {
  const CVector3 at = s->GetPosition();
  return std::hypot(at.x - p.x, at.z - p.z);
}

// The code that begins a soldier's lasting interaction.
constexpr int kBeginInteraction = 21;

bool Active(const CHLO* o) { return o != nullptr && (o->Flags & HLOF_ACTIVE) != 0; }

// Two of the round's soldiers lent to a test: taken off their players, with
// a sound manager that plays nothing and logs every request; their players,
// their sides and the sound manager are put back when the loan ends.
class BorrowedSoldiers {
 public:
  BorrowedSoldiers(CHLOGrunt* a, CHLOGrunt* b)
      : soldiers_{a, b}, players_{a->player, b->player}, sides_{a->Side, b->Side}, kept_(g_SoundManager) {
    g_SoundManager = &sound_;
    for (CHLOGrunt* s : soldiers_) s->player = nullptr;
  }
  ~BorrowedSoldiers() {
    g_SoundManager = kept_;
    for (int i = 0; i < 2; ++i) {
      soldiers_[i]->player = players_[i];
      soldiers_[i]->SetSide(sides_[i]);
    }
  }
  CSoundManager& Sound() { return sound_; }

 private:
  CHLOGrunt* soldiers_[2];
  CLocalPlayer* players_[2];
  std::uint8_t sides_[2];
  CSoundManager* kept_;
  CSoundManager sound_;
};

class MPSlotSoldiers : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    if (HasFatalFailure()) return;
    session_ = std::make_unique<MPTestSession>();
    // The game's screens and events stay the recorders; the soldiers, items
    // and world objects are the units' own, and so are the input message's
    // view of a soldier and the host's steering by a received one.  What the
    // local players ask of the screens (the world held under a full menu
    // among it) is the screens' own.
    EditNetServices([](NetServices& s) { FillUnitMultiplayerServices(&s); });
    savedControl_ = GetControlServices();
    ControlServices control = savedControl_;
    FillMenusControlServices(&control);
    control.SoldierInputView = MPSoldierInputView;
    control.ApplyPlayerInput = MPApplyPlayerInput;
    InstallControlServices(control);
  }
  void TearDown() override {
    session_.reset();
    MPResetItemOps();
    InstallControlServices(savedControl_);
    UnitsLevelTest::TearDown();
  }
  // The receiving host's steering, put in through the control services.
  static void UseApplyPlayerInput(ApplyPlayerInputFn apply) {
    ControlServices control = GetControlServices();
    control.ApplyPlayerInput = apply;
    InstallControlServices(control);
  }
  ControlServices savedControl_;
  // The host and one client in the round, the client's soldier armed by its loadout.
  CMultiplayer* ReachRoundWithBothSoldiers() {
    if (!session_->StartHost()) return nullptr;
    CMultiplayer* client = session_->NewClient();
    if (session_->Join(client) != 0) return nullptr;
    // The joining player takes the defending team, as the lobby would.
    if (!session_->RunUntil([&] { return client->welcomed_; })) return nullptr;
    {
      CMultiplayer::Scope scope(client);
      client->SetTeam(1);
    }
    if (!session_->ReachRound()) return nullptr;
    if (!session_->RunUntil([&] {
          const CHLOGrunt* s = MPSlotSoldier(1);
          return client->roundStarted_ && Active(s) && !Carried(s).empty();
        }))
      return nullptr;
    return client;
  }
  // The client's soldier after 20 frames of the round (null: the round was
  // not reached).
  CHLOGrunt* ClientSoldierInTheRound() {
    if (ReachRoundWithBothSoldiers() == nullptr) return nullptr;
    for (int i = 0; i < 20; ++i) session_->Frame();
    return MPSlotSoldier(1);
  }
  // Killed, his items gone.
  static void KillEmptyHanded(CHLOGrunt* s) {
    s->DropAllItems(1);
    s->health = 0.0f;
    s->killedFlag = 1;
  }
  // The host brings him back through the soldier's own respawn at `at`.
  void RespawnOnTheHost(CHLOGrunt* s, const CVector3& at) {
    CMultiplayer::Scope scope(&session_->host);
    s->ScheduleRespawn(at, CVector3{0, 180.0f, 0}, 100.0f, 0);
    s->Respawn();
  }
  std::unique_ptr<MPTestSession> session_;
};

TEST_F(MPSlotSoldiers, HostAndClientEnterTheRoundEachWithItsSoldierAtItsTeamsPlace) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(client->localSlot_, 1);
  ASSERT_NE(g_EnvWaypoints, nullptr);
  ASSERT_GE(g_EnvWaypoints->Count(), 8);
  struct Expect {
    int slot, side, waypoint;
  } expects[] = {{0, 0, 0}, {1, 1, 4}};
  std::set<const CInventoryItem*> seen;
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.slot);
    CHLOGrunt* s = MPSlotSoldier(e.slot);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Active(s));
    EXPECT_EQ(s->Side, e.side);
    EXPECT_GT(s->health, 0.0f);
    EXPECT_EQ(s->health, s->GetMaxHealth());
    EXPECT_LT(GroundDistance(s, g_EnvWaypoints->GetWaypointPosition(e.waypoint)), 20.0f);
    // The rifleman's kit, the first item of the list in the hand.
    EXPECT_EQ(Carried(s), (std::set<std::string>{"Rifle", "Pistol", "Grenade", "Medikit"}));
    ASSERT_NE(s->itemInHand, nullptr);
    EXPECT_STREQ(s->itemInHand->StatsName(), "Rifle");
    // Each item is an object of its own, held by this soldier only.
    for (const CInventoryItem* item : CarriedObjects(s)) {
      EXPECT_EQ(item->holder, s);
      EXPECT_TRUE(seen.insert(item).second) << item->StatsName() << " carried twice";
    }
    // The host told the mission of both soldiers (event 53 with the id).
    const GameRecord& host = RecordOf(&session_->host);
    bool told = false;
    for (std::size_t i = 0; i < host.events.size(); ++i)
      told = told || (host.events[i] == 53 && host.eventWords[i] == s->Id);
    EXPECT_TRUE(told);
  }
  // Both machines number the soldiers alike: the players' soldiers first,
  // in slot order, ahead of the level's own soldiers (more than eight here),
  // so that every player's soldier has an index the 4-bit field carries.
  // Soldiers past the 16th are not replicated (never numbered by another's
  // index).
  for (CMultiplayer* m : {&session_->host, client}) {
    for (int slot = 0; slot < kMPSlotSoldiers; ++slot) EXPECT_EQ(m->lists_.IndexOf(MPSlotSoldier(slot), 1), slot);
    EXPECT_EQ(m->lists_.Count(1), 16);
  }
  // The six places nobody plays stay empty: their soldiers are out of the world.
  for (int slot = 2; slot < kMPSlotSoldiers; ++slot) {
    SCOPED_TRACE(slot);
    ASSERT_NE(MPSlotSoldier(slot), nullptr);
    EXPECT_FALSE(Active(MPSlotSoldier(slot)));
    ASSERT_NE(MPSlotSoldier(slot)->Instance, nullptr);
    EXPECT_NE(MPSlotSoldier(slot)->Instance->Flags & INSTF_DISABLED, 0u);
  }
}

// The level's objects get their ids and the id table before the network
// level starts, as the level load does; the players' soldiers made then are
// found by their ids like every other object (what the player aims at, the
// hunt's target and the scripts name them so).
TEST_F(MPSlotSoldiers, ThePlayersSoldiersMadeAfterTheIdTableAreFoundByTheirIds) {
  g_HLOManager->AssignMissingIds();
  ASSERT_TRUE(g_HLOManager->BuildIdTable());
  ASSERT_NE(ReachRoundWithBothSoldiers(), nullptr);
  for (int slot = 0; slot < kMPSlotSoldiers; ++slot) {
    SCOPED_TRACE(slot);
    CHLOGrunt* s = MPSlotSoldier(slot);
    ASSERT_NE(s, nullptr);
    ASSERT_GE(s->Id, 0);
    EXPECT_EQ(g_HLOManager->GetObjectById(s->Id), static_cast<CHLO*>(s));
    EXPECT_TRUE(g_HLOManager->HasId(s->Id));
  }
}

// The client's player input message names its soldier by the index the
// host finds it under, with the soldier's heading and weapon.
TEST_F(MPSlotSoldiers, TheInputMessageNamesTheSoldierTheHostFindsByItsIndex) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  SoldierInputView view;
  {
    CMultiplayer::Scope scope(client);
    ReadSoldierInputView(MPSlotSoldier(1), &view);
  }
  EXPECT_EQ(session_->host.lists_.ObjectAt(static_cast<int>(view.unitId), 1), static_cast<CHLO*>(MPSlotSoldier(1)));
  // Team 1 enters facing the other end of the level.
  EXPECT_FLOAT_EQ(view.yaw, 180.0f);
  EXPECT_TRUE(view.holdsAimableWeapon);
  // With the soldier's aim on top of the heading: the angles of that aim.
  const CVector3 aim{-3.0f, 17.5f, 0.0f};
  {
    CMultiplayer::Scope scope(client);
    MPSlotSoldier(1)->SetAim(aim);
    ReadSoldierInputView(MPSlotSoldier(1), &view);
  }
  EXPECT_FLOAT_EQ(view.yaw, 180.0f);
  EXPECT_FLOAT_EQ(view.rotation[0], aim.x);
  EXPECT_FLOAT_EQ(view.rotation[1], aim.y);
  EXPECT_FLOAT_EQ(view.rotation[2], aim.z);
}

// What the host makes of a joining player's input: the message crosses the
// session on 127.0.0.1 from the client's layer, and the host's world frames
// then walk, turn and stop the client's soldier.  (Here both layers share
// one world; the client's view of the move is the two programs' test.)
CMultiplayer* g_client = nullptr;
bool (*g_hostUnitMessage)(std::uint32_t, int, NetMessageRecord*, CBitStream*) = nullptr;

// Reads a units' message of `type` off the stream and drops it; false when
// it cannot be read.  The client's layer reads each message it is not to
// apply, so that the messages after it in the datagram are read in turn.
bool ReadAndDrop(std::uint32_t type, CBitStream* stream) {
  auto read = [stream](auto message) { return message.Read(*stream); };
  switch (type) {
    case GMT_GRUNT_STATE: return read(GruntStateMsg{});
    case GMT_GRUNT_EVENT: return read(GruntEventMsg{});
    case GMT_GRUNT_EVENT_TO_HOST: return read(GruntEventToHostMsg{});
    case GMT_GRUNT_ITEM: return read(GruntItemMsg{});
    case GMT_GRUNT_PAIR: return read(GruntPairMsg{});
    case GMT_DOOR_STATE: return read(FeatureDestroyedMsg{});
    case GMT_VEHICLE_STATE: return read(VehicleDamageMsg{});
    case GMT_VEHICLE_STATE2: return read(VehicleStateMsg{});
    default: return false;
  }
}

class MPRemoteInput : public MPSlotSoldiers {
 protected:
  void SetUp() override {
    MPSlotSoldiers::SetUp();
    if (HasFatalFailure()) return;
    client_ = ReachRoundWithBothSoldiers();
    ASSERT_NE(client_, nullptr);
    soldier_ = MPSlotSoldier(1);
    ASSERT_NE(soldier_, nullptr);
    // The host runs the client's soldier: no player of this machine steers
    // it, and the client's layer does not take the host's word for it (the
    // one world would take it twice).
    if (soldier_->player != nullptr) soldier_->player->AttachToGrunt(nullptr);
    ASSERT_EQ(soldier_->Can(1), 0);
    EXPECT_TRUE(soldier_->remoteDriven);
    g_client = client_;
    g_hostUnitMessage = MPHooks().unitMessage;
    EditNetServices([](NetServices& s) {
      s.Game.unitMessage = [](std::uint32_t type, int slot, NetMessageRecord* record, CBitStream* stream) {
        return MPCurrent() == g_client ? ReadAndDrop(type, stream) : g_hostUnitMessage(type, slot, record, stream);
      };
    });
    CMultiplayer::Scope scope(&session_->host);
    index_ = MPGetObjectIndex(soldier_, 1);
    ASSERT_GE(index_, 0);
  }
  void TearDown() override {
    if (g_hostUnitMessage != nullptr) EditNetServices([](NetServices& s) { s.Game.unitMessage = g_hostUnitMessage; });
    g_hostUnitMessage = nullptr;
    g_client = nullptr;
    MPSlotSoldiers::TearDown();
  }
  // The client's layer sends an input message as its player's would; true
  // once the host has read it.
  bool Send(std::uint32_t bits, float yaw, int unitId = -1, std::uint32_t aiming = 0, const CVector3& aim = {}) {
    PlayerInputMsg m;
    m.unitId = static_cast<std::uint32_t>(unitId >= 0 ? unitId : index_);
    m.controlBits = bits;
    m.stance = static_cast<std::uint32_t>(soldier_->stance);
    m.movementState = static_cast<std::uint32_t>(soldier_->movementState);
    m.yaw = yaw;
    m.rotation[0] = aim.x;
    m.rotation[1] = aim.y;
    m.rotation[2] = aim.z;
    m.flag = aiming;
    {
      CMultiplayer::Scope scope(client_);
      if (client_->SendMessage(m, 0, 1, 0, 0) != 0) return false;
    }
    return session_->RunUntil([&] {
      const PlayerInputMsg& last = LastPlayerInput(1);
      return last.unitId == m.unitId && last.controlBits == bits && last.yaw == yaw && last.flag == aiming &&
             last.rotation[0] == aim.x && last.rotation[1] == aim.y && last.rotation[2] == aim.z;
    });
  }
  // World frames of 33 ms as the host runs them, the session's layers
  // pumped between them.
  void HostFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      {
        CMultiplayer::Scope scope(&session_->host);
        RunFrames(1);
      }
      session_->Frame(33);
    }
  }
  float Heading() const {
    CVector3 r{};
    soldier_->GetRotation(r);
    return r.y;
  }
  CMultiplayer* client_ = nullptr;
  CHLOGrunt* soldier_ = nullptr;
  int index_ = -1;
};

TEST_F(MPRemoteInput, TheForwardKeyWalksTheSoldierAlongItsHeadingAndLettingGoStopsIt) {
  const CVector3 start = soldier_->GetPosition();
  const float heading = Heading();
  // Team 1 enters facing the other end of the level (towards -z).
  ASSERT_NEAR(heading, 180.0f, 0.01f);
  // Until its player's input comes, the soldier stands as it entered: the
  // host's AI never steers a player's soldier.
  HostFrames(10);
  EXPECT_LT(GroundDistance(soldier_, start), 1.0f) << "the soldier moved before any input";
  EXPECT_NEAR(Heading(), heading, 0.01f);

  // With the walking-pace bit the soldier walks; without it, it runs.
  struct Pace {
    std::uint32_t bits;
    int state;
  } paces[] = {{INPUT_FORWARD | INPUT_WALK, MS_WALK}, {INPUT_FORWARD, MS_RUN}};
  CVector3 from = start;
  for (const Pace& pace : paces) {
    SCOPED_TRACE(pace.state);
    ASSERT_TRUE(Send(pace.bits, heading));
    EXPECT_EQ(soldier_->inputBits, pace.bits);
    HostFrames(30);
    const CVector3 walked = soldier_->GetPosition();
    EXPECT_GT(from.z - walked.z, 50.0f) << "a second of the forward key";
    EXPECT_NEAR(walked.x, start.x, 1.0f);
    EXPECT_NEAR(Heading(), heading, 0.01f);
    EXPECT_EQ(soldier_->movementState, pace.state);
    from = walked;
  }

  ASSERT_TRUE(Send(0, heading));
  HostFrames(5);
  EXPECT_NE(soldier_->movementState, MS_RUN);
  const CVector3 stopped = soldier_->GetPosition();
  HostFrames(30);
  EXPECT_LT(GroundDistance(soldier_, stopped), 1.0f) << "the soldier walked on without the key";
}

TEST_F(MPRemoteInput, TheSentHeadingTurnsTheSoldierAndTheBackwardKeyWalksItBack) {
  // A quarter turn to the east: the soldier turns at its turn rate until
  // it faces the heading sent.
  ASSERT_TRUE(Send(0, 90.0f));
  HostFrames(1);
  const float firstFrame = Heading();
  EXPECT_NE(firstFrame, 180.0f);
  EXPECT_NE(firstFrame, 90.0f) << "the turn is at most the turn rate a frame, not a jump";
  HostFrames(90);
  EXPECT_NEAR(Heading(), 90.0f, 0.01f);
  // The backward key walks it west, facing east.
  const CVector3 start = soldier_->GetPosition();
  ASSERT_TRUE(Send(INPUT_BACKWARD, 90.0f));
  HostFrames(30);
  const CVector3 walked = soldier_->GetPosition();
  EXPECT_GT(start.x - walked.x, 20.0f);
  EXPECT_NEAR(walked.z, start.z, 1.0f);
  EXPECT_NEAR(Heading(), 90.0f, 0.01f);
}

// The input message's aiming flag: while the joining player's machine says
// its soldier aims, the host's copy raises the weapon (the round the host
// fires for him leaves the raised muzzle, where he aimed); when it stops,
// the weapon comes down.
TEST_F(MPRemoteInput, TheAimingFlagRaisesAndLowersTheSoldiersWeaponOnTheHost) {
  const float heading = Heading();
  ASSERT_NE(soldier_->HandWeapon(), nullptr);
  HostFrames(10);
  ASSERT_EQ(soldier_->upperBodyState, UB_LOWERED) << "nobody aims before the player does";
  for (std::uint32_t aiming : {1u, 0u, 1u}) {
    SCOPED_TRACE(aiming);
    ASSERT_TRUE(Send(0, heading, -1, aiming));
    HostFrames(30);
    EXPECT_EQ(soldier_->upperBodyState, aiming == 1 ? UB_AIMING : UB_LOWERED);
  }
}

// The round the host fires for a joining player leaves along the aim his
// input carries (on top of his heading), not at a target the host's copy
// of him would pick for itself: another soldier stands 1,200 ahead and 300
// aside, his copy's current target.
TEST_F(MPRemoteInput, TheHostFiresAPlayersRoundAlongTheAimHisInputCarries) {
  CWeapon* rifle = soldier_->HandWeapon();
  ASSERT_NE(rifle, nullptr);
  ASSERT_TRUE(rifle->IsGun());
  CHLOGrunt* other = MPSlotSoldier(0);
  ASSERT_NE(other, nullptr);
  const float heading = Heading();
  const CVector3 at = soldier_->GetPosition();
  Put(other, at.x + 300.0f, at.z - 1200.0f, 0.0f);
  ShotTrace trace;
  SetShotTrace(&trace);
  // Pitch negated, yaw (whole tenths of a degree, as they travel).
  const CVector3 aims[] = {{-2.0f, 12.5f, 0.0f}, {1.5f, -20.0f, 0.0f}};
  for (const CVector3& aim : aims) {
    SCOPED_TRACE(aim.y);
    ASSERT_TRUE(Send(0, heading, -1, 1, aim));
    soldier_->currentTarget = other;
    HostFrames(5);
    const std::uint32_t before = trace.Rounds;
    {
      CMultiplayer::Scope scope(client_);
      soldier_->SendEventToHost(GE_ITEM_IN_HAND, rifle, rifle->fireMode, 0);
    }
    ASSERT_TRUE(session_->RunUntil([&] { return trace.Rounds > before; })) << "the host fired no round";
    CVector3 r{};
    soldier_->GetRotation(r);
    EXPECT_NEAR(std::remainder(trace.Heading - (heading + aim.y), 360.0f), 0.0f, 0.01f);
    EXPECT_NEAR(trace.Pitch, -(r.x + aim.x), 0.01f);
  }
  SetShotTrace(nullptr);
}

// A joining player's fire key is heard at the host by the trigger's sound
// of the weapon in his soldier's hand, 3003 of its bank, out to 200 at the
// soldier (the round itself is the host's to fire, and sounds on its own).
TEST_F(MPRemoteInput, TheFireKeyIsHeardAtTheHostAsTheTriggersSoundOfTheWeaponInHand) {
  constexpr std::uint32_t kFireKey = 0x200;
  CWeapon* rifle = soldier_->HandWeapon();
  ASSERT_NE(rifle, nullptr);
  // A bank of its own, that its sounds can be told from the others.
  CSoundBank bank;
  struct Restore {
    CSoundManager* sound;
    CWeapon* rifle;
    const CSoundBank* bank;
    ~Restore() {
      g_SoundManager = sound;
      rifle->soundBank = bank;
    }
  } restore{g_SoundManager, rifle, rifle->soundBank};
  rifle->soundBank = &bank;
  CSoundManager sound;
  g_SoundManager = &sound;
  const struct Case {
    std::uint32_t keys;
    int heard;
  } cases[] = {{0, 0}, {kFireKey, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    sound.SetPlayLog(true);
    ASSERT_TRUE(Send(c.keys, Heading()));
    std::vector<SoundPlayRecord> heard;
    int shots = 0;
    for (const SoundPlayRecord& r : sound.PlayLog()) {
      if (r.bank != rifle->soundBank) continue;
      if (r.event == 3003) heard.push_back(r);
      if (r.event == WEAPON_EVENT_FIRE) ++shots;
    }
    EXPECT_EQ(shots, 0);
    ASSERT_EQ(static_cast<int>(heard.size()), c.heard);
    if (c.heard == 0) continue;
    const CVector3 at = soldier_->GetPosition();
    EXPECT_TRUE(heard[0].positional);
    EXPECT_LT(std::hypot(heard[0].position.x - at.x, heard[0].position.z - at.z), 0.01f);
    EXPECT_EQ(heard[0].range, 200.0f);
  }
}

// A client steers only its own soldier: input naming another player's
// soldier, or an index nobody has, changes nothing.
TEST_F(MPRemoteInput, InputNamingAnotherSoldierOrNoneIsDropped) {
  CHLOGrunt* host = MPSlotSoldier(0);
  int hostIndex = -1;
  {
    CMultiplayer::Scope scope(&session_->host);
    hostIndex = MPGetObjectIndex(host, 1);
  }
  ASSERT_GE(hostIndex, 0);
  const CVector3 hostStart = host->GetPosition(), start = soldier_->GetPosition();
  for (int unitId : {hostIndex, 255}) {
    SCOPED_TRACE(unitId);
    ASSERT_TRUE(Send(INPUT_FORWARD, 0.0f, unitId));
    EXPECT_EQ(host->inputBits, 0u);
    EXPECT_EQ(soldier_->inputBits, 0u);
    EXPECT_EQ(soldier_->targetHeading, 180.0f) << "the sent heading was taken";
  }
  HostFrames(30);
  EXPECT_LT(GroundDistance(host, hostStart), 1.0f);
  EXPECT_LT(GroundDistance(soldier_, start), 1.0f);
}

// A joining machine's player is asked for its input at every input step and
// sends it only when it differs from the last it sent: the host reads one
// message per change, none while nothing changes.
int g_remoteInputArrivals = 0;

TEST_F(MPRemoteInput, AJoiningPlayersInputGoesOutOnlyWhenItChanged) {
  UseApplyPlayerInput([](int slot, const PlayerInputMsg&) {
    if (slot == 1) ++g_remoteInputArrivals;
  });
  const int savedScreen = ScreenId;
  ScreenId = 14;  // in play
  CLocalPlayer player;
  // Ten input steps of 19 ms, then the session's frames until what was sent
  // has come (and a while longer: nothing more may come).
  auto steps = [&](int expected) {
    const int before = g_remoteInputArrivals;
    for (int i = 0; i < 10; ++i) {
      {
        CMultiplayer::Scope scope(client_);
        player.SendInputState();
      }
      session_->Frame(19);
    }
    session_->RunUntil([&] { return g_remoteInputArrivals - before >= expected; }, 300);
    for (int i = 0; i < 20; ++i) session_->Frame(19);
    return g_remoteInputArrivals - before;
  };
  steps(1);  // whatever the player held before this test's first step
  struct Case {
    const char* what;
    std::function<void()> change;
    int arrivals;
  } cases[] = {
      {"nothing changed", [] {}, 0},
      {"a turn to the left", [&] { player.TurnAxis = -0.5f; }, 1},
      {"still turning", [] {}, 0},
      {"looking through the soldier's eyes as well", [&] { player.ControlMode = CONTROL_FIRST_PERSON; }, 1},
      {"the turn let go", [&] { player.TurnAxis = 0.0f; }, 1},
      {"still again", [] {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(steps(c.arrivals), c.arrivals);
  }
  // Under a full menu (the world held) nothing goes, changed or not.
  ScreenId = 1;
  player.TurnAxis = 0.5f;
  EXPECT_EQ(steps(0), 0);
  ScreenId = savedScreen;
}

// A datagram that packs a message before another delivers both, each way:
// the client's input then a chat line to the host, and the host's state of
// that soldier then a chat line to the client.  (Unguaranteed messages to
// the same peer share one datagram when flushed together.)
TEST_F(MPRemoteInput, EveryMessageOfADatagramIsRead) {
  auto chatted = [](CMultiplayer* layer, const std::string& text) {
    for (const std::string& line : RecordOf(layer).chats)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  // From the client: the input message, then a chat line.
  PlayerInputMsg input;
  input.unitId = static_cast<std::uint32_t>(index_);
  input.controlBits = INPUT_FORWARD | INPUT_WALK;
  input.yaw = 170.0f;
  // Unguaranteed messages may be dropped on the way (the transport throttles
  // them while the round trip swings, as it does on a loaded machine): the
  // pair goes again every 60 frames until both have come.  A reader that
  // stopped after a datagram's first message would never show the chat.
  auto sendInputPair = [&] {
    CMultiplayer::Scope scope(client_);
    CGameEventMessage chat(GEK_CHAT);
    chat.fromClient = 1;
    chat.a = 2;
    chat.b = 1;
    chat.SetText("after the input");
    EXPECT_EQ(client_->SendMessage(input, 0, 0, 0, 0), 0);
    EXPECT_EQ(client_->SendMessage(chat, 0, 0, 0, 0), 0);
  };
  sendInputPair();
  int frames = 0;
  EXPECT_TRUE(session_->RunUntil([&] {
    const PlayerInputMsg& last = LastPlayerInput(1);
    if (last.controlBits == input.controlBits && last.yaw == input.yaw && chatted(&session_->host, "after the input"))
      return true;
    if (++frames % 60 == 0) sendInputPair();
    return false;
  })) << "input applied: " << (LastPlayerInput(1).controlBits == input.controlBits)
      << ", chat shown: " << chatted(&session_->host, "after the input");
  EXPECT_EQ(soldier_->inputBits, input.controlBits);

  // From the host: the soldier's state, then a chat line.
  auto sendStatePair = [&] {
    CMultiplayer::Scope scope(&session_->host);
    GruntStateMsg state;
    state.index = static_cast<std::uint32_t>(index_);
    state.flags = GSF_HEALTH;
    state.health = soldier_->health;
    CGameEventMessage chat(GEK_CHAT);
    chat.a = 2;
    chat.b = 0;
    chat.SetText("after the state");
    EXPECT_EQ(session_->host.SendMessage(state, 0, 0, 0, 0), 0);
    EXPECT_EQ(session_->host.SendMessage(chat, 0, 0, 0, 0), 0);
  };
  sendStatePair();
  frames = 0;
  EXPECT_TRUE(session_->RunUntil([&] {
    if (chatted(client_, "after the state")) return true;
    if (++frames % 60 == 0) sendStatePair();
    return false;
  }))
      << "the chat line after the state message did not reach the client";
}

// What the client's layer learns of the vehicles from the host's messages.
// This process has one world, which the host runs: the client's layer reads
// the units' messages into this view instead of applying them again.
struct ClientVehicleView {
  std::map<std::uint32_t, VehicleStateMsg> states;  // the last state, by network id
  std::map<std::uint32_t, std::uint32_t> damage;    // damage announced, summed
  std::map<std::uint32_t, int> destroyed;
  // Soldier index -> vehicle network id, seat, role (-1s: on foot).
  std::map<std::uint32_t, std::array<int, 3>> seats;
  // Every seat word in order: soldier index, vehicle, seat, role.
  std::vector<std::array<int, 4>> seatWords;
};
ClientVehicleView g_view;

bool ClientViewReads(std::uint32_t type, int slot, NetMessageRecord* record, CBitStream* stream) {
  if (MPCurrent() != g_client) return g_hostUnitMessage(type, slot, record, stream);
  switch (type) {
    case GMT_VEHICLE_STATE2: {
      VehicleStateMsg m;
      if (!m.Read(*stream)) return false;
      g_view.states[m.vehicle] = m;
      return true;
    }
    case GMT_VEHICLE_STATE: {
      VehicleDamageMsg m;
      if (!m.Read(*stream)) return false;
      if (m.kind == kVehicleDamageKind) g_view.damage[m.vehicle] += m.damage;
      if (m.kind == kVehicleDestroyedKind) g_view.destroyed[m.vehicle] = 1;
      return true;
    }
    case GMT_GRUNT_EVENT: {
      GruntEventMsg m(false);
      if (!m.Read(*stream)) return false;
      if (m.f.code == GE_ENTER_VEHICLE) {
        g_view.seats[m.f.sender] = {m.f.objects[0], static_cast<int>(m.f.values[0]), static_cast<int>(m.f.values[1])};
        g_view.seatWords.push_back({static_cast<int>(m.f.sender), m.f.objects[0], static_cast<int>(m.f.values[0]),
                                    static_cast<int>(m.f.values[1])});
      }
      if (m.f.code == GE_EXIT_VEHICLE) g_view.seats[m.f.sender] = {-1, -1, -1};
      return true;
    }
    case GMT_GRUNT_STATE: return GruntStateMsg().Read(*stream);
    case GMT_GRUNT_ITEM: return GruntItemMsg().Read(*stream);
    case GMT_GRUNT_PAIR: return GruntPairMsg().Read(*stream);
    case kFeatureDestroyedMessage: return FeatureDestroyedMsg().Read(*stream);
    default: return false;
  }
}

class MPVehicles : public MPRemoteInput {
 protected:
  void SetUp() override {
    MPRemoteInput::SetUp();
    if (HasFatalFailure()) return;
    g_view = ClientVehicleView{};
    EditNetServices([](NetServices& s) { s.Game.unitMessage = ClientViewReads; });
    // The squad's jeep, parked empty at the ground's north edge.
    jeep_ = AsVehicle(g_HLOManager->FindByIdSlow(131));
    ASSERT_NE(jeep_, nullptr);
    CMultiplayer::Scope scope(&session_->host);
    id_ = jeep_->NetworkId();
    ASSERT_GE(id_, 0);
    soldierIndex_ = static_cast<std::uint32_t>(index_);
  }
  // The view's last state of the jeep agrees with the jeep as the host runs it.
  bool ViewAgrees() const {
    auto it = g_view.states.find(static_cast<std::uint32_t>(id_));
    if (it == g_view.states.end()) return false;
    const VehicleStateMsg& m = it->second;
    const CVector3 at = jeep_->VehiclePosition();
    const float heading = jeep_->Heading();
    return std::fabs(m.position[0] - at.x) <= 1.0f && std::fabs(m.position[1] - at.y) <= 1.0f &&
           std::fabs(m.position[2] - at.z) <= 1.0f &&
           std::fabs(std::remainder(m.values[kVehicleStateHeading] - heading, 360.0f)) <= 0.1f &&
           static_cast<int>(m.values[kVehicleStateState]) == jeep_->GetState();
  }
  // The client's layer asks the host for the soldier's seat as it likes
  // (event 10 in the layout of the host's word, the fields as a hostile
  // client may set them).
  bool AskSeat(std::int32_t vehicle, std::uint32_t seat, std::uint32_t role) {
    GruntEventMsg m(false);
    m.f.sender = soldierIndex_;
    m.f.code = GE_ENTER_VEHICLE;
    m.f.objects[0] = vehicle;
    m.f.values[0] = seat;
    m.f.values[1] = role;
    CMultiplayer::Scope scope(client_);
    return client_->SendMessage(m, 0, 1, 0, 0) == 0;
  }
  // The seat words the client heard for the joining player's soldier.
  std::vector<std::array<int, 3>> WordsForTheSoldier() const {
    std::vector<std::array<int, 3>> words;
    for (const auto& w : g_view.seatWords)
      if (w[0] == static_cast<int>(soldierIndex_)) words.push_back({w[1], w[2], w[3]});
    return words;
  }
  CHLOVehicle* jeep_ = nullptr;
  int id_ = -1;
  std::uint32_t soldierIndex_ = 0;
};

// A joining player boards the jeep (the host seats it in the one before it
// when that is the one asked for), drives it by its input, moves to the gun
// and leaves it; the host's messages tell the client the seat, where the
// jeep is, its state and its damage as the host has them.  Seat requests
// with bad fields change nothing.
TEST_F(MPVehicles, AJoiningPlayerBoardsDrivesAndLeavesAndTheHostsWordAgreesWithTheJeep) {
  // The joining player's soldier stands 3 m west of the jeep, facing it.
  const CVector3 at = jeep_->VehiclePosition();
  soldier_->Instance->SetPosition(CVector3{at.x - 300.0f, at.y, at.z}, true);
  soldier_->SetRotation(CVector3{0.0f, 90.0f, 0.0f});
  ASSERT_TRUE(Send(0, 90.0f));
  HostFrames(5);
  ASSERT_EQ(jeep_->GetDriver(), nullptr);
  // Before any move the client knows where the jeep stands (the full state
  // every 500 ms).
  ASSERT_TRUE(session_->RunUntil([&] { return ViewAgrees(); }));

  // Requests with fields no seat answers (no such vehicle, a seat past the
  // crew, a role that is not the seat's), on foot or aboard: nothing moves
  // and the clients hear nothing of them.
  ASSERT_TRUE(AskSeat(200, 1, CREW_GUNNER));
  ASSERT_TRUE(AskSeat(id_, 9, CREW_PASSENGER));
  ASSERT_TRUE(AskSeat(id_, 1, CREW_PASSENGER));

  // The client asks: it waits for the host's word.
  {
    CMultiplayer::Scope scope(client_);
    EXPECT_EQ(soldier_->EnterVehicle(jeep_, CREW_DRIVER, 0, false), 1);
  }
  EXPECT_EQ(soldier_->vehicle, nullptr);
  ASSERT_TRUE(session_->RunUntil([&] { return g_view.seats.count(soldierIndex_) != 0; }));
  EXPECT_EQ(jeep_->GetDriver(), soldier_);
  EXPECT_EQ(soldier_->vehicle, jeep_);
  EXPECT_EQ(g_view.seats[soldierIndex_], (std::array<int, 3>{id_, 0, CREW_DRIVER}));
  {
    CMultiplayer::Scope scope(&session_->host);
    EXPECT_TRUE(jeep_->IsPlayerDriven()) << "by the joining player's input";
  }

  // The forward key drives it away; the client's view follows.
  ASSERT_TRUE(Send(INPUT_FORWARD, 90.0f));
  HostFrames(60);
  const CVector3 driven = jeep_->VehiclePosition();
  EXPECT_GT(std::hypot(driven.x - at.x, driven.z - at.z), 100.0f) << "two seconds of the forward key";
  ASSERT_TRUE(session_->RunUntil([&] { return ViewAgrees(); }));
  // Let go: it comes to rest, and the view with it.
  ASSERT_TRUE(Send(0, 90.0f));
  HostFrames(90);
  const CVector3 rest = jeep_->VehiclePosition();
  HostFrames(10);
  EXPECT_LT(std::hypot(jeep_->VehiclePosition().x - rest.x, jeep_->VehiclePosition().z - rest.z), 1.0f);
  ASSERT_TRUE(session_->RunUntil([&] { return ViewAgrees(); }));

  // The host's damage reaches the client as the host took it.
  {
    CMultiplayer::Scope scope(&session_->host);
    jeep_->ApplyDamage(120.0f, nullptr, true, 1.0f, false);
  }
  ASSERT_TRUE(session_->RunUntil([&] { return g_view.damage[static_cast<std::uint32_t>(id_)] == 120u; }));
  EXPECT_FLOAT_EQ(jeep_->health, jeep_->GetMaxHealth() - 120.0f);

  // The client asks for the gun's seat: the host moves the soldier there
  // and the client hears where he sits.
  {
    CMultiplayer::Scope scope(client_);
    EXPECT_EQ(soldier_->ChangeSeat(1, false), 1);
  }
  EXPECT_EQ(soldier_->vehicleSeat, 0) << "a client waits for the host's word";
  ASSERT_TRUE(session_->RunUntil([&] { return g_view.seats[soldierIndex_][1] == 1; }));
  EXPECT_EQ(g_view.seats[soldierIndex_], (std::array<int, 3>{id_, 1, CREW_GUNNER}));
  EXPECT_EQ(jeep_->GetSeat(1), soldier_);
  EXPECT_EQ(jeep_->GetDriver(), nullptr);
  EXPECT_EQ(soldier_->vehicleRole, CREW_GUNNER);
  EXPECT_TRUE(soldier_->IsVehicleGunner());
  EXPECT_EQ(WordsForTheSoldier(),
            (std::vector<std::array<int, 3>>{{id_, 0, CREW_DRIVER}, {id_, 1, CREW_GUNNER}}))
      << "the bad requests moved him or were answered";

  // The client asks to leave; the host lets the soldier out and says so.
  {
    CMultiplayer::Scope scope(client_);
    EXPECT_LE(soldier_->ExitVehicle(true, false), 0);
  }
  EXPECT_EQ(soldier_->vehicle, jeep_) << "a client waits for the host's word";
  ASSERT_TRUE(session_->RunUntil([&] { return g_view.seats[soldierIndex_][0] == -1; }));
  EXPECT_EQ(soldier_->vehicle, nullptr);
  EXPECT_EQ(jeep_->GetDriver(), nullptr);
  EXPECT_TRUE(g_view.destroyed.empty());
}

// A soldier seated in a vehicle when a player joins is put into it on the
// joining machine, and a destroyed vehicle is a wreck there: the world state
// names the vehicle by its index in the vehicles' list.
TEST_F(MPVehicles, TheWorldStateNamesVehiclesByTheirIndexForSeatsAndWrecks) {
  CHLOGrunt* hostSoldier = MPSlotSoldier(0);
  CMultiplayer::Scope scope(&session_->host);
  int role = CREW_NOT_ABOARD, seat = -1;
  ASSERT_TRUE(jeep_->FindAnySeat(hostSoldier, &role, &seat));
  ASSERT_EQ(hostSoldier->EnterVehicle(jeep_, role, seat, true), 1);
  EXPECT_EQ(MPHooks().soldierVehicle(0), id_);
  EXPECT_EQ(MPHooks().soldierVehicle(1), -1);
  // On a machine where the soldier stands on foot, the block's seat puts it in.
  ASSERT_GT(hostSoldier->ExitVehicle(false, true), 0);
  ASSERT_EQ(hostSoldier->vehicle, nullptr);
  MPHooks().putIntoVehicle(0, id_);
  EXPECT_EQ(hostSoldier->vehicle, jeep_);
  // An index no vehicle has changes nothing.
  MPHooks().putIntoVehicle(1, 200);
  EXPECT_EQ(soldier_->vehicle, nullptr);
  // A vehicle destroyed before the join is marked so, and the joining
  // machine makes it a wreck at once (no blast: it is not dying).
  ASSERT_GT(hostSoldier->ExitVehicle(false, true), 0);
  EXPECT_FALSE(MPHooks().objectDestroyed(0, id_));
  MPHooks().destroyObject(0, id_);
  EXPECT_TRUE(jeep_->wrecked);
  EXPECT_FALSE(jeep_->IsDying());
  EXPECT_LE(jeep_->health, 0.0f);
  EXPECT_TRUE(MPHooks().objectDestroyed(0, id_));
}

// A soldier's item of a respawn family goes into its queue when the soldier
// lets it go, and comes back on the queue's point in the first frame 30 s
// later, on the host and (by the host's message) on the client.
TEST_F(MPSlotSoldiers, ARespawnQueueBringsTheSoldiersItemBackToItsPointAfterThirtySeconds) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CHLOGrunt* s = MPSlotSoldier(0);
  CInventoryItem* rifle = s->itemInHand;
  ASSERT_NE(rifle, nullptr);
  ASSERT_STREQ(rifle->StatsName(), "Rifle");
  const CVector3 point = g_EnvWaypoints->GetWaypointPosition(8);
  const float at[3] = {point.x, point.y, point.z};
  for (CMultiplayer* m : {&session_->host, client}) {
    CMultiplayer::Scope scope(m);
    m->queues_[0].Reset();
    m->queues_[0].active_ = 1;
    ASSERT_TRUE(m->queues_[0].AddEntry(at, -1));
  }
  rifle->respawnQueue = 1;
  std::uint32_t releasedAt = 0;
  {
    CMultiplayer::Scope scope(&session_->host);
    // The point has been empty since it was added: it becomes due 30 s after
    // that, and the item waits for it out of the world.
    releasedAt = static_cast<std::uint32_t>(session_->host.GetSessionTime());
    ReleaseSoldierItems(0);
  }
  EXPECT_EQ(rifle->holder, nullptr);
  EXPECT_FALSE(Active(rifle));
  EXPECT_NE(rifle->Instance->Flags & INSTF_DISABLED, 0u);
  EXPECT_EQ(session_->host.queues_[0].count_, 1u);
  auto runQueues = [&] {
    for (CMultiplayer* m : {&session_->host, client}) {
      CMultiplayer::Scope scope(m);
      MPUpdateInterfaceQueues();
    }
  };
  // Not before its time.
  while (static_cast<std::uint32_t>(session_->host.GetSessionTime()) - releasedAt < 29000) {
    runQueues();
    session_->Frame(250);
  }
  EXPECT_EQ(session_->host.queues_[0].points_[0].item, nullptr);
  EXPECT_FALSE(Active(rifle));
  ASSERT_TRUE(session_->RunUntil([&] {
    runQueues();
    return client->queues_[0].points_[0].item == rifle;
  }));
  EXPECT_EQ(session_->host.queues_[0].points_[0].item, static_cast<void*>(rifle));
  EXPECT_TRUE(Active(rifle));
  EXPECT_EQ(rifle->Instance->Flags & INSTF_DISABLED, 0u);
  EXPECT_EQ(rifle->respawnQueue, 1);
  const CVector3 lies = rifle->GetPosition();
  EXPECT_LT(std::hypot(lies.x - point.x, lies.z - point.z), 1.0f);
}

// The loadout message names the soldier's items by their replication
// indices, the same on every machine, and the item in hand last.
TEST_F(MPSlotSoldiers, TheLoadoutNamesTheSoldiersItemsByTheirIndices) {
  ASSERT_NE(ReachRoundWithBothSoldiers(), nullptr);
  CHLOGrunt* s = MPSlotSoldier(1);
  std::uint16_t loadout[CGameEventMessage::kListSize];
  CMultiplayer::Scope scope(&session_->host);
  MPFillLoadout(1, loadout);
  std::set<const CInventoryItem*> named;
  for (int i = 0; i < 25; ++i) {
    if (loadout[i] == 0) continue;
    const CInventoryItem* item = AsItem(static_cast<CHLO*>(MPGetObjectByIndex(loadout[i] - 1, 5)));
    ASSERT_NE(item, nullptr) << i;
    EXPECT_EQ(item->holder, s);
    named.insert(item);
  }
  std::set<const CInventoryItem*> carried = CarriedObjects(s);
  for (const CInventoryItem* item : carried) EXPECT_EQ(named.count(item), 1u) << item->StatsName();
  ASSERT_NE(loadout[25], 0);
  EXPECT_EQ(MPGetObjectByIndex(loadout[25] - 1, 5), static_cast<CHLO*>(s->itemInHand));
}

// The host's word that a grenade is in a soldier's hand: the client's own
// player's soldier keeps no more grenades than its character's kit allows
// (the rifleman's two); another soldier, or another item, keeps its count.
TEST_F(MPSlotSoldiers, AGrenadeHandedToTheClientsOwnSoldierIsCappedAtItsKitsAllowance) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CMultiplayer::Scope scope(client);
  auto carried = [](CHLOGrunt* s, const char* name) -> CInventoryItem* {
    for (int i = 0; i < 25; ++i)
      if (s->inventory[i] != nullptr && std::string(s->inventory[i]->StatsName()) == name) return s->inventory[i];
    return nullptr;
  };
  struct Case {
    int slot;
    const char* item;
    int expected;
  } cases[] = {{1, "Grenade", 2}, {1, "Pistol", 5}, {0, "Grenade", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " " + c.item);
    CHLOGrunt* s = MPSlotSoldier(c.slot);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Can(1) != 0, c.slot == 1) << "the client's player steers its own soldier only";
    CInventoryItem* item = carried(s, c.item);
    ASSERT_NE(item, nullptr);
    item->SetQuantity(5);
    GruntEventFields e;
    e.sender = static_cast<std::uint32_t>(MPGetObjectIndex(s, 1));
    e.code = GE_ITEM_IN_HAND;
    e.objects[0] = MPGetObjectIndex(item, 5);
    ASSERT_GE(e.objects[0], 0);
    s->ApplyEventOnClient(e);
    EXPECT_EQ(s->itemInHand, item);
    EXPECT_EQ(item->GetQuantity(), c.expected);
  }
}

// A dead player's soldier comes back: the host asks for its respawn, its
// own update brings it back and its loadout message sets it up on every
// machine, by its team's place (on a diagonal a hundred units off it), with
// full health and its character's items.
TEST_F(MPSlotSoldiers, ALoadoutBringsADeadSoldierBackAtItsPlaceArmed) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CHLOGrunt* s = MPSlotSoldier(1);
  // Killed far from its place, its items gone.
  CVector3 away = g_EnvWaypoints->GetWaypointPosition(4);
  away.x += 500.0f;
  s->Instance->SetPosition(away, false);
  s->DropAllItems(1);
  s->health = 0.0f;
  s->killedFlag = 1;
  ASSERT_TRUE(Carried(s).empty());
  {
    CMultiplayer::Scope scope(&session_->host);
    ASSERT_TRUE(MPRespawnSlotSoldier(1));
  }
  const CVector3 at = s->spawnPosition;
  ASSERT_TRUE(session_->RunUntil([&] {
    CMultiplayer::Scope scope(&session_->host);
    RunFrames(1);
    return s->health > 0.0f && !Carried(s).empty();
  }));
  EXPECT_EQ(s->killedFlag, 0u);
  EXPECT_EQ(s->health, s->GetMaxHealth());
  EXPECT_LT(GroundDistance(s, at), 20.0f);
  const CVector3 place = g_EnvWaypoints->GetWaypointPosition(4);
  EXPECT_NEAR(std::hypot(at.x - place.x, at.z - place.z), 100.0f * std::sqrt(2.0f), 1.0f);
  EXPECT_EQ(Carried(s), (std::set<std::string>{"Rifle", "Pistol", "Grenade", "Medikit"}));
  EXPECT_TRUE(Active(s));
}

// A player's soldier killed on the host is counted on every machine: a
// death for him and, when another player's soldier dealt the blow, a point
// for that player (none for a soldier who killed himself).  With the
// respawn option on his return is asked for at once: his own update brings
// him back when his death animation is over, with full health, a hundred
// units off his team's spawn place in x and in z, and damage blocked for a
// while; every machine then takes him for alive again.  With it off he
// stays dead.
TEST_F(MPSlotSoldiers, AKilledPlayerIsCountedEverywhereAndComesBackNearHisTeamsSpawn) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CHLOGrunt* victim = MPSlotSoldier(0);
  CHLOGrunt* shooter = MPSlotSoldier(1);
  ASSERT_NE(victim, nullptr);
  ASSERT_NE(shooter, nullptr);
  CMultiplayer* layers[] = {&session_->host, client};
  // The host's player plays the attacking team on both machines, as the lobby would have it.
  for (CMultiplayer* m : layers) m->players_[0].team = 0;
  auto counted = [&](std::uint32_t deaths, std::uint32_t score) {
    for (CMultiplayer* m : layers)
      if (m->players_[0].deaths != deaths || m->players_[1].score != score || m->players_[0].score != 0) return false;
    return true;
  };
  struct Case {
    const char* what;
    bool byHimself;
    std::uint8_t respawn;
    std::uint32_t deaths, score;
  } cases[] = {{"by his own blow, respawns off", true, 0, 1, 0}, {"by the other player, respawns on", false, 1, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session_->host.settings_.respawn = c.respawn;
    {
      CMultiplayer::Scope scope(&session_->host);
      victim->networkDamageBlockUntil = 0;
      victim->spawnProtectionUntil = 0;
      ASSERT_TRUE(victim->LethalHit(1000.0f, 0, c.byHimself ? static_cast<CHLO*>(victim) : shooter));
    }
    EXPECT_EQ(victim->respawnPending, c.respawn);
    ASSERT_TRUE(session_->RunUntil([&] { return counted(c.deaths, c.score); }))
        << "host: deaths " << session_->host.players_[0].deaths << " score " << session_->host.players_[1].score
        << "; client: deaths " << client->players_[0].deaths << " score " << client->players_[1].score;
    for (CMultiplayer* m : layers) EXPECT_EQ(m->players_[0].dead, 1);
    if (c.respawn == 0) {
      for (int i = 0; i < 30; ++i) {
        {
          CMultiplayer::Scope scope(&session_->host);
          RunFrames(1);
        }
        session_->Frame();
      }
      EXPECT_LE(victim->health, 0.0f) << "no respawn without the option";
      // Back for the next case as the host's respawn brings him.
      RespawnOnTheHost(victim, MPSpawnPlace(0, 0, nullptr));
      ASSERT_TRUE(session_->RunUntil([&] { return session_->host.players_[0].dead == 0 && client->players_[0].dead == 0; }));
      continue;
    }
    // Where his return is asked for: on a diagonal off his place.
    float heading = 0;
    const CVector3 place = MPSpawnPlace(0, 0, &heading);
    EXPECT_FLOAT_EQ(std::fabs(victim->spawnPosition.x - place.x), 100.0f);
    EXPECT_FLOAT_EQ(std::fabs(victim->spawnPosition.z - place.z), 100.0f);
    EXPECT_EQ(victim->spawnHealth, victim->GetMaxHealth());
    const CVector3 at = victim->spawnPosition;
    bool back = false;
    for (int i = 0; i < 1000 && !back; ++i) {
      {
        CMultiplayer::Scope scope(&session_->host);
        RunFrames(1);
      }
      session_->Frame();
      back = victim->health > 0.0f;
    }
    ASSERT_TRUE(back) << "still dead; respawn pending " << victim->respawnPending;
    EXPECT_EQ(victim->respawnPending, 0u);
    EXPECT_EQ(victim->health, victim->GetMaxHealth());
    EXPECT_LT(GroundDistance(victim, at), 20.0f);
    EXPECT_GT(victim->networkDamageBlockUntil, UnitGameTime());
    EXPECT_TRUE(Active(victim));
    ASSERT_TRUE(session_->RunUntil([&] { return session_->host.players_[0].dead == 0 && client->players_[0].dead == 0; }));
    EXPECT_TRUE(counted(c.deaths, c.score));
  }
}

// The loadouts a machine's dispatcher hands on for slot 1 (those that name
// items: a client's), kept while the recorder lives.
class LoadoutRecorder {
 public:
  LoadoutRecorder() {
    heard_.clear();
    next_ = MPHooks().respawnSoldier;
    EditNetServices([](NetServices& s) {
      s.Game.respawnSoldier = [](int slot, int army, int character, const std::uint16_t* loadout, bool local) {
        if (slot == 1 && loadout != nullptr) {
          std::array<std::uint16_t, CGameEventMessage::kListSize> list{};
          std::copy(loadout, loadout + CGameEventMessage::kListSize, list.begin());
          heard_.push_back(list);
        }
        next_(slot, army, character, loadout, local);
      };
    });
  }
  ~LoadoutRecorder() {
    EditNetServices([](NetServices& s) { s.Game.respawnSoldier = next_; });
  }
  static const std::vector<std::array<std::uint16_t, CGameEventMessage::kListSize>>& Heard() { return heard_; }

 private:
  static inline std::vector<std::array<std::uint16_t, CGameEventMessage::kListSize>> heard_;
  static inline void (*next_)(int, int, int, const std::uint16_t*, bool) = nullptr;
};

// A player's soldier that the host brings back through the soldier's own
// respawn (as the scheduled respawn of its update does) tells every machine
// what it now carries: the client hears the slot's loadout, naming the
// items the soldier holds and the one in its hand.
TEST_F(MPSlotSoldiers, ASoldiersRespawnOnTheHostAnnouncesWhatItCarries) {
  CHLOGrunt* s = ClientSoldierInTheRound();
  ASSERT_NE(s, nullptr);
  LoadoutRecorder recorder;
  KillEmptyHanded(s);
  std::array<std::uint16_t, CGameEventMessage::kListSize> carried{};
  RespawnOnTheHost(s, g_EnvWaypoints->GetWaypointPosition(4));
  ASSERT_GT(s->health, 0.0f);
  {
    CMultiplayer::Scope scope(&session_->host);
    MPFillLoadout(1, carried.data());
  }
  ASSERT_NE(carried[CGameEventMessage::kListSize - 1], 0) << "an item in hand";
  ASSERT_TRUE(session_->RunUntil([&] { return !LoadoutRecorder::Heard().empty(); }));
  EXPECT_EQ(LoadoutRecorder::Heard().front(), carried);
  for (int i = 0; i < 20; ++i) session_->Frame();
  EXPECT_EQ(LoadoutRecorder::Heard().size(), 1u) << "one announcement";
}

// A dead player's soldier that the host brings back through its own
// respawn lives again on every machine: the kill of its last death is
// forgotten, so the host hearing its own announcement of the soldier's items
// does not take him for dead and respawn him a second time, at his team's
// spawn place instead of where his respawn put him.
TEST_F(MPSlotSoldiers, ARespawnedSoldierIsNotRespawnedAgainByTheLoadoutItAnnounced) {
  CHLOGrunt* s = ClientSoldierInTheRound();
  ASSERT_NE(s, nullptr);
  LoadoutRecorder recorder;
  KillEmptyHanded(s);
  // 300 units from the team's spawn place, where a second respawn would put him.
  const CVector3 place = g_EnvWaypoints->GetWaypointPosition(4);
  const CVector3 at{place.x + 300.0f, place.y, place.z};
  RespawnOnTheHost(s, at);
  EXPECT_EQ(s->killedFlag, 0u);
  ASSERT_GT(s->health, 0.0f);
  ASSERT_LT(GroundDistance(s, at), 20.0f);
  ASSERT_TRUE(session_->RunUntil([&] { return !LoadoutRecorder::Heard().empty(); }));
  for (int i = 0; i < 20; ++i) session_->Frame();
  EXPECT_LT(GroundDistance(s, at), 20.0f) << "respawned again, " << GroundDistance(s, place) << " from the spawn place";
  EXPECT_EQ(s->killedFlag, 0u);
  EXPECT_EQ(s->health, s->GetMaxHealth());
  EXPECT_TRUE(Active(s));
}

// The same loadout of a slot goes out once a frame (a soldier entering the
// round is respawned and named ready in one frame); another frame, or
// another loadout, goes out again.
TEST_F(MPSlotSoldiers, TheSameLoadoutOfASlotGoesOutOnceAFrame) {
  ASSERT_NE(ReachRoundWithBothSoldiers(), nullptr);
  for (int i = 0; i < 20; ++i) session_->Frame();
  LoadoutRecorder recorder;
  std::uint16_t loadout[CGameEventMessage::kListSize];
  {
    CMultiplayer::Scope scope(&session_->host);
    MPFillLoadout(1, loadout);
    session_->host.SendLoadout(1, loadout);
    session_->host.SendLoadout(1, loadout);
  }
  ASSERT_TRUE(session_->RunUntil([&] { return LoadoutRecorder::Heard().size() >= 1; }));
  {
    CMultiplayer::Scope scope(&session_->host);
    session_->host.SendLoadout(1, loadout);  // a later frame
    std::uint16_t other[CGameEventMessage::kListSize];
    std::copy(loadout, loadout + CGameEventMessage::kListSize, other);
    ASSERT_NE(other[CGameEventMessage::kListSize - 1], 0);
    other[CGameEventMessage::kListSize - 1] = 0;  // nothing in hand
    session_->host.SendLoadout(1, other);         // the same frame, another list
  }
  ASSERT_TRUE(session_->RunUntil([&] { return LoadoutRecorder::Heard().size() >= 3; }));
  for (int i = 0; i < 20; ++i) session_->Frame();
  EXPECT_EQ(LoadoutRecorder::Heard().size(), 3u);
}

// A loadout from the network that names nothing this machine knows, an
// item another soldier holds, or no items at all leaves the client's soldier
// with what it may take and nothing else: no crash, no item taken from
// another soldier's hands.
TEST_F(MPSlotSoldiers, ALoadoutNamingUnknownOrHeldItemsTakesNoneOfThem) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CHLOGrunt* hostSoldier = MPSlotSoldier(0);
  CHLOGrunt* s = MPSlotSoldier(1);
  const std::set<const CInventoryItem*> hostItems = CarriedObjects(hostSoldier);
  std::uint16_t held = 0;
  {
    CMultiplayer::Scope scope(&session_->host);
    held = static_cast<std::uint16_t>(MPGetObjectIndex(hostSoldier->itemInHand, 5) + 1);
  }
  ASSERT_GT(held, 0);
  std::uint16_t loadout[CGameEventMessage::kListSize] = {};
  loadout[0] = 0xFFFF;  // past every list
  loadout[1] = held;    // the host's soldier's rifle
  loadout[2] = 0x8000;
  loadout[25] = held;   // and in hand
  {
    CMultiplayer::Scope scope(&session_->host);
    session_->host.SendLoadout(1, loadout);
  }
  ASSERT_TRUE(session_->RunUntil([&] { return Carried(s).empty(); }));
  for (int i = 0; i < 20; ++i) session_->Frame();
  EXPECT_TRUE(Carried(s).empty());
  EXPECT_EQ(CarriedObjects(hostSoldier), hostItems);
  EXPECT_EQ(hostSoldier->itemInHand->holder, hostSoldier);
  EXPECT_TRUE(Active(s));
}

// A ready the client repeated while it waited in the lobby can reach the
// host after the round has begun: the player entered the round once, so the
// host neither hands its soldier the round's first items again (what it lost
// since stays lost) nor announces it to the mission a second time.
TEST_F(MPSlotSoldiers, ALateRepeatedReadyGivesTheSoldierNothingBackAndIsNotAnnouncedAgain) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CHLOGrunt* s = MPSlotSoldier(1);
  std::int32_t id = 0;
  {
    CMultiplayer::Scope scope(&session_->host);
    id = MPHooks().soldierId(1);
  }
  const auto entries = [&] {
    const GameRecord& r = RecordOf(&session_->host);
    int n = 0;
    for (std::size_t i = 0; i < r.events.size(); ++i)
      if (r.events[i] == 53 && r.eventWords[i] == id) ++n;
    return n;
  };
  ASSERT_EQ(entries(), 1);
  // The late ready is on its way as the player loses everything it carries
  // (the host reads the ready while the soldier, which host and client
  // share here, still carries its items).
  {
    CMultiplayer::Scope scope(client);
    client->SendReady(-1);
    // The host's answer to the ready marks the slot spawned again.
    client->players_[1].spawned = 0;
  }
  const std::uint16_t nothing[CGameEventMessage::kListSize] = {};
  {
    CMultiplayer::Scope scope(&session_->host);
    session_->host.SendLoadout(1, nothing);
  }
  EXPECT_TRUE(session_->RunUntil([&] { return client->players_[1].spawned == 1 && Carried(s).empty(); }));
  for (int i = 0; i < 20; ++i) session_->Frame();
  EXPECT_TRUE(Carried(s).empty());
  EXPECT_EQ(entries(), 1);
  EXPECT_TRUE(Active(s));
}

// A player that leaves the session takes its soldier out of the world and
// leaves its weapons free for others.
TEST_F(MPSlotSoldiers, APlayerThatLeavesTakesItsSoldierOutOfTheWorld) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CHLOGrunt* s = MPSlotSoldier(1);
  const std::set<const CInventoryItem*> items = CarriedObjects(s);
  ASSERT_FALSE(items.empty());
  {
    CMultiplayer::Scope scope(client);
    client->Leave();
  }
  ASSERT_TRUE(session_->RunUntil([&] { return session_->host.players_[1].state == 0; }));
  EXPECT_FALSE(Active(s));
  EXPECT_NE(s->Instance->Flags & INSTF_DISABLED, 0u);
  EXPECT_TRUE(CarriedObjects(s).empty());
  // Its weapons lie free; a grenade or medi-kit it keeps is emptied.
  for (const CInventoryItem* item : items)
    EXPECT_TRUE(item->holder == nullptr || item->GetQuantity() == 0) << item->StatsName();
  // The host's own soldier plays on.
  EXPECT_TRUE(Active(MPSlotSoldier(0)));
}

// The characters' kits, outside a session: each character takes free copies
// of its list from the world, the first item of the list in its hand; two
// soldiers never share an object; an empty pool gives nothing.
TEST_F(MPSlotSoldiers, EachCharacterTakesItsKitFromTheFreeObjectsOfTheWorld) {
  const float point[3] = {0, 0, 0};
  MPHooks().prepareItemPool(point);
  struct Case {
    int character;
    const char* inHand;
    std::set<std::string> kit;
  } cases[] = {
      {0, "Rifle", {"Rifle", "Pistol", "Grenade", "Medikit"}},
      {1, "Sniper", {"Sniper", "Pistol", "Medikit"}},
      {2, "LAW", {"LAW", "Rifle", "Medikit"}},
      {3, "Rifle", {"Rifle", "C4", "Pistol", "Medikit"}},
  };
  std::set<const CInventoryItem*> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    CHLOGrunt* s = MPSlotSoldier(c.character);
    ASSERT_NE(s, nullptr);
    s->SetMPCharacter(c.character, 1, 0);
    EXPECT_EQ(Carried(s), c.kit);
    ASSERT_NE(s->itemInHand, nullptr);
    EXPECT_STREQ(s->itemInHand->StatsName(), c.inHand);
    for (const CInventoryItem* item : CarriedObjects(s)) EXPECT_TRUE(seen.insert(item).second) << item->StatsName();
  }
  // A grenade kept (emptied) through the drop is filled again, not doubled.
  CHLOGrunt* rifleman = MPSlotSoldier(0);
  rifleman->SetMPCharacter(0, 1, 0);
  int grenades = 0;
  for (int i = 0; i < 25; ++i)
    if (rifleman->inventory[i] != nullptr && std::string(rifleman->inventory[i]->StatsName()) == "Grenade") {
      ++grenades;
      EXPECT_GT(rifleman->inventory[i]->GetQuantity(), 0);
    }
  EXPECT_EQ(grenades, 1);
  // Only free objects are taken: snipers are made until one goes without a
  // sniper rifle, which happens only once no free one is left in the world.
  auto freeSnipers = [] {
    int n = 0;
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (CHLO* head : {g_HLOManager->FirstActive(side, HLO_WEAPON), g_HLOManager->FirstInactive(side, HLO_WEAPON)})
        for (CHLO* o = head; o != nullptr; o = o->Next)
          if (const CInventoryItem* item = AsItem(o); item->holder == nullptr && std::string(item->StatsName()) == "Sniper")
            ++n;
    return n;
  };
  bool wentWithout = false;
  for (CHLOGrunt* other : Soldiers()) {
    if (MPSlotOfSoldier(other) >= 0 && MPSlotOfSoldier(other) < 4) continue;
    other->SetMPCharacter(1, 1, 0);
    if (Carried(other).count("Sniper") == 0) {
      wentWithout = true;
      EXPECT_EQ(freeSnipers(), 0);
      break;
    }
  }
  EXPECT_TRUE(wentWithout);
}

// The radar of a network game, as the host's player sees the joining
// player's soldier: a team mate always (white) but when every player fights
// alone, anyone else (red) only while spotted and in its place; never the
// dead or what lies beyond the range; a hit soldier's dot pulses for 5 s.
TEST_F(MPSlotSoldiers, TheNetworkRadarShowsTeamMatesAndOnlySpottedOthers) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CMultiplayer::Scope scope(&session_->host);
  CHLOGrunt* own = MPSlotSoldier(0);
  CHLOGrunt* other = MPSlotSoldier(1);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(session_->host.localSlot_, 0);
  // The host's player takes team 0, as the lobby would.
  const int ownTeam = 0;
  session_->host.players_[0].team = ownTeam;
  const CVector3 a = own->GetPosition(), b = other->GetPosition();
  const CVector3 delta{b.x - a.x, b.y - a.y, b.z - a.z};
  const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  ASSERT_GT(distance, 1.0f);
  struct Case {
    const char* what;
    bool mate, alone, spotted, moved, dead, beyond;
    bool shown, white;
  } cases[] = {
      {"enemy not spotted", false, false, false, false, false, false, false, false},
      {"enemy spotted in place", false, false, true, false, false, false, false, false},
      {"enemy spotted on the move", false, false, true, true, false, false, true, false},
      {"team mate", true, false, false, true, false, false, true, true},
      {"team mate when all fight alone", true, true, false, false, false, false, false, false},
      {"team mate spotted when all fight alone", true, true, true, false, false, false, false, false},
      {"team mate spotted on the move when all fight alone", true, true, true, true, false, false, true, false},
      {"dead team mate", true, false, true, false, true, false, false, false},
      {"team mate beyond the range", true, false, false, false, false, true, false, false},
  };
  const std::uint8_t missionType = session_->host.settings_.missionType;
  const float health = other->health;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session_->host.players_[1].team = static_cast<std::uint8_t>(c.mate ? ownTeam : 1 - ownTeam);
    // Mission type 2 is the game mode where every player fights alone.
    session_->host.settings_.missionType = c.alone ? 2 : 0;
    other->radarMark = c.spotted ? 1 : 0;
    other->RangeRadius = 10.0f;
    other->Flags &= ~HLOF_MOVED;
    other->ReferencePosition = b;
    if (c.moved) other->ReferencePosition.x += 50.0f;
    other->health = c.dead ? 0.0f : health;
    other->lastDamageTime = 0;
    const float range = c.beyond ? distance * 0.9f : distance * 2.0f;
    const std::vector<NetworkRadarDot> dots = NetworkRadarDots(own, 30.0f, range, 40.0f, 100000, 0);
    const NetworkRadarDot* dot = nullptr;
    for (const NetworkRadarDot& d : dots)
      if (d.soldier == other) dot = &d;
    ASSERT_EQ(dot != nullptr, c.shown);
    if (dot == nullptr) continue;
    EXPECT_EQ(dot->r, 255);
    EXPECT_EQ(dot->g, c.white ? 255 : 0);
    EXPECT_EQ(dot->b, c.white ? 255 : 0);
    EXPECT_EQ(dot->alpha, 255);
    float dx = 0.0f, dy = 0.0f;
    ASSERT_TRUE(RadarDotOffset(delta, 30.0f, range, 40.0f, &dx, &dy));
    EXPECT_FLOAT_EQ(dot->dx, dx);
    EXPECT_FLOAT_EQ(dot->dy, dy);
  }
  // The pulse after a hit: |sin(2 pi x 0.005 x phase)| for 5000 ms, then steady.
  session_->host.players_[1].team = static_cast<std::uint8_t>(ownTeam);
  session_->host.settings_.missionType = 0;
  other->health = health;
  struct Pulse {
    std::uint32_t sinceHit, phase;
    int alpha;
  } pulses[] = {{100, 25, 180}, {4999, 50, 255}, {100, 100, 0}, {5000, 25, 255}};
  for (const Pulse& p : pulses) {
    SCOPED_TRACE(p.sinceHit);
    other->lastDamageTime = 100000 - p.sinceHit;
    int alpha = -1;
    for (const NetworkRadarDot& d : NetworkRadarDots(own, 0.0f, distance * 2.0f, 40.0f, 100000, p.phase))
      if (d.soldier == other) alpha = d.alpha;
    EXPECT_NEAR(alpha, p.alpha, 1);
  }
  session_->host.settings_.missionType = missionType;
}

// Players of one team hurt each other, by damage or by a killing blow, only
// where the session allows it: with its friendly-fire setting on, or in the
// game mode where every player fights alone.
TEST_F(MPSlotSoldiers, TeamMatesHurtEachOtherOnlyWhereTheSessionAllows) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CMultiplayer::Scope scope(&session_->host);
  CHLOGrunt* shooter = MPSlotSoldier(0);
  CHLOGrunt* victim = MPSlotSoldier(1);
  ASSERT_NE(shooter, nullptr);
  ASSERT_NE(victim, nullptr);
  const std::uint8_t missionType = session_->host.settings_.missionType;
  const std::uint8_t friendlyFire = session_->host.settings_.friendlyFire;
  struct Case {
    const char* what;
    bool mates;
    std::uint8_t friendlyFire, missionType;
    bool hurts;
  } cases[] = {
      {"other team", false, 0, 0, true},
      {"team mates", true, 0, 0, false},
      {"team mates with friendly fire", true, 1, 0, true},
      {"team mates when all fight alone", true, 0, 2, true},
  };
  session_->host.players_[0].team = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session_->host.players_[1].team = c.mates ? 0 : 1;
    session_->host.settings_.friendlyFire = c.friendlyFire;
    session_->host.settings_.missionType = c.missionType;
    victim->health = 100.0f;
    victim->networkDamageBlockUntil = 0;
    victim->spawnProtectionUntil = 0;
    victim->TakeDamage(10.0f, shooter);
    EXPECT_EQ(victim->health < 100.0f, c.hurts);
    if (!c.hurts) {
      // Nor does a killing blow land.
      EXPECT_FALSE(victim->LethalHit(1000.0f, 0, shooter));
      EXPECT_EQ(victim->health, 100.0f);
    }
  }
  // Where it is allowed the blow kills.
  victim->health = 100.0f;
  EXPECT_TRUE(victim->LethalHit(1000.0f, 0, shooter));
  session_->host.settings_.missionType = missionType;
  session_->host.settings_.friendlyFire = friendlyFire;
}

// A fallen player's team mate within 2000 units calls out in a network
// game and is heard where he stands; a soldier of the other team, or one
// too far away, says nothing.
TEST_F(MPSlotSoldiers, AFallenPlayersTeamMateCallsOutAndIsHeardWhereHeStands) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CMultiplayer::Scope scope(&session_->host);
  ASSERT_TRUE(UnitNetworkGame());
  CHLOGrunt* fallen = MPSlotSoldier(1);
  CHLOGrunt* mate = MPSlotSoldier(0);
  ASSERT_NE(fallen, nullptr);
  ASSERT_NE(mate, nullptr);
  // Neither soldier steered from this machine (a player's own soldier keeps
  // its call-outs); both on one side, so that only the session's teams tell
  // them apart.
  BorrowedSoldiers borrowed(fallen, mate);
  CSoundManager& sound = borrowed.Sound();
  fallen->SetSide(0);
  mate->SetSide(0);
  ASSERT_EQ(mate->Can(1), 0);
  constexpr int kCallOut = 1662;
  struct Case {
    const char* what;
    bool mates;
    float distance;
    bool calls;
  } cases[] = {
      {"a team mate near", true, 1000.0f, true},
      {"a soldier of the other team", false, 1000.0f, false},
      {"a team mate too far", true, 2500.0f, false},
  };
  session_->host.players_[0].team = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session_->host.players_[1].team = c.mates ? 0 : 1;
    CVector3 at = fallen->GetPosition();
    at.x += c.distance;
    mate->Instance->SetPosition(at, false);
    sound.SetPlayLog(true);
    fallen->FindNearbyListener();
    std::vector<SoundPlayRecord> heard;
    for (const SoundPlayRecord& r : sound.PlayLog())
      if (r.event == kCallOut) heard.push_back(r);
    if (!c.calls) {
      EXPECT_TRUE(heard.empty());
      continue;
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].tag, mate->SoundEmitterId) << "the mate's own voice";
    EXPECT_TRUE(heard[0].positional);
    const CVector3 stands = mate->GetPosition();
    EXPECT_LT(std::hypot(heard[0].position.x - stands.x, heard[0].position.z - stands.z), 0.01f);
  }
}

// In a network game a player's kill is spoken when the victim is a soldier
// of another player's team, whatever the sides: the players' soldiers may
// stand on one side, and team mates on two sides are no enemies.
TEST_F(MPSlotSoldiers, AKillOfAnotherTeamsSoldierIsSpokenWhateverTheSides) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CMultiplayer::Scope scope(&session_->host);
  ASSERT_TRUE(UnitIsHost());
  CHLOGrunt* killer = MPSlotSoldier(0);
  CHLOGrunt* victim = MPSlotSoldier(1);
  ASSERT_NE(killer, nullptr);
  ASSERT_NE(victim, nullptr);
  BorrowedSoldiers borrowed(killer, victim);
  CSoundManager& sound = borrowed.Sound();
  struct Restore {
    MPSettings* settings;
    std::uint8_t friendlyFire;
    ~Restore() { settings->friendlyFire = friendlyFire; }
  } restore{&session_->host.settings_, session_->host.settings_.friendlyFire};
  // Team mates may hurt each other, so that each case ends in a kill.
  session_->host.settings_.friendlyFire = 1;
  const int own = g_HLOLocalSide;
  const int other = own == 0 ? 1 : 0;
  constexpr int kKillSpoken = 1902;
  struct Case {
    const char* what;
    bool mates;
    int victimSide;
    bool spoken;
  } cases[] = {
      {"another team on the killer's side", false, own, true},
      {"a team mate on another side", true, other, false},
      {"another team on another side", false, other, true},
  };
  session_->host.players_[0].team = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session_->host.players_[1].team = c.mates ? 0 : 1;
    killer->SetSide(static_cast<std::uint8_t>(own));
    victim->SetSide(static_cast<std::uint8_t>(c.victimSide));
    ASSERT_TRUE(killer->IsFriendly());
    victim->health = 0.5f;
    victim->killedFlag = 0;
    victim->networkDamageBlockUntil = 0;
    victim->spawnProtectionUntil = 0;
    sound.SetPlayLog(true);
    victim->TakeDamage(5.0f, killer);
    ASSERT_LE(victim->health, 0.0f) << "the blow kills";
    bool spoken = false;
    for (const SoundPlayRecord& r : sound.PlayLog()) spoken |= r.kind == SPK_EVENT && r.event == kKillSpoken;
    EXPECT_EQ(spoken, c.spoken);
    sound.SetPlayLog(false);
  }
}

// A character's equipment hangs on the connectors its table names: the
// soldier's model shows the object there; a connector the model lacks and
// an object that cannot be loaded are left out.
TEST_F(MPSlotSoldiers, ACharactersEquipmentHangsOnTheNamedConnectors) {
  const auto* rifle = static_cast<const WeaponStats*>(FindStats("Rifle", STATS_WEAPON));
  ASSERT_NE(rifle, nullptr);
  const std::string table = std::string("RIFLEMAN,BIP01 HAT CONNECTOR,") + rifle->ModelName +
                            ",SAS,0\nRIFLEMAN,NO SUCH CONNECTOR," + rifle->ModelName +
                            ",SAS,0\nRIFLEMAN,BIP01 R HAND CONNECTOR,NoSuchModel,SAS,0\n";
  ASSERT_TRUE(loadConnectorObjectsStats(table.data(), static_cast<std::uint32_t>(table.size())));
  std::vector<CHLOGrunt*> soldiers = Soldiers();
  ASSERT_FALSE(soldiers.empty());
  CHLOGrunt* s = soldiers[0];
  CAnimObject* anim = s->GetAnimObject();
  ASSERT_NE(anim, nullptr);
  const int head = anim->FindConnector(HashString("BIP01 HAT CONNECTOR"));
  const int hand = anim->FindConnector(HashString("BIP01 R HAND CONNECTOR"));
  ASSERT_GE(head, 0);
  ASSERT_GE(hand, 0);
  const CEnvObject* handBefore = anim->GetConnectorAttachment(hand);
  anim->AttachToConnector(head, nullptr);
  // Skin index 8 keeps the skin; SAS (army 0) rifleman (character 0).
  s->DressMPCharacter(0, 0, 8);
  const CEnvObject* model = g_Environment->FindObjectByName(rifle->ModelName);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(anim->GetConnectorAttachment(head), model);
  EXPECT_EQ(anim->GetConnectorAttachment(hand), handBefore);
  EXPECT_NE(anim->GetDrawFlags() & 0x800u, 0u);
  // Another army's character has nothing listed: nothing more hangs.
  anim->AttachToConnector(head, nullptr);
  s->DressMPCharacter(0, 1, 8);
  EXPECT_EQ(anim->GetConnectorAttachment(head), nullptr);
  ASSERT_TRUE(loadConnectorObjectsStats("", 0));
}

// What the host tells every machine about the level's objects: a strike it
// calls falls from the weapon of the index named (each machine's strike
// list takes it, the mission hears who called it), a soldier lets go of
// the object it worked on, and a new round stands the destroyed features
// up again.
class MPLevelObjects : public MPSlotSoldiers {
 protected:
  void SetUp() override {
    MPSlotSoldiers::SetUp();
    if (HasFatalFailure()) return;
    storage_ = std::make_unique<CLinearBuffer>(
        static_cast<std::uint32_t>(sizeof(TimedCallbackEntry) * CTimedCallbackList::kDefaultCapacity + 64), "test");
    timed_ = std::make_unique<CTimedCallbackList>();
    ASSERT_TRUE(timed_->CreateEntries(storage_.get()));
    timed_->SetClocks(g_GameClock, g_RealClock);
    savedTimed_ = g_TimedCallbacks;
    g_TimedCallbacks = timed_.get();
    g_StrikeList = &strikes_;
    // Made before the round, so that the replication lists hold it.
    mortar_ = AsWeapon(SpawnWorldItem(FindStats("Mortar", STATS_WEAPON), 0));
    ASSERT_NE(mortar_, nullptr);
  }
  void TearDown() override {
    g_StrikeList = nullptr;
    g_TimedCallbacks = savedTimed_;
    session_.reset();
    timed_.reset();
    storage_.reset();
    MPSlotSoldiers::TearDown();
  }
  // Everything the host has sent so far has been through the client's
  // receiving (taken, or lost to its full receive queue): a chat line sent
  // after it on the same ordered, guaranteed path has been shown there.  (A
  // round reset goes ahead of messages still waiting to leave, and what
  // came after it would undo it in this one world.)  A line lost to the
  // full queue is sent again.
  bool ClientHasTakenAllSent(CMultiplayer* client) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const std::string marker = "all sent " + std::to_string(attempt);
      {
        CMultiplayer::Scope scope(&session_->host);
        session_->host.SendChatMessage(marker.c_str(), 2, -1);
      }
      if (session_->RunUntil([&] {
            for (const std::string& line : RecordOf(client).chats)
              if (line.find(marker) != std::string::npos) return true;
            return false;
          }, 300))
        return true;
    }
    return false;
  }
  int ActiveStrikes() const {
    int n = 0;
    for (int i = 0; i < StrikeList::kRecords; ++i) n += strikes_.Record(i).active != 0;
    return n;
  }
  std::unique_ptr<CLinearBuffer> storage_;
  std::unique_ptr<CTimedCallbackList> timed_;
  CTimedCallbackList* savedTimed_ = nullptr;
  StrikeList strikes_;
  CWeapon* mortar_ = nullptr;
};

TEST_F(MPLevelObjects, AStrikeTheHostCallsFallsFromTheNamedWeaponOnEveryMachine) {
  ASSERT_NE(ReachRoundWithBothSoldiers(), nullptr);
  const float target[3] = {1300.0f, 0.0f, -300.0f};
  int index = -1;
  {
    CMultiplayer::Scope scope(&session_->host);
    index = MPGetObjectIndex(mortar_, kWeaponReplicationList);
    ASSERT_GE(index, 0);
    RecordOf(&session_->host).events.clear();
    RecordOf(&session_->host).eventWords.clear();
    // The calling player is on team 0, as the lobby would have it.
    session_->host.players_[0].team = 0;
    session_->host.SendStrike(0, index, target);
  }
  // The host's own copy and the client's, in this one world.
  ASSERT_TRUE(session_->RunUntil([&] { return ActiveStrikes() == 2; }));
  for (int i = 0; i < StrikeList::kRecords; ++i) {
    const StrikeRecord& r = strikes_.Record(i);
    if (r.active == 0) continue;
    EXPECT_EQ(r.weapon, mortar_->Id);
    EXPECT_EQ(r.aimPoint.x, target[0]);
    EXPECT_GE(r.aimPoint.z, target[2] - 1350.0f);
    EXPECT_LE(r.aimPoint.z, target[2] - 1200.0f);
  }
  // The caller's team (0) tells the mission with 51.
  const GameRecord& host = RecordOf(&session_->host);
  bool told = false;
  for (std::size_t i = 0; i < host.events.size(); ++i) told = told || (host.events[i] == 54 && host.eventWords[i] == 51);
  EXPECT_TRUE(told);
  // An index that names no weapon adds nothing.
  {
    CMultiplayer::Scope scope(&session_->host);
    session_->host.SendStrike(0, 0, target);
    session_->host.SendStrike(-1, 4000, target);
  }
  for (int f = 0; f < 30; ++f) session_->Frame();
  EXPECT_EQ(ActiveStrikes(), 2);
}

TEST_F(MPLevelObjects, LeavingAnObjectEndsOnlyTheSoldiersInteractionWithIt) {
  ASSERT_NE(ReachRoundWithBothSoldiers(), nullptr);
  CHLOGrunt* leaving = MPSlotSoldier(1);
  CHLOGrunt* staying = MPSlotSoldier(0);
  ASSERT_NE(leaving, nullptr);
  ASSERT_NE(staying, nullptr);
  CMultiplayer::Scope scope(&session_->host);
  const int index = MPGetObjectIndex(mortar_, kWeaponReplicationList);
  ASSERT_GE(index, 0);
  ASSERT_LT(index, 256) << "the leave message carries the object in 8 bits";
  leaving->SetInteraction(mortar_, kBeginInteraction, 0);
  staying->SetInteraction(mortar_, kBeginInteraction, 0);
  ASSERT_EQ(leaving->interactionPartner, mortar_);
  session_->host.SendLeaveObject(index, 1);
  ASSERT_TRUE(session_->RunUntil([&] { return leaving->interactionPartner == nullptr; }));
  EXPECT_EQ(leaving->unitFlags & UNITF_INTERACTING, 0u);
  EXPECT_EQ(staying->interactionPartner, mortar_);
  // Another object than its partner leaves the soldier at its work.
  CHLO* other = nullptr;
  for (int i = 0; i < 256 && other == nullptr; ++i) {
    CHLO* o = static_cast<CHLO*>(MPGetObjectByIndex(i, kWeaponReplicationList));
    if (o != nullptr && o != mortar_ && o->Kind == HLO_WEAPON) other = o;
  }
  ASSERT_NE(other, nullptr);
  session_->host.SendLeaveObject(MPGetObjectIndex(other, kWeaponReplicationList), 0);
  for (int f = 0; f < 30; ++f) session_->Frame();
  EXPECT_EQ(staying->interactionPartner, mortar_);
}

// The mission script's strike call in a round goes through the session:
// called on the host, the strike starts on both machines and the client's
// mission hears the caller's team (0: 51); called on the client, the host
// starts it for everyone (the caller on team 1: 50).
TEST_F(MPLevelObjects, TheScriptsStrikeCallStartsTheStrikeOnEveryMachine) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CHLOGrunt* hostSoldier = MPSlotSoldier(0);
  CHLOGrunt* clientSoldier = MPSlotSoldier(1);
  ASSERT_NE(hostSoldier, nullptr);
  ASSERT_NE(clientSoldier, nullptr);
  // The host's player on team 0, as its lobby would have it; the client
  // learns it from the player table.
  {
    CMultiplayer::Scope scope(&session_->host);
    session_->host.players_[0].team = 0;
    session_->host.SendPlayerTable();
  }
  ASSERT_TRUE(session_->RunUntil([&] { return client->players_[0].team == 0; }));
  ASSERT_EQ(client->players_[1].team, 1);
  const CVector3 target{1300.0f, 0.0f, -300.0f};
  auto toldTeam = [](CMultiplayer* layer, std::int32_t word) {
    const GameRecord& r = RecordOf(layer);
    for (std::size_t i = 0; i < r.events.size(); ++i)
      if (r.events[i] == 54 && r.eventWords[i] == word) return true;
    return false;
  };
  RecordOf(client).events.clear();
  RecordOf(client).eventWords.clear();
  {
    CMultiplayer::Scope scope(&session_->host);
    CallStrikeSlot(mortar_->Id, target.x, target.y, target.z, hostSoldier->Id);
  }
  // Nothing starts before the message comes back: the host's own copy and
  // the client's, in this one world.
  EXPECT_EQ(ActiveStrikes(), 0);
  ASSERT_TRUE(session_->RunUntil([&] { return ActiveStrikes() == 2 && toldTeam(client, 51); }))
      << "strikes " << ActiveStrikes();
  for (int i = 0; i < StrikeList::kRecords; ++i) {
    const StrikeRecord& r = strikes_.Record(i);
    if (r.active == 0) continue;
    EXPECT_EQ(r.weapon, mortar_->Id);
    EXPECT_EQ(r.aimPoint.x, target.x);
    EXPECT_GE(r.aimPoint.z, target.z - 1350.0f);
    EXPECT_LE(r.aimPoint.z, target.z - 1200.0f);
  }
  RecordOf(&session_->host).events.clear();
  RecordOf(&session_->host).eventWords.clear();
  {
    CMultiplayer::Scope scope(client);
    CallStrikeSlot(mortar_->Id, target.x, target.y, target.z, clientSoldier->Id);
  }
  ASSERT_TRUE(session_->RunUntil([&] { return ActiveStrikes() == 4 && toldTeam(&session_->host, 50); }))
      << "strikes " << ActiveStrikes();
  // An object that the weapons' list does not hold (a soldier) starts
  // nothing anywhere.
  CHLOGrunt* unlisted = nullptr;
  for (CHLOGrunt* g : Soldiers())
    if (g != hostSoldier && g != clientSoldier) unlisted = g;
  ASSERT_NE(unlisted, nullptr);
  {
    CMultiplayer::Scope scope(&session_->host);
    ASSERT_LT(MPGetObjectIndex(unlisted, kWeaponReplicationList), 0);
    CallStrikeSlot(unlisted->Id, target.x, target.y, target.z, -1);
  }
  for (int f = 0; f < 30; ++f) session_->Frame();
  EXPECT_EQ(ActiveStrikes(), 4);
}

// A value wider than its field would reach the other machines as another
// one (an object index of 256 as object 0, a strike's weapon index + 4096
// as that weapon, a notice of 263 as 7): each is refused before anything
// is sent.  A notice sent after them marks when all would have arrived.
TEST_F(MPLevelObjects, AValueWiderThanItsFieldIsRefusedAndNothingIsSent) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CHLOGrunt* leaving = MPSlotSoldier(1);
  ASSERT_NE(leaving, nullptr);
  CMultiplayer::Scope scope(&session_->host);
  const int mortar = MPGetObjectIndex(mortar_, kWeaponReplicationList);
  ASSERT_GE(mortar, 0);
  ASSERT_LT(mortar, 256);
  // The soldier works the object that an index of 256 + the mortar's would
  // alias.
  leaving->SetInteraction(mortar_, kBeginInteraction, 0);
  const float here[3] = {1300.0f, 0.0f, -300.0f};
  const float far[3] = {1300.0f + 65536.0f, 0.0f, -300.0f};
  const float nowhere[3] = {std::nanf(""), 0.0f, 0.0f};
  struct Case {
    const char* what;
    std::function<bool()> send;
  } cases[] = {
      {"leave: object 256 + index", [&] { return session_->host.SendLeaveObject(256 + mortar, 1); }},
      {"leave: negative object", [&] { return session_->host.SendLeaveObject(-1, 1); }},
      {"leave: slot 8", [&] { return session_->host.SendLeaveObject(mortar, 8); }},
      {"strike: object 4096 + index", [&] { return session_->host.SendStrike(0, 4096 + mortar, here); }},
      {"strike: slot 8", [&] { return session_->host.SendStrike(8, mortar, here); }},
      {"strike: target past the 17-bit range", [&] { return session_->host.SendStrike(-1, mortar, far); }},
      {"strike: target not a number", [&] { return session_->host.SendStrike(-1, mortar, nowhere); }},
      {"notice: 256 + 7", [&] { return session_->host.SendMissionNotice(256 + 7); }},
      {"notice: negative", [&] { return session_->host.SendMissionNotice(-1); }},
  };
  RecordOf(client).events.clear();
  RecordOf(client).eventWords.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int refused = session_->host.refusedSends_;
    EXPECT_FALSE(c.send());
    EXPECT_EQ(session_->host.refusedSends_, refused + 1);
  }
  ASSERT_TRUE(session_->host.SendMissionNotice(99));
  ASSERT_TRUE(session_->RunUntil([&] {
    const GameRecord& r = RecordOf(client);
    return std::find(r.eventWords.begin(), r.eventWords.end(), 99) != r.eventWords.end();
  }));
  const GameRecord& seen = RecordOf(client);
  EXPECT_EQ(std::count(seen.events.begin(), seen.events.end(), 54u), 1) << "only the marker notice arrived";
  EXPECT_EQ(ActiveStrikes(), 0);
  EXPECT_EQ(leaving->interactionPartner, mortar_);
  // The widest values that fit still travel: object 255, notice 255.
  EXPECT_TRUE(session_->host.SendLeaveObject(255, 1));
  EXPECT_TRUE(session_->host.SendMissionNotice(255));
  ASSERT_TRUE(session_->RunUntil([&] {
    const GameRecord& r = RecordOf(client);
    return std::find(r.eventWords.begin(), r.eventWords.end(), 255) != r.eventWords.end();
  }));
}

TEST_F(MPLevelObjects, ANewRoundStandsTheDestroyedFeaturesUpAgain) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CMultiplayer::Scope scope(&session_->host);
  std::vector<CHLOFeature*> features;
  for (int i = 0; i < session_->host.lists_.Count(kFeatureReplicationList); ++i)
    if (CHLOFeature* f = AsFeature(static_cast<CHLO*>(MPGetObjectByIndex(i, kFeatureReplicationList))))
      features.push_back(f);
  ASSERT_FALSE(features.empty());
  for (CHLOFeature* f : features) f->ApplyDamage(f->GetHealth() + 1.0f, nullptr, 0, 1);
  for (CHLOFeature* f : features) ASSERT_TRUE(f->IsDestroyed());
  // The host's word of each destruction reaches the client (this same world)
  // before the new round is called.
  ASSERT_TRUE(ClientHasTakenAllSent(client));
  session_->host.SendRoundReset(static_cast<std::uint32_t>(MPGetSessionTime()));
  ASSERT_TRUE(session_->RunUntil([&] {
    for (CHLOFeature* f : features)
      if (f->IsDestroyed()) return false;
    return true;
  }));
  for (CHLOFeature* f : features) {
    EXPECT_EQ(f->GetHealth(), f->Record().Health);
    EXPECT_TRUE(Active(f));
  }
}

// A new round stands the rest of the world's round data up too: the host's
// player leaves the squad's jeep he drove away, the jeep stands intact and
// empty where it stood when the level started, and the patrol jeep,
// destroyed in the round, is whole again and (as it was then) inactive.
TEST_F(MPLevelObjects, ANewRoundPutsTheVehiclesBackWholeAndEmptyWhereTheLevelStartedThem) {
  CMultiplayer* client = ReachRoundWithBothSoldiers();
  ASSERT_NE(client, nullptr);
  CMultiplayer::Scope scope(&session_->host);
  CHLOVehicle* jeep = AsVehicle(g_HLOManager->FindByIdSlow(131));
  CHLOVehicle* patrol = AsVehicle(g_HLOManager->FindByIdSlow(130));
  ASSERT_TRUE(jeep != nullptr && patrol != nullptr);
  ASSERT_FALSE(Active(patrol));
  const CVector3 parked = jeep->VehiclePosition();
  const float heading = jeep->Heading();
  CHLOGrunt* driver = MPSlotSoldier(0);
  int role = CREW_NOT_ABOARD, seat = -1;
  ASSERT_TRUE(jeep->FindAnySeat(driver, &role, &seat));
  ASSERT_EQ(driver->EnterVehicle(jeep, role, seat, true), 1);
  jeep->SetPlacement(CVector3{parked.x + 800.0f, parked.y, parked.z - 600.0f}, heading + 90.0f);
  jeep->ApplyDamage(200.0f, nullptr, true, 1.0f, false);
  patrol->SetActive(1);
  patrol->ApplyDamage(patrol->health + 1.0f, nullptr, true, 1.0f, false);
  ASSERT_LE(patrol->health, 0.0f);
  // The host's word of the damage and the destruction reaches the client
  // before the new round is called.
  ASSERT_TRUE(ClientHasTakenAllSent(client));
  session_->host.SendRoundReset(static_cast<std::uint32_t>(MPGetSessionTime()));
  ASSERT_TRUE(session_->RunUntil([&] { return driver->vehicle == nullptr && patrol->health > 0.0f; }));
  EXPECT_EQ(jeep->GetDriver(), nullptr);
  const CVector3 now = jeep->VehiclePosition();
  EXPECT_LT(std::hypot(now.x - parked.x, now.z - parked.z), 1.0f);
  EXPECT_NEAR(std::remainder(jeep->Heading() - heading, 360.0f), 0.0f, 0.1f);
  EXPECT_EQ(jeep->health, jeep->GetMaxHealth());
  EXPECT_TRUE(Active(jeep));
  EXPECT_EQ(patrol->health, patrol->GetMaxHealth());
  EXPECT_FALSE(patrol->IsDying());
  EXPECT_FALSE(patrol->wrecked);
  EXPECT_FALSE(Active(patrol));
}

}  // namespace
