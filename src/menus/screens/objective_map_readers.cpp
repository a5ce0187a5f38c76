/*
 * Gathers facts about units for the objective screens' map. A unit's kind is checked and then
 * confirmed by a cast, and its health is read through the common unit base. Whether the local side
 * knows it comes from a walk over that side's active soldiers, repeated for each unit asked about.
 */
#include "menus/screens/objective_map_readers.h"

#include "menus/screens/objective_menu.h"
#include "menus/screens/objective_view_screen.h"
#include "units/soldier/grunt.h"
#include "units/units_services.h"
#include "units/vehicle/vehicle.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

CHLOGrunt* PlayerZeroSoldier() { return LocalPlayerSoldier(0); }

// Some active soldier of the local side holds the object in its awareness.
bool KnownToLocalSide(const CHLO* object) {
  if (g_HLOManager == nullptr) return false;
  // One aware soldier is enough, so the walk ends at the first; vehicles of the side are not
  // asked.
  for (CHLO* o = g_HLOManager->FirstActive(g_HLOLocalSide, HLO_GRUNT); o != nullptr; o = o->Next) {
    const auto* soldier = dynamic_cast<const CHLOGrunt*>(o);
    if (soldier != nullptr && soldier->IsAwareOf(object)) return true;
  }
  return false;
}

}  // namespace

bool ReadObjectiveMapUnitFacts(CHLO* unit, MapUnitFacts* out) {
  if (unit == nullptr || out == nullptr) return false;
  *out = MapUnitFacts{};
  CUnit* u = nullptr;
  if (auto* vehicle = unit->Kind == HLO_VEHICLE ? dynamic_cast<CHLOVehicle*>(unit) : nullptr) {
    out->vehicle = true;
    out->propulsion = vehicle->Propulsion();
    u = vehicle;
  } else if (auto* soldier = unit->Kind == HLO_GRUNT ? dynamic_cast<CHLOGrunt*>(unit) : nullptr) {
    out->soldier = true;
    out->deadAndExpired = soldier->IsDeadAndExpired();
    out->civilian = soldier->IsCivilian();
    // Only this soldier gets a heading; for other units headingY keeps its cleared value.
    if (soldier == PlayerZeroSoldier()) {
      out->controlledByPlayer0 = true;
      CVector3 rotation{};
      soldier->GetRotation(rotation);
      out->headingY = rotation.y;
    }
    u = soldier;
  } else {
    // The facts were already reset, so a caller's earlier contents are lost even on this false
    // answer.
    return false;
  }
  out->health = u->health;
  out->knownToLocalSide = KnownToLocalSide(unit);
  return true;
}

bool ReadPlayerSoldierMapPosition(CVector3* out) {
  CHLOGrunt* soldier = PlayerZeroSoldier();
  if (soldier == nullptr || out == nullptr) return false;
  if (soldier->Instance == nullptr)
    *out = soldier->GetPosition();
  else
    soldier->Instance->GetPosition(out);
  return true;
}
