// The whole program headless on the units level, driven by recorded input
// scripts: what the item in the player's soldier's hand offers to the action
// key.  A radio makes a radio call in the chase view and, in the
// first-person view, calls on the point aimed at (once, told to the mission
// with that point); a defusing kit before an armed charge defuses it, the
// soldier kneeling at it until the work is done.  The mission may say no to
// the radio either way (the test plug-in's answers).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/commands/context_actions.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "platform/win32/library.h"
#include "shell/level/mission_event_observer.h"
#include "shell/level/mission_plugin.h"
#include "shell/frame/unseen_frames.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/units_level_keys_fixture.h"
#include "shell/stats/stats_kind.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"

namespace {

enum class HandMission { Level, Allows, RefusesRadio, RefusesAim };

struct HandItemRun {
  // What the test sets up.
  const char* item = "Radio";
  int itemKind = STATS_RADIO;
  HandMission mission = HandMission::Level;
  bool charge = false;
  int keyFrame = 10;
  // What the run saw.
  std::int32_t soldierId = -1;
  std::int32_t itemId = -1;
  bool inHand = false;
  std::int32_t chargeId = -1;
  int contextBefore = -1;
  int contextWhileWorking = -1;
  bool interactingWhileWorking = false;
  bool usedBefore = false;
  bool sawComms = false;
  CVector3 aimPoint{};
  float aimDistance = 0.0f;
  bool chargeArmedWhileWorking = false;
  // At the end.
  bool usedAfter = false;
  bool chargeArmedAfter = false;
  bool interactingAfter = false;
  int contextAfter = -1;
  bool seen = false;
};
HandItemRun g_hand;

struct RaisedEvent {
  std::uint32_t code;
  std::vector<std::int32_t> words;
};
std::vector<RaisedEvent> g_handEvents;

void NoteHandEvent(std::uint32_t code, const std::int32_t* block, int words) {
  if (code != 14 && code != 78) return;
  g_handEvents.push_back(RaisedEvent{code, std::vector<std::int32_t>(block, block + words)});
}

template <typename F>
F TestPluginExport(const char* name) {
  return MissionLibrary != nullptr ? reinterpret_cast<F>(GetProcAddress(MissionLibrary, name)) : nullptr;
}

// The first frame with a soldier: the test plug-in bound when the case asks
// for it, the item made and put in hand, the charge armed 80 in front of the
// soldier.  Then the context action and the soldier's state are watched.
void WatchTheHand(int frame) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr) return;
  CHLOGrunt* s = p->Soldier;
  if (g_hand.soldierId < 0) {
    g_hand.soldierId = s->Id;
    s->unitFlags |= UNITF_INVULNERABLE;
    if (g_hand.mission != HandMission::Level && LoadMissionPlugin("TestMission.dll") == 1) {
      if (g_hand.mission == HandMission::RefusesRadio) {
        if (auto set = TestPluginExport<void (*)(std::uint32_t, std::int32_t)>("TestPluginSetEventAnswer"))
          set(45, 0);
      }
      if (g_hand.mission == HandMission::RefusesAim) {
        if (auto set = TestPluginExport<void (*)(std::uint32_t, std::int32_t, std::int32_t)>("TestPluginSetAnswerAt"))
          set(78, 1, 0);
      }
    }
    SetMissionEventObserver(&NoteHandEvent);
    g_hand.itemId = GiveNewItem(s, g_hand.item, g_hand.itemKind);
    g_hand.inHand = PutInHand(s, g_hand.itemId);
    if (g_hand.charge) {
      CVector3 at = s->GetPosition();
      at.z += 80.0f;
      g_hand.chargeId = PlaceArmedCharge(at);
    }
    return;
  }
  // (The watch's frame count and the script's may differ by a frame or two.)
  if (frame == g_hand.keyFrame - 4) {
    g_hand.contextBefore = p->contextAction;
    g_hand.usedBefore = ItemUsed(g_hand.itemId);
    g_hand.aimPoint = p->aimHitPoint;
    g_hand.aimDistance = p->aimDistance;
  }
  if (frame > g_hand.keyFrame && (s->movementState == MS_USE_COMMS || s->movementState == MS_PRONE_USE_COMMS))
    g_hand.sawComms = true;
  if (frame == g_hand.keyFrame + 10) {
    g_hand.contextWhileWorking = p->contextAction;
    g_hand.interactingWhileWorking = (s->unitFlags & UNITF_INTERACTING) != 0;
    g_hand.chargeArmedWhileWorking = ChargeArmed(g_hand.chargeId);
  }
}

void HandLastFrame() {
  g_hand.seen = true;
  SetMissionEventObserver(nullptr);
  // The test plug-in keeps its answers while it stays loaded: back to none.
  if (g_hand.mission != HandMission::Level) {
    if (auto set = TestPluginExport<void (*)(std::uint32_t, std::int32_t)>("TestPluginSetEventAnswer"))
      set(0xFFFFFFFFu, 0);
    if (auto set = TestPluginExport<void (*)(std::uint32_t, std::int32_t, std::int32_t)>("TestPluginSetAnswerAt"))
      set(0xFFFFFFFFu, 0, 0);
  }
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr) return;
  g_hand.usedAfter = ItemUsed(g_hand.itemId);
  g_hand.chargeArmedAfter = ChargeArmed(g_hand.chargeId);
  g_hand.interactingAfter = (p->Soldier->unitFlags & UNITF_INTERACTING) != 0;
  g_hand.contextAfter = p->contextAction;
}

int CountHandEvents(std::uint32_t code) {
  int n = 0;
  for (const RaisedEvent& e : g_handEvents) n += e.code == code ? 1 : 0;
  return n;
}

class HandItemContextRun : public UnitsLevelRun {
 protected:
  void Run(const HandItemRun& setup, const std::string& script, int frames) {
    g_hand = setup;
    g_handEvents.clear();
    // The runs read no drawn picture: only the last frame is drawn.
    SkipUnseenFrames(true);
    RunUnitsLevel(script, frames, WatchTheHand, &HandLastFrame);
    SetMissionEventObserver(nullptr);
    ASSERT_TRUE(g_hand.seen);
    ASSERT_GE(g_hand.soldierId, 0) << "the player never had a soldier";
    ASSERT_GE(g_hand.itemId, 0) << g_hand.item << " could not be made";
    ASSERT_TRUE(g_hand.inHand) << g_hand.item << " is not in hand";
  }
};

// The action key at frame 10 (the first-person cases go into the view with
// the head button first).
const char* const kActionKey = "10 keydown E\n12 keyup E\n";
const char* const kHeadThenActionKey = "3 mousedown 1\n5 mouseup 1\n20 keydown E\n22 keyup E\n";

TEST_F(HandItemContextRun, TheRadioCallsInTheChaseViewUnlessTheMissionSaysNo) {
  struct Case {
    HandMission mission;
    bool offered;
  };
  const Case cases[] = {{HandMission::Level, true}, {HandMission::Allows, true}, {HandMission::RefusesRadio, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mission));
    HandItemRun setup;
    setup.mission = c.mission;
    Run(setup, kActionKey, 30);
    EXPECT_EQ(g_hand.contextBefore == CONTEXT_RADIO, c.offered) << "context " << g_hand.contextBefore;
    EXPECT_EQ(g_hand.sawComms, c.offered) << "the soldier makes the call";
    EXPECT_EQ(CountHandEvents(14), 0) << "the chase view calls on no point";
    EXPECT_FALSE(g_hand.usedAfter);
  }
}

TEST_F(HandItemContextRun, InTheFirstPersonViewTheRadioCallsOnceOnThePointAimedAt) {
  HandItemRun setup;
  setup.mission = HandMission::Allows;
  setup.keyFrame = 20;
  Run(setup, kHeadThenActionKey, 40);
  EXPECT_EQ(g_hand.contextBefore, CONTEXT_FIRST_PERSON_ITEM);
  EXPECT_FALSE(g_hand.usedBefore);
  EXPECT_GT(CountHandEvents(78), 0) << "the mission is asked about what is aimed at";
  ASSERT_EQ(CountHandEvents(14), 1) << "one call";
  const RaisedEvent* used = nullptr;
  for (const RaisedEvent& e : g_handEvents)
    if (e.code == 14) used = &e;
  ASSERT_EQ(used->words.size(), 5u);
  EXPECT_EQ(used->words[0], g_hand.soldierId);
  float point[3] = {};
  std::memcpy(point, &used->words[1], sizeof point);
  // The aim line of a frame before the key (a still soldier aims the same).
  EXPECT_NEAR(point[0], g_hand.aimPoint.x, 1.0f);
  EXPECT_NEAR(point[1], g_hand.aimPoint.y, 1.0f);
  EXPECT_NEAR(point[2], g_hand.aimPoint.z, 1.0f);
  EXPECT_EQ(used->words[4], g_hand.aimDistance < 99900.0f ? 1 : 0);
  EXPECT_TRUE(g_hand.usedAfter);
  EXPECT_NE(g_hand.contextAfter, CONTEXT_FIRST_PERSON_ITEM) << "a used radio offers no second call";
  EXPECT_FALSE(g_hand.sawComms) << "the first-person call is not the chase view's radio call";
}

TEST_F(HandItemContextRun, TheFirstPersonCallNeedsTheMissionsYes) {
  HandItemRun setup;
  setup.mission = HandMission::RefusesAim;
  setup.keyFrame = 20;
  Run(setup, kHeadThenActionKey, 40);
  EXPECT_GT(CountHandEvents(78), 0);
  EXPECT_NE(g_hand.contextBefore, CONTEXT_FIRST_PERSON_ITEM);
  EXPECT_EQ(CountHandEvents(14), 0);
  EXPECT_FALSE(g_hand.usedAfter);
}

TEST_F(HandItemContextRun, TheDefusingKitDefusesTheArmedChargeInReachAndNothingElseDoes) {
  struct Case {
    const char* item;
    int kind;
    bool defuses;
    int frames;  // the work takes 5000 ms of game time: 152 frames of 33 ms
  };
  const Case cases[] = {{"DefuseKit", STATS_BOMB_DEFUSING_KIT, true, 200}, {"CellKey", STATS_KEY, false, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    HandItemRun setup;
    setup.item = c.item;
    setup.itemKind = c.kind;
    setup.charge = true;
    Run(setup, kActionKey, c.frames);
    ASSERT_GE(g_hand.chargeId, 0) << "the charge could not be armed";
    EXPECT_EQ(g_hand.contextBefore == CONTEXT_START_INTERACTION, c.defuses) << "context " << g_hand.contextBefore;
    EXPECT_EQ(g_hand.interactingWhileWorking, c.defuses);
    if (c.defuses) {
      EXPECT_EQ(g_hand.contextWhileWorking, CONTEXT_STOP_INTERACTION) << "the key would stop the work";
    }
    EXPECT_TRUE(g_hand.chargeArmedWhileWorking);
    EXPECT_EQ(g_hand.chargeArmedAfter, !c.defuses);
    EXPECT_FALSE(g_hand.interactingAfter);
  }
}

}  // namespace
