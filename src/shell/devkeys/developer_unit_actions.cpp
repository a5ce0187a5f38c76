#include "shell/devkeys/developer_unit_actions.h"

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/devkeys/developer_key_actions.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/unit.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

CHLOGrunt* DebugSoldier() {
  CLocalPlayer* player = g_LocalPlayers.Get(DebugLocalPlayer());
  return player != nullptr ? player->Soldier : nullptr;
}

// Every object of a kind, active and inactive, of every side.
template <typename Fn>
void ForEveryObject(int kind, Fn fn) {
  if (g_HLOManager == nullptr) return;
  for (int side = 0; side < g_HLOManager->Sides(); ++side) {
    for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next) fn(o);
    for (CHLO* o = g_HLOManager->FirstInactive(side, kind); o != nullptr; o = o->Next) fn(o);
  }
}

void FillWeapon(CWeapon* w) {
  const WeaponStats* record = w->WeaponRecord();
  w->SetInitialQuantity(record != nullptr ? record->MaxMagazines : 0);
}

void EmptyWeapon(CWeapon* w) {
  w->SetInitialQuantity(0);
  // A rifle's grenade launcher is emptied with it (a charge's timer, kept in
  // the same word, is left alone).
  if (w->WeaponClassOf() == WEAPON_GRENADE_LAUNCH_RIFLE) w->altQuantity = 0;
}

}  // namespace

void IncreaseDebugSoldierExperience() {
  // The stored level runs 0..9; the cheat bonus is added over it when the
  // level is used, so the level reached is at most 9 over the bonus.
  if (CHLOGrunt* s = DebugSoldier()) s->SetExperienceLevel(s->experienceLevel + 1);
}

void DecreaseDebugSoldierExperience() {
  if (CHLOGrunt* s = DebugSoldier()) s->SetExperienceLevel(s->experienceLevel - 1);
}

void AddDebugSoldierExperiencePoint() {
  if (CHLOGrunt* s = DebugSoldier()) s->AddExperiencePoints(1);
}

void ToggleUnlimitedAmmo() {
  // The unlimited-ammunition cheat is the items' and weapons' cheat word,
  // which a saved game keeps.
  SetCheatWordA(CheatWordA != 0 ? 0 : 1);
  ForEveryObject(HLO_WEAPON, [](CHLO* o) {
    if (o->Side != g_HLOLocalSide) return;
    if (CWeapon* w = AsWeapon(o)) FillWeapon(w);
  });
}

void ZeroEveryWeaponsAmmo() {
  ForEveryObject(HLO_WEAPON, [](CHLO* o) {
    if (CWeapon* w = AsWeapon(o)) EmptyWeapon(w);
  });
}

void RefillEveryWeaponsAmmo() {
  ForEveryObject(HLO_WEAPON, [](CHLO* o) {
    if (CWeapon* w = AsWeapon(o)) FillWeapon(w);
  });
}

void ResurrectPeople() {
  auto raise = [](CHLO* o) {
    if (!o->IsUnit()) return;
    auto* unit = static_cast<CUnit*>(o);
    if (unit->health >= 1.0f) return;
    unit->health = kResurrectedHealth;
    unit->RequestState(kResurrectEvent);
  };
  ForEveryObject(HLO_GRUNT, raise);
  ForEveryObject(HLO_VEHICLE, raise);
}

void FireFirstVehicleWeapon() {
  if (g_HLOManager == nullptr || kFiringVehicleSide >= g_HLOManager->Sides()) return;
  for (CHLO* o = g_HLOManager->FirstActive(kFiringVehicleSide, HLO_VEHICLE); o != nullptr; o = o->Next) {
    auto* vehicle = dynamic_cast<CHLOVehicle*>(o);
    if (vehicle == nullptr || !vehicle->HasCrew()) continue;
    for (int i = 0; i < vehicle->WeaponCount(); ++i) {
      if (vehicle->GetWeapon(i) == nullptr) continue;
      vehicle->FireAt(i, nullptr);
      return;
    }
    return;
  }
}
