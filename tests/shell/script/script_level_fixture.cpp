/*
 * Readies the units level for tests that call script slots, and clears up after them. Setup
 * numbers the objects, starts the route data and binds a mission callback table whose event
 * handler writes to static members, since a plain function pointer carries no fixture instance. An
 * event raised through that table is first recorded, then answered from the maps the test filled.
 * The world dump walks the live global tables and turns them into text, so two dumps taken around
 * a call can be compared as strings.
 */
#include "shell/script/script_level_fixture.h"

#include <cstdio>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/level/mission_plugin.h"
#include "shell/script/script_object_list.h"
#include "shell/script/script_speech_queue.h"
#include "shell/script/script_state.h"
#include "shell/script/spawn_points.h"
#include "units/base/side_hostility.h"
#include "units/base/unit.h"
#include "shell/level/unit_event_forwarding.h"
#include "units/soldier/grunt.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/environment/environment.h"
#include "world/routes/quad_tree.h"
#include "world/routes/route_marker.h"

std::vector<ScriptEventRecord> ScriptLevelTest::events_;
std::map<std::uint32_t, std::int32_t> ScriptLevelTest::answers_;
std::map<std::int32_t, std::int32_t> ScriptLevelTest::spawnAnswers_;

namespace {

// The block is copied before any answer is written, so a record holds the words as they were
// raised. A non-null block must hold at least MISSION_EVENT_BLOCK_WORDS words, because that many
// are read whatever the code.
std::int32_t RecordScriptEvent(std::uint32_t code, MissionEventWord* words) {
  ScriptEventRecord r{code, {}};
  if (words != nullptr) r.words.assign(words, words + MISSION_EVENT_BLOCK_WORDS);
  ScriptLevelTest::events_.push_back(r);
  int answerWord = -1;
  std::int32_t preset = 0;
  if (words != nullptr && MissionEventAnswer(code, &answerWord, &preset)) {
    // A spawn point query looks only in spawnAnswers_, keyed by the first word; an entry for this
    // code in answers_ has no effect. With no entry in the map consulted, the answer word keeps
    // what the caller put there.
    if (code == MEV_SPAWN_POINT_QUERY) {
      auto it = ScriptLevelTest::spawnAnswers_.find(words[0]);
      if (it != ScriptLevelTest::spawnAnswers_.end()) words[answerWord] = it->second;
    } else if (auto it = ScriptLevelTest::answers_.find(code); it != ScriptLevelTest::answers_.end()) {
      words[answerWord] = it->second;
    }
  }
  return 1;
}

const MissionCallbackTable g_scriptLevelCallbacks = {nullptr, nullptr, RecordScriptEvent, nullptr, nullptr, nullptr};

void DumpObject(std::string* out, CHLO* o) {
  char line[512];
  const CVector3 p = o->GetPosition();
  // The one buffer is reused for each piece and appended at once; snprintf cuts a piece longer
  // than 511 characters instead of overrunning it.
  std::snprintf(line, sizeof line, "obj %d kind %d side %d flags %x pos %.2f %.2f %.2f", o->Id, o->Kind, o->Side,
                o->Flags, p.x, p.y, p.z);
  *out += line;
  if (o->Instance != nullptr) {
    std::snprintf(line, sizeof line, " inst %x", static_cast<unsigned>(o->Instance->Flags));
    *out += line;
  }
  if (CUnit* u = o->IsUnit() ? dynamic_cast<CUnit*>(o) : nullptr) {
    // Pointers are printed as raw addresses, so dumps compare only within one run of the program.
    std::snprintf(line, sizeof line,
                  " health %.3f alert %d/%d order %d action %d wp %d uflags %x nerve %d hunt %p mark %d value %d "
                  "state %d group %d float %.2f follow %d/%d base %.2f stance %d route %u report %u",
                  u->health, u->alertness, u->baseAlertness, u->order, u->action, u->waypoint, u->unitFlags,
                  u->nerve, static_cast<void*>(u->huntTarget), u->scriptMark, u->scriptValue, u->scriptState,
                  u->spawnGroup, u->scriptFloat, u->followTarget, u->followMode, u->baseRotation.y, u->stance,
                  static_cast<unsigned>(u->destinationMode), u->reportRouteEnd);
    *out += line;
    // Shows which awareness slots are filled, not by whom: swapping one target for another leaves
    // the text the same.
    for (const UnitAwareness& a : u->awareness) *out += a.Target != nullptr ? " aware" : " -";
  }
  if (CHLOGrunt* s = o->Kind == HLO_GRUNT ? dynamic_cast<CHLOGrunt*>(o) : nullptr) {
    std::snprintf(line, sizeof line, " ms %d xp %d/%d leader %p hand %p items %d base stance %d", s->movementState,
                  s->experienceLevel, s->experiencePoints, static_cast<void*>(s->leader),
                  static_cast<void*>(s->itemInHand), s->InventoryCount(), s->baseStance);
    *out += line;
  }
  *out += "\n";
}

}  // namespace

void ScriptLevelTest::SetUp() {
  UnitsLevelTest::SetUp();
  // As the level's start does once the objects are made.
  if (g_HLOManager != nullptr) {
    // Ids come first so that the table built next includes them; Object(100) below looks its
    // soldier up by id.
    g_HLOManager->AssignMissingIds();
    g_HLOManager->BuildIdTable();
  }
  // The level's route data, as the level's start makes it.
  if (g_Environment != nullptr) routes_ = StartRouteData(*g_Environment, "Units", nullptr);
  // These are static and outlive each test, so they are emptied before the handler is bound. A
  // test sets its answers after this.
  events_.clear();
  answers_.clear();
  spawnAnswers_.clear();
  MissionCallbacks = &g_scriptLevelCallbacks;
  ForwardUnitEventsToMission(true);
  // If object 100 is absent or no grunt, the cast gives null and the player has no soldier.
  if (CLocalPlayer* p = g_LocalPlayers.Get(0)) p->Soldier = dynamic_cast<CHLOGrunt*>(Object(100));
}

void ScriptLevelTest::TearDown() {
  FreeRouteData();
  // The player lets go of the soldier before the base class takes the level down.
  if (CLocalPlayer* p = g_LocalPlayers.Get(0)) p->Soldier = nullptr;
  ForwardUnitEventsToMission(false);
  MissionCallbacks = nullptr;
  FreeScriptState();
  UnitsLevelTest::TearDown();
}

// Returns copies in the order raised, so a later ClearEvents leaves the result intact.
std::vector<ScriptEventRecord> ScriptLevelTest::EventsOf(std::uint32_t code) const {
  std::vector<ScriptEventRecord> out;
  for (const ScriptEventRecord& e : events_)
    if (e.code == code) out.push_back(e);
  return out;
}

CHLO* ScriptLevelTest::Object(int id) { return g_HLOManager != nullptr ? g_HLOManager->GetObjectById(id) : nullptr; }

std::string ScriptLevelTest::WorldDump() {
  std::string out;
  char line[256];
  // Active objects precede inactive ones within each side and kind, so a switched object also
  // moves its line. Positions are rounded to two decimals: a move from 1.001 to 1.002 prints 1.00
  // both times.
  if (g_HLOManager != nullptr)
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (int kind = 0; kind < g_HLOManager->Kinds(); ++kind)
        for (CHLO* list : {g_HLOManager->FirstActive(side, kind), g_HLOManager->FirstInactive(side, kind)})
          for (CHLO* o = list; o != nullptr; o = o->Next) DumpObject(&out, o);
  if (g_EnvWaypoints != nullptr)
    for (int w = 0; w < g_EnvWaypoints->Count(); ++w) {
      const EnvWaypoint* p = g_EnvWaypoints->GetWaypoint(w);
      std::snprintf(line, sizeof line, "wp %d %.2f %.2f %.2f next %d tag %d\n", w, p->position.x, p->position.y,
                    p->position.z, p->next, p->tag);
      out += line;
    }
  // Both directions of each pair are printed, so a one-sided change shows. The digit for (a, b) is
  // at a * 8 + b in this row: (1, 2) is at index 10.
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b) out += SidesHostile(a, b) ? '1' : '0';
  out += "\n";
  for (int n = 0; n < g_SpawnPoints.Count(); ++n) {
    const SpawnPointRecord* r = g_SpawnPoints.Get(n);
    std::snprintf(line, sizeof line, "spawn %d %.1f %.1f %.1f size %d state %u uses %u group %d\n", n, r->x, r->y,
                  r->z, r->size, r->state, r->usesLeft, r->group);
    out += line;
  }
  // Only the counts are printed, so replacing an entry with another goes unseen here.
  std::snprintf(line, sizeof line, "speech %d list %d\n", g_SpeechQueue.count, g_ScriptObjectList.GroupCount());
  out += line;
  if (g_RouteMarkerList != nullptr)
    for (std::uint32_t m = 0; m < g_RouteMarkerList->Count; ++m) {
      const CRouteMarker* r = g_RouteMarkerList->GetMarker(m);
      std::snprintf(line, sizeof line, "marker %u %u %u %u %u %u\n", m, r->Links[0], r->Links[1], r->Links[2],
                    r->Links[3], r->Links[4]);
      out += line;
    }
  return out;
}
