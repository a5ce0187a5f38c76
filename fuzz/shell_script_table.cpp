// The game's script function table fed hostile calls over the units level.
// The input is a run of calls: a 16-bit slot number, then each argument the
// slot's prototype names, taken from the input: 32-bit words for ids,
// indices, counts and floats (any bit pattern: NaN and infinities too), a
// length byte and the text for a name (255: null), three floats for a
// vector (the pointer is always valid), a count byte and the words for an
// array (the slot's count argument is the array's length); pointers to
// records and handles are null.  Slots not built, the ones that load files
// into the level (2, 17, 460), the two whose arguments run on past their
// prototype (313, 389), the ones that leave the level for the menus
// (284, 285, 291, 292, 499) and the message screen that waits for a key
// (515) are skipped.  Nothing may crash, read outside
// what it was given or leak; the script's level tables are emptied and the
// game clock runs again after each input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/time/timer.h"
#include "fuzz_seed_file.h"
#include "game_engine_bench.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_state.h"
#include "test_support/recording_script_table.h"
#include "units/soldier/grunt.h"
#include "units/units_loader_fixture.h"
#include "units_demo.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kFirstSlot = 1;
constexpr int kLastSlot = SCRIPT_SLOT_COUNT - 1;
constexpr int kLeftOut[] = {2, 17, 284, 285, 291, 292, 313, 389, 460, 499, 515};
constexpr std::size_t kMostArray = 16;
constexpr std::size_t kMostCalls = 64;

bool Skipped(int slot) {
  if (slot < kFirstSlot || slot > kLastSlot || !IsScriptSlotBuilt(slot)) return true;
  for (int left : kLeftOut)
    if (slot == left) return true;
  return false;
}

bool IsArray(const std::string& type) { return type == "const int32_t*" || type == "const ScriptObjectListEntry*"; }

// --- reading calls --------------------------------------------------------------------------

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool More(std::size_t n) const { return at + n <= size; }
  std::uint32_t Word() {
    std::uint32_t v = 0;
    if (More(4)) std::memcpy(&v, data + at, 4);
    at += 4;
    return v;
  }
  std::uint8_t Byte() { return More(1) ? data[at++] : (at++, 0); }
};

// Storage a call's pointers point into, alive for the call.
struct CallStorage {
  std::vector<std::string> texts;
  std::vector<ScriptVec3> vectors;
  std::vector<std::int32_t> words;
  std::vector<ScriptObjectListEntry> entries;
  std::vector<ScriptObjectListGroup> groups;
  ScriptObjectList list{};
};

bool ReadCall(Reader& in, ScriptCall* call, CallStorage* store) {
  const ScriptSlotSignature& s = kScriptSlotSignatures[call->slot];
  store->texts.reserve(s.parameterCount);
  store->vectors.reserve(s.parameterCount);
  std::size_t arrayLength = 0;
  for (int i = 0; i < s.parameterCount; ++i) {
    const std::string type = s.parameters[i].type;
    const std::string name = s.parameters[i].name;
    if (type == "float") {
      const std::uint32_t bits = in.Word();
      float f;
      std::memcpy(&f, &bits, 4);
      call->Add(f);
    } else if (type == "const char*") {
      const std::uint8_t n = in.Byte();
      if (n == 255) {
        call->Add(static_cast<const char*>(nullptr));
      } else {
        std::string text;
        for (std::uint8_t k = 0; k < n && in.More(1); ++k) text.push_back(static_cast<char>(in.Byte()));
        call->AddText(text.c_str());
      }
    } else if (type == "const ScriptVec3*") {
      ScriptVec3 v;
      for (float* f : {&v.x, &v.y, &v.z}) {
        const std::uint32_t bits = in.Word();
        std::memcpy(f, &bits, 4);
      }
      store->vectors.push_back(v);
      call->Add(static_cast<const ScriptVec3*>(&store->vectors.back()));
    } else if (type == "const int32_t*") {
      arrayLength = in.Byte() % (kMostArray + 1);
      store->words.resize(arrayLength + 1);
      for (std::size_t k = 0; k < arrayLength; ++k) store->words[k] = static_cast<std::int32_t>(in.Word());
      call->Add(static_cast<const std::int32_t*>(store->words.data()));
    } else if (type == "const ScriptObjectListEntry*") {
      arrayLength = in.Byte() % (kMostArray + 1);
      store->entries.resize(arrayLength + 1);
      for (std::size_t k = 0; k < arrayLength; ++k)
        store->entries[k] = {static_cast<std::int32_t>(in.Word()), static_cast<std::int32_t>(in.Word())};
      call->Add(static_cast<const ScriptObjectListEntry*>(store->entries.data()));
    } else if (type == "const ScriptObjectList*") {
      const std::size_t groups = in.Byte() % 5;
      store->entries.clear();
      store->entries.reserve(groups * 8);
      store->groups.clear();
      for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t n = in.Byte() % 9;
        const std::size_t first = store->entries.size();
        for (std::size_t k = 0; k < n; ++k)
          store->entries.push_back({static_cast<std::int32_t>(in.Word()), static_cast<std::int32_t>(in.Byte() & 1)});
        store->groups.push_back({n > 0 ? &store->entries[first] : nullptr, static_cast<std::int32_t>(n)});
      }
      store->list = ScriptObjectList{{0, 0}, store->groups.empty() ? nullptr : store->groups.data(),
                                     static_cast<std::int32_t>(store->groups.size())};
      call->Add(static_cast<const ScriptObjectList*>(&store->list));
    } else if (!type.empty() && type.back() == '*') {
      call->Add(static_cast<void*>(nullptr));  // outputs: scratch; handles: none
    } else if (name == "count" && (i > 0 && IsArray(s.parameters[i - 1].type))) {
      call->Add(static_cast<std::int32_t>(arrayLength));
    } else {
      call->Add(static_cast<long>(static_cast<std::int32_t>(in.Word())));
    }
  }
  return in.at <= in.size;
}

// --- writing calls (the seeds) ----------------------------------------------------------------

void PutWord(std::vector<std::uint8_t>* out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

void PutFloat(std::vector<std::uint8_t>* out, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutWord(out, bits);
}

// One recorded call in the input's form; false for a call the target skips.
bool WriteCall(const ScriptCall& c, std::vector<std::uint8_t>* out) {
  if (Skipped(c.slot)) return false;
  const ScriptSlotSignature& s = kScriptSlotSignatures[c.slot];
  out->push_back(static_cast<std::uint8_t>(c.slot));
  out->push_back(static_cast<std::uint8_t>(c.slot >> 8));
  for (int i = 0; i < s.parameterCount; ++i) {
    const std::string type = s.parameters[i].type;
    if (type == "float") {
      PutFloat(out, c.Float(i));
    } else if (type == "const char*") {
      const std::string text = c.Text(i);
      if (c.Pointer(i) == nullptr || text.size() >= 255) {
        out->push_back(255);
      } else {
        out->push_back(static_cast<std::uint8_t>(text.size()));
        out->insert(out->end(), text.begin(), text.end());
      }
    } else if (type == "const ScriptVec3*") {
      const ScriptVec3 v = c.Vector(i);
      PutFloat(out, v.x);
      PutFloat(out, v.y);
      PutFloat(out, v.z);
    } else if (IsArray(type) || type == "const ScriptObjectList*") {
      out->push_back(0);  // the recorded arrays are not kept: empty ones
    } else if (!type.empty() && type.back() == '*') {
      continue;
    } else if (s.parameters[i].name == std::string("count") && i > 0 && IsArray(s.parameters[i - 1].type)) {
      continue;
    } else {
      PutWord(out, static_cast<std::uint32_t>(c.Int(i)));
    }
  }
  return true;
}

// The demo plug-in's set-up, its opening cut-scene (started, then skipped),
// frames with the squad reaching the yard, the dump blown up and the end,
// and its answer to a spawn point, against a recording table; each stage's
// calls a seed.
void WriteSeeds(const char* folder) {
  RecordingScriptTable table;
  table.SetAnswer("ObjectIsInRegion", ScriptAnswer::Int(1));
  table.SetAnswer("ObjectIsUnit", ScriptAnswer::Int(1));
  table.SetAnswer("ObjectIsDead", ScriptAnswer::Int(0));
  static SpawnPointRecord point = {1300.0f, 0.0f, -800.0f, 1, 1, 1, -1};
  table.SetAnswer("SpawnPointGet", ScriptAnswer::Pointer(&point));
  units_demo::g_Table = table.Table();
  std::vector<std::vector<ScriptCall>> stages;
  units_demo::DemoSetup();
  stages.push_back(table.Calls());
  table.ClearCalls();
  table.SetAnswer("CutsceneCheckSkip", ScriptAnswer::Int(1));
  units_demo::DemoUpdate();
  units_demo::DemoUpdate();
  stages.push_back(table.Calls());
  table.ClearCalls();
  units_demo::DemoHandleEvent(MEV_CUTSCENE_ENDED, nullptr);
  units_demo::DemoUpdate();
  units_demo::DemoUpdate();
  MissionEventWord words[MISSION_EVENT_BLOCK_WORDS] = {0};
  words[0] = units_demo::kAmmoDump;
  units_demo::DemoHandleEvent(MEV_BUILDING_DESTROYED, words);
  units_demo::DemoUpdate();
  stages.push_back(table.Calls());
  table.ClearCalls();
  words[0] = 0;
  units_demo::DemoHandleEvent(MEV_SPAWN_POINT_CHOSEN, words);
  stages.push_back(table.Calls());
  int n = 0;
  std::vector<std::uint8_t> all;
  for (const std::vector<ScriptCall>& calls : stages) {
    std::vector<std::uint8_t> bytes;
    for (const ScriptCall& c : calls) WriteCall(c, &bytes);
    all.insert(all.end(), bytes.begin(), bytes.end());
    WriteSeedFile(std::string(folder) + "/units_demo_" + std::to_string(n++), bytes);
  }
  WriteSeedFile(std::string(folder) + "/units_demo_all", all);
  // A cut-scene as a mission script runs one over the units level.
  std::vector<ScriptCall> cut;
  const auto call = [&](const char* name, auto... arguments) {
    for (int slot = 0; slot < SCRIPT_SLOT_COUNT; ++slot)
      if (std::strcmp(kScriptSlotSignatures[slot].name, name) == 0) {
        ScriptCall c(slot, name);
        (c.Add(arguments), ...);
        cut.push_back(c);
        return;
      }
  };
  static const ScriptVec3 yard = {1300.0f, 0.0f, -600.0f};
  call("LevelSnapshotObjects");
  call("CutsceneStart");
  call("LetterboxShow");
  call("PlayerControlEnable", std::int32_t{0});
  call("ScreenFadeOut", 250.0f, std::int32_t{0}, std::int32_t{0}, std::int32_t{0});
  call("UnitSetTarget", std::int32_t{120}, std::int32_t{100});
  call("GruntAddItem", std::int32_t{110}, std::int32_t{200});
  call("GruntSelectWeaponById", std::int32_t{110}, std::int32_t{200});
  call("ObjectMoveToWaypoint", std::int32_t{121}, std::int32_t{0});
  call("UnitPlaceAt", std::int32_t{122}, &yard);
  call("VehicleSetSpeed", std::int32_t{300}, 0.5f);
  call("UnitCanSee", std::int32_t{120}, std::int32_t{100});
  call("ObjectMakeNoise", std::int32_t{120}, std::int32_t{750}, std::int32_t{2000});
  static const ScriptVec3 above = {0.0f, 200.0f, 0.0f};
  call("HudSetScale", 1.5f);
  call("HudSetMode", std::int32_t{2});
  call("HudAddMarker", std::int32_t{120}, &above, std::int32_t{1});
  call("SkySetValueA", std::int32_t{3}, std::int32_t{40});
  call("SkySetValueB", std::int32_t{1}, std::int32_t{2});
  call("WeatherSetValues", std::int32_t{1}, std::int32_t{2}, std::int32_t{3}, std::int32_t{4});
  call("LightGetState", std::int32_t{0});
  call("LightSetDirectional", std::int32_t{0}, 45.0f, 30.0f, 0.0f, std::int32_t{0}, 0xFF404040u, 0xFFFFE0C0u);
  call("LightSetPoint", std::int32_t{1}, 1300.0f, 300.0f, -600.0f, std::int32_t{500}, 0xFF000000u, 0xFFFF0000u);
  call("ObjectSetLightGroup", std::int32_t{120}, std::int32_t{3});
  call("CameraFieldOfViewNarrow");
  call("CameraFieldOfViewWiden");
  call("VehicleMoveWithCamera", std::int32_t{300}, std::int32_t{2000}, std::int32_t{0});
  call("RegionSpawnParticles", std::int32_t{0}, std::int32_t{9}, std::int32_t{1500}, std::int32_t{250});
  call("BuildingAttachEffect", std::int32_t{400}, &above, "smoke");
  call("TexturePlaceAtWaypoint", std::int32_t{0}, std::int32_t{1});
  call("TexturesLoad");
  call("MPGetTimeLimit");
  call("MPGetTimeLeft");
  call("MPAddTeamScore", std::int32_t{0}, 5.0f);
  call("MPSendChatMessage", std::int32_t{-1}, "hold the bridge");
  call("MPQueuePushWaypoint", std::int32_t{0}, std::int32_t{1}, std::int32_t{-1});
  call("MPQueueProcess", std::int32_t{1});
  call("MPQueueReset", std::int32_t{1});
  call("LevelRestoreObjects");
  call("LetterboxHide");
  call("PlayerControlEnable", std::int32_t{1});
  call("CutsceneEnd");
  call("LevelResetUnits");
  std::vector<std::uint8_t> bytes;
  for (const ScriptCall& c : cut) WriteCall(c, &bytes);
  WriteSeedFile(std::string(folder) + "/cutscene", bytes);
}

// --- the level ------------------------------------------------------------------------------

int AnswerBox(HWND, const char*, const char*, UINT, void*) { return IDOK; }

bool LevelReady() {
  static int state = 0;  // 0 not tried, 1 loaded, 2 failed
  if (state != 0) return state == 1;
  state = 2;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  static bench::GameEngine engine;
  if (!engine.Open("halberd_fuzz_script_table", 320, 240)) return false;
  UnitsLevelLoad load;
  std::string error;
  if (!LoadUnitsLevel(&load, AnswerBox, nullptr, &error)) return false;
  for (CTimer* clock : {g_GameClock, g_RealClock}) clock->SetFixedFrameTime(33);
  EngineRunClocks(1);
  g_HLOManager->AssignMissingIds();
  g_HLOManager->BuildIdTable();
  if (CLocalPlayer* p = g_LocalPlayers.Get(0); p != nullptr && g_HLOManager != nullptr)
    p->Soldier = dynamic_cast<CHLOGrunt*>(g_HLOManager->GetObjectById(100));
  // The level goes before the pools its objects came from (made while it
  // loaded, so destroyed after this runs).
  std::atexit([] {
    FreeScriptState();
    UnloadUnitsLevel();
    engine.Close();
  });
  state = 1;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("HALBERD_WRITE_SEEDS")) WriteSeeds(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!LevelReady()) return 0;
  Reader in{data, size};
  for (std::size_t n = 0; n < kMostCalls && in.More(2); ++n) {
    const int slot = in.Byte() | (in.Byte() << 8);
    if (Skipped(slot)) continue;
    ScriptCall call(slot, kScriptSlotSignatures[slot].name);
    CallStorage store;
    if (!ReadCall(in, &call, &store)) break;
    CallScriptTableSlot(&g_ScriptFunctionTable, call);
  }
  FreeScriptState();
  if (g_GameClock != nullptr) g_GameClock->SetRunning(1);  // a cut-scene's pause ends with its input
  return 0;
}
