// The soldier as a multiplayer character: making the players' soldiers,
// dressing them as a character of an army, and giving them that
// character's items.
#include <cstdio>

#include "net/messages/game_event_message.h"
#include "net/mp/multiplayer.h"
#include "net/mp_layer.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/unit_world.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

// The animated object draws what hangs on its connectors.
constexpr std::uint32_t kDrawAttachments = 0x800;

// The voice banks of the four armies (SAS, US, Russian, Iraqi).
const char* const kArmyVoiceBanks[4] = {"MP_UKSoldier.sbk", "MP_USSoldier.sbk", "MP_RussianSoldier.sbk",
                                        "MP_IraqiSoldier.sbk"};

bool StatsRecordIsWeapon(const void* record) {
  return record != nullptr && *static_cast<const std::uint32_t*>(record) == STATS_WEAPON;
}

// A free object of the record in the world: an item (kind 5) or weapon
// (kind 6) that nobody holds, in the manager's order (every machine that
// loaded the level walks them alike).
CInventoryItem* FindFreeWorldItem(const void* record) {
  if (g_HLOManager == nullptr || record == nullptr) return nullptr;
  const int kind = StatsRecordIsWeapon(record) ? HLO_WEAPON : HLO_ITEM;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* head : {g_HLOManager->FirstActive(side, kind), g_HLOManager->FirstInactive(side, kind)})
      for (CHLO* o = head; o != nullptr; o = o->Next) {
        CInventoryItem* item = AsItem(o);
        if (item == nullptr || item->holder != nullptr) continue;
        const void* own = kind == HLO_WEAPON ? static_cast<const void*>(item->WeaponRecord())
                                             : static_cast<const void*>(item->ItemRecord());
        if (own == record) return item;
      }
  return nullptr;
}

// The item of the record the soldier already holds, or null.
CInventoryItem* HeldItemOfRecord(CHLOGrunt* soldier, const void* record) {
  for (int i = 0; soldier->inventory != nullptr && i < kStatsItemSlots; ++i) {
    CInventoryItem* item = soldier->inventory[i];
    if (item == nullptr) continue;
    const void* own = item->IsWeapon() ? static_cast<const void*>(item->WeaponRecord())
                                       : static_cast<const void*>(item->ItemRecord());
    if (own == record) return item;
  }
  return nullptr;
}

// Hangs the character's equipment (up to six connector and object pairs)
// on the soldier's model; answers how many hung.  A connector the model
// lacks or an object that cannot be loaded is left out.
int HangMPEquipment(CHLOGrunt* soldier, const ConnectorObjectStats* equipment) {
  CAnimObject* anim = soldier->GetAnimObject();
  if (equipment == nullptr || anim == nullptr || g_Environment == nullptr) return 0;
  int hung = 0;
  for (int i = 0; i < kConnectorObjectsPerPair; ++i) {
    const ConnectorObjectStats& e = equipment[i];
    if (e.ConnectorHash == 0 || e.Object[0] == '\0') continue;
    const int connector = anim->FindConnector(e.ConnectorHash);
    if (connector < 0) continue;
    CEnvObject* object = g_Environment->FindOrLoadObject(e.Object, 0);
    if (object == nullptr) continue;
    anim->AttachToConnector(connector, object);
    ++hung;
  }
  if (hung > 0) anim->SetDrawFlags(anim->GetDrawFlags() | kDrawAttachments);
  return hung;
}

}  // namespace

CHLOGrunt* CHLOGrunt::SpawnSoldier(const HumanStats* character, int side, const char* statsName,
                                   const CVector3* position) {
  if (character == nullptr || g_HLOManager == nullptr) return nullptr;
  HLOSpawnRecord record;
  record.Init();
  if (position != nullptr) record.position = *position;
  record.rotation = CVector3{};
  record.id = -1;
  record.side = static_cast<std::uint8_t>(side);
  record.objectFlags |= 0x42;
  const StatsTable<HumanStats>& kinds = HumanStatsTable();
  const char* name = statsName;
  if (name == nullptr && kinds.Count > 0) name = kinds.Records[0].Name;
  if (name == nullptr) return nullptr;
  std::snprintf(record.statsName, sizeof record.statsName, "%s", name);
  std::snprintf(record.objectName, sizeof record.objectName, "%s", character->ModelName);
  std::snprintf(record.templateName, sizeof record.templateName, "%s", character->ModelName);
  record.templateKind = -1;
  record.statsTable = STATS_HUMAN;
  record.kind = HLO_GRUNT;
  record.takesGroundLights = 1;
  record.character = character;
  CHLO* made = g_HLOManager->CreateObject(record);
  if (made == nullptr || made->Kind != HLO_GRUNT) return nullptr;
  CHLOGrunt* soldier = static_cast<CHLOGrunt*>(made);
  soldier->InheritGroundLights();
  if (soldier->Instance != nullptr) soldier->Instance->Flags |= kInstanceWorldItem;
  // A soldier made after the level's objects got their ids (the players'
  // soldiers of a network game) takes the next free one, and the id table
  // learns it: the player's aim, a hunt and the scripts find him by it.
  if (soldier->Id < 0) {
    soldier->Id = g_HLOManager->NextFreeId();
    g_HLOManager->NoteId(soldier);
  }
  return soldier;
}

void CHLOGrunt::SetMPCharacter(int character, int army, int skinIndex) {
  if (character < 0 || character >= kMPCharCount || army < 0 || army > 3) return;
  DressMPCharacter(character, army, skinIndex);
  GiveMPWeapons(character, army);
}

void CHLOGrunt::DressMPCharacter(int character, int army, int skinIndex) {
  if (character < 0 || character >= kMPCharCount || army < 0 || army > 3) return;
  // The skin: entry `skinIndex` of the army's table for the role.
  if (skinIndex >= 0 && skinIndex < 8) {
    const StatsTable<CharSkinStats>& skins = CharSkinTable(army, character);
    if (skinIndex < static_cast<int>(skins.Count)) SetCharacterSkin(&skins.Records[skinIndex]);
  }
  // The equipment hung on the model's connectors.
  HangMPEquipment(this, ConnectorObjects(army, character));
  // The army's voice.
  if (g_SoundManager != nullptr)
    if (const CSoundBank* voice = g_SoundManager->LoadBank(kArmyVoiceBanks[army], 0)) soundBank = voice;
}

int CHLOGrunt::GiveMPWeapons(int character, int army) {
  // A stack of charges leaves one charge behind each time: drop until
  // nothing more goes (grenades and medi-kits stay, emptied).
  for (int pass = 0; pass < kStatsItemSlots; ++pass) {
    const int before = InventoryCount();
    DropAllItems(0);
    if (InventoryCount() == before) break;
  }
  // A client's soldiers take what the host's loadout names.
  if (MPIsSessionRunning() && MPIsClient()) return 0;
  const MPCharStats* kit = FindMPCharStats(character);
  if (kit == nullptr || army < 0 || army > 3) return 0;
  CInventoryItem* first = nullptr;
  int taken = 0;
  for (int i = 0; i < kStatsItemSlots; ++i) {
    const void* record = kit->Items[army][i];
    if (record == nullptr) continue;
    // A grenade or medi-kit kept through the drop (emptied) is filled again.
    CInventoryItem* item = HeldItemOfRecord(this, record);
    if (item == nullptr) item = FindFreeWorldItem(record);
    if (item == nullptr) continue;
    CInventoryItem* holder = TakeMPKitItem(item, kit->Counts[army][i]);
    if (holder == nullptr) continue;
    ++taken;
    if (first == nullptr) first = holder;
  }
  if (first != nullptr) SelectItem(first, true);
  return taken;
}

CInventoryItem* CHLOGrunt::TakeMPKitItem(CInventoryItem* item, int count) {
  if (item == nullptr) return nullptr;
  if (count <= 0) count = 1;
  CInventoryItem* holder = item;
  if (item->holder != this) {
    if (item->holder != nullptr) return nullptr;
    // Added empty (no rounds merge into another weapon), filled below.
    item->SetQuantity(0);
    holder = AddItem(item, 0, 1);
    if (holder != item) return holder;
  }
  if (CWeapon* weapon = AsWeapon(item)) {
    if (weapon->IsGrenade() || weapon->WeaponClassOf() == WEAPON_C4_CHARGE || weapon->MagazineSize() <= 1) {
      weapon->SetQuantity(count);
    } else {
      weapon->SetQuantity(0);
      weapon->SetInitialQuantity(count);
      if (weapon->CanReload()) weapon->Reload();
    }
  } else {
    item->SetQuantity(0);
    item->SetInitialQuantity(1);
    if (item->GetQuantity() == 0) item->SetQuantity(count);
  }
  return item;
}

bool CHLOGrunt::MPPlayerKit(bool next, int* character, int* army) const {
  const int slot = MPSlotOfSoldier(this);
  const MPPlayerRecord* player = slot >= 0 ? MPGetPlayerRecord(slot) : nullptr;
  if (player == nullptr || MPCurrent() == nullptr) return false;
  int team = player->team;
  int role = player->character;
  if (next && player->pendingTeam != MPPlayerRecord::kNoTeam) team = player->pendingTeam;
  if (next && player->pendingCharacter != MPPlayerRecord::kNoCharacter) role = player->pendingCharacter;
  *character = role & 3;
  *army = MPCurrent()->GetTeamArmy(team == 1 ? 1 : 0);
  return true;
}

void CHLOGrunt::AnnounceMPInventory() {
  CMultiplayer* layer = MPCurrent();
  const int slot = MPSlotOfSoldier(this);
  if (layer == nullptr || slot < 0 || !UnitNetworkGame() || !layer->IsHost()) return;
  std::uint16_t loadout[CGameEventMessage::kListSize];
  MPFillLoadout(slot, loadout);
  layer->SendLoadout(slot, loadout);
}

int CHLOGrunt::MPKitAllowance(const CInventoryItem* item) const {
  int character = 0, army = 0;
  if (item == nullptr || !MPPlayerKit(false, &character, &army)) return 0;
  const void* record = item->IsWeapon() ? static_cast<const void*>(item->WeaponRecord())
                                        : static_cast<const void*>(item->ItemRecord());
  return MPKitCount(character, army, record);
}

int CHLOGrunt::MPKitCount(int character, int army, const void* record) {
  const MPCharStats* kit = FindMPCharStats(character);
  if (kit == nullptr || army < 0 || army > 3 || record == nullptr) return 0;
  for (int i = 0; i < kStatsItemSlots; ++i)
    if (kit->Items[army][i] == record) return kit->Counts[army][i] > 0 ? kit->Counts[army][i] : 1;
  return 0;
}
