// Mission1 played to its two ends through the whole program, headless: the
// front end starts the mission, its intro is skipped, its briefing left and
// its opening skipped by injected keys (as the road test does); then a watch
// on every frame plays as a person at the keyboard would, through the real
// units, the real script table and the real plug-in, and records every
// event the game raises to the mission.  The key and the intelligence are
// taken and the cell door opened with the action key (the second piece of
// intelligence walked up to on the keys); the charge is planted
// through the inventory and the fire button and the leader runs from it on
// the arrow and forward keys; at the pier each member is walked up to the
// boat and boarded with the action key, Tab passing to the next.  Where a
// walk would take minutes the watch puts the soldiers there (the leader to
// the key, the tower, the cell door and the dump; the squad to the pier)
// and helps the prisoner along his own walk.  The lost run ends on the
// failed screen and its retry; the won run is played after such a loss and
// retry in the same run, and ends through the mission's own end check on
// the success screen, and on to the front end.  A third run plants the
// charge at the dump on its remote mode, sees it wait through its timer,
// and sets it off with the detonator taken in hand and fired by the
// player's keys.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <iterator>
#include <utility>
#include <vector>

#include "control/keymap/lock_table.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/text/locale_table.h"
#include "menus/screen_2d.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/endlevel/end_of_level.h"
#include "shell/level/mission_event_observer.h"
#include "shell/level/mission_plugin.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_objective.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/main_window.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "units/door/door.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/mission1_play_fixture.h"
#include "shell/program/mission_ends_fixture.h"
#include "shell/program/screen_shot_fixture.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/effects/explosions.h"
#include "platform/win32/event_injection.h"
#include "shell/program/shell_state.h"

namespace {

// The end screens as they showed, each looked at once it has stood a while.
std::vector<ScreenShot> g_endShots;
constexpr int kEndScreenSettled = 20;

// Keeps the end screen `id` once it has stood `shown` frames (and its
// selected row shows lit); answers whether it is kept.
bool EndScreenKept(const char* name, int id, int shown) {
  for (const ScreenShot& s : g_endShots)
    if (s.name == name) return true;
  if (ScreenId != id || shown < kEndScreenSettled) return false;
  return KeepShotWhenLit(name, id, shown - kEndScreenSettled, &g_endShots);
}

// A watch's frame begins: the frame noted, the screens watched, and the
// first stage waiting for play.  False while it still waits.
bool WatchFrameInPlay(int presented) {
  EndsWatch& w = g_watch;
  w.frame = presented;
  WatchScreens();
  ++w.stageFrame;
  if (w.stage != 0) return true;
  if (InPlay()) {
    w.inPlaySeen = true;
    Step("in play");
  }
  return false;
}

// The lost run: the squad leader (unit 0) is shot dead before the prisoner
// is free; the mission fails 330 ms later.
void LostRun(int presented) {
  if (!WatchFrameInPlay(presented)) return;
  EndsWatch& w = g_watch;
  switch (w.stage) {
    case 1:
      // Before the cell door without its key, the action only says so.
      if (w.stageFrame == 3) PutBeforeDoor(ScriptFindSoldier(kLeader), ScriptFindObject(kCellDoor));
      if (w.stageFrame == 8) w.contextWithoutKey = PlayerContext();
      if (w.stageFrame < 10) break;
      if (CHLOGrunt* leader = ScriptFindSoldier(0)) {
        leader->ApplyDamage(0.0f, 0, 10000, 0, ScriptFindObject(14), nullptr);
        Step("leader shot");
      }
      break;
    case 2:  // the failed screen, once it has stood a while: retry (its first row)
      if (ScreenId == SCREEN_FAILED && w.failedScreenFrame >= 0 &&
          EndScreenKept("failed", SCREEN_FAILED, w.frame - w.failedScreenFrame) &&
          w.frame - w.failedScreenFrame >= 40) {
        w.failedResult = w.result;
        TapKey("Return");
        Step("retry");
      }
      break;
    case 3:  // the mission starts again from its intro, nothing failed
      if (ScreenId != SCREEN_FAILED && ScriptCutsceneRunning() && w.level == "Mission1.dll" && w.result == 0) {
        w.retryRan = g_Mission != nullptr && g_Mission->Retry != 0;
        Step("restarted");
      }
      break;
    default:
      break;
  }
}

// The medal the leader is given once the mission is won (the highest, so
// that it is the one the ceremony tells), and its name in the string table.
constexpr std::uint32_t kGivenMedal = 0x40;
bool g_medalGiven = false;
bool g_medalHeldBefore = false;
std::string g_medalName;

void GiveLeaderAMedal() {
  CHLOGrunt* leader = ScriptFindSoldier(kLeader);
  if (g_medalGiven || leader == nullptr) return;
  g_medalGiven = true;
  g_medalHeldBefore = (leader->medals[0] & kGivenMedal) != 0;
  leader->medals[0] |= kGivenMedal;
  const char* name = g_Locale != nullptr ? g_Locale->GetString(kMedalNameBase + 6) : nullptr;
  g_medalName = name != nullptr ? name : "";
}

// The units the mission record stored in its squad slots at the win (their
// template ids), as the review shows.
std::vector<std::uint32_t> g_storedSquad;

void NoteStoredSquad() {
  g_storedSquad.clear();
  if (g_Mission == nullptr) return;
  for (int i = 0; i < kSquadSlots; ++i)
    if (g_Mission->Slot(i).health > 0.0f) g_storedSquad.push_back(g_Mission->Slot(i).templateId);
  std::sort(g_storedSquad.begin(), g_storedSquad.end());
}

// The stage frame at which the review was asked for its statistics table
// (-1 before).
int g_tableAskedAt = -1;

// The statistics' value colour (yellow).
bool ValueYellow(std::uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r > 200 && g > 200 && b < 80;
}

// The won run: the fixture's play stages, then the end screens.
void WonRun(int presented) {
  if (!WatchFrameInPlay(presented)) return;
  EndsWatch& w = g_watch;
  switch (w.stage) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      PlayWonStage();
      break;
    case 8:  // success 18: continue to the awards and the review
      if (ScreenId == SCREEN_SUCCESS) GiveLeaderAMedal();
      if (ScreenId == SCREEN_SUCCESS && EndScreenKept("success", SCREEN_SUCCESS, w.frame - w.successScreenFrame) &&
          w.stageFrame % 40 == 39)
        TapKey("Return");
      if (ScreenId == SCREEN_MISSION_REVIEW) {
        NoteStoredSquad();
        Step("review");
      }
      break;
    case 9:  // the review: its first page, Down to the statistics table, then back goes on to 19
      if (g_tableAskedAt < 0) {
        if (EndScreenKept("review", SCREEN_MISSION_REVIEW, w.stageFrame)) {
          TapKey("Down");
          g_tableAskedAt = w.stageFrame;
        }
      } else if (EndScreenKept("review table", SCREEN_MISSION_REVIEW, w.stageFrame - g_tableAskedAt) &&
                 w.stageFrame % 40 == 39) {
        TapKey("Escape");
      }
      if (ScreenId == SCREEN_SUCCESS_2) Step("success 19");
      break;
    case 10:  // 19: continue to the next level
      if (EndScreenKept("success 19", SCREEN_SUCCESS_2, w.stageFrame) && w.stageFrame % 40 == 39) TapKey("Return");
      if (w.frontScreenFrame >= 0) Step("front end");
      break;
    default:
      break;
  }
}

// Lost, retried and won in one run: the lost run up to the retried mission's
// intro (its watch and its failed screen kept aside), then the intro, the
// briefing and the opening skipped by the keys as the road into play skips
// them, then the won run from in play on.
enum class EndsPhase { kLost, kSkipping, kWon };
EndsPhase g_phase = EndsPhase::kLost;
EndsWatch g_lostPart;
std::vector<ScreenShot> g_lostShots;
int g_skippedKeys = 0;

void LostRetryWonRun(int presented) {
  switch (g_phase) {
    case EndsPhase::kLost:
      LostRun(presented);
      if (g_watch.stage == 4) {  // restarted
        g_lostPart = g_watch;
        g_lostShots = std::move(g_endShots);
        g_endShots.clear();
        g_watch = EndsWatch{};
        g_phase = EndsPhase::kSkipping;
      }
      break;
    case EndsPhase::kSkipping: {
      EndsWatch& w = g_watch;
      w.frame = presented;
      WatchScreens();
      ++w.stageFrame;
      if (InPlay()) {
        w.stageFrame = 0;
        g_phase = EndsPhase::kWon;
      } else if (w.stageFrame % 40 == 39 && !IsScreenChangePending()) {
        if (ScreenId == SCREEN_BRIEFING) {
          TapKey("Return");
          ++g_skippedKeys;
        } else if (ScreenId == SCREEN_IN_GAME && ScriptCutsceneRunning()) {
          TapKey("space");
          ++g_skippedKeys;
        }
      }
      break;
    }
    case EndsPhase::kWon:
      WonRun(presented);
      break;
  }
}

// The leader, well away from his charge, takes the detonator in hand as a
// player does (the inventory key, down the list to it, the accept key) and
// fires it: the fire button alone first, then the fire button held with the
// second button (the action key) pressed as well.
void FireDetonatorByHand() {
  EndsWatch& w = g_watch;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  const int f = w.stageFrame;
  ReleaseHeldKey();
  if (f == 5) {
    w.detonator = DetonatorOf(ScriptFindSoldier(kLeader));
    if (w.detonator == nullptr) w.notes.push_back("the leader carries no detonator");
  }
  if (w.detonator == nullptr || f < 10 || p == nullptr) return;
  switch (w.detonatorStep) {
    case 0:
      TapFromWatch("I");
      w.detonatorStep = 1;
      break;
    case 1:  // down to the detonator's row, into the hand
      if (w.heldKey != nullptr || f % 4 != 0) break;
      if (f > 200) {
        w.notes.push_back("the detonator was not taken in hand");
        w.detonatorStep = 9;
      } else if (!InventoryRowSelected(p, w.detonator)) {
        TapFromWatch("Down");
      } else {
        TapFromWatch("Return");
        w.detonatorStep = 2;
      }
      break;
    case 2:  // the fire button alone, held for a while
      if (w.heldKey != nullptr || p->InventoryPopup != 0) break;
      w.detonatorInHand = ItemInHandId(ScriptFindSoldier(kLeader)) == w.detonator->Id;
      Win32InjectMouseButton(MainWindow, 0, true);
      w.fireDownAt = f;
      w.detonatorStep = 3;
      break;
    case 3:  // then the action key too, with the fire button still held
      if (f < w.fireDownAt + 60) break;
      w.fireAloneSetNothingOff = !Raised(5, kDump) && !RaisedCode(24) && ChargeIsArmed(w.charge);
      Win32InjectKey(MainWindow, "E", true);
      w.bothDownAt = f;
      w.detonatorStep = 4;
      break;
    case 4:
      if (Raised(5, kDump) || f > w.bothDownAt + 300) {
        if (!Raised(5, kDump)) w.notes.push_back("the detonator set nothing off");
        Win32InjectKey(MainWindow, "E", false);
        Win32InjectMouseButton(MainWindow, 0, false);
        w.detonatorStep = 5;
      }
      break;
    default:
      break;
  }
}

// The remote run: the charge planted at the dump on its remote mode, left
// beyond its timer, then set off by the detonator.
void RemoteRun(int presented) {
  if (!WatchFrameInPlay(presented)) return;
  EndsWatch& w = g_watch;
  switch (w.stage) {
    case 1:  // planted on its remote mode, and the leader away
      PlantChargeByHand(true);
      if (w.chargeStep == 6) Step("charge armed");
      if (w.chargeStep == 5) Step("no charge");
      break;
    case 2:  // twice its timer's ten seconds (33 ms a frame): still there
      if (w.stageFrame == 600) {
        w.chargeWaitedPastTimer = ChargeIsArmed(w.charge) && !Raised(5, kDump) && !RaisedCode(24);
        Step("waited");
      }
      break;
    case 3:
      FireDetonatorByHand();
      if (Raised(5, kDump)) Step("dump destroyed");
      break;
    default:
      break;
  }
}

// A failure a player can bring about besides the leader's death: the boat
// destroyed (by a blast that leaves it burning out) is told by the mission's
// message and ends on the failed screen.
struct FailCause {
  const char* name;
  std::int32_t victim;
  std::uint32_t message;  // the text the mission shows
};
FailCause g_failCause{};
bool g_failMessageSeen = false;

bool FailMessageShowing() {
  if (g_Screen2D == nullptr || g_Locale == nullptr) return false;
  const char* text = g_Locale->GetString(g_failCause.message);
  return text != nullptr && text[0] != 0 && std::string(g_Screen2D->Message.Text) == text;
}

void FailRun(int presented) {
  if (!WatchFrameInPlay(presented)) return;
  EndsWatch& w = g_watch;
  g_failMessageSeen = g_failMessageSeen || FailMessageShowing();
  switch (w.stage) {
    case 1:
      if (w.stageFrame < 10) break;
      if (CHLO* victim = ScriptFindObject(g_failCause.victim)) {
        if (victim->Kind == HLO_VEHICLE)
          static_cast<CHLOVehicle*>(victim)->ApplyDamage(100000.0f, ScriptFindObject(14), false, 1.0f, false);
        else if (victim->Kind == HLO_GRUNT)
          static_cast<CHLOGrunt*>(victim)->ApplyDamage(0.0f, 0, 10000, 0, ScriptFindObject(14), nullptr);
        Step("shot");
      }
      break;
    case 2:
      if (w.result == 1) Step("failed");
      break;
    case 3:
      if (ScreenId == SCREEN_FAILED) {
        w.failedResult = w.result;
        Step("failed screen");
      }
      break;
    default:
      break;
  }
}

// The run's watch, and what tells that it has seen all the test waits
// for: from then on the program is closed (through its shut-down, as at
// the frame limit) instead of running out the frames the limit leaves.
void (*g_runWatch)(int) = nullptr;
bool (*g_runSeenAll)() = nullptr;
bool g_runClosed = false;

// The pictures the runs read are those of the end screens: only their
// frames are drawn (and the last of the limit), the rest of the run plays
// undrawn.
bool OnEndScreen() {
  return ScreenId == SCREEN_FAILED || ScreenId == SCREEN_SUCCESS || ScreenId == SCREEN_MISSION_REVIEW ||
         ScreenId == SCREEN_SUCCESS_2;
}

void WatchUntilSeen(int presented) {
  g_runWatch(presented);
  if (g_runClosed || g_runSeenAll == nullptr || !g_runSeenAll()) return;
  g_runClosed = true;
  QuitGame();
}

}  // namespace

class MissionEnds : public GameStart {
 protected:
  // The road into play, then the watch on every frame until `seenAll`
  // answers true (at the latest until the frame limit).
  void Run(void (*watch)(int), int frames, bool (*seenAll)()) {
    g_runWatch = watch;
    g_runSeenAll = seenAll;
    g_runClosed = false;
    g_watch = EndsWatch{};
    g_medalGiven = g_medalHeldBefore = false;
    g_medalName.clear();
    g_endShots.clear();
    g_tableAskedAt = -1;
    g_phase = EndsPhase::kLost;
    g_lostPart = EndsWatch{};
    g_lostShots.clear();
    g_skippedKeys = 0;
    SetMissionEventObserver(&RecordMissionEvent);
    SetEveryFrameHook(&WatchUntilSeen);
    SkipUnseenFrames(true);
    DrawFramesWhile(&OnEndScreen);
    RunScripted("-f -d", RoadIntoPlayScript(), frames, 33, nullptr, HALBERD_PROGRAM_DIR);
    DrawFramesWhile(nullptr);
    SkipUnseenFrames(false);
    SetEveryFrameHook(nullptr);
    SetMissionEventObserver(nullptr);
    g_runWatch = nullptr;
    g_runSeenAll = nullptr;
  }
  static std::string Trace() { return WatchTrace(); }
};

TEST_F(MissionEnds, TheLeaderKilledBeforeThePrisonerIsFreeFailsTheMissionAndRetryStartsItAgain) {
  // Closed once the retried mission has started again.
  Run(&LostRun, 1300, [] { return g_watch.stage == 4; });
  ASSERT_TRUE(g_watch.inPlaySeen) << Trace();
  EXPECT_TRUE(Raised(0, 0)) << "the game reports the leader's death\n" << Trace();
  EXPECT_EQ(g_watch.failedResult, 1) << Trace();
  EXPECT_GE(g_watch.failedScreenFrame, 0) << Trace();
  EXPECT_EQ(g_watch.contextWithoutKey, 15) << "before the cell door without its key: locked";
  // Retry on the failed screen loads the mission again: its intro runs on a
  // mission record marked as a retry, the result cleared.
  EXPECT_EQ(g_watch.steps, (std::vector<std::string>{"in play", "leader shot", "retry", "restarted"})) << Trace();
  EXPECT_TRUE(g_watch.retryRan) << Trace();
  // The failed screen drew its title and its rows, retry lit.
  ASSERT_EQ(g_endShots.size(), 1u);
  ExpectStandardScreen(g_endShots[0]);
  EXPECT_EQ(g_endShots[0].selectedId, 1091);
}

TEST_F(MissionEnds, LostAndRetriedTheSquadWinsThroughTheBoatAndGoesOnThroughTheSuccessScreensToTheFrontEnd) {
  // Closed once the won run is back on the front screen.
  Run(&LostRetryWonRun, 4200, [] { return g_phase == EndsPhase::kWon && g_watch.stage == 11; });
  // Lost first: the leader shot, the failed screen (retry lit), retry.
  EXPECT_EQ(g_lostPart.steps, (std::vector<std::string>{"in play", "leader shot", "retry", "restarted"})) << Trace();
  EXPECT_EQ(g_lostPart.failedResult, 1);
  EXPECT_TRUE(g_lostPart.retryRan);
  ASSERT_EQ(g_lostShots.size(), 1u);
  ExpectStandardScreen(g_lostShots[0]);
  EXPECT_EQ(g_lostShots[0].selectedId, 1091);
  // The retried mission's intro, briefing and opening left by their keys
  // (space, Return, space), then won as a first try is won.
  EXPECT_GE(g_skippedKeys, 3);
  ASSERT_TRUE(g_watch.inPlaySeen) << Trace();
  const std::vector<std::string> stages = {"in play",   "key taken",        "items taken", "door open",
                                           "prisoner at the pier", "dump destroyed", "boat at the pier", "won",
                                           "review",    "success 19",       "front end"};
  EXPECT_EQ(g_watch.steps, stages) << Trace();

  // The game told the mission of each step in the player's order: the key
  // and the two intelligence items taken, the cell door opening then open,
  // the dump collapsing, the boat at the pier, the leader aboard first.
  const int order[] = {FirstIndexOf(3, kLeader, kKey), FirstIndexOf(3, kLeader, 71), FirstIndexOf(3, kLeader, 72),
                       FirstIndexOf(21, kCellDoor, 0), FirstIndexOf(21, kCellDoor, 2), FirstIndexOf(5, kDump),
                       FirstIndexOf(8, kBoat, 55),     FirstIndexOf(27, kLeader, kBoat)};
  for (std::size_t i = 0; i < std::size(order); ++i) {
    EXPECT_GE(order[i], 0) << "step " << i << "\n" << Trace();
    if (i > 0) {
      EXPECT_LT(order[i - 1], order[i]) << "step " << i << "\n" << Trace();
    }
  }
  // The leader ran from his charge on the keys and was clear of the blast.
  EXPECT_GT(g_watch.leaderFromDumpAtBlast, 1200.0f) << Trace();
  // Each member was walked up to the boat and boarded with the action key
  // (context 7, enter), one after the other by Tab; nobody left it again.
  std::vector<std::int32_t> boarded = g_watch.boardedByHand;
  ASSERT_FALSE(boarded.empty()) << Trace();
  EXPECT_EQ(boarded.front(), kLeader);
  std::sort(boarded.begin(), boarded.end());
  EXPECT_EQ(boarded, (std::vector<std::int32_t>{0, 1, 5, 7})) << Trace();
  EXPECT_EQ(g_watch.contextsAtBoat, std::vector<int>(4, 7)) << Trace();
  // Nobody got out of the boat before the win (the award ceremony takes
  // them off it afterwards).
  for (std::size_t i = 0; i < g_watch.eventsAtWin; ++i) EXPECT_NE(g_watch.events[i].code, 28u) << i << "\n" << Trace();
  // The freed prisoner waited on the pier by the boat, as the mission keeps him.
  EXPECT_FALSE(g_watch.prisonerAboardAtWin);
  EXPECT_LT(g_watch.prisonerFromBoatAtWin, 1000.0f);
  EXPECT_EQ(FirstIndexOf(17, -1), -1) << "won by the mission's own end check, not the developer's end event";
  // The key and the intelligence were taken with the action key.
  EXPECT_EQ(g_watch.contextAtKey, 17);
  EXPECT_EQ(g_watch.contextAtItems, 17);
  // The charge was set on its timer and armed by the player's own fire button.
  EXPECT_TRUE(g_watch.chargeArmedByPlayer) << Trace();
  // The mission bound its key to the cell door; before it with the key
  // carried the action unlocks it, and the key's use (event 74) came before
  // the door's opening.
  EXPECT_TRUE(g_watch.lockEntryAtDoor);
  EXPECT_EQ(g_watch.contextWithKey, 14);
  // The unlocked door is locked no more, and the key went back from the hand.
  EXPECT_NE(g_watch.contextAfterUnlock, 14);
  EXPECT_NE(g_watch.contextAfterUnlock, 15);
  EXPECT_NE(g_watch.inHandAfterUnlock, kKey);
  EXPECT_GE(FirstIndexOf(74, kLeader, kKey), 0) << Trace();
  EXPECT_LT(FirstIndexOf(74, kLeader, kKey), FirstIndexOf(21, kCellDoor, 0)) << Trace();

  // Each objective's bits (free the prisoner, the items, the escape, the
  // hidden one: created 1, made active 2, finished 4, shown 8) and the score
  // at each stage.
  const std::vector<std::string> bits = {"11 11 11 3", "11 11 11 3", "11 7 11 3",  "7 7 11 3",
                                         "7 7 11 3",   "7 7 11 3",   "7 7 7 11",   "7 7 7 11"};
  const std::vector<std::uint32_t> scores = {0, 0, 0, 10, 10, 10, 20, 75};
  ASSERT_GE(g_watch.objectiveBits.size(), bits.size()) << Trace();
  for (std::size_t i = 0; i < bits.size(); ++i) {
    EXPECT_EQ(g_watch.objectiveBits[i], bits[i]) << "at " << stages[i];
    EXPECT_EQ(g_watch.scores[i], scores[i]) << "at " << stages[i];
  }
  EXPECT_EQ(g_watch.wonResult, 2);
  EXPECT_EQ(g_watch.wonScore, 75u) << "10 for the prisoner, 10 for the escape, 55 for the end";
  EXPECT_EQ(g_watch.wonNextLevel, "Frontend.dll");
  EXPECT_GE(g_watch.successScreenFrame, 0);
  // The award ceremony showed each of the squad in turn (off the boat),
  // with the soldiers' own results: the medal the leader won drawn while he
  // is shown and told by its caption.
  EXPECT_EQ(g_watch.ceremonyShown, (std::vector<std::int32_t>{0, 1, 5, 7}));
  ASSERT_TRUE(g_medalGiven);
  EXPECT_FALSE(g_medalHeldBefore);
  EXPECT_EQ(g_watch.leaderMedalShown, kGivenMedal);
  ASSERT_FALSE(g_medalName.empty());
  bool medalTold = false;
  for (const auto& [id, caption] : g_watch.ceremonyCaptions)
    medalTold = medalTold || (id == kLeader && caption.find(g_medalName) != std::string::npos);
  EXPECT_TRUE(medalTold) << g_watch.ceremonyCaptions.size() << " captions";
  // The mission names the front end in its own letter case; the program
  // finds "FrontEnd.dll" all the same.
  EXPECT_EQ(g_watch.level, "Frontend.dll");
  EXPECT_EQ(g_watch.lastScreen, SCREEN_FRONT_END);
  // The mission record kept the living squad for the next mission (a squad
  // slot's template id is the soldier's id plus 1).
  for (std::uint32_t member : {0u, 1u, 5u, 7u})
    EXPECT_NE(std::find(g_storedSquad.begin(), g_storedSquad.end(), member + 1), g_storedSquad.end())
        << "soldier " << member << " stored";
  // The success screens drew their titles and rows (continue lit on 18);
  // the review between them is a picture of its own, and Down turned it to
  // the statistics table, whose values stand in yellow in its two value
  // columns.
  ASSERT_EQ(g_endShots.size(), 4u);
  const ScreenShot& success = g_endShots[0];
  const ScreenShot& review = g_endShots[1];
  const ScreenShot& table = g_endShots[2];
  const ScreenShot& success19 = g_endShots[3];
  ExpectStandardScreen(success);
  EXPECT_EQ(success.selectedId, 3052);
  EXPECT_EQ(review.screen, SCREEN_MISSION_REVIEW);
  EXPECT_EQ(table.screen, SCREEN_MISSION_REVIEW);
  ExpectStandardScreen(success19);
  EXPECT_GT(InkDifference(review.picture, success.picture), 400);
  EXPECT_GT(InkDifference(table.picture, review.picture), 400) << "Down turned the page";
  const PixelRegion values{68 + 180, 90, 68 + 370, 520};
  EXPECT_GT(CountIn(table.picture, ValueYellow, values), CountIn(review.picture, ValueYellow, values) + 50);
  EXPECT_GT(InkDifference(success19.picture, table.picture), 400);
}

TEST_F(MissionEnds, TheChargeOnItsRemoteModeWaitsForTheDetonatorTheLeaderFiresWithTheFireAndActionKeys) {
  // Closed once the dump is down.
  Run(&RemoteRun, 2000, [] { return g_watch.stage == 4; });
  ASSERT_TRUE(g_watch.inPlaySeen) << Trace();
  const std::vector<std::string> stages = {"in play", "charge armed", "waited", "dump destroyed"};
  EXPECT_EQ(g_watch.steps, stages) << Trace();
  EXPECT_TRUE(g_watch.chargeArmedByPlayer) << Trace();
  EXPECT_TRUE(g_watch.chargeWaitedPastTimer) << "a remote charge does not go off by its timer\n" << Trace();
  EXPECT_TRUE(g_watch.detonatorInHand) << Trace();
  EXPECT_TRUE(g_watch.fireAloneSetNothingOff) << "the fire button alone does not fire a detonator\n" << Trace();
  // The charge went off (event 24), which brought the dump down (event 5).
  int exploded = -1;
  for (std::size_t i = 0; i < g_watch.events.size() && exploded < 0; ++i)
    if (g_watch.events[i].code == 24) exploded = static_cast<int>(i);
  ASSERT_GE(exploded, 0) << Trace();
  EXPECT_LT(exploded, FirstIndexOf(5, kDump)) << Trace();
}

TEST_F(MissionEnds, TheBoatDestroyedFailsTheMissionWithItsMessage) {
  const FailCause causes[] = {{"boat", 76, 0x8EFF5EFBu}};
  for (const FailCause& cause : causes) {
    SCOPED_TRACE(cause.name);
    g_failCause = cause;
    g_failMessageSeen = false;
    // Closed once the failed screen is up and the message was seen.
    Run(&FailRun, 1100, [] { return g_watch.stage == 4 && g_failMessageSeen; });
    ASSERT_TRUE(g_watch.inPlaySeen) << Trace();
    EXPECT_EQ(g_watch.steps, (std::vector<std::string>{"in play", "shot", "failed", "failed screen"})) << Trace();
    EXPECT_EQ(g_watch.failedResult, 1) << Trace();
    EXPECT_TRUE(g_failMessageSeen) << "the mission's message for the cause is shown";
    EXPECT_EQ(FirstIndexOf(17, -1), -1) << "failed by the mission itself";
  }
}
