/*
 * Answers what a carried item is and can do from the stats record it was built with, and makes
 * free items in the world. The first word of Stats says which record type it is; ItemRecord and
 * WeaponRecord turn that into a typed pointer, at most one of them non-null, and the kind tests
 * build on them. A medi-kit held by a soldier has its units counted twice, in quantity and in the
 * soldier's medicalUnits, so changes must go through AddQuantity or SetQuantity. SpawnWorldItem
 * checks the record before the manager creates the object.
 */
#include "units/items/inventory_item.h"

#include <cstdio>

#include "foundation/maths/angles.h"
#include "foundation/system/debug_output.h"
#include "shell/mission/mission.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/objects/hlo_world.h"

std::int32_t g_ItemTriggersEnabled = 1;
std::int32_t g_WeaponSwitchingEnabled = 1;
ItemLevelStatistics g_ItemStatistics;

void ResetItemStatistics() { g_ItemStatistics = ItemLevelStatistics{}; }

namespace {

// The holder soldier whose shared medi-kit units a held medi-kit uses.
CHLOGrunt* MediKitHolder(const CInventoryItem* item) {
  // Null for a kit that lies free or has another kind of holder; the quantity methods then use the
  // item's own count alone.
  if (!item->IsMediKit() || item->holder == nullptr || item->holder->Kind != HLO_GRUNT) return nullptr;
  return static_cast<CHLOGrunt*>(item->holder);
}

}  // namespace

CInventoryItem::CInventoryItem(const HLOSpawnRecord& record, const void* stats)
    : CHLO(record, stats, record.statsName) {
  g_ItemTriggersEnabled = 1;
  g_WeaponSwitchingEnabled = 1;
  quantity = 0;
  lastUseTime = 1;
  holder = nullptr;
  clearedA = clearedB = 0;
  // ItemRecord must not be null for a medi-kit, which needs IsItemStatsKind to accept that type.
  if (IsMediKit()) quantity = ItemRecord()->roundsPerPack;
  if (Instance != nullptr) {
    Instance->SetVisible(false, false);
    Instance->SetCollidable(false, false);
  }
  Flags |= kItemObjectFlag;
  if (!UnitNetworkGame()) ++g_ItemStatistics.ItemsMade;
  // The record's sound bank (none for a copy made by the network, nor in the
  // stand-alone missions).
  const char* bankName = nullptr;
  // At most one of the two records exists, so the second test never replaces a bank found by the
  // first.
  if (const InventoryStats* item = ItemRecord()) bankName = item->SoundBank;
  if (const WeaponStats* weapon = WeaponRecord()) bankName = weapon->SoundBank;
  const bool copy = Instance != nullptr && (Instance->Flags & kInstanceCopy) != 0;
  if (bankName != nullptr && bankName[0] != 0 && !copy && CurrentMissionId() != kFirstStandaloneMissionId &&
      g_SoundManager != nullptr) {
    soundBank = g_SoundManager->LoadBank(bankName, 0);
    if (soundBank == nullptr) DebugTrace("NO SOUND BANK FOR THIS WEAPON\n");
  }
  if (Instance != nullptr) Instance->Flags |= kInstanceGunMode;
}

// An item freed while a soldier still holds it (the level's end frees the
// objects side by side, so a soldier moved to a later side outlives the
// items it carries) leaves no pointer to it in the soldier.
CInventoryItem::~CInventoryItem() {
  CHLOGrunt* soldier = holder != nullptr && holder->Kind == HLO_GRUNT ? dynamic_cast<CHLOGrunt*>(holder) : nullptr;
  if (soldier == nullptr) return;
  if (soldier->inventory != nullptr)
    for (int i = 0; i < kStatsItemSlots; ++i)
      if (soldier->inventory[i] == this) soldier->inventory[i] = nullptr;
  if (soldier->itemInHand == this) soldier->itemInHand = nullptr;
  if (soldier->previousItem == this) soldier->previousItem = nullptr;
  if (soldier->faceItem == this) soldier->faceItem = nullptr;
}

std::uint32_t CInventoryItem::ItemType() const {
  return Stats != nullptr ? *static_cast<const std::uint32_t*>(Stats) : 0u;
}

const InventoryStats* CInventoryItem::ItemRecord() const {
  const std::uint32_t type = ItemType();
  return type != STATS_WEAPON && IsItemStatsKind(type) ? static_cast<const InventoryStats*>(Stats) : nullptr;
}

const WeaponStats* CInventoryItem::WeaponRecord() const {
  return ItemType() == STATS_WEAPON ? static_cast<const WeaponStats*>(Stats) : nullptr;
}

std::uint32_t CInventoryItem::WeaponClassOf() const {
  const WeaponStats* w = WeaponRecord();
  return w != nullptr ? w->WeaponClass : WEAPON_CLASS_INVALID;
}

bool CInventoryItem::IsMediKit() const { return ItemType() == STATS_MEDI_KIT; }

const char* CInventoryItem::StatsName() const {
  if (const WeaponStats* w = WeaponRecord()) return w->Name != nullptr ? w->Name : "";
  if (const InventoryStats* i = ItemRecord()) return i->Name != nullptr ? i->Name : "";
  return "";
}

bool CInventoryItem::IsReadyToUse(CUnit* user) {
  const InventoryStats* record = ItemRecord();
  float delay = record != nullptr ? record->Duration11 : 0.0f;
  if (user != nullptr) delay = user->GetSkillModifier(3, delay);
  // With a delay of 500 and a last use at 2000 the item is not ready at 2500 but is at 2501. A
  // weapon has no item record, so its delay starts from 0 before the skill changes it.
  return static_cast<float>(UnitGameTime() - lastUseTime) > delay;
}

void CInventoryItem::SetInitialQuantity(int count) {
  (void)count;
  // GetQuantity reads the holder's units for a held kit, so a kit whose soldier still has units is
  // not filled.
  if (IsMediKit() && GetQuantity() == 0) SetQuantity(ItemRecord()->roundsPerPack);
}

void CInventoryItem::PullTrigger(CUnit* user) {
  (void)user;
  if (g_ItemTriggersEnabled != 0) triggerPulled = 1;
}

void CInventoryItem::ReleaseTrigger() {
  // With triggers off a release is ignored like a pull, so a trigger held at that moment stays
  // pulled until a release after they are on again.
  if (g_ItemTriggersEnabled == 0) return;
  triggerPulled = 0;
  fired = 0;
}

int CInventoryItem::GetQuantity() const {
  if (const CHLOGrunt* h = MediKitHolder(this)) return static_cast<int>(h->medicalUnits);
  return quantity;
}

void CInventoryItem::AddQuantity(int n) {
  quantity += n;
  // The unsigned count passes through int so that a negative n subtracts: 5 units and n = -2 give
  // 3. Neither count is held at 0, so callers must not take more than there is.
  if (CHLOGrunt* h = MediKitHolder(this)) h->medicalUnits = static_cast<std::uint32_t>(static_cast<int>(h->medicalUnits) + n);
}

void CInventoryItem::SubtractQuantity(int n) { AddQuantity(-n); }

void CInventoryItem::SetQuantity(int n) {
  if (CHLOGrunt* h = MediKitHolder(this)) {
    // Only the difference reaches the shared units: a kit of 3 set to 5 raises a holder's 8 to 10.
    // It is worked out from the old quantity, so quantity must be set afterwards.
    h->medicalUnits = static_cast<std::uint32_t>(static_cast<int>(h->medicalUnits) + (n - quantity));
  }
  quantity = n;
}

bool CInventoryItem::IsGun() const {
  // Launchers and anti-tank weapons count as guns; knives, grenades and C4 fall to the default, as
  // does an item without a weapon record.
  switch (WeaponClassOf()) {
    case WEAPON_ASSAULT_RIFLE: case WEAPON_SUB_MACHINE_GUN: case WEAPON_SNIPER_RIFLE: case WEAPON_PISTOL:
    case WEAPON_MACHINE_GUN: case WEAPON_ANTI_TANK: case WEAPON_GRENADE_LAUNCHER: case WEAPON_SHOTGUN:
    case WEAPON_GRENADE_LAUNCH_RIFLE:
      return true;
    default:
      return false;
  }
}

bool CInventoryItem::IsGrenade() const {
  const std::uint32_t c = WeaponClassOf();
  return c == WEAPON_GRENADE || c == WEAPON_SMOKE_GRENADE || c == WEAPON_FLASH_GRENADE;
}

bool CInventoryItem::IsFragOrFlash() const {
  const std::uint32_t c = WeaponClassOf();
  return c == WEAPON_GRENADE || c == WEAPON_FLASH_GRENADE;
}

bool CInventoryItem::IsSmoke() const { return WeaponClassOf() == WEAPON_SMOKE_GRENADE; }

bool CInventoryItem::IsQuiet() const {
  const WeaponStats* w = WeaponRecord();
  // A knife is quiet whatever its distance; other weapons need Distance18 under 800, so 799 passes
  // and 800 does not.
  return w != nullptr && (w->WeaponClass == WEAPON_COMBAT_KNIFE || w->Distance18 < 800.0f);
}

bool CInventoryItem::IsWornUniform() const { return ItemType() == STATS_UNIFORM && fired != 0; }

bool CInventoryItem::IsIndirectCharge() const {
  const WeaponStats* w = WeaponRecord();
  return w != nullptr && w->WeaponClass == WEAPON_C4_CHARGE &&
         (w->MovementModel == MOVEMENT_INDIRECT || w->MovementModel == MOVEMENT_HOMING_INDIRECT);
}

void CInventoryItem::FaceFrom(const CVector3& point) {
  CVector3 r{};
  AnglesBetweenPoints(GetPosition(), point, &r);
  SetRotation(r);
  HLOGroundHit hit;
  // The ground is looked up by x and z alone; when none is found the item keeps the ground
  // instance it had.
  if (FindGroundPoint(point.x, point.z, &hit)) SetGroundInstance(hit.instance);
}

CInventoryItem* AsItem(CHLO* object) {
  return object != nullptr && (object->Kind == HLO_ITEM || object->Kind == HLO_WEAPON)
             ? static_cast<CInventoryItem*>(object)
             : nullptr;
}

CInventoryItem* SpawnWorldItem(const void* record, std::uint8_t side, std::int32_t id) {
  if (record == nullptr || g_HLOManager == nullptr) return nullptr;
  const std::uint32_t type = *static_cast<const std::uint32_t*>(record);
  if (type != STATS_WEAPON && !IsItemStatsKind(type)) return nullptr;
  // Two objects of one id would leave look-ups by id answering either.
  if (id >= 0 && g_HLOManager->GetObjectById(id) != nullptr) return nullptr;
  HLOSpawnRecord spawn;
  // Any negative id becomes -1, and the block near the end then gives the item a real one.
  spawn.id = id >= 0 ? id : -1;
  spawn.side = side;
  const char* name = type == STATS_WEAPON ? static_cast<const WeaponStats*>(record)->Name
                                          : static_cast<const InventoryStats*>(record)->Name;
  if (name == nullptr) return nullptr;
  // snprintf cuts a name too long for the buffer and still ends it with a zero.
  std::snprintf(spawn.statsName, sizeof spawn.statsName, "%s", name);
  std::snprintf(spawn.objectName, sizeof spawn.objectName, "%s", name);
  // The visual is the record's model.
  const char* model = type == STATS_WEAPON ? static_cast<const WeaponStats*>(record)->ModelName
                                           : static_cast<const InventoryStats*>(record)->ModelName;
  std::snprintf(spawn.templateName, sizeof spawn.templateName, "%s", model);
  spawn.templateKind = -1;
  spawn.statsTable = static_cast<std::int32_t>(type);
  CInventoryItem* item = AsItem(g_HLOManager->CreateObject(spawn));
  if (item != nullptr && item->Instance != nullptr) item->Instance->Flags |= kInstanceWorldItem;
  // An item made after the level's objects got their ids takes the next
  // free one: shots and messages find their weapon by id.
  if (item != nullptr && item->Id < 0) {
    // Reached only when the object came out without an id, so one asked for by the caller is kept.
    // Id is set before NoteId is handed the item.
    item->Id = g_HLOManager->NextFreeId();
    g_HLOManager->NoteId(item);
  }
  return item;
}
