#include "units/multiplayer/mp_slot_soldiers.h"

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "foundation/system/not_built_yet.h"
#include "net/messages/game_event_message.h"
#include "net/mp/mp_game_hooks.h"
#include "net/mp/mp_queues.h"
#include "net/mp/multiplayer.h"
#include "net/mp/replication_lists.h"
#include "net/mp_layer.h"
#include "net/net_services.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "units/base/unit_network.h"
#include "units/feature/feature.h"
#include "units/feature/feature_destroyed_msg.h"
#include "units/items/inventory_item.h"
#include "units/items/strike_list.h"
#include "units/items/weapon.h"
#include "units/multiplayer/player_input_message.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_messages.h"
#include "units/units_services.h"
#include "units/vehicle/vehicle.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo_manager.h"

namespace {

// The code that ends a soldier's lasting interaction.
constexpr int kInteractionEnd = 22;

// The ids of the slots' soldiers in the current level (-1: none made).
int g_slotIds[kMPSlotSoldiers] = {-1, -1, -1, -1, -1, -1, -1, -1};
// Where each vehicle of the level stood when the multiplayer level started,
// and whether it was active: a new round puts it back so.
struct VehicleStart {
  std::int32_t id;
  CVector3 position;
  float heading;
  bool active;
};
std::vector<VehicleStart> g_vehicleStarts;
// The level point the mission named for the default items.
CVector3 g_levelPoint{};
// The respawns of the level so far: each turns the diagonal a respawned
// soldier stands off his spawn place.
int g_respawns = 0;
// How far off his spawn place (in x and in z) a soldier comes back, with
// which share of his maximum health, and how long after his death animation.
constexpr float kRespawnOffset = 100.0f;
constexpr float kRespawnHealthPercent = 100.0f;
constexpr std::uint32_t kRespawnDelay = 0;
// How long a player's screen flashes when his soldier comes back.
constexpr std::uint32_t kRespawnFlashMs = 750;
// Copies of each weapon and item of the characters' lists the pool holds.
constexpr int kPoolCopies = 8;

CMultiplayer* Layer() { return MPCurrent(); }

int TeamArmy(int team) { return Layer() != nullptr ? Layer()->GetTeamArmy(team == 1 ? 1 : 0) : 0; }

void Hide(CHLO* object) {
  if (object == nullptr) return;
  if (g_HLOManager != nullptr && (object->Flags & HLOF_ACTIVE) != 0) g_HLOManager->DeactivateObject(object);
  if (object->Instance != nullptr) object->Instance->Disable();
}

void Show(CHLO* object) {
  if (object == nullptr) return;
  if (g_HLOManager != nullptr && (object->Flags & HLOF_ACTIVE) == 0) g_HLOManager->ActivateObject(object);
  if (object->Instance != nullptr) object->Instance->Enable();
}

// Back to life and in play at the slot's spawn place on the team's side.
void RespawnAtSpawnPlace(CHLOGrunt* s, int slot, int team) {
  float heading = 0;
  const CVector3 at = MPSpawnPlace(slot, team, &heading);
  s->SetSide(static_cast<std::uint8_t>(team));
  Show(s);
  s->ScheduleRespawn(at, CVector3{0, heading, 0}, 100.0f, 0);
  s->Respawn();
  // It stands as it entered until its player's input (or the host's word) says otherwise.
  s->targetHeading = heading;
  s->inputBits = 0;
}

// Whether the soldier carries anything but its fists (what its character was given).
bool Equipped(CHLOGrunt* s) {
  for (int i = 0; s->inventory != nullptr && i < kStatsItemSlots; ++i) {
    const CInventoryItem* item = s->inventory[i];
    if (item != nullptr && item->WeaponClassOf() != WEAPON_FIST && item->GetQuantity() > 0) return true;
  }
  return false;
}

CLocalPlayer* FirstLocalPlayer() { return UnitsCalls().LocalPlayer(0); }

// How many free objects of the record (held by nobody) the world holds with
// instance flag 0x400.
int CountWorldCopies(const void* record) {
  if (g_HLOManager == nullptr) return 0;
  const int kind = *static_cast<const std::uint32_t*>(record) == STATS_WEAPON ? HLO_WEAPON : HLO_ITEM;
  int count = 0;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* head : {g_HLOManager->FirstActive(side, kind), g_HLOManager->FirstInactive(side, kind)})
      for (CHLO* o = head; o != nullptr; o = o->Next) {
        const CInventoryItem* item = AsItem(o);
        if (item == nullptr || item->holder != nullptr || o->Instance == nullptr ||
            (o->Instance->Flags & kInstanceWorldItem) == 0)
          continue;
        const void* own = kind == HLO_WEAPON ? static_cast<const void*>(item->WeaponRecord())
                                             : static_cast<const void*>(item->ItemRecord());
        if (own == record) ++count;
      }
  return count;
}

// The pool the characters take their items from: every weapon and item of
// the four characters' lists of the four armies that the level does not hold
// gets eight copies, hidden at the level point.
void MakeItemPool(const CVector3& point) {
  std::set<const void*> seen;
  for (int role = 0; role < kMPCharCount; ++role) {
    const MPCharStats* kit = FindMPCharStats(role);
    if (kit == nullptr) continue;
    for (int army = 0; army < 4; ++army)
      for (int i = 0; i < kStatsItemSlots; ++i) {
        const void* record = kit->Items[army][i];
        if (record == nullptr || !seen.insert(record).second || CountWorldCopies(record) > 0) continue;
        for (int n = 0; n < kPoolCopies; ++n) {
          CInventoryItem* item = SpawnWorldItem(record, 0);
          if (item == nullptr) break;
          item->CHLO::PlaceAt(point, 0, 0, 0, 0);
          Hide(item);
        }
      }
  }
}

// Every vehicle of the level as it stands when the level starts.
void NoteVehicleStarts() {
  g_vehicleStarts.clear();
  if (g_HLOManager == nullptr) return;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* head : {g_HLOManager->FirstActive(side, HLO_VEHICLE), g_HLOManager->FirstInactive(side, HLO_VEHICLE)})
      for (CHLO* o = head; o != nullptr; o = o->Next)
        if (const CHLOVehicle* v = AsVehicle(o))
          g_vehicleStarts.push_back({v->Id, v->VehiclePosition(), v->Heading(), (v->Flags & HLOF_ACTIVE) != 0});
}

void PrepareItemPool(const float point[3]) {
  g_levelPoint = CVector3{point[0], point[1], point[2]};
  NoteVehicleStarts();
  // Soldiers first: they are made with their kind's starting items, which
  // then count as the level's own.
  MakeMPSlotSoldiers();
  MakeItemPool(g_levelPoint);
}

int SpawnSoldier(int slot, int team, int character, bool local) {
  return MPEnterSlotSoldier(slot, team, character, local);
}

bool SoldierExists(int slot) { return MPSlotSoldier(slot) != nullptr; }

int SoldierId(int slot) {
  const CHLOGrunt* s = MPSlotSoldier(slot);
  return s != nullptr ? s->Id : -1;
}

// The host takes a joining player's soldier into the round.
void ActivateSoldier(int slot) {
  CHLOGrunt* s = MPSlotSoldier(slot);
  if (s == nullptr || Layer() == nullptr) return;
  if ((s->Flags & HLOF_ACTIVE) != 0 && Equipped(s)) return;
  const MPPlayerRecord& r = Layer()->players_[slot & 7];
  MPEnterSlotSoldier(slot, r.team == 1 ? 1 : 0, r.character, slot == Layer()->localSlot_);
}

void RemoveSoldier(int slot) {
  CHLOGrunt* s = MPSlotSoldier(slot);
  if (s == nullptr) return;
  if (s->player != nullptr) UnitsCalls().AttachPlayer(s->player, nullptr);
  s->inputBits = 0;
  s->remoteDriven = false;
  s->remoteAiming = false;
  s->DropAllItems(1);
  Hide(s);
}

// The round is over: nobody fights on.
void ResetSoldiers() {
  for (int slot = 0; slot < kMPSlotSoldiers; ++slot) {
    CHLOGrunt* s = MPSlotSoldier(slot);
    if (s == nullptr) continue;
    s->inputBits = 0;
    s->ForgetTargets();
    s->ClearAwareness();
  }
}

// The respawn with a loadout (session event 3): the soldier of the slot set
// up again as the character of the army; a client rebuilds its inventory
// from the loadout's indices.
void RespawnSoldier(int slot, int army, int character, const std::uint16_t* loadout, bool local) {
  CHLOGrunt* s = MPSlotSoldier(slot);
  if (s == nullptr || Layer() == nullptr) return;
  const MPPlayerRecord& r = Layer()->players_[slot & 7];
  const int team = r.team == 1 ? 1 : 0;
  const bool alive = s->health > 0.0f && s->killedFlag == 0;
  if (!alive || (s->Flags & HLOF_ACTIVE) == 0) {
    // Back at a spawn place (the respawn gives the character's items).
    RespawnAtSpawnPlace(s, slot, team);
  } else if (loadout != nullptr || !Equipped(s) || !MPIsHost()) {
    // The host equipped the soldier when it entered and its loadout went out
    // from that inventory: only a soldier without its items is equipped again.
    s->GiveMPWeapons(character, army);
  }
  s->DressMPCharacter(character, army, 0);
  if (loadout != nullptr && !MPIsHost()) {
    // The items the host gave, by their indices, with the kit's quantities.
    for (int i = 0; i < kStatsItemSlots; ++i) {
      if (loadout[i] == 0) continue;
      CInventoryItem* item = AsItem(static_cast<CHLO*>(MPGetObjectByIndex(loadout[i] - 1, 5)));
      if (item == nullptr) continue;
      const void* record = item->IsWeapon() ? static_cast<const void*>(item->WeaponRecord())
                                            : static_cast<const void*>(item->ItemRecord());
      s->TakeMPKitItem(item, CHLOGrunt::MPKitCount(character, army, record));
    }
    const std::uint16_t inHand = loadout[kStatsItemSlots];
    CInventoryItem* item = inHand != 0 ? AsItem(static_cast<CHLO*>(MPGetObjectByIndex(inHand - 1, 5))) : nullptr;
    if (item != nullptr && item->holder == s) s->SelectItem(item, true);
  }
  if (local) {
    g_HLOLocalSide = static_cast<std::uint8_t>(team);
    if (CLocalPlayer* p = FirstLocalPlayer()) {
      // The player is back: his screen flashes, he steers the soldier and
      // his view follows it afresh, and his soldier's menus are made again.
      UnitsCalls().FlashPlayerView(0, kRespawnFlashMs, 255, 255, 255);
      UnitsCalls().AttachPlayer(p, s);
      UnitsCalls().PlayerViewFollows(p, s);
      UnitsCalls().ViewsFollowingMoved(s);
      UnitsCalls().SoldierMenuChanged();
    }
  }
}

void BindLocalSoldier() {
  CLocalPlayer* p = FirstLocalPlayer();
  if (p == nullptr || LocalPlayerSoldier(0) != nullptr || Layer() == nullptr) return;
  CHLOGrunt* s = MPSlotSoldier(Layer()->localSlot_);
  if (s != nullptr && (s->Flags & HLOF_ACTIVE) != 0) UnitsCalls().AttachPlayer(p, s);
}

void WatchPlayer(int slot) {
  CLocalPlayer* p = FirstLocalPlayer();
  CHLOGrunt* s = MPSlotSoldier(slot);
  if (p == nullptr || s == nullptr) return;
  UnitsCalls().PlayerViewFollows(p, s);
}

bool ObjectDestroyed(int list, int index) {
  CHLO* o = static_cast<CHLO*>(MPGetObjectByIndex(index, list));
  if (CHLOFeature* f = AsFeature(o)) return f->IsDestroyed();
  if (const CHLOVehicle* v = AsVehicle(o)) return v->health <= 0.0f;
  return false;
}

void DestroyObject(int list, int index) {
  CHLO* o = static_cast<CHLO*>(MPGetObjectByIndex(index, list));
  if (CHLOFeature* f = AsFeature(o)) {
    if (!f->IsDestroyed()) f->ApplyDamage(f->health + 1.0f, nullptr, 0, 1);
    return;
  }
  // A vehicle destroyed before the player joined is a wreck already: no
  // blast, no fire, no event.
  if (CHLOVehicle* v = AsVehicle(o)) v->BecomeWreckQuietly();
}

// A new round: every destroyed feature of the level (list 2) stands again.
void RestoreFeatures() {
  if (Layer() == nullptr) return;
  CReplicationLists& lists = Layer()->lists_;
  for (int i = 0; i < lists.Count(kFeatureReplicationList); ++i)
    if (CHLOFeature* f = AsFeature(static_cast<CHLO*>(lists.ObjectAt(i, kFeatureReplicationList)))) f->Restore();
}

// A new round: the world's round data goes back to the level's start.
// What the world state carries besides the features (the destroyed features
// stand again by their own reset) is where the players sit and which
// vehicles are destroyed: every player's soldier leaves its vehicle, and
// every vehicle of the level stands intact (a damaged one is reset as the
// script's re-spawn does), at rest and empty where it stood when the level
// started, active or not as it was then.  The item queues are the
// mission's, which hears of the new round (event 57).
void ResetRoundData() {
  for (int slot = 0; slot < kMPSlotSoldiers; ++slot)
    if (CHLOGrunt* s = MPSlotSoldier(slot); s != nullptr && s->vehicle != nullptr) s->ExitVehicle(false, true);
  if (g_HLOManager == nullptr) return;
  for (const VehicleStart& start : g_vehicleStarts) {
    CHLOVehicle* v = AsVehicle(g_HLOManager->FindByIdSlow(start.id));
    if (v == nullptr) continue;
    if (v->health < v->GetMaxHealth() || v->wrecked || v->destroyed || v->IsDying()) v->Reset();
    v->SetThrottle(0.0f, false);
    v->speed = 0.0f;
    v->SetPlacement(start.position, start.heading);
    if (((v->Flags & HLOF_ACTIVE) != 0) != start.active) v->SetActive(start.active ? 1 : 0);
  }
}

// A strike the host called: the level's weapon of that index (list 6)
// fires the strike list's series at the target.
void AddStrike(int strike, const float target[3]) {
  CWeapon* weapon = AsWeapon(static_cast<CHLO*>(MPGetObjectByIndex(strike, kWeaponReplicationList)));
  if (weapon == nullptr || g_StrikeList == nullptr) return;
  const CVector3 at{target[0], target[1], target[2]};
  g_StrikeList->AddStrike(at, weapon, StrikeList::kScriptShots, StrikeList::kScriptStartDelay,
                          StrikeList::kScriptInterval, nullptr);
}

// The slot's soldier lets go of the object (list 6): the lasting action it
// runs on it ends.  Another object, or none, leaves the soldier as it is.
void LeaveObject(int slot, int object) {
  CHLOGrunt* s = MPSlotSoldier(slot);
  CHLO* o = static_cast<CHLO*>(MPGetObjectByIndex(object, kWeaponReplicationList));
  if (s == nullptr || o == nullptr || s->interactionPartner != o) return;
  s->SetInteraction(o, kInteractionEnd, 0);
}

// The seats of the world state: the vehicle a slot's soldier sits in, by its
// index in the vehicles' replication list (list 0).
int SoldierVehicle(int slot) {
  const CHLOGrunt* s = MPSlotSoldier(slot);
  return s != nullptr && s->vehicle != nullptr ? s->vehicle->NetworkId() : -1;
}

// A joining machine puts another player's soldier into the vehicle the
// host's world state names, in a seat the boarding search finds (the block
// names no seat).
void PutIntoVehicle(int slot, int index) {
  CHLOGrunt* s = MPSlotSoldier(slot);
  CHLOVehicle* v = VehicleOfNetworkId(static_cast<std::uint32_t>(index));
  if (s == nullptr || v == nullptr || s->vehicle == v) return;
  // A rider sends no state message, which would have brought its soldier
  // into this machine's round: it comes in here.
  const MPPlayerRecord* r = MPGetPlayerRecord(slot);
  if ((s->Flags & HLOF_ACTIVE) == 0 && r != nullptr && r->team != MPPlayerRecord::kNoTeam)
    MPEnterSlotSoldier(slot, static_cast<int>(r->team), static_cast<int>(r->character), false);
  if (s->vehicle != nullptr) s->ExitVehicle(false, true);
  int role = CREW_NOT_ABOARD, seat = -1;
  if (v->FindAnySeat(s, &role, &seat)) s->EnterVehicle(v, role, seat, true);
}

void FillLoadout(int slot, std::uint16_t* entries) { MPFillLoadout(slot, entries); }

// --- the item respawn queues' item operations ---
CInventoryItem* Item(void* object) { return AsItem(static_cast<CHLO*>(object)); }
void ItemDeactivate(void* object) { Hide(static_cast<CHLO*>(object)); }
void ItemActivate(void* object) { Show(static_cast<CHLO*>(object)); }
void ItemPlaceAt(void* object, const float position[3]) {
  if (CHLO* o = static_cast<CHLO*>(object)) o->PlaceAt(CVector3{position[0], position[1], position[2]}, 0, 0, 0, 0);
}
int ItemQueueRef(void* object) {
  const CInventoryItem* item = Item(object);
  return item != nullptr ? item->respawnQueue : 0;
}
void ItemSetQueueRef(void* object, int id) {
  if (CInventoryItem* item = Item(object)) item->respawnQueue = id;
}
bool ItemIsWeapon(void* object) {
  const CInventoryItem* item = Item(object);
  return item != nullptr && item->IsWeapon();
}
void ItemSetInitialQuantity(void* object, int quantity) {
  if (CInventoryItem* item = Item(object)) item->SetInitialQuantity(quantity);
}
void ShowMarker(int marker, bool show) {
  CHLO* o = g_HLOManager != nullptr && marker >= 0 ? g_HLOManager->FindByIdSlow(marker) : nullptr;
  if (o == nullptr || o->Instance == nullptr) return;
  if (show)
    o->Instance->Enable();
  else
    o->Instance->Disable();
}
void SoldierItems(int slot, void* items[25]) {
  CHLOGrunt* s = MPSlotSoldier(slot);
  for (int i = 0; i < kStatsItemSlots; ++i)
    items[i] = s != nullptr && s->inventory != nullptr ? static_cast<CHLO*>(s->inventory[i]) : nullptr;
}
void DropSoldierItem(int slot, void* object) {
  CHLOGrunt* s = MPSlotSoldier(slot);
  CInventoryItem* item = Item(object);
  if (s != nullptr && item != nullptr && item->holder == s) s->RemoveItem(item, true, true);
}

}  // namespace

bool MakeMPSlotSoldiers() {
  if (MPSlotSoldier(0) != nullptr) return true;
  const StatsTable<HumanStats>& kinds = HumanStatsTable();
  if (g_HLOManager == nullptr || kinds.Count == 0) return false;
  const HumanStats* character = &kinds.Records[0];
  bool made = false;
  for (int slot = 0; slot < kMPSlotSoldiers; ++slot) {
    float heading = 0;
    const CVector3 at = MPSpawnPlace(slot, slot & 1, &heading);
    CHLOGrunt* s = CHLOGrunt::SpawnSoldier(character, slot & 1, nullptr, &at);
    g_slotIds[slot] = s != nullptr ? s->Id : -1;
    if (s == nullptr) continue;
    made = true;
    Hide(s);
  }
  return made;
}

CHLOGrunt* MPSlotSoldier(int slot) {
  if (slot < 0 || slot >= kMPSlotSoldiers || g_slotIds[slot] < 0 || g_HLOManager == nullptr) return nullptr;
  CHLO* o = g_HLOManager->FindByIdSlow(g_slotIds[slot]);
  return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
}

int MPSlotOfSoldier(const CHLO* soldier) {
  if (soldier == nullptr) return -1;
  for (int slot = 0; slot < kMPSlotSoldiers; ++slot)
    if (g_slotIds[slot] >= 0 && g_slotIds[slot] == soldier->Id && soldier->Kind == HLO_GRUNT) return slot;
  return -1;
}

int MPSoldierTeam(const CHLO* soldier) {
  const MPPlayerRecord* player = MPGetPlayerRecord(MPSlotOfSoldier(soldier));
  return player != nullptr ? player->team : MPPlayerRecord::kNoTeam;
}

bool MPSameTeam(const CHLO* a, const CHLO* b) {
  const int team = MPSoldierTeam(a);
  return team != MPPlayerRecord::kNoTeam && team == MPSoldierTeam(b);
}

bool MPTeamDamageAllowed() {
  if (MPGetGameMode() == 1) return true;
  const MPSettings* settings = MPCurrent() != nullptr ? MPCurrent()->GetPlayerSettings(-1) : nullptr;
  return settings != nullptr && settings->friendlyFire != 0;
}

CVector3 MPSpawnPlace(int slot, int team, float* heading) {
  team = team == 1 ? 1 : 0;
  // Team 0 starts facing +z, team 1 facing -z (towards each other).
  if (heading != nullptr) *heading = team == 0 ? 0.0f : 180.0f;
  const int place = team * 4 + (slot & 7) / 2;
  if (g_EnvWaypoints != nullptr && g_EnvWaypoints->Count() >= 8) return g_EnvWaypoints->GetWaypointPosition(place);
  // Round the level point: the teams 600 units apart, players 150 apart.
  return CVector3{g_levelPoint.x + 150.0f * static_cast<float>((slot & 7) / 2) - 225.0f, g_levelPoint.y,
                  g_levelPoint.z + (team == 0 ? -300.0f : 300.0f)};
}

int MPEnterSlotSoldier(int slot, int team, int character, bool local) {
  CHLOGrunt* s = MPSlotSoldier(slot);
  if (s == nullptr) return -1;
  team = team == 1 ? 1 : 0;
  RespawnAtSpawnPlace(s, slot, team);
  s->DressMPCharacter(character < 0 || character > 3 ? 0 : character, TeamArmy(team), 0);
  // At the host another machine's player steers this soldier, never the AI.
  if (!local && Layer() != nullptr && Layer()->IsHost()) s->remoteDriven = true;
  if (local) {
    g_HLOLocalSide = static_cast<std::uint8_t>(team);
    if (CLocalPlayer* p = FirstLocalPlayer()) UnitsCalls().AttachPlayer(p, s);
  }
  return s->Id;
}

bool MPRespawnSlotSoldier(int slot) {
  CMultiplayer* layer = Layer();
  CHLOGrunt* s = MPSlotSoldier(slot);
  if (layer == nullptr || s == nullptr || !layer->IsHost()) return false;
  const MPPlayerRecord& r = layer->players_[slot & 7];
  const int team = r.pendingTeam != MPPlayerRecord::kNoTeam ? r.pendingTeam : r.team;
  if (team != 0 && team != 1) return false;
  float heading = 0;
  CVector3 at = MPSpawnPlace(slot, team, &heading);
  const int diagonal = g_respawns++ & 3;
  at.x += (diagonal == 0 || diagonal == 3) ? kRespawnOffset : -kRespawnOffset;
  at.z += diagonal < 2 ? kRespawnOffset : -kRespawnOffset;
  // The respawn gives the character's items and announces them.
  s->ScheduleRespawn(at, CVector3{0, heading, 0}, kRespawnHealthPercent, kRespawnDelay);
  return true;
}

int MPSlotOfSource(const CHLO* source) {
  if (source == nullptr) return -1;
  if (source->Kind == HLO_GRUNT) return MPSlotOfSoldier(source);
  if (const CInventoryItem* item = AsItem(const_cast<CHLO*>(source)); item != nullptr && item->holder != nullptr)
    return MPSlotOfSoldier(item->holder);
  return -1;
}

void MPSlotSoldierKilled(CHLOGrunt* soldier, const CHLO* source) {
  CMultiplayer* layer = Layer();
  const int slot = MPSlotOfSoldier(soldier);
  if (layer == nullptr || slot < 0 || !layer->IsHost()) return;
  // A soldier who killed himself scores nothing for it.
  int killer = MPSlotOfSource(source);
  if (killer == slot) killer = -1;
  const std::int32_t now = layer->GetSessionTime();
  layer->SendKill(slot, killer, static_cast<std::uint32_t>(now > 0 ? now : 0));
  if (layer->settings_.respawn != 0) MPRespawnSlotSoldier(slot);
}

void ForgetMPSlotSoldiers() {
  g_respawns = 0;
  for (int& id : g_slotIds) id = -1;
  g_vehicleStarts.clear();
}

bool MPSlotSoldierEquipped(int slot) {
  CHLOGrunt* s = MPSlotSoldier(slot);
  return s != nullptr && Equipped(s);
}

void MPFillLoadout(int slot, unsigned short entries[26]) {
  for (int i = 0; i < 26; ++i) entries[i] = 0;
  CHLOGrunt* s = MPSlotSoldier(slot);
  if (s == nullptr || s->inventory == nullptr) return;
  auto index = [](CInventoryItem* item) -> unsigned short {
    if (item == nullptr) return 0;
    const int i = MPGetObjectIndex(static_cast<CHLO*>(item), item->IsWeapon() ? 6 : 5);
    return i >= 0 ? static_cast<unsigned short>(i + 1) : 0;
  };
  for (int i = 0; i < kStatsItemSlots; ++i) entries[i] = index(s->inventory[i]);
  entries[kStatsItemSlots] = index(s->itemInHand);
}

void MPSoldierInputView(const CHLOGrunt* soldier, SoldierInputView* view) {
  if (soldier == nullptr || view == nullptr) return;
  CHLOGrunt* s = const_cast<CHLOGrunt*>(soldier);
  const int index = MPGetObjectIndex(s, 1);
  view->unitId = index >= 0 ? static_cast<std::uint32_t>(index) : 0;
  view->stance = static_cast<std::uint32_t>(s->stance);
  view->movementState = static_cast<std::uint32_t>(s->movementState);
  CVector3 rotation{};
  s->GetRotation(rotation);
  view->yaw = rotation.y;
  // The angles of his aim on top of that heading (what his rounds leave
  // along and his head follows), whether his own aiming or his player put
  // them there: the host aims its copy of him by them.
  view->rotation[0] = s->headRotationOffset.x;
  view->rotation[1] = s->headRotationOffset.y;
  view->rotation[2] = s->headRotationOffset.z;
  view->aiming = s->WantsToAim();
  // A weapon it can aim: the same query as the player's stance step, so that
  // the walking pace the message asks of the host is the one the player's
  // own machine keeps (in a seat, where no weapon is used, neither walks).
  view->holdsAimableWeapon = s->Can(18) != 0;
}

// The message carries no upper-body state: the soldier's own upper-body
// step raises and lowers his weapon by the message's aiming flag.
void MPApplyInputToSoldier(CHLOGrunt* s, const PlayerInputMsg& m) {
  if (s == nullptr || (s->Flags & HLOF_ACTIVE) == 0 || s->health <= 0.0f) return;
  if (MPGetObjectIndex(s, 1) != static_cast<int>(m.unitId)) return;
  CHLO* face = nullptr;
  const int faceOn = s->GetFaceItem(&face) ? 1 : 0;
  s->remoteDriven = true;
  s->remoteAiming = m.flag == 1;
  s->ApplyRemoteInput(m.controlBits, m.yaw, CVector3{m.rotation[0], m.rotation[1], m.rotation[2]},
                      static_cast<int>(m.stance), -1, faceOn);
}

void MPApplyPlayerInput(int slot, const PlayerInputMsg& m) {
  if (Layer() == nullptr || slot == Layer()->localSlot_) return;
  MPApplyInputToSoldier(MPSlotSoldier(slot), m);
}

void FillUnitMultiplayerServices(NetServices* services) {
  FillUnitNetworkServices(&services->Game);
  MPGameHooks& h = services->Game;
  h.prepareItemPool = PrepareItemPool;
  h.spawnSoldier = SpawnSoldier;
  h.soldierExists = SoldierExists;
  h.soldierId = SoldierId;
  h.activateSoldier = ActivateSoldier;
  h.removeSoldier = RemoveSoldier;
  h.resetSoldiers = ResetSoldiers;
  h.respawnSoldier = RespawnSoldier;
  h.bindLocalSoldier = BindLocalSoldier;
  h.watchPlayer = WatchPlayer;
  h.objectDestroyed = ObjectDestroyed;
  h.destroyObject = DestroyObject;
  h.soldierVehicle = SoldierVehicle;
  h.putIntoVehicle = PutIntoVehicle;
  h.resetList2Objects = RestoreFeatures;
  h.resetRoundData = ResetRoundData;
  h.addStrike = AddStrike;
  h.leaveObject = LeaveObject;
  h.fillLoadout = FillLoadout;
  h.playerInput = [](int slot, CBitStream* stream) { return UnitsCalls().PlayerInputReceived(slot, stream); };
  MPItemOps& items = services->Items;
  items.deactivate = ItemDeactivate;
  items.activate = ItemActivate;
  items.placeAt = ItemPlaceAt;
  items.queueRef = ItemQueueRef;
  items.setQueueRef = ItemSetQueueRef;
  items.isWeapon = ItemIsWeapon;
  items.setInitialQuantity = ItemSetInitialQuantity;
  items.showMarker = ShowMarker;
  items.soldierItems = SoldierItems;
  items.soldierId = SoldierId;
  items.dropItem = DropSoldierItem;
}
