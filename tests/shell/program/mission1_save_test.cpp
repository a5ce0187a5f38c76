// Mission1 saved in play and loaded back through the whole program,
// headless: the road of the road test into play, the key and both pieces of
// intelligence taken (two objectives' steps), then the game saved as the
// save screen saves it; the squad moved and hurt; the saved game loaded as
// the load screen loads it and the level changed to it.  The restored
// mission has the same soldiers where they were with what they carried, the
// same objectives with their status, texts and score, the plug-in told of
// the restore (event 82) on screen 14, and it plays on: the key it carries
// still opens the cell door, turned as a player turns it (the leader before
// the door, the action key).  Every world object's saved fields, dumped
// at the save and again when the restore tells the mission (event 82,
// before the world moves on), are equal line by line.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "control/keymap/lock_table.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screens/mission_record_link.h"
#include "menus/screens/saved_games_link.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "shell/frame/run_frame.h"
#include "shell/game/game.h"
#include "shell/level/mission_event_observer.h"
#include "shell/level/mission_plugin.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_objective.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/mission_ends_fixture.h"
#include "shell/program/saved_world_dump_fixture.h"
#include "platform/win32/event_injection.h"
#include "shell/program/shell_state.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_objects.h"
#include "units/soldier/grunt.h"
#include "world/effects/explosions.h"
#include "world/engine.h"

namespace {

constexpr std::int32_t kLeader = 0;
constexpr std::int32_t kKey = 70;
constexpr std::int32_t kCellDoor = 37;
const std::int32_t kSquad[] = {0, 1, 5, 7};

// One soldier as the saved game should give it back.
struct SoldierState {
  std::int32_t id = -1;
  CVector3 position{};
  float health = 0.0f;
  std::vector<std::int32_t> inventory;
  std::int32_t hand = -1;
  bool operator==(const SoldierState& o) const {
    return id == o.id && std::fabs(position.x - o.position.x) < 0.5f && std::fabs(position.z - o.position.z) < 0.5f &&
           health == o.health && inventory == o.inventory && hand == o.hand;
  }
};

struct MissionState {
  std::vector<SoldierState> squad;
  std::string objectives;  // status bits and text ids, in order
  std::uint32_t score = 0;
  std::int32_t result = -1;
};

struct SaveWatch {
  int stage = 0;
  int stageFrame = 0;
  std::vector<std::string> steps;
  std::vector<std::uint32_t> events;
  std::vector<std::int32_t> taken;  // items reported taken (event 3) by the leader
  MissionState atSave, afterLoad;
  bool saved = false, loaded = false, restoredOn14 = false, doorOpened = false;
  // Before the cell door after the load: the restored lock entry and the
  // player's context action there (14: unlock with the key carried).
  bool lockEntryAfterLoad = false;
  int contextAtDoor = -1;
  std::uint32_t eventsAtLoad = 0;
  std::string worldAtSave, worldAtRestore;
};
SaveWatch g_save;

void Observe(std::uint32_t code, const std::int32_t* block, int words) {
  g_save.events.push_back(code);
  // The restore tells the mission once the whole world is read back.
  if (code == 82 && g_save.loaded && g_save.worldAtRestore.empty()) g_save.worldAtRestore = SavedWorldDump();
  if (code == 3 && block != nullptr && words > 1 && block[0] == kLeader) g_save.taken.push_back(block[1]);
  if (code == 21 && block != nullptr && words > 1 && block[0] == kCellDoor && block[1] == 2) g_save.doorOpened = true;
}

bool InPlay() {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  return ScreenId == SCREEN_IN_GAME && !IsGamePaused() && !ScriptCutsceneRunning() && p != nullptr &&
         p->Soldier != nullptr && MissionPluginBound();
}

bool Taken(std::int32_t item) {
  for (std::int32_t id : g_save.taken)
    if (id == item) return true;
  return false;
}

void PutSoldier(std::int32_t id, const CVector3& at, float offset) {
  if (CHLOGrunt* s = ScriptFindSoldier(id)) s->PlaceAt(CVector3{at.x + offset, at.y, at.z}, 0.0f, CVector3{}, 0, 0);
}

bool TakeItem(std::int32_t soldier, std::int32_t item) {
  CHLO* i = ScriptFindObject(item);
  if (i == nullptr) return false;
  PutSoldier(soldier, i->GetPosition(), 40.0f);
  return PickUpFromWorld(ScriptFindSoldier(soldier), i);
}

MissionState Capture() {
  MissionState m;
  for (std::int32_t id : kSquad) {
    SoldierState s;
    s.id = id;
    if (CHLOGrunt* g = ScriptFindSoldier(id)) {
      s.position = g->GetPosition();
      s.health = g->health;
      s.inventory = CarriedItemIds(g);
      s.hand = ItemInHandId(g);
    }
    m.squad.push_back(s);
  }
  if (g_Mission != nullptr) {
    for (MissionObjective* o = g_Mission->FirstObjective(); o != nullptr; o = o->Next)
      m.objectives += std::to_string(o->Number()) + ":" + std::to_string(o->Status()) + " ";
    for (int t = 0; t < kMissionTexts; ++t) m.objectives += "t" + std::to_string(g_Mission->GetTextId(t)) + " ";
    m.score = g_Mission->Score;
    m.result = g_Mission->MissionResult;
  }
  return m;
}

void Step(const char* name) {
  g_save.steps.push_back(name);
  ++g_save.stage;
  g_save.stageFrame = 0;
}

void SaveRun(int) {
  SaveWatch& w = g_save;
  ++w.stageFrame;
  switch (w.stage) {
    case 0:
      if (InPlay()) Step("in play");
      break;
    case 1:  // the key, then the intelligence at the tower
      if (w.stageFrame == 10) TakeItem(kLeader, kKey);
      if (w.stageFrame == 15) TakeItem(kLeader, 71);
      if (w.stageFrame == 20) TakeItem(kLeader, 72);
      if (Taken(kKey) && Taken(71) && Taken(72) && w.stageFrame > 25) Step("items taken");
      break;
    case 2:  // saved as the save screen saves
      w.atSave = Capture();
      w.worldAtSave = SavedWorldDump();
      w.saved = SaveGameToFile("Mission1 mid", 0);
      Step("saved");
      break;
    case 3:  // the world moves on: the squad elsewhere and hurt
      if (w.stageFrame == 5) {
        for (std::int32_t id : kSquad) {
          PutSoldier(id, CVector3{0.0f, 0.0f, 0.0f}, 100.0f * static_cast<float>(id));
          if (CHLOGrunt* s = ScriptFindSoldier(id)) s->health *= 0.5f;
        }
      }
      if (w.stageFrame == 10) {
        // Loaded as the load screen loads; its level change follows.
        w.eventsAtLoad = static_cast<std::uint32_t>(w.events.size());
        w.loaded = LoadGameFromFile("Mission1 mid.sav");
        if (w.loaded && MissionRecordLevelName() != nullptr) {
          std::snprintf(LevelName, kLevelNameSize, "%s", MissionRecordLevelName());
          FrameMode = FRAME_LEVEL_CHANGE;
        }
        Step("loaded");
      }
      break;
    case 4:  // the restore ends on screen 14
      if (g_Game != nullptr && g_Game->RestorePending == 0 && w.stageFrame > 2 && ScreenId == SCREEN_IN_GAME &&
          MissionPluginBound()) {
        w.restoredOn14 = true;
        w.afterLoad = Capture();
        Step("restored");
      }
      break;
    case 5:  // plays on: the leader walks up to the cell door and turns the key he carries with the action key
      if (w.stageFrame == 5) {
        PutBeforeDoor(ScriptFindSoldier(kLeader), ScriptFindObject(kCellDoor));
        w.lockEntryAfterLoad = g_LockTable.IsKeyFor(kKey, kCellDoor);
      }
      if (w.stageFrame == 9) {
        CLocalPlayer* p = g_LocalPlayers.Get(0);
        w.contextAtDoor = p != nullptr ? p->contextAction : -1;
      }
      if (w.stageFrame == 10) Win32InjectKey(MainWindow, "E", true);
      if (w.stageFrame == 13) Win32InjectKey(MainWindow, "E", false);
      if (w.doorOpened) Step("door open");
      break;
    default:
      break;
  }
}

class Mission1Save : public GameStart {
 protected:
  static std::string Taps(std::initializer_list<std::pair<int, const char*>> taps) {
    std::string script;
    for (const auto& [frame, key] : taps)
      script += std::to_string(frame) + " keydown " + key + "\n" + std::to_string(frame + 2) + " keyup " + key + "\n";
    return script;
  }
};

std::string Describe(const MissionState& m) {
  std::string t = "objectives " + m.objectives + " score " + std::to_string(m.score) + "\n";
  for (const SoldierState& s : m.squad) {
    t += "  soldier " + std::to_string(s.id) + " at " + std::to_string(s.position.x) + "," +
         std::to_string(s.position.z) + " health " + std::to_string(s.health) + " hand " + std::to_string(s.hand) +
         " items";
    for (std::int32_t i : s.inventory) t += " " + std::to_string(i);
    t += "\n";
  }
  return t;
}

TEST_F(Mission1Save, SavedInPlayAndLoadedTheMissionGoesOnWithTheSameSquadAndObjectives) {
  g_save = SaveWatch{};
  const std::string script =
      Taps({{30, "Return"}, {90, "Return"}, {150, "Return"}, {210, "Return"}, {400, "space"}, {500, "Return"},
            {560, "space"}});
  SetMissionEventObserver(&Observe);
  SetEveryFrameHook(&SaveRun);
  RunScripted("-f -d", script, 1300, 33, nullptr, HALBERD_PROGRAM_DIR);
  SetEveryFrameHook(nullptr);
  SetMissionEventObserver(nullptr);

  std::string steps;
  for (const std::string& s : g_save.steps) steps += " [" + s + "]";
  SCOPED_TRACE("stages:" + steps + "\nat save: " + Describe(g_save.atSave) + "after load: " + Describe(g_save.afterLoad));
  ASSERT_TRUE(g_save.saved);
  ASSERT_TRUE(g_save.loaded);
  ASSERT_TRUE(g_save.restoredOn14);
  // The restore told the mission (event 82) after the load.
  bool restoredEvent = false;
  for (std::size_t i = g_save.eventsAtLoad; i < g_save.events.size(); ++i)
    restoredEvent = restoredEvent || g_save.events[i] == 82;
  EXPECT_TRUE(restoredEvent);
  // The whole world as saved, object by object.
  ASSERT_FALSE(g_save.worldAtSave.empty());
  EXPECT_EQ(SavedWorldDumpDifferences(g_save.worldAtSave, g_save.worldAtRestore), "");
  // Two objectives' steps were reached before the save: the restore keeps
  // them, with their texts and the score.
  EXPECT_EQ(g_save.afterLoad.objectives, g_save.atSave.objectives);
  EXPECT_NE(g_save.atSave.objectives.find(":11 "), std::string::npos) << "the intelligence objective done";
  EXPECT_EQ(g_save.afterLoad.score, g_save.atSave.score);
  EXPECT_EQ(g_save.afterLoad.result, g_save.atSave.result);
  EXPECT_EQ(g_save.afterLoad.squad, g_save.atSave.squad);
  // The leader still carries the key and both pieces of intelligence.
  const std::vector<std::int32_t>& leaderItems = g_save.afterLoad.squad[0].inventory;
  for (std::int32_t item : {kKey, 71, 72})
    EXPECT_NE(std::find(leaderItems.begin(), leaderItems.end(), item), leaderItems.end()) << item;
  EXPECT_TRUE(g_save.lockEntryAfterLoad) << "the restore keeps the key's lock entry";
  EXPECT_EQ(g_save.contextAtDoor, 14) << "before the door with its key: unlock";
  EXPECT_TRUE(g_save.doorOpened) << "the restored mission plays on";
  std::printf("stages:%s\nsaved and restored: %s", steps.c_str(), Describe(g_save.afterLoad).c_str());
}

}  // namespace
