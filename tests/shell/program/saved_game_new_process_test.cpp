// A game saved by one run of the program and loaded by another, headless on
// the units demo's mission ("-d UnitsDemo.dll") on the script's clock.  This
// test program plays the mission (the cut-scene skipped with the skip key),
// dumps every world object's saved fields, the plug-in's state, the
// objectives and the score, and saves as the save screen saves.  Then a new
// process (this test program run again on the loading test alone, told the
// save, the row and a folder for its findings by the environment) starts at
// the front end, loads the save as the load screen loads it, and the level
// change restores it; it dumps the same at the restore (event 82) and a few
// frames into play, builds the saved state again at the restore, plays on
// and completes the objective left (the engineer's charge against the
// ammunition dump, or the sniper put in the tower yard): the mission is won.
// The saving test compares what the two processes found.
//
// The rows: saved soon after the dump is brought down, at 33 ms frames; and
// a minute of game time at 100 ms frames (600 frames instead of 1800: the
// clock takes up to 500 ms a frame, and what is compared is the world at the
// save against the world the load gave back, whatever the frames were), in
// which the squad's own walk reaches the tower yard, the alerted guards, the
// jeep and the reinforcement fight a squad that takes no damage, a guard is
// killed, the field's gate is opened, the heavy-weapons soldier drops an item
// and the sniper picks up the rifle lying on the crate, a strike is called
// with the pistol lying by the step (its shots still falling at the save) and
// a charge is left armed on the ground; the loaded game plays on for half a
// minute (the strike's last shots fall) before the dump is brought down.
// halberd: own compile unit
#include <gtest/gtest.h>

#include "shell/program/read_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/effects/hud_message.h"
#include "menus/screen_2d.h"
#include "menus/screens/mission_record_link.h"
#include "menus/screens/saved_games_link.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/game/game.h"
#include "shell/game/save_header.h"
#include "shell/level/level_cycle.h"
#include "shell/level/mission_event_observer.h"
#include "shell/level/mission_plugin.h"
#include "shell/mission/mission.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/main_window.h"
#include "shell/program/mission_ends_fixture.h"
#include "shell/program/saved_world_dump_fixture.h"
#include "shell/program/shell_state.h"
#include "shell/program/units_demo_fixture.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_objects.h"
#include "shell/script/script_unit_items.h"
#include "units/door/door.h"
#include "units/items/strike_list.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "foundation/time/timer.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kLeader = 100;
constexpr std::int32_t kSniper = 101;
constexpr std::int32_t kHeavy = 102;
constexpr std::int32_t kEngineer = 103;
constexpr std::int32_t kGuard = 124;
constexpr std::int32_t kLyingRifle = 200;
constexpr std::int32_t kLyingPistol = 201;
constexpr std::int32_t kDump = 705;
constexpr std::int32_t kGate = 712;
// The strike is called this long before the save: its first shot falls 8 s
// after the call, then one every 449 ms, so some of its eight shots have
// fallen at the save and the rest fall after the load.
constexpr unsigned kStrikeBeforeSaveMs = 9500;
// Where it falls: the field's far east corner, away from everyone.
constexpr float kStrikeX = 3000.0f, kStrikeZ = -2500.0f;
const char* const kTowerMessage = "Objective complete: the squad has reached the tower.";
const char* const kDumpMessage = "Objective complete: the ammunition dump is destroyed.";

constexpr const char* kSaveVariable = "HALBERD_NEW_PROCESS_SAVE";
constexpr const char* kRowVariable = "HALBERD_NEW_PROCESS_ROW";
constexpr const char* kOutVariable = "HALBERD_NEW_PROCESS_OUT";
constexpr const char* kChargeVariable = "HALBERD_NEW_PROCESS_CHARGE";  // the id of the charge left armed

struct PlayRow {
  const char* name;
  const char* file;      // the saved game's file name
  unsigned frameMs;      // the script's fixed frame time, in both processes
  unsigned playMs;       // game time played after the cut-scene before the save
  bool dumpFirst;        // the dump brought down before the save (else after the load)
  bool fight;            // the squad takes no damage (the cheat), a guard is killed, the
                         // gate opened, an item dropped and one picked up, a strike called
                         // and a charge left armed before the save
  unsigned playOnMs;     // game time the loaded game plays before the sniper goes
  int savingFrames;      // frame limits of the two runs
  int loadingFrames;
  const char* savedObjectives;  // the objectives' status bits at the save (tower, dump)
  const char* lastMessage;      // the objective the loaded game completes
};

const PlayRow kRows[] = {
    {"saved once the dump is down", "DumpDown.sav", 33, 0, true, false, 0, 500, 600, "11 7", kTowerMessage},
    // The squad's own walk reaches the tower yard within the minute, which
    // alerts the guards and sends the jeep off: the dump is left for after
    // the load.
    {"saved after a minute of play", "AMinute.sav", 100, 60000, false, true, 30000, 800, 700, "7 11",
     kDumpMessage},
};

// What is compared of the game besides the world's objects.
std::string GameLines() {
  std::string t;
  if (MissionPluginBound() && MissionCallbacks->Save != nullptr && MissionCallbacks->GetStateSize != nullptr) {
    std::vector<std::uint8_t> state(MissionCallbacks->GetStateSize(), 0);
    MissionCallbacks->Save(state.data());
    t += "plug-in state";
    char hex[4];
    for (std::uint8_t b : state) {
      std::snprintf(hex, sizeof hex, " %02x", b);
      t += hex;
    }
    t += "\n";
  }
  if (g_Mission != nullptr) {
    t += "objectives " + ObjectiveStatusBits() + " texts";
    for (int i = 0; i < kMissionTexts; ++i) t += " " + std::to_string(g_Mission->GetTextId(i));
    t += "\nscore " + std::to_string(g_Mission->Score) + " result " + std::to_string(g_Mission->MissionResult) + "\n";
  }
  CLocalPlayer* p = g_LocalPlayers.Count() > 0 ? g_LocalPlayers.Get(0) : nullptr;
  t += "steered " + std::to_string(p != nullptr && p->Soldier != nullptr ? p->Soldier->Id : -1) + "\n";
  return t;
}

// The strike list's running records, field by field (a world dump's tail).
std::string StrikeLines() {
  std::string t;
  for (int i = 0; g_StrikeList != nullptr && i < StrikeList::kRecords; ++i) {
    const StrikeRecord& r = g_StrikeList->Record(i);
    if (r.active == 0) continue;
    char line[160];
    std::snprintf(line, sizeof line, "strike %d weapon %d shots %u aim %.1f %.1f %.1f\n", i, r.weapon, r.shotsFired,
                  r.aimPoint.x, r.aimPoint.y, r.aimPoint.z);
    t += line;
  }
  return t;
}

bool DumpDown() { return ObjectiveStatusBits() == "11 7" || ObjectiveStatusBits() == "7 7"; }

void PutSoldier(std::int32_t id, const CVector3& at) {
  if (CHLOGrunt* s = ScriptFindSoldier(id)) s->PlaceAt(at, 0.0f, CVector3{}, 0, 0);
}

// The engineer put beside the dump's east wall plants his charge there on a
// one-second timer and is put well away once it is armed; called each frame
// with the frames since the step began.  `failed` says what failed.
struct DumpCharge {
  CVector3 at{};
  CHLO* charge = nullptr;
  bool away = false;
  std::string failed;
  void Step(int frame) {
    if (frame == 5) {
      CHLO* dump = ScriptFindObject(kDump);
      if (dump == nullptr) {
        failed = "no dump";
        return;
      }
      at = dump->GetPosition();
      at.x += 450.0f;
      PutSoldier(kEngineer, at);
    }
    if (frame == 10) {
      charge = FirstChargeOf(ScriptFindSoldier(kEngineer));
      failed = PlantTimedCharge(ScriptFindSoldier(kEngineer), at, 1000);
    }
    if (frame > 10 && !away && charge != nullptr && ChargeIsArmed(charge)) {
      PutSoldier(kEngineer, CVector3{300.0f, 0.0f, -1000.0f});
      away = true;
    }
  }
};

bool InPlay() {
  return ScreenId == SCREEN_IN_GAME && LevelRunning() && MissionPluginBound() && !ScriptCutsceneRunning();
}

std::uint32_t GameTime() { return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0; }

// --- The saving run -------------------------------------------------------

struct SavingRun {
  const PlayRow* row = nullptr;
  CutsceneSkip skip;
  int stage = 0, stageFrame = 0;
  std::uint32_t playFrom = 0;  // game time when the play began
  DumpCharge dump;
  std::int32_t armedCharge = -1;
  std::int32_t dropped = -1;   // the item the heavy-weapons soldier dropped
  bool pickedUp = false;       // the sniper took the rifle
  bool strikeCalled = false;
  std::uint32_t playedMs = 0;  // game time played at the save
  bool saved = false;
  std::string world, game, notes;
};
SavingRun g_saving;

// What the saving run stood at when its frames ran out.
void SavingLastFrame() {
  g_saving.notes += " [the frames ran out on screen " + std::to_string(ScreenId) + ", result " +
                    std::to_string(CurrentMissionResult()) + ", game clock " +
                    (g_GameClock != nullptr && g_GameClock->IsRunning() ? "running" : "stopped") + "]";
}

void Next(int* stage, int* stageFrame) {
  ++*stage;
  *stageFrame = 0;
}

void SavingFrame(int frame) {
  SavingRun& w = g_saving;
  ++w.stageFrame;
  w.skip.Step(frame);
  switch (w.stage) {
    case 0:  // the cut-scene skipped, the play begun
      if (w.skip.Over() && InPlay() && w.stageFrame > 2) {
        w.playFrom = GameTime();
        Next(&w.stage, &w.stageFrame);
      }
      if (frame > 200 && w.stage == 0) {
        w.notes += " [play never began]";
        QuitGame();
        w.stage = 9;
      }
      break;
    case 1:  // the dump brought down (or left for later)
      if (!w.row->dumpFirst) {
        Next(&w.stage, &w.stageFrame);
        break;
      }
      w.dump.Step(w.stageFrame);
      if (!w.dump.failed.empty() || w.stageFrame > 300) {
        w.notes += " [the dump did not come down: " + w.dump.failed + "]";
        QuitGame();
        w.stage = 9;
      } else if (DumpDown()) {
        Next(&w.stage, &w.stageFrame);
      }
      break;
    case 2:  // played on to the row's time, then saved
      w.playedMs = GameTime() - w.playFrom;
      // The guards the squad's walk alerts fight it, and lose.
      if (w.row->fight && w.stageFrame == 1) SetPlayerDamage(0);
      if (w.row->fight && w.stageFrame == 3) {
        if (CHLOGrunt* guard = ScriptFindSoldier(kGuard))
          guard->ApplyDamage(0.0f, 0, 10000, 0, ScriptFindObject(kLeader), nullptr);
        else
          w.notes += " [no guard]";
      }
      if (w.row->fight && w.stageFrame == 5) {
        if (CHLODoor* gate = FindDoorById(kGate))
          gate->SetState(0);
        else
          w.notes += " [no gate]";
      }
      if (w.row->fight && w.stageFrame == 6) {
        w.dropped = DropCarriedItem(ScriptFindSoldier(kHeavy));
        w.pickedUp = PickUpLyingItem(ScriptFindSoldier(kSniper), kLyingRifle);
        if (w.dropped < 0) w.notes += " [nothing dropped]";
        if (!w.pickedUp) w.notes += " [the rifle was not picked up]";
      }
      if (w.row->fight && !w.strikeCalled && w.playedMs + kStrikeBeforeSaveMs >= w.row->playMs) {
        w.strikeCalled = true;
        if (CallStrike(ScriptFindObject(kLyingPistol), CVector3{kStrikeX, 0.0f, kStrikeZ}, ScriptFindObject(kLeader)) < 0)
          w.notes += " [no strike]";
      }
      if (w.stageFrame < 10 || w.playedMs < w.row->playMs) break;
      if (w.row->fight && w.armedCharge < 0) {
        // Left on the ground far from the squad and the dump, to go off
        // after the load.
        w.armedCharge = PlaceArmedCharge(CVector3{-2000.0f, 0.0f, -2000.0f});
        if (w.armedCharge < 0) w.notes += " [no charge armed]";
        break;
      }
      if (w.row->fight) {
        // What the minute did is still there to be saved.
        CHLODoor* gate = FindDoorById(kGate);
        if (gate == nullptr || !gate->IsOpen()) w.notes += " [the gate is not open at the save]";
        if (ItemHolderId(w.dropped) != -1) w.notes += " [the dropped item does not lie at the save]";
        if (ItemHolderId(kLyingRifle) != kSniper) w.notes += " [the sniper lost the rifle]";
      }
      w.world = SavedWorldDump() + StrikeLines();
      w.game = GameLines();
      w.saved = SaveGameToFile(w.row->file, 0);
      QuitGame();
      Next(&w.stage, &w.stageFrame);
      break;
    default:
      break;
  }
}

// --- The loading run (the new process) ------------------------------------

struct LoadingRun {
  const PlayRow* row = nullptr;
  int stage = 0, stageFrame = 0;
  bool read = false, restoredEvent = false;
  std::string worldAtRestore, worldInPlay, game;
  std::vector<std::uint8_t> rebuilt;  // the game's state built again at the restore
  bool chargeArmedAtRestore = false;
  std::int32_t chargeId = -1;
  bool strikeAtRestore = false, strikeAtEnd = false;
  std::uint32_t playFrom = 0;
  DumpCharge dump;
  int result = 0;
  std::vector<std::string> messages;  // the message line's texts after the load
  std::string notes;
};
LoadingRun g_loading;

void LoadingEvent(std::uint32_t code, const std::int32_t*, int) {
  LoadingRun& w = g_loading;
  if (code != 82 || !w.read || w.restoredEvent) return;
  // The restore tells the mission once the whole world is read back.
  w.restoredEvent = true;
  w.worldAtRestore = SavedWorldDump() + StrikeLines();
  w.chargeArmedAtRestore = w.chargeId >= 0 && ChargeArmed(w.chargeId);
  w.strikeAtRestore = g_StrikeList != nullptr && g_StrikeList->AnyActive();
  if (g_Game != nullptr && g_Game->Build()) w.rebuilt = g_Game->Buffer();
}

void LoadingFrame(int) {
  LoadingRun& w = g_loading;
  ++w.stageFrame;
  if (w.read && g_Screen2D != nullptr && g_Screen2D->Message.On &&
      (w.messages.empty() || w.messages.back() != g_Screen2D->Message.Text))
    w.messages.push_back(g_Screen2D->Message.Text);
  switch (w.stage) {
    case 0:  // the front end up: the save loaded as the load screen loads it
      if (ScreenId != SCREEN_FRONT_END || !LevelRunning() || w.stageFrame < 10) break;
      w.read = LoadGameFromFile(w.row->file);
      if (w.read && MissionRecordLevelName() != nullptr) {
        std::snprintf(LevelName, kLevelNameSize, "%s", MissionRecordLevelName());
        FrameMode = FRAME_LEVEL_CHANGE;
        Next(&w.stage, &w.stageFrame);
      } else {
        w.notes += " [the save was not read]";
        QuitGame();
        w.stage = 9;
      }
      break;
    case 1:  // restored and back in play
      if (w.restoredEvent && g_Game != nullptr && g_Game->RestorePending == 0 && InPlay()) Next(&w.stage, &w.stageFrame);
      if (w.stageFrame > 300) {
        w.notes += " [the level change did not restore the game]";
        QuitGame();
        w.stage = 9;
      }
      break;
    case 2:  // a few frames into play: what the mission's start could have undone
      if (w.stageFrame == 5) {
        w.worldInPlay = SavedWorldDump();
        w.game = GameLines();
        w.playFrom = GameTime();
        Next(&w.stage, &w.stageFrame);
      }
      break;
    case 3:  // played on, then the objective left done: the dump, or the sniper in the tower yard
      if (GameTime() - w.playFrom < w.row->playOnMs) {
        w.stageFrame = 0;
        break;
      }
      if (!DumpDown()) {
        w.dump.Step(w.stageFrame);
        if (!w.dump.failed.empty() || w.stageFrame > 300) {
          w.notes += " [the dump did not come down: " + w.dump.failed + "]";
          Next(&w.stage, &w.stageFrame);
        }
        break;
      }
      if (ObjectiveStatusBits() != "7 7") PutSoldier(kSniper, CVector3{0.0f, 0.0f, 1000.0f});
      Next(&w.stage, &w.stageFrame);
      break;
    case 4:  // the mission's answer
      if (CurrentMissionResult() != 0 || w.stageFrame > 150) {
        w.result = CurrentMissionResult();
        w.strikeAtEnd = g_StrikeList != nullptr && g_StrikeList->AnyActive();
        Next(&w.stage, &w.stageFrame);
      }
      break;
    case 5:
      if (w.stageFrame == 5) QuitGame();
      break;
    default:
      break;
  }
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// What the loading run found, in its own files: the world at the restore and
// in play, the game lines, and the end.
struct Findings {
  std::string worldAtRestore, worldInPlay, game, end;
};

const char* const kFindingFiles[] = {"restore.txt", "inplay.txt", "game.txt", "end.txt"};
const char* const kRebuiltFile = "rebuilt.sav";

// The parts of two saved games that differ, by the first's layout: the
// header, the mission record, the plug-in's state with the script block, the
// instance states and the world library's sections.  The object records are
// left to the world dump, field by field: built again at the restore they
// differ in ways that are no state of the game (the order of objects within
// a kind, the ground instance's place before the level's first frame has
// placed its instances, instance flag bits the play sets and clears).
std::string SectionsThatDiffer(const std::string& a, const std::string& b) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(a.data());
  SaveHeader h;
  SaveLayout l;
  std::string why;
  if (!CheckSaveBuffer(data, a.size(), &h, &l, &why)) return "the first is refused: " + why;
  if (b.size() != a.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  const struct {
    const char* name;
    std::size_t from, to;
  } sections[] = {{"header", 0, kSaveHeaderSize},
                  {"mission record", kSaveHeaderSize, kSaveObjectSectionOffset},
                  {"plug-in state and script block", kSaveObjectSectionOffset, l.objects},
                  {"instance states", l.instances, l.world},
                  {"world sections", l.world, a.size()}};
  std::string out;
  for (const auto& s : sections) {
    if (s.from > s.to || s.to > a.size()) return std::string("bad layout at ") + s.name;
    for (std::size_t i = s.from; i < s.to; ++i)
      if (a[i] != b[i]) {
        out += std::string(s.name) + " from byte " + std::to_string(i - s.from) + "; ";
        break;
      }
  }
  return out;
}

// A soldier killed in a vehicle's seat stays out of play in it: his line.
bool IsDeadCrewLine(const std::string& line) {
  return line.find(" kind 1 ") != std::string::npos && line.find(" active 0 ") != std::string::npos &&
         line.find(" vehicle ") != std::string::npos && line.find(" vehicle -1 ") == std::string::npos;
}

// The text of a line from " <field> " up to the next field named `next`
// (empty when either is missing).
std::string FieldText(const std::string& line, const char* field, const char* next) {
  const std::size_t from = line.find(std::string(" ") + field + " ");
  const std::size_t to = from == std::string::npos ? from : line.find(std::string(" ") + next + " ", from + 1);
  return to == std::string::npos ? std::string() : line.substr(from, to - from);
}

// The line of the object of that id in a dump ("obj <id> ..."), or empty.
std::string ObjectLine(const std::string& dump, const std::string& id) {
  std::string line;
  for (std::istringstream in(dump); std::getline(in, line);)
    if (line.rfind("obj " + id + " ", 0) == 0) return line;
  return "";
}

// A living soldier seated in a vehicle that rolled on or turned between the
// restore and the dump a few frames into play (a tank pivoting where it
// stands turns its seats round its middle): his place there is the
// vehicle's new one, and what he met on the way is play, not the restore.
bool IsCrewOfAMovingVehicle(const std::string& line, const std::string& atRestore, const std::string& inPlay) {
  if (line.find(" kind 1 ") == std::string::npos || line.find(" active 1 ") == std::string::npos) return false;
  std::string vehicle = FieldText(line, "vehicle", "hand");
  if (vehicle.empty() || vehicle == " vehicle -1") return false;
  vehicle = vehicle.substr(std::string(" vehicle ").size());
  // Its place and its facing.
  const std::string before = FieldText(ObjectLine(atRestore, vehicle), "pos", "health");
  return !before.empty() && before != FieldText(ObjectLine(inPlay, vehicle), "pos", "health");
}

// The crewmen whose line is the restore's: the dead (no frame of his own
// places a dead crewman) and those of a vehicle that rolled on or turned.
bool IsCrewAtTheRestore(const std::string& restoredLine, const std::string& atRestore, const std::string& inPlay) {
  return IsDeadCrewLine(restoredLine) || IsCrewOfAMovingVehicle(restoredLine, atRestore, inPlay);
}

// The dump with those crewmen's lines as the restore left them.
std::string WithCrewsAtTheRestore(const std::string& dump, const std::string& atRestore, const std::string& inPlay) {
  std::vector<std::string> restored;
  std::string line, out;
  for (std::istringstream in(atRestore); std::getline(in, line);) restored.push_back(line);
  std::size_t i = 0;
  for (std::istringstream in(dump); std::getline(in, line); ++i)
    out += (i < restored.size() && IsCrewAtTheRestore(restored[i], atRestore, inPlay) ? restored[i] : line) + "\n";
  return out;
}

// A world dump with the facing of those crewmen left out: the restore puts
// them on their seats' place, but their facing is that of the seat before
// the first frame recomposes it; all else of the line is compared.
std::string WithoutFacingOfCrewsAtTheRestore(const std::string& dump, const std::string& atRestore,
                                             const std::string& inPlay) {
  std::string out, line;
  for (std::istringstream in(dump); std::getline(in, line);) {
    const std::size_t rot = line.find(" rot "), health = line.find(" health ");
    const std::string id = line.rfind("obj ", 0) == 0 ? line.substr(4, line.find(' ', 4) - 4) : "";
    const std::string restored = id.empty() ? "" : ObjectLine(atRestore, id);
    if (!restored.empty() && IsCrewAtTheRestore(restored, atRestore, inPlay) && rot != std::string::npos &&
        health != std::string::npos && rot < health)
      line.replace(rot, health - rot, " rot (the seat's)");
    out += line + "\n";
  }
  return out;
}

class SavedGameNewProcess : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    // Nothing here reads a drawn picture (in this process or the new one):
    // only the last frame is drawn.
    SkipUnseenFrames(true);
  }
  // The row played and saved here, loaded by a new process, and the two
  // compared.
  void SaveHereAndLoadInANewProcess(std::size_t r);
};

void SavedGameNewProcess::SaveHereAndLoadInANewProcess(std::size_t r) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const PlayRow& row = kRows[r];
  SCOPED_TRACE(row.name);
  g_saving = SavingRun{};
  g_saving.row = &row;
  SetEveryFrameHook(&SavingFrame);
  RunScripted("-d UnitsDemo.dll", "", row.savingFrames, row.frameMs, &SavingLastFrame, HALBERD_PROGRAM_DIR);
  SetEveryFrameHook(nullptr);
  const SavingRun& s = g_saving;
  ASSERT_TRUE(s.saved) << "stage " << s.stage << ", " << s.playedMs << " ms played" << s.notes;
  EXPECT_EQ(s.notes, "");
  EXPECT_GE(s.playedMs, row.playMs);
  ASSERT_TRUE(fs::exists(row.file));

  // The new process, in a folder of its own.
  const fs::path out = fs::temp_directory_path() / ("new_process_" + std::to_string(r));
  fs::remove_all(out);
  fs::create_directories(out);
  const std::string command = std::string(kSaveVariable) + "='" + fs::absolute(row.file).string() + "' " +
                              kRowVariable + "=" + std::to_string(r) + " " + kChargeVariable + "=" +
                              std::to_string(s.armedCharge) + " " + kOutVariable + "='" +
                              out.string() + "' '" + self +
                              "' --gtest_also_run_disabled_tests"
                              " --gtest_filter=SavedGameNewProcess.DISABLED_LoadsTheSaveItIsGiven > '" +
                              (out / "log.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string log = ReadText(out / "log.txt");
  ASSERT_EQ(status, 0) << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
  Findings f{ReadText(out / kFindingFiles[0]), ReadText(out / kFindingFiles[1]), ReadText(out / kFindingFiles[2]),
             ReadText(out / kFindingFiles[3])};

  // Every saved object as it was, the plug-in's state, objectives, score
  // and the steered soldier.
  ASSERT_FALSE(s.world.empty());
  EXPECT_EQ(SavedWorldDumpDifferences(
                WithoutFacingOfCrewsAtTheRestore(s.world, f.worldAtRestore, f.worldInPlay),
                WithoutFacingOfCrewsAtTheRestore(
                    WithCrewsAtTheRestore(SavedWorldDumpWithSeatsSettled(s.world, f.worldAtRestore, f.worldInPlay),
                                          f.worldAtRestore, f.worldInPlay),
                    f.worldAtRestore, f.worldInPlay)),
            "");
  EXPECT_EQ(f.game, s.game);
  // The state the new process builds again at the restore is the saved one
  // (spawn points, timed callbacks by code, strikes, particles and emitters
  // among it).
  EXPECT_EQ(SectionsThatDiffer(ReadText(row.file), ReadText(out / kRebuiltFile)), "");
  EXPECT_NE(s.game.find(std::string("objectives ") + row.savedObjectives + " "), std::string::npos) << s.game;
  // The minute's door, items and strike are in the compared dump.
  if (row.fight) {
    const std::size_t gate = s.world.find("obj " + std::to_string(kGate) + " kind ");
    ASSERT_NE(gate, std::string::npos);
    EXPECT_NE(s.world.substr(gate, s.world.find('\n', gate) - gate).find(" open 1.00"), std::string::npos)
        << "the gate stands open at the save";
    EXPECT_NE(s.world.find("\nstrike "), std::string::npos) << "a strike runs at the save";
    EXPECT_EQ(s.world.find(" shots 0 aim"), std::string::npos) << "some of its shots have fallen";
  }
  // The mission went on from the save: the objective left done after the
  // load, its message, the mission won; the charge and the strike went on.
  EXPECT_EQ(f.end, std::string("result 2\nlast message ") + row.lastMessage +
                       (row.fight ? "\ncharge armed at the restore 1\nstrike running at the restore 1, at the end 0\n"
                                  : "\n"));
}

TEST_F(SavedGameNewProcess, SavedOnceTheDumpIsDownTheGameLoadsInANewProcessAndTheMissionGoesOnToTheWin) {
  SaveHereAndLoadInANewProcess(0);
}

// The fixed seed of every start, a minute of game time with a death, a gate
// opened, an item dropped and one picked up, a strike falling and an armed
// charge, saved; the new process's restore gives back every field and
// plays on for half a minute without a message box.
TEST_F(SavedGameNewProcess, AMinuteOfFixedSeedPlaySavedLoadsInANewProcessFieldByField) {
  SaveHereAndLoadInANewProcess(1);
}

// Run only by the tests above, in a process of its own.
TEST_F(SavedGameNewProcess, DISABLED_LoadsTheSaveItIsGiven) {
  const char* save = std::getenv(kSaveVariable);
  const char* rowText = std::getenv(kRowVariable);
  const char* outText = std::getenv(kOutVariable);
  ASSERT_TRUE(save != nullptr && rowText != nullptr && outText != nullptr)
      << "run by the other tests of SavedGameNewProcess";
  const long r = std::strtol(rowText, nullptr, 10);
  ASSERT_TRUE(r >= 0 && r < static_cast<long>(std::size(kRows)));
  const PlayRow& row = kRows[r];
  // The saved game where a player's saves lie: in the folder the game runs in.
  ASSERT_TRUE(fs::copy_file(save, row.file, fs::copy_options::overwrite_existing));
  g_loading = LoadingRun{};
  g_loading.row = &row;
  if (const char* charge = std::getenv(kChargeVariable)) g_loading.chargeId = std::atoi(charge);
  SetMissionEventObserver(&LoadingEvent);
  SetEveryFrameHook(&LoadingFrame);
  RunScripted("-f -d", "", row.loadingFrames, row.frameMs, nullptr, HALBERD_PROGRAM_DIR);
  SetEveryFrameHook(nullptr);
  SetMissionEventObserver(nullptr);
  const LoadingRun& w = g_loading;
  EXPECT_EQ(w.notes, "");
  EXPECT_TRUE(w.read);
  EXPECT_TRUE(w.restoredEvent);
  EXPECT_EQ(w.stage, 5);
  std::string end = "result " + std::to_string(w.result) + "\nlast message " +
                    (w.messages.empty() ? std::string("(none)") : w.messages.back()) + "\n";
  if (row.fight) {
    end += "charge armed at the restore " + std::to_string(w.chargeArmedAtRestore ? 1 : 0) + "\n";
    end += "strike running at the restore " + std::to_string(w.strikeAtRestore ? 1 : 0) + ", at the end " +
           std::to_string(w.strikeAtEnd ? 1 : 0) + "\n";
  }
  const fs::path out = outText;
  WriteText(out / kFindingFiles[0], w.worldAtRestore);
  WriteText(out / kFindingFiles[1], w.worldInPlay);
  WriteText(out / kFindingFiles[2], w.game);
  WriteText(out / kFindingFiles[3], end);
  WriteText(out / kRebuiltFile, std::string(w.rebuilt.begin(), w.rebuilt.end()));
}

}  // namespace
