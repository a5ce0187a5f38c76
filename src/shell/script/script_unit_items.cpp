#include "shell/script/script_unit_items.h"

#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"

namespace {
constexpr int kInventorySlots = 25;
// More rounds than any weapon could hold are refused.
constexpr std::int64_t kMostRounds = 1000000;
}  // namespace

bool SoldierHasAmmunition(CHLOGrunt* soldier) {
  if (soldier == nullptr || soldier->inventory == nullptr) return false;
  for (int i = 0; i < kInventorySlots; ++i) {
    CInventoryItem* item = soldier->inventory[i];
    if (item == nullptr || !item->IsGun()) continue;
    CWeapon* w = AsWeapon(item);
    if (w != nullptr && w->GetQuantity() + w->looseRounds > 0) return true;
  }
  return false;
}

bool AddWeaponMagazines(CHLO* object, std::int32_t count) {
  if (object == nullptr || object->Kind != HLO_WEAPON || count < 1) return false;
  CWeapon* w = AsWeapon(object);
  if (w == nullptr || w->fireMode == FM_LAUNCHER) return false;
  const std::int64_t add = static_cast<std::int64_t>(count) * w->MagazineSize();
  if (add <= 0 || add + w->GetQuantity() > kMostRounds) return false;
  w->AddQuantity(static_cast<int>(add));
  return true;
}

bool WeaponObjectIsEmpty(CHLO* object) {
  CWeapon* w = object != nullptr && object->Kind == HLO_WEAPON ? AsWeapon(object) : nullptr;
  return w != nullptr && w->GetQuantity() + w->looseRounds <= 0;
}

bool SetHandWeaponFireMode(CHLOGrunt* soldier, std::uint32_t mode) {
  if (soldier == nullptr || soldier->itemInHand == nullptr || !soldier->itemInHand->IsWeapon()) return false;
  CWeapon* w = AsWeapon(soldier->itemInHand);
  return w != nullptr && w->SetFireMode(mode, false);
}

bool HandWeaponInMode(CHLOGrunt* soldier, std::uint32_t mode) {
  return soldier != nullptr && soldier->itemInHand != nullptr && soldier->itemInHand->IsWeapon() &&
         soldier->itemInHand->fireMode == mode;
}

std::int32_t HandItemId(CHLOGrunt* soldier) {
  return soldier != nullptr && soldier->itemInHand != nullptr ? soldier->itemInHand->Id : -1;
}

int BoardVehicle(CHLOGrunt* soldier, CHLO* vehicle) {
  CHLOVehicle* v = AsVehicle(vehicle);
  if (soldier == nullptr || v == nullptr || soldier->health <= 0.0f || soldier->vehicle != nullptr) return 0;
  int role = -1, seat = -1;
  if (!v->FindAnySeat(soldier, &role, &seat)) return 0;
  return soldier->EnterVehicle(v, role, seat, true) != 0 ? 1 : 0;
}

std::int32_t RiddenVehicleId(CHLOGrunt* soldier) {
  return soldier != nullptr && soldier->vehicle != nullptr ? soldier->vehicle->Id : -1;
}

void KillVehicle(CHLO* vehicle, CHLO* killer) {
  CHLOVehicle* v = AsVehicle(vehicle);
  if (v == nullptr || v->health <= 0.0f) return;
  v->ApplyDamage(v->health + 1.0f, killer, true, 1.0f, true);
}

bool IsGunEmplacement(CHLO* vehicle) {
  CHLOVehicle* v = AsVehicle(vehicle);
  return v != nullptr && v->Propulsion() == 11;
}

bool VehicleFirstWeaponEmpty(CHLO* vehicle) {
  CHLOVehicle* v = AsVehicle(vehicle);
  CWeapon* w = v != nullptr ? v->GetWeapon(0) : nullptr;
  return w != nullptr && w->GetQuantity() + w->looseRounds <= 0;
}
