/*
 * Answers the script functions' questions about soldiers' items, weapons and vehicles, and carries
 * out the changes they ask for. Each function checks its objects first and answers a failed check
 * with false, null, 0 or -1, or by doing nothing, so a script may pass an object of the wrong
 * kind. Items are found by stats name, by id or as the one in hand, and the change itself is then
 * left to the soldier, weapon or vehicle. Placing an item or letting it fall first goes through a
 * shared step that frees it from its holder.
 */
#include "shell/script/script_unit_items.h"

#include <cctype>

#include "units/base/unit_world.h"
#include "units/items/inventory_item.h"
#include "units/items/strike_list.h"
#include "units/items/weapon.h"
#include "world/environment/env_instance.h"
#include "world/objects/hlo_world.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_messages.h"
#include "units/vehicle/vehicle.h"

namespace {
// Bounds each walk over a soldier's inventory here; the array must have at least this many
// entries, and empty ones are null.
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
    // Loose rounds count as well, so a gun with an empty magazine and one loose round still has
    // ammunition.
    if (w != nullptr && w->GetQuantity() + w->looseRounds > 0) return true;
  }
  return false;
}

bool AddWeaponMagazines(CHLO* object, std::int32_t count) {
  if (object == nullptr || object->Kind != HLO_WEAPON || count < 1) return false;
  CWeapon* w = AsWeapon(object);
  if (w == nullptr || w->fireMode == FM_LAUNCHER) return false;
  // Multiplied in 64 bits, because a script's count can be huge: 2000000000 magazines of 30 rounds
  // would overflow an int. The limit below is tested before the cast back to int, so the cast
  // keeps the value.
  const std::int64_t add = static_cast<std::int64_t>(count) * w->MagazineSize();
  if (add <= 0 || add + w->GetQuantity() > kMostRounds) return false;
  w->AddQuantity(static_cast<int>(add));
  return true;
}

bool WeaponObjectIsEmpty(CHLO* object) {
  CWeapon* w = object != nullptr && object->Kind == HLO_WEAPON ? AsWeapon(object) : nullptr;
  // False also covers null and objects that are no weapon, so it does not prove that rounds are
  // left.
  return w != nullptr && w->GetQuantity() + w->looseRounds <= 0;
}

namespace {

// Takes the item out of its holder's hands into the world; false when the
// holder keeps it.
bool FreeFromHolder(CInventoryItem* item) {
  if (item->holder == nullptr) return true;
  // The cast below is valid only for a soldier; an item held by any other kind of object stays
  // where it is.
  if (item->holder->Kind != HLO_GRUNT) return false;
  return static_cast<CHLOGrunt*>(item->holder)->RemoveItem(item, true, true) != 0;
}

}  // namespace

bool LetItemFall(CHLO* object, const CVector3* at) {
  CInventoryItem* item = AsItem(object);
  if (item == nullptr || !FreeFromHolder(item)) return false;
  // Read after the item has left its holder, so without a given point the fall starts from
  // wherever the release put it.
  CVector3 start = at != nullptr ? *at : item->GetPosition();
  if (at != nullptr && item->Instance != nullptr) item->Instance->SetPosition(start, false);
  HLOGroundHit ground;
  HLOWorld* world = GetHLOWorld();
  // Still a success: the item is already out of its holder's hands, only the flight is left out.
  if (world == nullptr || !world->FindGroundBelow(start, 100000.0f, &ground)) return true;
  // A fall from rest: the dropped items' flight, with no push.
  CHLOGrunt::LaunchDropFlight(item, ground.instance, start, 0.0f, 0.0f, 0.0f, nullptr);
  return true;
}

bool PlaceItemAtObject(CHLO* object, CHLO* at) {
  CInventoryItem* item = AsItem(object);
  // The release stands last in the condition, so a call refused for a missing or identical target
  // leaves the item with its holder.
  if (item == nullptr || at == nullptr || at == object || !FreeFromHolder(item)) return false;
  if (item->Instance != nullptr) item->Instance->SetPosition(at->GetPosition(), false);
  // The item takes over the target's ground along with its position, so the two stay consistent.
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
  // A dead soldier, or one already aboard a vehicle, is refused before a seat is looked for.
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
  // A vehicle already at zero health is left alone, so its destruction is not started twice.
  // Otherwise the damage exceeds what is left: 40 health takes 41.
  if (v == nullptr || v->health <= 0.0f) return;
  // The whole destruction: dying, the destroyed event, the blasts and the
  // burning wreck.  The final-only road is a silent jump to the wreck.
  v->ApplyDamage(v->health + 1.0f, killer, true, 1.0f, false);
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

namespace {

// Compares until either string ends, then asks whether both ended together: "abc" matches "ABC"
// but not "abcd". The casts to unsigned char are needed because tolower is undefined for negative
// values other than EOF.
bool SameNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// Checks the kind before converting, so other objects give null.
CInventoryItem* ItemOf(CHLO* object) {
  return object != nullptr && (object->Kind == HLO_ITEM || object->Kind == HLO_WEAPON) ? AsItem(object) : nullptr;
}

CInventoryItem* ItemNamed(CHLOGrunt* soldier, const char* name) {
  // An empty name is refused, so it cannot match an item whose own stats name is empty.
  if (soldier == nullptr || soldier->inventory == nullptr || name == nullptr || name[0] == '\0') return nullptr;
  for (int i = 0; i < kInventorySlots; ++i) {
    CInventoryItem* item = soldier->inventory[i];
    const char* own = item != nullptr ? item->StatsName() : nullptr;
    if (own != nullptr && SameNoCase(own, name)) return item;
  }
  return nullptr;
}

CInventoryItem* ItemWithId(CHLOGrunt* soldier, std::int32_t id) {
  // Negative ids are refused here because -1 stands for "no item" in these functions.
  if (soldier == nullptr || soldier->inventory == nullptr || id < 0) return nullptr;
  return soldier->FindItemById(id);
}

// Weapon classes whose rounds are not picked up as magazines.
constexpr std::uint32_t kNoPickUpClasses[] = {6, 9, 14};
constexpr std::uint32_t kNoPickUpItemType = 8;

}  // namespace

void ReleaseWeaponTrigger(CHLO* object) {
  if (CInventoryItem* item = ItemOf(object)) item->ReleaseTrigger();
}

void ReleaseHandTrigger(CHLOGrunt* soldier) {
  if (soldier != nullptr && soldier->itemInHand != nullptr) soldier->itemInHand->ReleaseTrigger();
}

bool SelectItemNamed(CHLOGrunt* soldier, const char* name) {
  CInventoryItem* item = ItemNamed(soldier, name);
  if (item == nullptr) return false;
  soldier->SelectItem(item, false);
  return true;
}

bool DropItemNamed(CHLOGrunt* soldier, const char* name) {
  CInventoryItem* item = ItemNamed(soldier, name);
  return item != nullptr && soldier->DropItem(item, 0) != 0;
}

bool GiveItemObject(CHLOGrunt* soldier, CHLO* object) {
  CInventoryItem* item = ItemOf(object);
  if (soldier == nullptr || soldier->inventory == nullptr || item == nullptr) return false;
  // Giving a soldier what it already holds counts as success and adds nothing a second time.
  if (item->holder == soldier) return true;
  if (item->holder != nullptr) return false;  // another unit's
  return soldier->AddItem(item, 0, 1) != nullptr;
}

bool TakeItemObject(CHLOGrunt* soldier, std::int32_t itemId, bool drop) {
  CInventoryItem* item = ItemWithId(soldier, itemId);
  return item != nullptr && soldier->RemoveItem(item, drop, true) != 0;
}

bool DropItemById(CHLOGrunt* soldier, std::int32_t itemId) {
  CInventoryItem* item = ItemWithId(soldier, itemId);
  if (item == nullptr || soldier->DropItem(item, 0) == 0) return false;
  // Sent only after the drop has succeeded, so clients are not told of an item the soldier kept.
  if (UnitIsHost()) soldier->SendEventToClients(GE_DROP_ITEM, item, 0, 0);
  return true;
}

bool CarriesItemId(CHLOGrunt* soldier, std::int32_t itemId) { return ItemWithId(soldier, itemId) != nullptr; }

bool SelectItemById(CHLOGrunt* soldier, std::int32_t itemId) {
  if (soldier == nullptr) return false;
  // Handled before the lookup, which would turn -1 away as an unknown id.
  if (itemId == -1) {
    soldier->SelectItem(nullptr, true);
    return true;
  }
  CInventoryItem* item = ItemWithId(soldier, itemId);
  if (item == nullptr) return false;
  soldier->SelectItem(item, false);
  // Selecting may not put the item in hand, so the answer comes from the hand itself.
  return soldier->itemInHand == item;
}

void EmptyMediKit(CHLOGrunt* soldier) {
  CInventoryItem* kit = soldier != nullptr && soldier->inventory != nullptr ? soldier->GetMediKit() : nullptr;
  if (kit == nullptr) return;
  kit->SetQuantity(0);
  // Compared with the hand so that emptying a stowed kit does not put away whatever else the
  // soldier is using.
  if (soldier->itemInHand == kit) soldier->SelectItem(nullptr, true);
}

std::int32_t MediKitQuantity(CHLOGrunt* soldier) {
  CInventoryItem* kit = soldier != nullptr && soldier->inventory != nullptr ? soldier->GetMediKit() : nullptr;
  return kit != nullptr ? kit->GetQuantity() : 0;
}

bool SelectMediKit(CHLOGrunt* soldier) {
  CInventoryItem* kit = soldier != nullptr && soldier->inventory != nullptr ? soldier->GetMediKit() : nullptr;
  if (kit == nullptr) return false;
  soldier->SelectItem(kit, false);
  return soldier->itemInHand == kit;
}

bool PickUpAmmoInHand(CHLOGrunt* soldier, std::int32_t magazines, std::int32_t interval) {
  if (soldier == nullptr || soldier->itemInHand == nullptr || magazines < 1 || interval < 0) return false;
  CInventoryItem* item = soldier->itemInHand;
  // These exclusions run before the weapon conversion, since a grenade or an excluded class might
  // pass as a weapon there.
  if (item->IsGrenade() || item->ItemType() == kNoPickUpItemType) return false;
  for (std::uint32_t c : kNoPickUpClasses)
    if (item->WeaponClassOf() == c) return false;
  CWeapon* w = AsWeapon(item);
  if (w == nullptr) return false;
  const int before = w->GetQuantity();
  w->PickUpAmmo(magazines, static_cast<std::uint32_t>(interval));
  // Judged by the change in quantity, so a weapon that took nothing up answers false even though
  // the call was made.
  return w->GetQuantity() != before;
}

CHLO* ItemHolder(CHLO* object) {
  CInventoryItem* item = ItemOf(object);
  return item != nullptr ? item->holder : nullptr;
}
