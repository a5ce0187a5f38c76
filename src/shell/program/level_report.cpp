/*
 * Builds a text snapshot of the running level from the global clock, object manager and mission.
 * LevelReportText appends the clock line, the soldiers, the vehicles and then the objectives, and
 * leaves out the part of a global that is null. AddSoldier and AddVehicle format one unit each,
 * and both bring headings into one range first so that equal directions print alike.
 */
#include "shell/program/level_report.h"

#include <cmath>
#include <cstdio>

#include "foundation/time/timer.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_objective.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/vehicle/vehicle.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

// Brings a heading into 0 to 359.9 as printed: -90 becomes 270, 725 becomes 5 and 359.97 becomes
// 0.
float Degrees360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  // -0.0 and a value that rounds to 360.0 print as 0.0.
  return d >= 359.95f || d == 0.0f ? 0.0f : d;
}

void AddSoldier(std::string& out, CHLOGrunt* s) {
  CVector3 at{};
  // A soldier without an Instance is still listed, with the position left at its initial value.
  if (s->Instance != nullptr) s->Instance->GetPosition(&at);
  CVector3 rotation{};
  s->GetRotation(rotation);
  // Held as an int so that a value outside the name table can be tested for; it prints as "?".
  const int state = s->movementState;
  char line[320];
  std::snprintf(line, sizeof line,
                "unit soldier %d side %u active %d at %.1f %.1f %.1f heading %.1f health %.1f state %s in-hand %s\n",
                s->Id, s->Side, (s->Flags & HLOF_ACTIVE) != 0 ? 1 : 0, at.x, at.y, at.z, Degrees360(rotation.y),
                s->health, state >= 0 && state < MOVEMENT_STATE_COUNT ? kMovementStateNames[state] : "?",
                s->itemInHand != nullptr ? s->itemInHand->StatsName() : "-");
  out += line;
}

void AddVehicle(std::string& out, CHLOVehicle* v) {
  const CVector3 at = v->VehiclePosition();
  char line[256];
  std::snprintf(line, sizeof line,
                "unit vehicle %d side %u active %d at %.1f %.1f %.1f heading %.1f health %.1f state %d seats",
                v->Id, v->Side, (v->Flags & HLOF_ACTIVE) != 0 ? 1 : 0, at.x, at.y, at.z, Degrees360(v->Heading()),
                v->health, v->GetState());
  out += line;
  // Seats are appended to the string and not to the fixed buffer, so the crew's size is not bound
  // by it. Three seats with only the middle one taken by soldier 12 read "seats - 12 -".
  for (int seat = 0; seat < v->CrewCount(); ++seat) {
    const CHLOGrunt* s = v->GetSeat(seat);
    out += s != nullptr ? " " + std::to_string(s->Id) : std::string(" -");
  }
  out += "\n";
}

}  // namespace

std::string LevelReportText() {
  std::string out;
  if (g_GameClock != nullptr) {
    char line[160];
    std::snprintf(line, sizeof line, "level clock %u ms frames %u scale %.3f ramp %d\n", g_GameClock->GetGameTime(),
                  g_GameClock->GetFrameCounter(), static_cast<double>(g_GameClock->GetTimeScale()),
                  g_GameClock->IsRamping() ? 1 : 0);
    out += line;
  }
  if (g_HLOManager != nullptr) {
    // Sides in order, each side's active list before its inactive one (the
    // manager's own order, the same in every run of a level).
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next)
        if (auto* s = dynamic_cast<CHLOGrunt*>(o)) AddSoldier(out, s);
    // A second pass over the sides: with two sides the soldiers come as active 0, active 1,
    // inactive 0, inactive 1. The vehicles below follow the same pattern.
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (CHLO* o = g_HLOManager->FirstInactive(side, HLO_GRUNT); o != nullptr; o = o->Next)
        if (auto* s = dynamic_cast<CHLOGrunt*>(o)) AddSoldier(out, s);
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (CHLO* o = g_HLOManager->FirstActive(side, HLO_VEHICLE); o != nullptr; o = o->Next)
        if (CHLOVehicle* v = AsVehicle(o)) AddVehicle(out, v);
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (CHLO* o = g_HLOManager->FirstInactive(side, HLO_VEHICLE); o != nullptr; o = o->Next)
        if (CHLOVehicle* v = AsVehicle(o)) AddVehicle(out, v);
  }
  if (g_Mission != nullptr) {
    char line[160];
    // Objectives keep the mission's list order, and all four target slots are printed whatever
    // they hold, so the columns stay the same between runs.
    for (const MissionObjective* o = g_Mission->FirstObjective(); o != nullptr; o = o->Next) {
      std::snprintf(line, sizeof line, "objective %u status %u targets %d %d %d %d\n", o->Number(), o->Status(),
                    o->GetTarget(0), o->GetTarget(1), o->GetTarget(2), o->GetTarget(3));
      out += line;
    }
  }
  return out;
}
