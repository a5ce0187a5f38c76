// halberd: own compile unit
#include "shell/program/saved_world_dump_fixture.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <sstream>
#include <vector>

#include "units/base/unit.h"
#include "units/door/door.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

// A null link prints as -1, so a missing link still takes up a value in the line.
// SavedWorldDumpWithSeatsSettled relies on this when it reads " vehicle -1 " as a soldier on foot.
int IdOf(const CHLO* o) { return o != nullptr ? o->Id : -1; }

void Add(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Each call appends one formatted piece of at most 255 characters, as vsnprintf cuts what does not
// fit in the buffer. Id lists are therefore added one id per call.
void Add(std::string* out, const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  *out += line;
}

// Writes the object as " key value" pairs on one line. WithValueOf and
// SavedWorldDumpWithSeatsSettled find keys in this text again, so a renamed key or changed spacing
// must be changed there too.
void DumpObject(std::string* out, CHLO* o) {
  const CVector3 p = o->GetPosition();
  CVector3 r{};
  // A body the dynamics turn (a vehicle under physics) faces by its matrix.
  if (o->Instance != nullptr && o->Instance->TransformMode == TRANSFORMMODE_MATRIX)
    o->Instance->GetRotation(&r);
  else
    o->GetRotation(r);
  // The rounding hides small drift but not at its edges: 1.01 and 1.04 both print as 1.0, while
  // 1.04 and 1.06 print as 1.0 and 1.1 and count as a difference.
  Add(out, "obj %d kind %d side %d active %d pos %.1f %.1f %.1f rot %.1f %.1f %.1f", o->Id, o->Kind, o->Side,
      (o->Flags & HLOF_ACTIVE) != 0 ? 1 : 0, p.x, p.y, p.z, r.x, r.y, r.z);
  if (o->IsUnit()) {
    auto* u = static_cast<CUnit*>(o);
    Add(out, " health %.2f alert %d/%d order %d action %d wp %d uflags %x stance %d hunt %d aware", u->health,
        u->alertness, u->baseAlertness, u->order, u->action, u->waypoint, u->unitFlags, u->stance,
        IdOf(u->huntTarget));
    // Targets come in slot order with -1 for a slot without one, so the same targets in other
    // slots give a different line.
    for (const UnitAwareness& a : u->awareness) Add(out, " %d", IdOf(a.Target));
  }
  if (o->Kind == HLO_GRUNT) {
    auto* s = dynamic_cast<CHLOGrunt*>(o);
    if (s != nullptr) {
      Add(out, " heal %.2f xp %d/%d leader %d vehicle %d hand %d items", s->pendingHealing, s->experienceLevel,
          s->experiencePoints, IdOf(s->leader), IdOf(s->vehicle), IdOf(s->itemInHand));
      // Empty slots are skipped, so the line tells which items he carries and their order but not
      // their slot numbers. A null inventory ends the loop before the first access.
      for (int i = 0; s->inventory != nullptr && i < 25; ++i)
        if (s->inventory[i] != nullptr) Add(out, " %d", s->inventory[i]->Id);
    }
  }
  if (o->Kind == HLO_VEHICLE) {
    auto* v = dynamic_cast<CHLOVehicle*>(o);
    if (v != nullptr) {
      Add(out, " damage %d %d %d throttle %.2f state %d crew", v->damageLevels[0], v->damageLevels[1],
          v->damageLevels[2], v->throttle, v->state);
      // Prints one id per seat, -1 for an empty one or when there is no crew array, so a crew
      // member who changes seats shows as a difference.
      for (int i = 0; i < v->CrewCount(); ++i) Add(out, " %d", IdOf(v->crew != nullptr ? v->crew[i] : nullptr));
    }
  }
  if (CWeapon* w = AsWeapon(o)) Add(out, " rounds %d spent %d", w->quantity, w->spent);
  if (CHLODoor* d = AsDoor(o)) Add(out, " open %.2f", d->OpenFraction());
  *out += "\n";
}

// The line with the value after " <key> " taken from `from` (the line as
// it is when `from` lacks the key).
std::string WithValueOf(std::string line, const std::string& from, const std::string& key) {
  // The spaces on both sides keep a key from matching inside a longer one: " heal " does not match
  // " health ".
  const std::string tag = " " + key + " ";
  const std::size_t at = line.find(tag), source = from.find(tag);
  if (at == std::string::npos || source == std::string::npos) return line;
  const std::size_t start = at + tag.size(), sourceStart = source + tag.size();
  // When the value is the last on the line, find gives npos, the largest size_t, and min turns
  // that into the line's end.
  const std::size_t end = std::min(line.find(' ', start), line.size());
  const std::size_t sourceEnd = std::min(from.find(' ', sourceStart), from.size());
  return line.replace(start, end - start, from.substr(sourceStart, sourceEnd - sourceStart));
}

}  // namespace

std::string SavedWorldDump() {
  if (g_HLOManager == nullptr) return "";
  // In kind and id order: the order of the manager's lists is not the
  // world's state.
  std::vector<CHLO*> objects;
  // Both lists are walked, so an object that went from active to inactive keeps its line and
  // differs only in the values printed.
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int kind = 0; kind < g_HLOManager->Kinds(); ++kind)
      for (CHLO* list : {g_HLOManager->FirstActive(side, kind), g_HLOManager->FirstInactive(side, kind)})
        for (CHLO* o = list; o != nullptr; o = o->Next)
          if (o->Kind != HLO_BOID && o->Kind != HLO_MOVER) objects.push_back(o);
  // The side is not part of the order, so an object that changes sides stays at its place in the
  // dump. Kind 1 id 7 comes before kind 2 id 3.
  std::stable_sort(objects.begin(), objects.end(),
                   [](const CHLO* a, const CHLO* b) { return a->Kind != b->Kind ? a->Kind < b->Kind : a->Id < b->Id; });
  std::string out;
  for (CHLO* o : objects) DumpObject(&out, o);
  return out;
}

// Lines are paired by position and not matched by id. With objects 1, 2, 3 in the first dump and
// 1, 3 in the second, the pairs shown are 2 against 3 and 3 against (none), so one missing object
// shifts all that follow it.
std::string SavedWorldDumpDifferences(const std::string& a, const std::string& b, int limit) {
  std::vector<std::string> la, lb;
  std::string line;
  for (std::istringstream in(a); std::getline(in, line);) la.push_back(line);
  for (std::istringstream in(b); std::getline(in, line);) lb.push_back(line);
  std::string out;
  const std::size_t n = std::max(la.size(), lb.size());
  int shown = 0;
  // Only differing pairs count towards the limit. A limit of zero or less gives an empty result
  // even for dumps that differ.
  for (std::size_t i = 0; i < n && shown < limit; ++i) {
    const std::string x = i < la.size() ? la[i] : "(none)";
    const std::string y = i < lb.size() ? lb[i] : "(none)";
    if (x == y) continue;
    out += "- " + x + "\n+ " + y + "\n";
    ++shown;
  }
  return out;
}

// The three dumps are matched by line number, so they must hold the same objects in the same
// order. An object gone or added in between would pair a soldier with another object's line.
std::string SavedWorldDumpWithSeatsSettled(const std::string& atSave, const std::string& atRestore,
                                           const std::string& inPlay) {
  std::vector<std::string> saved, restored, later;
  std::string line;
  for (std::istringstream in(atSave); std::getline(in, line);) saved.push_back(line);
  for (std::istringstream in(atRestore); std::getline(in, line);) restored.push_back(line);
  for (std::istringstream in(inPlay); std::getline(in, line);) later.push_back(line);
  std::string out;
  for (std::size_t i = 0; i < restored.size(); ++i) {
    // Only the soldier part of DumpObject writes a vehicle key, so kind 1 here has to be the
    // number HLO_GRUNT prints as. The key itself is looked for as well, because a line without it
    // would also lack " vehicle -1 ".
    const bool seated = i < saved.size() && saved[i].find(" kind 1 ") != std::string::npos &&
                        saved[i].find(" vehicle ") != std::string::npos &&
                        saved[i].find(" vehicle -1 ") == std::string::npos;
    if (!seated || i >= later.size()) {
      out += restored[i] + "\n";
      continue;
    }
    // His health and pending healing as restored: what is pending goes on
    // healing him in play.
    out += WithValueOf(WithValueOf(later[i], restored[i], "health"), restored[i], "heal") + "\n";
  }
  return out;
}
