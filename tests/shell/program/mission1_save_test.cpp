// Mission1 saved at each stage a player is likely to save at and loaded
// back, through the whole program, headless: the won run of the Mission1
// play fixture is played once, and at each stage of the table the game is saved
// as the save screen saves it, the squad moved and hurt, the saved game
// loaded as the load screen loads it and the level changed to it; then the
// play goes on from the loaded game to the next stage.  Each row checks the
// restored game against the one saved: every world object's saved fields
// (dumped at the save and when the restore tells the mission, event 82,
// before the world moves on), the plug-in's own state, the objectives with
// their status and texts, the score, the soldier the player steers (the
// one he steered at the save, not the leader the mission's load puts him
// on), and the
// units the mission's set-up touches (the squad, the prisoner, the boat:
// side, flags, health, seat and what they carry) a few frames into play,
// where the healing pending at the save has gone on at its rate.
// The mission still goes on from every row: the next objective completes,
// and the last rows end in the win, boarded by the keys as the won run
// boards.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screens/mission_record_link.h"
#include "menus/screens/saved_games_link.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/game/game.h"
#include "shell/level/mission_event_observer.h"
#include "shell/level/mission_plugin.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_objective.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/main_window.h"
#include "shell/program/mission1_play_fixture.h"
#include "shell/program/mission_ends_fixture.h"
#include "shell/program/saved_world_dump_fixture.h"
#include "shell/program/shell_state.h"
#include "shell/script/script_objects.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"

namespace {

constexpr std::int32_t kWatchedUnits[] = {0, 1, 5, 7, kPrisoner, kBoat};
// A soldier's pending healing comes in at 7.5 health a second of game time.
constexpr float kHealingPerMs = 0.0075f;

// A watched unit's health and the healing still pending on it.
struct Health {
  float now = 0.0f, pending = 0.0f;
};

// What a row compares: the game at the save and the game after the load.
struct GameState {
  std::vector<std::uint8_t> missionState;  // the plug-in's saved block
  std::string objectives;                  // status bits and the mission's text ids
  std::uint32_t score = 0;
  std::int32_t result = -1;
  std::int32_t steered = -1;  // the soldier the player steers
  std::string units;          // the watched units, a line each
  std::vector<Health> health;  // the watched units', in their order
  std::uint32_t time = 0;      // the game time
};

// One row of the table: where the game is saved.
struct SaveRow {
  const char* name;  // also the saved game's file name
  bool (*due)();     // the play has reached the row's stage
};

const SaveRow kRows[] = {
    {"after the items", [] { return g_watch.stage == 3; }},
    {"after the cell door", [] { return g_watch.stage == 4; }},
    // Armed on its timer, the leader still beside it.
    {"the charge planted", [] { return g_watch.stage == 5 && g_watch.chargeStep == 4; }},
    // The boat launched and in, the prisoner held on the pier by the mission.
    {"at the pier", [] { return g_watch.stage == 7 && g_watch.boardStep == 0 && g_watch.stageFrame == 0; }},
    // The leader aboard, the player passed on to the next member ashore.
    {"aboard the boat",
     [] { return g_watch.stage == 7 && g_watch.boardedByHand.size() == 1 && g_watch.boardStep == 0; }},
};
constexpr int kRowCount = static_cast<int>(std::size(kRows));

struct RowResult {
  bool saved = false, loaded = false, restoredOn14 = false, restoredEvent = false;
  GameState atSave, afterLoad;
  std::string worldAtSave, worldAtRestore, worldInPlay;
  std::size_t stepsAtSave = 0;  // the play's stages reached when it was saved
};

struct SaveRun {
  int row = 0;          // the next row to save at
  int rowFrame = -1;    // frames into the row's save and load; -1: playing
  std::vector<RowResult> results = std::vector<RowResult>(kRowCount);
};
SaveRun g_run;

// A unit's line: its side, its flags but the moved flag (which tells only
// whether the frame's pass just moved it: the freed prisoner saved as he
// sets off runs a few frames into play, whether he had taken his first step
// at the save or not), its unit flags, order, seat and what it carries.
std::string UnitLine(std::int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return std::to_string(id) + " gone";
  char line[160];
  const std::uint32_t flags = o->Flags & ~static_cast<std::uint32_t>(HLOF_MOVED);
  std::snprintf(line, sizeof line, "%d side %u flags %08x", id, o->Side, flags);
  std::string t = line;
  if (auto* u = dynamic_cast<CUnit*>(o)) {
    std::snprintf(line, sizeof line, " unit %08x order %d", u->unitFlags, u->order);
    t += line;
  }
  if (s != nullptr) {
    t += " seat " + std::to_string(s->vehicle != nullptr ? s->vehicle->Id : -1) + " hand " +
         std::to_string(ItemInHandId(s)) + " items";
    for (std::int32_t i : CarriedItemIds(s)) t += " " + std::to_string(i);
  }
  return t + "\n";
}

GameState Capture() {
  GameState g;
  if (MissionPluginBound() && MissionCallbacks->Save != nullptr && MissionCallbacks->GetStateSize != nullptr) {
    g.missionState.assign(MissionCallbacks->GetStateSize(), 0);
    MissionCallbacks->Save(g.missionState.data());
  }
  if (g_Mission != nullptr) {
    g.objectives = ObjectiveStatusBits();
    for (int t = 0; t < kMissionTexts; ++t) g.objectives += " t" + std::to_string(g_Mission->GetTextId(t));
    g.score = g_Mission->Score;
    g.result = g_Mission->MissionResult;
  }
  CHLOGrunt* steered = Steered();
  g.steered = steered != nullptr ? steered->Id : -1;
  for (std::int32_t id : kWatchedUnits) {
    g.units += UnitLine(id);
    Health h;
    if (auto* u = dynamic_cast<CUnit*>(ScriptFindObject(id))) h.now = u->health;
    if (CHLOGrunt* s = ScriptFindSoldier(id)) h.pending = s->pendingHealing;
    g.health.push_back(h);
  }
  g.time = UnitGameTime();
  return g;
}

void Observe(std::uint32_t code, const std::int32_t* block, int words) {
  RecordMissionEvent(code, block, words);
  if (code != 82 || g_run.rowFrame < 0) return;
  RowResult& r = g_run.results[g_run.row];
  // The restore tells the mission once the whole world is read back.
  if (r.loaded && !r.restoredEvent) {
    r.restoredEvent = true;
    r.worldAtRestore = SavedWorldDump();
  }
}

// One frame of a row: saved; the squad moved and hurt; loaded as the load
// screen loads, the level changed to it; restored on screen 14; a few
// frames of play, and the play goes on.
void SaveAndLoad() {
  RowResult& r = g_run.results[g_run.row];
  const int f = ++g_run.rowFrame;
  if (f == 1) {
    LetGoOfKeys();
    r.stepsAtSave = g_watch.steps.size();
    r.atSave = Capture();
    r.worldAtSave = SavedWorldDump();
    r.saved = SaveGameToFile(kRows[g_run.row].name, 0);
  } else if (f == 5) {
    for (std::int32_t id : kSquad) {
      PutSoldier(id, CVector3{0.0f, 0.0f, 0.0f}, 100.0f * static_cast<float>(id));
      if (CHLOGrunt* s = ScriptFindSoldier(id)) s->health *= 0.5f;
    }
  } else if (f == 10) {
    r.loaded = LoadGameFromFile((std::string(kRows[g_run.row].name) + ".sav").c_str());
    if (r.loaded && MissionRecordLevelName() != nullptr) {
      std::snprintf(LevelName, kLevelNameSize, "%s", MissionRecordLevelName());
      FrameMode = FRAME_LEVEL_CHANGE;
    }
    if (!r.loaded) g_run.rowFrame = -1;
  } else if (f > 12 && !r.restoredOn14) {
    r.restoredOn14 = g_Game != nullptr && g_Game->RestorePending == 0 && r.restoredEvent &&
                     ScreenId == SCREEN_IN_GAME && MissionPluginBound();
    if (r.restoredOn14) g_run.rowFrame = 1000;
  } else if (f == 1005) {
    // A few frames into play: what the mission's start-up could have undone.
    r.afterLoad = Capture();
    r.worldInPlay = SavedWorldDump();
    g_run.rowFrame = -1;
    ++g_run.row;
  }
}

void SaveStagesRun(int presented) {
  EndsWatch& w = g_watch;
  w.frame = presented;
  WatchScreens();
  if (g_run.rowFrame >= 0) {
    SaveAndLoad();
    return;
  }
  if (g_run.row < kRowCount && w.stage > 0 && kRows[g_run.row].due()) {
    g_run.rowFrame = 0;
    SaveAndLoad();
    return;
  }
  ++w.stageFrame;
  if (w.stage == 0) {
    if (InPlay()) Step("in play");
  } else if (w.stage < 8) {
    PlayWonStage();
    // Won: the run has seen what it came for.
    if (w.stage == 8) QuitGame();
  }
}

// Whether the mission's saved block says the prisoner was freed.
bool PrisonerFreed(const std::vector<std::uint8_t>& missionState) {
  std::uint32_t freed = 0;
  if (missionState.size() >= 16) std::memcpy(&freed, missionState.data() + 12, sizeof freed);
  return freed != 0;
}

// The text (a world dump or the watched units' lines) as the load gives it
// back when the mission had freed the prisoner: the mission's load puts him
// on the squad's side before the records are read, and a record moves no
// object to another side, so a game saved while he was still on his own
// side on his way to the pier has him on side 0.  In play (`inPlay`) two of
// his unit flags follow that side: 0x40000000, which the mission sets only
// off the squad's side, and holding fire (0x400000), which a soldier of the
// squad's side lets go at his next command.
std::string WithTheFreedPrisonerOnTheSquadsSide(std::string text, bool inPlay) {
  const std::string starts[] = {"obj " + std::to_string(kPrisoner) + " kind 1 side ",
                                std::to_string(kPrisoner) + " side "};
  for (const std::string& start : starts) {
    std::size_t at = text.compare(0, start.size(), start) == 0 ? 0 : text.find("\n" + start);
    if (at == std::string::npos) continue;
    if (at != 0) ++at;
    const std::size_t side = at + start.size();
    text[side] = '0';
    const std::size_t end = text.find('\n', side);
    const std::string unit = start[0] == 'o' ? " uflags " : " unit ";
    const std::size_t flags = text.find(unit, side);
    if (!inPlay || flags == std::string::npos || flags > end) continue;
    const std::size_t digits = flags + unit.size();
    const std::size_t width = text.find(' ', digits) - digits;
    const unsigned long value = std::stoul(text.substr(digits, width), nullptr, 16) & ~0x40400000ul;
    char hex[16];
    std::snprintf(hex, sizeof hex, start[0] == 'o' ? "%lx" : "%08lx", value);
    text.replace(digits, width, hex);
  }
  return text;
}

class Mission1Save : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    // Nothing here reads a drawn picture: only the last frame is drawn.
    SkipUnseenFrames(true);
  }
};

std::string Describe(const GameState& g) {
  std::string t = "objectives " + g.objectives + " score " + std::to_string(g.score) + " result " +
                  std::to_string(g.result) + " steered " + std::to_string(g.steered) + " time " +
                  std::to_string(g.time) + "\n" + g.units + "health";
  for (const Health& h : g.health) t += " " + std::to_string(h.now) + "+" + std::to_string(h.pending);
  return t + "\n";
}

TEST_F(Mission1Save, SavedAtEachStageAndLoadedTheMissionGoesOnFromWhereItWasToTheWin) {
  g_watch = EndsWatch{};
  g_run = SaveRun{};
  SetMissionEventObserver(&Observe);
  SetEveryFrameHook(&SaveStagesRun);
  RunScripted("-f -d", RoadIntoPlayScript(), 4500, 33, nullptr, HALBERD_PROGRAM_DIR);
  SetEveryFrameHook(nullptr);
  SetMissionEventObserver(nullptr);

  const std::string trace = WatchTrace();
  SCOPED_TRACE(trace);
  ASSERT_EQ(g_run.row, kRowCount) << "rows saved and loaded";
  for (int i = 0; i < kRowCount; ++i) {
    const RowResult& r = g_run.results[i];
    SCOPED_TRACE(std::string("row: ") + kRows[i].name + "\nat save: " + Describe(r.atSave) +
                 "after load: " + Describe(r.afterLoad));
    ASSERT_TRUE(r.saved);
    ASSERT_TRUE(r.loaded);
    EXPECT_TRUE(r.restoredEvent) << "event 82 told the mission of the restore";
    EXPECT_TRUE(r.restoredOn14);
    // The whole world as saved, object by object.
    ASSERT_FALSE(r.worldAtSave.empty());
    const bool freed = PrisonerFreed(r.atSave.missionState);
    const std::string worldAsLoaded =
        freed ? WithTheFreedPrisonerOnTheSquadsSide(r.worldAtSave, false) : r.worldAtSave;
    EXPECT_EQ(SavedWorldDumpDifferences(worldAsLoaded,
                                        SavedWorldDumpWithSeatsSettled(r.worldAtSave, r.worldAtRestore, r.worldInPlay)),
              "");
    // The mission's own state, objectives, texts and score.
    ASSERT_EQ(r.atSave.missionState.size(), 136u);
    EXPECT_EQ(r.afterLoad.missionState, r.atSave.missionState);
    EXPECT_EQ(r.afterLoad.objectives, r.atSave.objectives);
    EXPECT_EQ(r.afterLoad.score, r.atSave.score);
    EXPECT_EQ(r.afterLoad.result, r.atSave.result);
    // The player steers whom he steered at the save, though the mission's
    // load puts him on the leader as its start does; the units the
    // mission's start-up touches are as saved once play goes on.
    EXPECT_EQ(r.afterLoad.steered, r.atSave.steered);
    EXPECT_EQ(r.afterLoad.units, freed ? WithTheFreedPrisonerOnTheSquadsSide(r.atSave.units, true) : r.atSave.units);
    // Their health as saved, and what was pending at the save healed in at
    // its rate from the restored game time on, no faster.
    ASSERT_EQ(r.afterLoad.health.size(), r.atSave.health.size());
    ASSERT_GE(r.afterLoad.time, r.atSave.time);
    const float healing = kHealingPerMs * static_cast<float>(r.afterLoad.time - r.atSave.time);
    for (std::size_t u = 0; u < r.atSave.health.size(); ++u) {
      const Health& saved = r.atSave.health[u];
      const float healed = std::min(saved.pending, healing);
      EXPECT_NEAR(r.afterLoad.health[u].now, saved.now + healed, 0.05f) << "unit " << kWatchedUnits[u];
      EXPECT_NEAR(r.afterLoad.health[u].pending, saved.pending - healed, 0.05f) << "unit " << kWatchedUnits[u];
    }
  }
  // Saved after the cell door, the freed prisoner was on his way to the pier
  // off the squad's side; he came back on it and still walked on to the pier.
  ASSERT_TRUE(PrisonerFreed(g_run.results[1].atSave.missionState));
  EXPECT_NE(g_run.results[1].atSave.units.find(std::to_string(kPrisoner) + " side 2 "), std::string::npos);
  EXPECT_NE(g_run.results[1].afterLoad.units.find(std::to_string(kPrisoner) + " side 0 "), std::string::npos);
  // Aboard the boat the player had passed from the leader to a member ashore.
  EXPECT_EQ(g_run.results[0].atSave.steered, kLeader);
  EXPECT_NE(g_run.results[kRowCount - 1].atSave.steered, kLeader);
  // Each row's stage, in the play's order, and the stage the play reached
  // next from the loaded game.
  const std::vector<std::string> stages = {"in play",   "key taken",        "items taken", "door open",
                                           "prisoner at the pier", "dump destroyed", "boat at the pier", "won"};
  EXPECT_EQ(g_watch.steps, stages);
  const std::size_t savedAfter[] = {3, 4, 5, 7, 7};
  for (int i = 0; i < kRowCount; ++i) EXPECT_EQ(g_run.results[i].stepsAtSave, savedAfter[i]) << kRows[i].name;
  // The objectives and score at each stage are the won run's: each
  // objective completed after a load.
  const std::vector<std::string> bits = {"11 11 11 3", "11 11 11 3", "11 7 11 3",  "7 7 11 3",
                                         "7 7 11 3",   "7 7 11 3",   "7 7 7 11",   "7 7 7 11"};
  const std::vector<std::uint32_t> scores = {0, 0, 0, 10, 10, 10, 20, 75};
  ASSERT_EQ(g_watch.objectiveBits.size(), bits.size());
  for (std::size_t i = 0; i < bits.size(); ++i) {
    EXPECT_EQ(g_watch.objectiveBits[i], bits[i]) << "at " << stages[i];
    EXPECT_EQ(g_watch.scores[i], scores[i]) << "at " << stages[i];
  }
  // After the loads: the key carried opens the cell door, the charge
  // planted before the save goes off, the squad boarded by the keys wins.
  EXPECT_EQ(g_watch.contextWithKey, 14) << "before the door with its key: unlock";
  EXPECT_TRUE(g_watch.lockEntryAtDoor) << "the restore keeps the key's lock entry";
  EXPECT_EQ(g_watch.contextsAtBoat, std::vector<int>(4, 7));
  EXPECT_EQ(g_watch.wonResult, 2);
  EXPECT_EQ(g_watch.wonScore, 75u);
  EXPECT_EQ(FirstIndexOf(17, -1), -1) << "won by the mission's own end check";
  std::printf("%s\n", trace.c_str());
}

}  // namespace
