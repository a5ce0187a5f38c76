// The world slots on the units level: route markers linked and unlinked
// (the graph marked changed only when a link went), waypoints and their
// parameter words, the game clock's scale and times, regions and the local
// players' soldier, the speech queue (twelve entries, one stream), the keys
// (4422 never down), the difficulty and the mission questions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "control/input/input.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/system/not_built_yet.h"
#include "foundation/time/timer.h"
#include "platform/win32/window.h"
#include "menus/screen_2d.h"
#include "shell/mission/mission.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_level_fixture.h"
#include "shell/script/script_speech_queue.h"
#include "shell/script/script_state.h"
#include "sound/sound_manager.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/environment/env_waypoints.h"
#include "world/regions/region_list.h"
#include "world/routes/route_marker.h"
#include "world/sky/difficulty.h"

namespace {

const ScriptFunctionTable& World = g_ScriptFunctionTable;

// Four markers in a row, installed as the level's list for the test.
class MarkerListScope {
 public:
  MarkerListScope() {
    saved_ = g_RouteMarkerList;
    g_RouteMarkerList = &list_;
    list_.Init(4);
    for (std::uint32_t i = 0; i < 4; ++i) list_.SetPosition(i, CVector3{static_cast<float>(i) * 100.0f, 0, 0});
  }
  ~MarkerListScope() { g_RouteMarkerList = saved_; }
  CRouteMarkerList list_;
  CRouteMarkerList* saved_;
};

TEST_F(ScriptLevelTest, RouteMarkerLinksAndTheChangedGraph) {
  ASSERT_TRUE(loaded_);
  MarkerListScope markers;
  CRouteMarkerList& list = markers.list_;
  EXPECT_EQ(World.RouteMarkerGet(2), list.GetMarker(2));
  EXPECT_EQ(World.RouteMarkerGet(4), nullptr);
  World.RouteMarkerLink(0, 1, 1);
  World.RouteMarkerLink(1, 2, 0);
  EXPECT_TRUE(list.GetMarker(0)->HasLink(1));
  EXPECT_TRUE(list.GetMarker(1)->HasLink(0)) << "both ways";
  EXPECT_TRUE(list.GetMarker(1)->HasLink(2));
  EXPECT_FALSE(list.GetMarker(2)->HasLink(1)) << "one way";
  World.RouteMarkerLink(3, 4, 1);
  EXPECT_EQ(list.GetMarker(3)->CountLinks(), 0) << "4 is past the count";
  list.Changed = 0;
  World.RouteMarkerUnlink(2, 3, 1);
  EXPECT_EQ(list.Changed, 0u) << "no link went";
  World.RouteMarkerUnlink(1, 2, 0);
  EXPECT_EQ(list.Changed, 1u);
  EXPECT_FALSE(list.GetMarker(1)->HasLink(2));
  list.Changed = 0;
  World.RouteMarkerUnlink(1, 0, 1);
  EXPECT_EQ(list.Changed, 1u);
  EXPECT_FALSE(list.GetMarker(0)->HasLink(1));
  EXPECT_FALSE(list.GetMarker(1)->HasLink(0));
}

TEST_F(ScriptLevelTest, WaypointsAndTheirParameterWords) {
  ASSERT_TRUE(loaded_);
  ScriptVec3 p{1, 1, 1};
  EXPECT_EQ(World.WaypointGetPosition(&p, 12), &p);
  EXPECT_FLOAT_EQ(p.z, 1000.0f) << "TowerFoot";
  World.WaypointGetPosition(&p, 99);
  EXPECT_EQ(p.x + p.y + p.z, 0.0f) << "no such waypoint: the zero vector";
  EXPECT_EQ(World.WaypointGetParamA(0), 1) << "GuardA0's next is GuardA1";
  World.WaypointSetParamA(0, 13);
  EXPECT_EQ(g_EnvWaypoints->GetNext(0), 13);
  World.WaypointSetParamA(0, 40);
  EXPECT_EQ(g_EnvWaypoints->GetNext(0), 13) << "a next the level lacks is refused";
  World.WaypointSetParamB(3, 2500);
  EXPECT_EQ(g_EnvWaypoints->GetTag(3), 2500);
  // 44/45: guard 121 stands on waypoint 2; the squad is far from it.
  EXPECT_EQ(World.WaypointSideIsNear(2, 1, 50.0f), 1);
  EXPECT_EQ(World.WaypointSoldierIsNear(2, 1, 50.0f), 1);
  EXPECT_EQ(World.WaypointSideIsNear(2, 0, 50.0f), 0);
  World.ObjectDeactivate(121);
  EXPECT_EQ(World.WaypointSoldierIsNear(2, 1, 50.0f), 0) << "active soldiers only";
}

TEST_F(ScriptLevelTest, ClocksAndTimeScale) {
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(World.GameGetTime(), g_GameClock->GetGameTime());
  EXPECT_EQ(World.RealGetTime(), g_RealClock->GetGameTime());
  EXPECT_EQ(World.GameGetTimeSeconds(), static_cast<int32_t>(g_GameClock->GetGameTime() / 1000));
  World.GameClockSetScale(0.5f);
  EXPECT_FLOAT_EQ(World.GameClockGetScale(), 0.5f);
  World.GameClockSetScale(-2.0f);
  EXPECT_FLOAT_EQ(World.GameClockGetScale(), 0.5f) << "a negative scale is refused";
  World.GameClockRampScale(1.0f, 2.0f);
  EXPECT_TRUE(g_GameClock->IsRamping());
  World.GameClockSetScale(1.0f);
  EXPECT_FALSE(g_GameClock->IsRamping()) << "setting the scale stops a ramp";
}

TEST_F(ScriptLevelTest, RegionsAndTheLocalPlayersSoldier) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_Regions, nullptr);
  ASSERT_EQ(g_Regions->GetCount(), 11)
      << "TowerYard, GuardPost, SquadStart, the tree line's six SightBlocker spheres, TreeLineSky, then the field "
         "gate's lever yard";
  const ScriptVec3 yard{0, 100, 1100};
  EXPECT_EQ(World.RegionContainsPoint(&yard, 0), 1);
  EXPECT_EQ(World.RegionContainsPoint(&yard, 1), 0);
  EXPECT_EQ(World.ObjectIsInRegion(100, 2), 1) << "the rifleman starts in SquadStart";
  EXPECT_EQ(World.ObjectIsInRegion(100, 0), 0);
  EXPECT_EQ(World.RegionContainsPlayer(2), 1);
  EXPECT_EQ(World.RegionContainsPlayer(0), 0);
  EXPECT_EQ(World.RegionContainsPlayerSide(2), 1);
  EXPECT_EQ(World.RegionContainsPlayerSide(1), 0) << "the guard post holds side 1 only";
  EXPECT_EQ(World.PlayerGetUnitId(0), 100);
  EXPECT_EQ(World.PlayerGetUnitTemplateId(0), 100);
  EXPECT_EQ(World.PlayerGetUnitId(1), -1);
  EXPECT_EQ(World.PlayerIsNearObject(101, 201.0f), 1);
  EXPECT_EQ(World.PlayerIsNearObject(101, 199.0f), 0);
  const ScriptVec3 there{-300, 0, -700};
  EXPECT_EQ(World.PlayerIsNearPoint(&there, 301.0f), 1);
  EXPECT_EQ(World.PlayerIsNearPoint(&there, 299.0f), 0);
  EXPECT_EQ(World.PlayerSideFindTemplate(101), 1);
  EXPECT_EQ(World.PlayerSideFindTemplate(120), 0) << "a guard is not of the local side";
  // 249: the player's soldier stands at the waypoint, its awareness emptied.
  CHLOGrunt* s = dynamic_cast<CHLOGrunt*>(Object(100));
  s->awareness[0].Target = Object(120);
  CScreen2D overlay;
  CScreen2D* previousOverlay = g_Screen2D;
  g_Screen2D = &overlay;
  World.PlayerTeleportToWaypoint(12);
  g_Screen2D = previousOverlay;
  EXPECT_TRUE(overlay.Flash.Running) << "the screen flashes";
  EXPECT_EQ(overlay.Flash.Duration, 1500u);
  EXPECT_EQ(overlay.Flash.Blue, 255);
  EXPECT_EQ(overlay.Flash.Red, 64);
  EXPECT_NEAR(s->GetPosition().x, 0.0f, 1.0f);
  EXPECT_NEAR(s->GetPosition().z, 1000.0f, 1.0f);
  EXPECT_EQ(s->awareness[0].Target, nullptr);
  EXPECT_EQ(World.RegionContainsPlayer(0), 1);
  // 245: the guards in the guard post's region die; the squad is left.
  const CVector3 post{1300, 0, -600};
  Object(121)->Instance->SetPosition(post, true);
  World.RegionKillNonPlayerSides(1);
  EXPECT_EQ(World.ObjectIsAlive(121), 0);
  EXPECT_EQ(World.ObjectIsAlive(120), 1);
}

// 248: the teleport's search radius is a word the placement does not read:
// the player's soldier stands at the point asked for, on the ground below
// it, even where a squad mate stands; the mate is not moved.  Nothing is
// left "not built yet".
TEST_F(ScriptLevelTest, TheTeleportPutsThePlayersSoldierAtThePointItself) {
  ASSERT_TRUE(loaded_);
  ClearNotBuiltYet();
  CHLOGrunt* s = dynamic_cast<CHLOGrunt*>(Object(100));
  CHLO* mate = Object(101);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(mate, nullptr);
  const CVector3 taken = mate->GetPosition();
  struct Case {
    const char* what;
    float dx, up;  // from the mate, across and above the ground
  } cases[] = {{"where the mate stands", 0.0f, 0.0f},
               {"above the mate", 0.0f, 300.0f},
               {"beside him, above the ground", 400.0f, 250.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScriptVec3 there{taken.x + c.dx, taken.y + c.up, taken.z};
    World.PlayerTeleportToPoint(&there);
    EXPECT_NEAR(s->GetPosition().x, taken.x + c.dx, 1.0f);
    EXPECT_NEAR(s->GetPosition().z, taken.z, 1.0f);
    EXPECT_NEAR(s->GetPosition().y, taken.y, 5.0f) << "on the ground";
    EXPECT_NEAR(mate->GetPosition().x, taken.x, 0.01f) << "the mate stays";
    EXPECT_NEAR(mate->GetPosition().z, taken.z, 0.01f);
  }
  EXPECT_EQ(NotBuiltYetNames(), 0);
}

TEST_F(ScriptLevelTest, TheSpeechQueueHoldsTwelveAndStartsThemAsOneStream) {
  ASSERT_TRUE(loaded_);
  // A manager that is not initialised plays nothing but logs every request.
  CSoundManager manager;
  CSoundManager* saved = g_SoundManager;
  g_SoundManager = &manager;
  g_SoundManager->SetPlayLog(true);
  World.SpeechQueueClear();
  EXPECT_EQ(World.SpeechQueuePlay(), 0) << "an empty queue starts nothing";
  const ScriptVec3 at{10, 20, 30};
  for (int i = 0; i < kSpeechQueueEntries; ++i) EXPECT_EQ(World.SpeechQueueAdd(100 + i, 1, 0, &at, -1), 1) << i;
  EXPECT_EQ(World.SpeechQueueAdd(200, 1, 0, &at, -1), 0) << "a thirteenth is refused";
  EXPECT_EQ(g_SpeechQueue.count, kSpeechQueueEntries);
  EXPECT_EQ(g_SpeechQueue.entries[11].soundId, 111);
  const std::size_t logged = g_SoundManager->PlayLog().size();
  EXPECT_EQ(World.SpeechQueuePlay(), 1);
  // One stream: its first event is played at once, then the stream logged.
  ASSERT_EQ(g_SoundManager->PlayLog().size(), logged + 2);
  EXPECT_EQ(g_SoundManager->PlayLog().back().kind, SPK_STREAM);
  EXPECT_EQ(g_SoundManager->PlayLog()[logged].event, 100);
  EXPECT_EQ(g_SoundManager->PlayLog().back().event, 100);
  EXPECT_EQ(g_SpeechQueue.count, kSpeechQueueEntries) << "started, the lines stay queued until cleared";
  World.SpeechQueueClear();
  EXPECT_EQ(g_SpeechQueue.count, 0);
  g_SoundManager = saved;
}

TEST_F(ScriptLevelTest, TrackedSoundsRegionMovesAndThePlayersControlBit) {
  ASSERT_TRUE(loaded_);
  CSoundManager manager;
  CSoundManager* saved = g_SoundManager;
  g_SoundManager = &manager;
  manager.SetPlayLog(true);
  World.SoundPlayTracked(2069);
  ASSERT_FALSE(manager.PlayLog().empty());
  EXPECT_EQ(manager.PlayLog().back().kind, SPK_LOOP);
  EXPECT_EQ(manager.PlayLog().back().event, 2069);
  EXPECT_FLOAT_EQ(manager.PlayLog().back().range, 400.0f);
  World.SoundStopTracked();
  g_SoundManager = saved;
  // 250: the objects of SquadStart move by the offset to the guard post.
  const CVector3 before = Object(101)->GetPosition();
  World.RegionMoveObjects(2, 1);
  const CVector3 after = Object(101)->GetPosition();
  EXPECT_NEAR(after.x - before.x, 1300.0f, 0.5f);
  EXPECT_NEAR(after.z - before.z, 400.0f, 0.5f);
  EXPECT_EQ(World.ObjectIsInRegion(101, 1), 1);
  EXPECT_NEAR(Object(120)->GetPosition().x, -1300.0f, 0.5f) << "outside the region: left where it was";
  // 200: bit 1 of the player's control word.
  g_ScriptState.playerControlWords[0] = 2;
  EXPECT_EQ(World.PlayerIsControlBitSet(0), 1);
  g_ScriptState.playerControlWords[0] = 1;
  EXPECT_EQ(World.PlayerIsControlBitSet(0), 0);
  EXPECT_EQ(World.PlayerIsControlBitSet(3), 0) << "no fourth player";
}

// 196: the input object's active word takes the value and the word it held
// is answered; switched off, the keys held are let go.  The input object is the program's own, made over
// the level's window as the program's start-up makes it.
TEST_F(ScriptLevelTest, TheInputModeSwapsTheInputsActiveWord) {
  ASSERT_TRUE(loaded_);
  ASSERT_EQ(g_Input, nullptr);
  struct InputForTheTest {
    ~InputForTheTest() { ShutdownInput(); }
  } input;
  ASSERT_TRUE(InitInput(nullptr, window_));
  ASSERT_NE(g_Input, nullptr);
  SetInputActive(true);
  constexpr int kKeyW = 17;
  HandleInputMessage(WM_KEYDOWN, 'W', static_cast<LPARAM>(kKeyW) << 16);
  AdvanceKeyStates();  // a frame later the key is held
  EXPECT_EQ(World.InputIsKeyHeld(kKeyW), 1);
  EXPECT_EQ(World.InputWasKeyReleased(kKeyW), 0);
  EXPECT_EQ(World.InputSetMode(0), 1);
  EXPECT_FALSE(g_Input->IsActive());
  EXPECT_EQ(World.InputWasKeyReleased(kKeyW), 1) << "the held key is let go";
  AdvanceKeyStates();
  EXPECT_EQ(World.InputIsKeyHeld(kKeyW), 0);
  EXPECT_EQ(World.InputSetMode(0), 0);
  EXPECT_EQ(World.InputSetMode(7), 0);
  EXPECT_TRUE(g_Input->IsActive());
  EXPECT_EQ(World.InputSetMode(1), 1);
  EXPECT_TRUE(g_Input->IsActive());
}

TEST_F(ScriptLevelTest, KeysDebugDifficultyAndMissionQuestions) {
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(World.InputIsKeyDown(KEY_NONE), 0);
  EXPECT_EQ(World.InputIsKeyHeld(KEY_NONE), 0);
  EXPECT_EQ(World.InputWasKeyReleased(KEY_NONE), 0);
  EXPECT_EQ(World.InputIsKeyDown(-5), 0);
  EXPECT_EQ(World.DebugIsEnabled(), World.DebugIsEnabledAlt());
  EXPECT_EQ(World.ReturnTrue(), 1);
  EXPECT_EQ(World.ReturnFalse(), 0);
  EXPECT_EQ(World.ScriptReturnZero15(), 0);
  const std::uint32_t level = g_Difficulty.GetLevel();
  for (std::uint32_t d : {0u, 1u, 2u}) {
    g_Difficulty.SetLevel(d);
    EXPECT_EQ(World.DifficultyIsEasiest(), d == 0 ? 1 : 0) << d;
    EXPECT_EQ(World.DifficultyIsHardest(), d == 2 ? 1 : 0) << d;
  }
  g_Difficulty.SetLevel(level);
  EXPECT_EQ(World.MissionIsUnset(), g_Mission != nullptr && g_Mission->MissionId == 0 ? 1 : 0);
  EXPECT_EQ(World.GameGetResumeFlag(), 0);
  EXPECT_EQ(World.ScriptSetListMode(3), 3);
}

}  // namespace
