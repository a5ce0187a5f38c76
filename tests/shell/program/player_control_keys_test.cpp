// The local player's control on the units level, by direct calls after a
// level start (the test plug-in answering as the mission where asked): the
// stance key in a network game works only in play; the objectives key opens
// the objective screen only for the campaign's missions outside a session; a
// mission's own context code pressed ends the frame's command work; an optic
// whose record sets its scope word is looked through whenever it is held; a
// charge in hand offers to be set up; the special movement states detect
// nothing else; the peek keys give the camera its side view; the head view
// forced by the script, the aimed object's range test and the first
// player's soldier in the mission's item count.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "control/bindings/input_action.h"
#include "control/commands/context_actions.h"
#include "control/input/input.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "foundation/system/not_built_yet.h"
#include "foundation/text/hash.h"
#include "menus/drawing/item_counts.h"
#include "menus/multiplayer/score_table.h"
#include "menus/screens/screen_manager.h"
#include "net/mp/multiplayer.h"
#include "net/mp/mp_records.h"
#include "net/mp_layer.h"
#include "platform/win32/event_injection.h"
#include "platform/win32/window.h"
#include "shell/frame/run_frame.h"
#include "shell/level/mission_event_observer.h"
#include "shell/mission/mission.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/shell_state.h"
#include "shell/program/units_level_keys_fixture.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/stats_kind.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "world/cameras/movie_camera.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::uint32_t kEventContextQuery = 38;
constexpr std::uint32_t kEventItemCount = 44;
constexpr std::int32_t kMissionCode = 31;
// A guard of the units level.
constexpr std::int32_t kGuardId = 120;
// The session's replication list of the players' soldiers.
constexpr int kSoldierReplicationList = 1;

std::vector<std::vector<std::int32_t>> g_itemCountEvents;
void NoteItemCountEvent(std::uint32_t code, const std::int32_t* block, int words) {
  if (code == kEventItemCount) g_itemCountEvents.emplace_back(block, block + words);
}

class PlayerControlKeys : public UnitsLevelKeys {
 protected:
  void SetUp() override {
    UnitsLevelKeys::SetUp();
    soldier_ = player_->Soldier;
    soldier_->unitFlags |= UNITF_INVULNERABLE;
  }
  void TearDown() override {
    MPSetTestRole(0);
    SetMissionEventObserver(nullptr);
    UnitsLevelKeys::TearDown();
  }
  // The soldier alone in the open, well away from his mates, the lever and
  // the vehicles (nothing in reach offers an action).
  void InTheOpen() {
    soldier_->PlaceAt(CVector3{-2500.0f, 0.0f, 1500.0f}, 0.0f, CVector3{}, 0, 1);
    RunFrame();
  }
  CHLOGrunt* soldier_ = nullptr;
};

TEST_F(PlayerControlKeys, InANetworkGameTheStanceKeyWorksOnlyInPlay) {
  struct Case {
    int screen;
    bool network;
    bool changes;
  };
  // Play, the scores, the two chat entries; in single player the key's
  // screen is not looked at.
  const Case cases[] = {{14, true, true},  {55, true, false}, {56, true, false},
                        {57, true, false}, {56, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << (c.network ? " network" : " single player"));
    MPSetTestRole(c.network ? 1 : 0);
    ScreenId = c.screen;
    soldier_->stance = 0;
    player_->stanceKeyConsumed = 0;
    player_->waitForStanceRelease = 0;
    Press(STANCE);
    player_->StanceKey();
    EXPECT_EQ(soldier_->stance != 0, c.changes);
  }
  MPSetTestRole(0);
  ScreenId = 14;
}

TEST_F(PlayerControlKeys, OutsideASessionTheObjectivesKeyOpensTheObjectivesOfCampaignMissionsOnly) {
  // The level without a plug-in runs as mission 20.
  ASSERT_EQ(g_Mission->MissionId, kNoPluginMissionId);
  struct Case {
    std::int32_t missionId;
    bool opens;
  };
  const Case cases[] = {{kNoPluginMissionId, false}, {15, false}, {14, true}, {0, true}, {-1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mission " << c.missionId);
    g_Mission->MissionId = c.missionId;
    ResetScreenTransitions();
    SetScreen(14);
    ResetScreenTransitions();
    player_->objectivesShown = 0;
    Press(OBJECTIVES);
    player_->ToggleObjectives();
    EXPECT_EQ(ScreenId, c.opens ? 13 : 14);
    EXPECT_EQ(player_->objectivesShown, c.opens ? 1 : 0);
  }
  ResetScreenTransitions();
  SetScreen(14);
  ResetScreenTransitions();
}

TEST_F(PlayerControlKeys, TheActionKeyOnTheMissionsOwnCodeEndsTheFramesCommandWork) {
  const AnswerSetter setAnswerAt = BindTestPlugin();
  ASSERT_NE(setAnswerAt, nullptr);
  setAnswerAt(kEventContextQuery, 1, kMissionCode);
  // The head view key pressed in the same frame: the aiming step, last of
  // the frame's commands, would flip it.
  struct Case {
    bool action;
    int headView;
  };
  for (const Case& c : {Case{true, 0}, Case{false, 1}}) {
    SCOPED_TRACE(c.action ? "action pressed" : "action up");
    player_->headView = 0;
    player_->ResetActionStates();
    player_->actionStates[HEAD_TOGGLE] = ACTION_STATE_PRESSED | ACTION_STATE_DOWN;
    if (c.action) player_->actionStates[ACTION] = ACTION_STATE_PRESSED | ACTION_STATE_DOWN;
    player_->ControlMode = CONTROL_STEER;
    player_->ProcessControl();
    EXPECT_EQ(player_->contextAction, kMissionCode);
    EXPECT_EQ(player_->headView, c.headView);
    player_->ResetActionStates();
  }
}

TEST_F(PlayerControlKeys, AnOpticWhoseScopeWordIsSetIsLookedThroughWheneverHeld) {
  const std::int32_t designator = GiveNewItem(soldier_, "Designator", STATS_LASER_DESIGNATOR);
  ASSERT_GE(designator, 0);
  ASSERT_TRUE(PutInHand(soldier_, designator));
  auto* record = const_cast<InventoryStats*>(soldier_->itemInHand->ItemRecord());
  ASSERT_NE(record, nullptr);
  const std::uint8_t kept = record->Flag12;
  struct Case {
    std::uint8_t scopeWord;
    bool down;
    int cameraMode;
  };
  const Case cases[] = {{1, false, 2}, {0, false, 1}, {1, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scope word " << int(c.scopeWord) << (c.down ? ", soldier down" : ""));
    record->Flag12 = c.scopeWord;
    player_->LeaveFirstPerson(true);
    ASSERT_EQ(player_->camera->GetMode(), 1);
    player_->headView = 0;
    player_->ControlMode = CONTROL_STEER;
    player_->ResetActionStates();
    const float health = soldier_->health;
    if (c.down) soldier_->health = 0.0f;
    player_->Aim();
    soldier_->health = health;
    EXPECT_EQ(player_->camera->GetMode(), c.cameraMode);
  }
  record->Flag12 = kept;
  player_->LeaveFirstPerson(true);
}

TEST_F(PlayerControlKeys, AChargeInHandOffersToBeSetUpAndTheActionKeyStartsTheSetting) {
  InTheOpen();
  const std::int32_t charge = GiveNewItem(soldier_, "C4", STATS_WEAPON);
  ASSERT_GE(charge, 0);
  ASSERT_TRUE(PutInHand(soldier_, charge));
  player_->ResetActionStates();
  player_->ProcessPlayerCommands();
  EXPECT_EQ(player_->contextAction, CONTEXT_SET_UP_WEAPON);
  // The action key: the soldier kneels and sets it, as the fire button does.
  Press(ACTION);
  player_->ProcessPlayerCommands();
  player_->ResetActionStates();
  bool setting = false;
  for (int i = 0; i < 15 && !setting; ++i) {
    RunFrame();
    setting = (soldier_->unitFlags & UNITF_PLANTING) != 0;
  }
  ASSERT_TRUE(setting) << "the setting never began";
  EXPECT_EQ(soldier_->movementState, MS_PLANT_CHARGE);
  // Being set, it offers to be put away instead.
  player_->ProcessPlayerCommands();
  EXPECT_EQ(player_->contextAction, CONTEXT_PUT_WEAPON_AWAY);
}

TEST_F(PlayerControlKeys, TheMissionMayRefuseTheSettingUp) {
  const AnswerSetter setAnswerAt = BindTestPlugin();
  ASSERT_NE(setAnswerAt, nullptr);
  InTheOpen();
  const std::int32_t charge = GiveNewItem(soldier_, "C4", STATS_WEAPON);
  ASSERT_TRUE(PutInHand(soldier_, charge));
  // The test plug-in leaves event 39's answer at 0: not here.
  Press(ACTION);
  player_->ProcessPlayerCommands();
  player_->ResetActionStates();
  EXPECT_EQ(player_->contextAction, CONTEXT_SET_UP_WEAPON);
  for (int i = 0; i < 15; ++i) RunFrame();
  EXPECT_EQ(soldier_->unitFlags & UNITF_PLANTING, 0u);
  EXPECT_NE(soldier_->movementState, MS_PLANT_CHARGE);
}

// States 4 and 76 are special movements: the soldier pressing a switch or
// playing the script's scene detects nothing else, even by the lever, and
// neither is a ladder state whose way off the special-state action takes.
TEST_F(PlayerControlKeys, InTheSpecialMovementStatesNothingElseIsDetected) {
  soldier_->PlaceAt(CVector3{200.0f, 0.0f, 5380.0f}, 0.0f, CVector3{}, 0, 1);
  RunFrame();
  player_->ResetActionStates();
  player_->ProcessPlayerCommands();
  ASSERT_EQ(player_->contextAction, CONTEXT_OPERATE_SWITCH) << "the gate's lever is in reach";
  ClearNotBuiltYet();
  for (int state : {MS_PRESS_SWITCH, MS_SCRIPTED}) {
    SCOPED_TRACE(state);
    const int kept = soldier_->movementState;
    soldier_->movementState = state;
    player_->ProcessPlayerCommands();
    soldier_->movementState = kept;
    EXPECT_EQ(player_->contextAction, CONTEXT_NONE);
  }
  EXPECT_EQ(NotBuiltYetNames(), 0);
}

TEST_F(PlayerControlKeys, ThePeekKeysGiveTheCameraItsSideViewWhileHeld) {
  CMovieCamera* manager = player_->camera->GetManager();
  ASSERT_NE(manager, nullptr);
  const int own = manager->GetViewportCamera(player_->hudSlot);
  ASSERT_GE(own, 0);
  struct Case {
    int key;  // -1: none held
    float offsetX;
    float offsetZ;
  };
  const Case cases[] = {{PEEK_LEFT, -150.0f, -250.0f}, {-1, 0.0f, 0.0f}, {PEEK_RIGHT, 150.0f, -250.0f}, {-1, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    player_->ResetActionStates();
    if (c.key >= 0) player_->actionStates[c.key] = ACTION_STATE_DOWN;
    player_->PeekCommand();
    player_->ResetActionStates();
    EXPECT_EQ(manager->GetPivotOffset().x, c.offsetX);
    EXPECT_EQ(manager->GetPivotOffset().z, c.offsetZ);
    EXPECT_EQ(player_->peekState, c.key == PEEK_LEFT ? 1 : c.key == PEEK_RIGHT ? 2 : 0);
    // The view shows the level's shared camera while peeking and its own
    // afterwards.
    RunFrame();
    EXPECT_EQ(manager->GetViewportCamera(player_->hudSlot), c.key >= 0 ? manager->GetViewCamera(0) : own);
  }
  // In the first-person view the keys do nothing.
  player_->headView = 1;
  player_->EnterFirstPerson();
  ASSERT_EQ(player_->camera->GetMode(), 2);
  player_->actionStates[PEEK_LEFT] = ACTION_STATE_DOWN;
  player_->PeekCommand();
  player_->ResetActionStates();
  EXPECT_EQ(player_->peekState, 0);
  EXPECT_EQ(manager->GetPivotOffset().x, 0.0f);
  player_->LeaveFirstPerson(true);
}

// Z held (the peek to the left, through the window's key messages): the
// chase camera moves off to the soldier's left, and it comes back once the
// key is let go.
TEST_F(PlayerControlKeys, APeekMovesTheChaseCameraAsideAndBack) {
  CMovieCamera* manager = player_->camera->GetManager();
  const int camera = player_->camera->GetCamera();
  ASSERT_GE(camera, 0);
  InTheOpen();
  auto keyFrames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      RunFrame();
      AdvanceKeyStates();
    }
  };
  keyFrames(20);
  const CVector3 before = manager->GetCameraRecord(camera)->Position;
  ASSERT_TRUE(Win32InjectKey(MainWindow, "Z", true));
  keyFrames(30);
  EXPECT_EQ(player_->peekState, 1);
  const CVector3 aside = manager->GetCameraRecord(camera)->Position;
  ASSERT_TRUE(Win32InjectKey(MainWindow, "Z", false));
  keyFrames(30);
  EXPECT_EQ(player_->peekState, 0);
  const CVector3 back = manager->GetCameraRecord(camera)->Position;
  const float moved = std::hypot(aside.x - before.x, aside.z - before.z);
  EXPECT_GT(moved, 100.0f) << "the side view's offset is 290 units long";
  EXPECT_LT(std::hypot(back.x - before.x, back.z - before.z), moved / 4.0f);
}

TEST_F(PlayerControlKeys, TheScriptForcesTheHeadViewUnlessTheAIHasTheSoldierInARunningWorld) {
  struct Case {
    int mode;
    int headView;
  };
  for (const Case& c : {Case{CONTROL_STEER, 1}, Case{CONTROL_FIRST_PERSON, 1}, Case{CONTROL_AI, 0}}) {
    SCOPED_TRACE(c.mode);
    player_->headView = 0;
    player_->ControlMode = c.mode;
    player_->ForceHeadView();
    EXPECT_EQ(player_->headView, c.headView);
  }
  player_->ControlMode = CONTROL_STEER;
  player_->headView = 0;
}

TEST_F(PlayerControlKeys, TheAimedObjectIsInRangeOnlyWhileItIsOnTheMove) {
  CHLO* guard = g_HLOManager->FindByIdSlow(kGuardId);
  ASSERT_NE(guard, nullptr);
  player_->aimedObjectId = -1;
  EXPECT_FALSE(player_->IsAimedObjectInRange()) << "nothing aimed at";
  player_->aimedObjectId = guard->Id;
  // Standing on his place: out of range (the designator's offer).
  guard->Flags &= ~HLOF_MOVED;
  guard->TakeReferencePosition();
  EXPECT_FALSE(player_->IsAimedObjectInRange());
  // Moved in the last update pass, or carried off his place since.
  guard->Flags |= HLOF_MOVED;
  EXPECT_TRUE(player_->IsAimedObjectInRange());
  guard->Flags &= ~HLOF_MOVED;
  guard->ReferencePosition.x -= 30.0f;
  EXPECT_TRUE(player_->IsAimedObjectInRange());
  guard->TakeReferencePosition();
}

// The radio's count on the HUD is the mission's answer to event 44, asked
// with the first local player's soldier.
TEST_F(PlayerControlKeys, TheMissionCountsTheRadioForTheFirstPlayersSoldier) {
  const AnswerSetter setAnswerAt = BindTestPlugin();
  ASSERT_NE(setAnswerAt, nullptr);
  g_itemCountEvents.clear();
  SetMissionEventObserver(&NoteItemCountEvent);
  setAnswerAt(kEventItemCount, 1, 7);
  ItemReading radio;
  radio.statsKind = STATS_RADIO;
  EXPECT_EQ(ItemCountOf(radio), 7);
  ASSERT_EQ(g_itemCountEvents.size(), 1u);
  EXPECT_EQ(g_itemCountEvents[0][0], soldier_->Id);
  SetMissionEventObserver(nullptr);
}

// In game modes 4 and 5 a player whose soldier carries the mode's object
// (the mark his state messages carry) has his score row drawn in
// 0xC0FFF261; in other modes, or unmarked, the row keeps its colours.
TEST_F(PlayerControlKeys, TheScoreRowOfAPlayerCarryingTheModesObjectTakesItsColour) {
  MPSetTestRole(1);
  CMultiplayer* mp = MPCurrent();
  const std::uint8_t keptType = mp->settings_.missionType;
  mp->players_[0].state = 2;
  mp->lists_.Clear();
  ASSERT_TRUE(mp->lists_.Add(kSoldierReplicationList, soldier_));
  struct Case {
    int missionType;  // game modes {2, 0, 1, 3, 4, 5, 6} by mission type
    std::uint32_t mark;
    bool carries;
  };
  const Case cases[] = {{4, 1, true}, {5, 1, true}, {4, 0, false}, {1, 1, false}, {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << MPGameModeOfMissionType(c.missionType) << " mark " << c.mark);
    mp->settings_.missionType = static_cast<std::uint8_t>(c.missionType);
    soldier_->stateMessage.mark = c.mark;
    const ScoreRowFacts facts = ScoreRowFactsOf(0);
    EXPECT_TRUE(facts.shown);
    EXPECT_EQ(facts.carriesModeObject, c.carries);
  }
  mp->lists_.Clear();
  mp->players_[0].state = 0;
  mp->settings_.missionType = keptType;
  soldier_->stateMessage.mark = 0;
}

}  // namespace
