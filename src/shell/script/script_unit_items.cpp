#include "shell/script/script_unit_items.h"

#include "units/base/unit_world.h"
#include "units/items/inventory_item.h"
#include "units/items/strike_list.h"
#include "units/items/weapon.h"
#include "world/effects/effect_pool.h"
#include "world/environment/env_instance.h"
#include "world/objects/hlo_world.h"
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

namespace {

// Takes the item out of its holder's hands into the world; false when the
// holder keeps it.
bool FreeFromHolder(CInventoryItem* item) {
  if (item->holder == nullptr) return true;
  if (item->holder->Kind != HLO_GRUNT) return false;
  return static_cast<CHLOGrunt*>(item->holder)->RemoveItem(item, true, true) != 0;
}

}  // namespace

bool LetItemFall(CHLO* object, const CVector3* at) {
  CInventoryItem* item = AsItem(object);
  if (item == nullptr || !FreeFromHolder(item)) return false;
  CVector3 start = at != nullptr ? *at : item->GetPosition();
  if (at != nullptr && item->Instance != nullptr) item->Instance->SetPosition(start, false);
  HLOGroundHit ground;
  HLOWorld* world = GetHLOWorld();
  if (world == nullptr || !world->FindGroundBelow(start, 100000.0f, &ground) || g_EffectPool == nullptr) return true;
  // A fall from rest: the dropped items' flight, with no push.
  EffectDesc desc;
  desc.Zone = ground.instance;
  desc.Start = start;
  desc.Kind = EFFECT_THROWN;
  desc.Flags = EFF_BOUNCES | EFF_COLLIDES;
  desc.OnFinish = CHLOGrunt::DroppedItemStopped;
  desc.OnFrame = CHLOGrunt::DroppedItemFollow;
  desc.User = static_cast<std::uint32_t>(item->Id);
  g_EffectPool->Spawn(desc);
  return true;
}

bool PlaceItemAtObject(CHLO* object, CHLO* at) {
  CInventoryItem* item = AsItem(object);
  if (item == nullptr || at == nullptr || at == object || !FreeFromHolder(item)) return false;
  if (item->Instance != nullptr) item->Instance->SetPosition(at->GetPosition(), false);
  item->SetGroundInstance(at->GroundInstance);
  return true;
}

int CallStrike(CHLO* object, const CVector3& point, CHLO* owner) {
  CWeapon* weapon = AsWeapon(object);
  if (weapon == nullptr || g_StrikeList == nullptr) return -1;
  return g_StrikeList->AddStrike(point, weapon, StrikeList::kScriptShots, StrikeList::kScriptStartDelay,
                                 StrikeList::kScriptInterval, owner);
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
