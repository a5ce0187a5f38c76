// Script calls a plug-in gets wrong: every built slot of 1-564 that takes
// an object id is called with an id no object bears, -1, an object of a
// kind the slot does not act on, and 2^31-1; every one that takes an index
// into a level table (waypoints, route markers, regions, spawn points,
// sides, players, cameras, environment sounds, list groups) with -1, the
// table's count and 2^31-1; every one that takes a name with null, an empty
// and an over-long name; every one that takes a float with NaN and an
// infinity, and every one that takes a point with null and a point that is
// not finite.  Each answers its failure value and the world is left as it
// was (the dump of every object, the waypoints, the side table, the spawn
// table, the lists).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "control/players/local_player_table.h"
#include "shell/script/script_function_table.h"
#include "control/bindings/input_action.h"
#include "shell/script/script_level_fixture.h"
#include "shell/script/script_screen_text.h"
#include "world/effects/particle_emitters.h"
#include "world/switches/switch_table.h"
#include "shell/script/spawn_points.h"
#include "sound/sound_manager.h"
#include "test_support/recording_script_table.h"
#include "units/base/anim_slot_ids.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo_manager.h"
#include "world/regions/region_list.h"
#include "world/routes/route_marker.h"

namespace {

constexpr int kValidId = 120;  // a guard, alive and active

bool IsIdParameter(int slot, const std::string& name) {
  if (slot == 193) return false;  // the speech queue's "id" is a sound; its object may be -1 (none)
  static const std::set<std::string> ids = {"id",       "soldierId", "otherId",  "leaderId",  "killerId",
                                            "unit",     "target",    "soldier",  "vehicle",   "itemId",
                                            "objectId", "targetId",  "ownerIdOr", "objectIdOr", "moverId",
                                            "door",     "templateId", "vehicleId", "targetIdOr", "secondIdOr"};
  if (ids.count(name) != 0) return true;
  if (name == "other" && slot > 275) return true;
  return (name == "a" || name == "b") && slot >= 46 && slot <= 213;
}

// The count of the table an index parameter names; -1 when it is no index.
int IndexCount(int slot, const std::string& name) {
  if (name == "waypoint") return g_EnvWaypoints != nullptr ? g_EnvWaypoints->Count() : 0;
  if (name == "region" || name == "regionA" || name == "regionB") return g_Regions != nullptr ? g_Regions->GetCount() : 0;
  if (name == "markerNumber" || ((name == "a" || name == "b") && (slot == 24 || slot == 25)))
    return g_RouteMarkerList != nullptr ? static_cast<int>(g_RouteMarkerList->Count) : 0;
  if ((name == "a" || name == "b") && (slot == 258 || slot == 259)) return 8;  // the side table is 8 x 8
  if (name == "side") return g_HLOManager->Sides();
  if (name == "n" && slot >= 214 && slot <= 225) return g_SpawnPoints.Count();
  if (name == "channel" && slot >= 186 && slot <= 189)
    return g_SoundManager != nullptr ? g_SoundManager->EnvironmentSoundCount() : 0;
  if (name == "camera") return 128;
  if (name == "player") return g_LocalPlayers.Count();
  if (name == "group") return 0;  // no list is set
  if (name == "switchValue") return g_Switches != nullptr ? g_Switches->GetCount() : 0;
  if (name == "emitter") return g_ParticleEmitters != nullptr ? g_ParticleEmitters->GetCount() : 0;
  if (name == "line" && (slot == 457 || slot == 463)) return kMovieTextLines;
  if (name == "action" && slot == 390) return kInputActionCount;
  return -1;
}

// The id of an object of a kind the slot does not act on, or -1 for slots
// that take any object.
int WrongKindId(const std::string& slotName) {
  const auto starts = [&](const char* p) { return slotName.rfind(p, 0) == 0; };
  if (starts("Grunt") || starts("Unit")) return 200;  // the rifle on the crate
  if (starts("Item") || starts("Weapon")) return 100;  // a soldier
  return -1;
}

enum class Bad { kNone, kInt, kFloat, kNullText, kEmptyText, kLongText, kNullVector, kBadVector };

struct Variant {
  int parameter;
  Bad bad;
  std::int64_t value;
  float f;
  std::string what;
};

// An animation slot the level left empty (slot 2 answers 1 for a slot
// already loaded, whatever the name).
int EmptyAnimSlot() {
  for (int i = 0; i < ANIM_SLOT_NONE; ++i)
    if (GetAnimSlot(i) == nullptr) return i;
  return 0;
}

class CallBuilder {
 public:
  ScriptCall Make(const ScriptSlotSignature& s, const Variant& v) {
    ScriptCall c(s.slot, s.name);
    for (int i = 0; i < s.parameterCount; ++i) {
      const std::string type = s.parameters[i].type;
      const std::string name = s.parameters[i].name;
      const bool tested = i == v.parameter;
      if (type == "float") {
        c.Add(tested ? v.f : 100.0f);
      } else if (type == "const char*") {
        if (tested && v.bad == Bad::kNullText) c.Add(static_cast<const char*>(nullptr));
        else if (tested && v.bad == Bad::kEmptyText) c.AddText("");
        else if (tested && v.bad == Bad::kLongText) c.AddText(std::string(600, 'x'));
        else c.AddText("Rifle");
      } else if (type == "const ScriptVec3*") {
        if (tested && v.bad == Bad::kNullVector) c.Add(static_cast<const ScriptVec3*>(nullptr));
        else if (tested && v.bad == Bad::kBadVector) c.Add(static_cast<const ScriptVec3*>(&badVector_));
        else c.Add(static_cast<const ScriptVec3*>(&goodVector_));
      } else if (type == "ScriptVec3*" || type == "int32_t*" || type.find("**") != std::string::npos) {
        c.Add(static_cast<void*>(nullptr));  // scratch storage
      } else if (type == "const int32_t*") {
        c.Add(ids_);
      } else if (type == "const ScriptObjectListEntry*") {
        c.Add(entries_);
      } else if (!type.empty() && type.back() == '*') {
        c.Add(static_cast<void*>(nullptr));
      } else if (tested) {
        c.Add(static_cast<long>(v.value));
      } else if (IsIdParameter(s.slot, name)) {
        c.Add(static_cast<std::int32_t>(kValidId));
      } else if (name == "slotIndex") {
        c.Add(static_cast<std::int32_t>(EmptyAnimSlot()));
      } else if (name == "count") {
        c.Add(static_cast<std::int32_t>(1));
      } else {
        c.Add(static_cast<std::int32_t>(0));
      }
    }
    return c;
  }

 private:
  ScriptVec3 goodVector_{-1300.0f, 0.0f, -300.0f};
  ScriptVec3 badVector_{std::numeric_limits<float>::quiet_NaN(), 0.0f, std::numeric_limits<float>::infinity()};
  const std::int32_t ids_[1] = {kValidId};
  const ScriptObjectListEntry entries_[1] = {{kValidId, 1}};
};

// Whether the answer is the slot's failure value; `why` says what it was.
bool IsFailureValue(const ScriptSlotSignature& s, const ScriptAnswer& a, std::string* why) {
  const std::string f = s.failure;
  if (f == "none") return true;
  if (f == "null") {
    *why = "a pointer";
    return a.pointer == nullptr;
  }
  if (f == "out") {
    const auto* v = static_cast<const ScriptVec3*>(a.pointer);
    if (v == nullptr) return true;
    *why = std::to_string(v->x) + " " + std::to_string(v->y) + " " + std::to_string(v->z);
    return v->x == 0.0f && v->y == 0.0f && v->z == 0.0f;
  }
  if (std::string(s.result) == "float") {
    *why = std::to_string(a.f);
    return a.f == std::stof(f);
  }
  *why = std::to_string(a.i);
  return a.i == std::stoll(f);
}

std::vector<Variant> VariantsOf(const ScriptSlotSignature& s) {
  std::vector<Variant> out;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  bool idDone = false, indexDone = false;
  for (int i = 0; i < s.parameterCount; ++i) {
    const std::string type = s.parameters[i].type;
    const std::string name = s.parameters[i].name;
    if ((type == "int32_t" || type == "uint32_t") && IsIdParameter(s.slot, name) && !idDone) {
      idDone = true;
      out.push_back({i, Bad::kInt, 999, 0, "unused id"});
      out.push_back({i, Bad::kInt, -1, 0, "id -1"});
      out.push_back({i, Bad::kInt, 0x7FFFFFFF, 0, "id 2^31-1"});
      if (const int wrong = WrongKindId(s.name); wrong >= 0) out.push_back({i, Bad::kInt, wrong, 0, "wrong kind"});
    } else if (type == "int32_t" && IndexCount(s.slot, name) >= 0 && !indexDone) {
      indexDone = true;
      if (!(s.slot == 68 && name == "waypoint")) out.push_back({i, Bad::kInt, -1, 0, name + " -1"});  // 68: -1 clears
      out.push_back({i, Bad::kInt, IndexCount(s.slot, name), 0, name + " = count"});
      out.push_back({i, Bad::kInt, 0x7FFFFFFF, 0, name + " 2^31-1"});
    } else if (type == "float") {
      out.push_back({i, Bad::kFloat, 0, nan, name + " NaN"});
      out.push_back({i, Bad::kFloat, 0, inf, name + " infinite"});
    } else if (type == "const char*") {
      out.push_back({i, Bad::kNullText, 0, 0, name + " null"});
      out.push_back({i, Bad::kEmptyText, 0, 0, name + " empty"});
      out.push_back({i, Bad::kLongText, 0, 0, name + " 600 characters"});
    } else if (type == "const ScriptVec3*") {
      out.push_back({i, Bad::kNullVector, 0, 0, name + " null"});
      out.push_back({i, Bad::kBadVector, 0, 0, name + " not finite"});
    }
  }
  return out;
}

// Slots whose name-taking, float-taking or point-taking calls act on
// something else when the bad argument is ignored: their answer for a bad
// argument is checked, not the world.  None of slots 1-275 today.
const std::set<int> kNoWorldCheck = {};
// Slots whose answer is defined for any text but null: the name hash (517)
// of an empty or a long name is a hash like any other.
const std::set<int> kAnyTextAnswers = {517};

TEST_F(ScriptLevelTest, EveryIdAndIndexOutOfRangeAnswersTheFailureValueAndChangesNothing) {
  ASSERT_TRUE(loaded_);
  ASSERT_EQ(g_ScriptFunctionTable.SpawnPointsCreate(3, 0), 1);
  g_ScriptFunctionTable.SpawnPointSet(0, 1300.0f, 0.0f, -600.0f, 1, -1, 2);
  // The level fills every animation slot (the soldiers' and the goat's): one
  // is emptied for the cases that load into an empty slot.
  if (GetAnimSlot(EmptyAnimSlot()) != nullptr) SetAnimSlot(ANIM_SLOT_NONE - 1, nullptr);
  CallBuilder builder;
  int calls = 0, slotsChecked = 0;
  std::vector<std::string> failures;
  for (int slot = 1; slot < SCRIPT_SLOT_COUNT; ++slot) {
    if (!IsScriptSlotBuilt(slot)) continue;
    const ScriptSlotSignature& s = kScriptSlotSignatures[slot];
    const std::vector<Variant> variants = VariantsOf(s);
    if (variants.empty()) continue;
    ++slotsChecked;
    for (const Variant& v : variants) {
      const std::string before = WorldDump();
      const ScriptCall call = builder.Make(s, v);
      const ScriptAnswer answer = CallScriptTableSlot(&g_ScriptFunctionTable, call);
      ++calls;
      std::string why;
      const bool anyText = v.bad == Bad::kEmptyText || v.bad == Bad::kLongText;
      if (!(anyText && kAnyTextAnswers.count(slot) != 0) && !IsFailureValue(s, answer, &why))
        failures.push_back(std::to_string(slot) + " " + s.name + " (" + v.what + "): answered " + why +
                           ", failure value " + s.failure);
      if (kNoWorldCheck.count(slot) == 0 && WorldDump() != before)
        failures.push_back(std::to_string(slot) + " " + s.name + " (" + v.what + "): changed the world");
    }
  }
  EXPECT_GE(slotsChecked, 250);
  EXPECT_GE(calls, 800);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace
