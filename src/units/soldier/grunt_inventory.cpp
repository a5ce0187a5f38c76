// The soldier's inventory: 25 slots of items and weapons, the item in hand,
// the starting inventory, and the face item.
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/system/debug_output.h"
#include "foundation/system/message_box.h"
#include "foundation/system/not_built_yet.h"
#include "foundation/text/hash.h"
#include "shell/mission/mission.h"
#include "shell/program/shell_state.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/units_services.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

// The three kNet values are bits of netStateFlags, while kDrawAttachments goes into the animated
// object's draw flags, so the two 0x800 values never meet in one word.
constexpr std::uint32_t kNetItemInHandChanged = 0x400;
constexpr std::uint32_t kNetItemTaken = 0x800;
constexpr std::uint32_t kNetWeaponShown = 0x4;
constexpr std::uint32_t kDrawAttachments = 0x800;

// Charges and anti-tank weapons are the classes whose duplicates keep a slot of their own in
// AddItem, and of which RemoveItem lets a single one go while the rest stay carried.
bool IsStackClass(std::uint32_t weaponClass) {
  return weaponClass == WEAPON_C4_CHARGE || weaponClass == WEAPON_ANTI_TANK;
}

// Takes an item out of the world while it is carried.
void TakeOutOfWorld(CInventoryItem* item) {
  // RemoveItem undoes both steps when it places the item in the world. Without that the item stays
  // disabled and inactive even after it has left the inventory.
  if (item->Instance != nullptr) item->Instance->Disable();
  item->SetActive(0);
}

// AddItem asks this before it puts a new item in the hand, so a soldier already holding something
// other than the fist keeps it.
bool HoldsNothingOrFist(CHLOGrunt* soldier) {
  return soldier->itemInHand == nullptr || soldier->itemInHand->WeaponClassOf() == WEAPON_FIST;
}

}  // namespace

// Counts occupied slots, not rounds: a stack of charges is one, and an emptied grenade or medi-kit
// still counts. Like the searches below, it treats a soldier without an inventory array as
// carrying nothing.
int CHLOGrunt::InventoryCount() const {
  int n = 0;
  for (int i = 0; inventory != nullptr && i < kStatsItemSlots; ++i) n += inventory[i] != nullptr ? 1 : 0;
  return n;
}

// The lowest slot wins when several weapons of the class are carried, and the rounds left in it
// are not looked at.
CWeapon* CHLOGrunt::FindWeaponOfClass(std::uint32_t weaponClass) {
  for (int i = 0; inventory != nullptr && i < kStatsItemSlots; ++i)
    if (inventory[i] != nullptr && inventory[i]->IsWeapon() && inventory[i]->WeaponClassOf() == weaponClass)
      return static_cast<CWeapon*>(inventory[i]);
  return nullptr;
}

CInventoryItem* CHLOGrunt::FindItemById(std::int32_t id) {
  for (int i = 0; inventory != nullptr && i < kStatsItemSlots; ++i)
    if (inventory[i] != nullptr && inventory[i]->Id == id) return inventory[i];
  return nullptr;
}

// Two weapons are the same when they share one stats record, compared by pointer. The weapon
// itself is passed over, so the call also works for one already carried, as RemoveItem needs when
// it looks for another holder of a stack.
CWeapon* CHLOGrunt::FindSameWeapon(const CWeapon* weapon) {
  if (weapon == nullptr) return nullptr;
  for (int i = 0; inventory != nullptr && i < kStatsItemSlots; ++i)
    if (inventory[i] != nullptr && inventory[i] != weapon && inventory[i]->IsWeapon() &&
        inventory[i]->Stats == weapon->Stats)
      return static_cast<CWeapon*>(inventory[i]);
  return nullptr;
}

// Ammunition names its weapon by a pointer to that weapon's stats record. The answer is null when
// the item is no ammunition, when its record names no weapon, or when that weapon is not carried;
// AddItem then stores the pack in a slot.
CWeapon* CHLOGrunt::FindWeaponForAmmo(const CInventoryItem* ammo) {
  const InventoryStats* record = ammo != nullptr ? ammo->ItemRecord() : nullptr;
  if (record == nullptr || record->Kind != STATS_AMMO || record->AmmoWeapon == nullptr) return nullptr;
  for (int i = 0; inventory != nullptr && i < kStatsItemSlots; ++i)
    if (inventory[i] != nullptr && inventory[i]->IsWeapon() && inventory[i]->Stats == record->AmmoWeapon)
      return static_cast<CWeapon*>(inventory[i]);
  return nullptr;
}

// The reverse of FindWeaponForAmmo: it gives the first pack whose record points at this weapon's
// record.
CInventoryItem* CHLOGrunt::FindAmmoForWeapon(const CWeapon* weapon) {
  if (weapon == nullptr) return nullptr;
  for (int i = 0; inventory != nullptr && i < kStatsItemSlots; ++i) {
    const InventoryStats* r = inventory[i] != nullptr ? inventory[i]->ItemRecord() : nullptr;
    if (r != nullptr && r->Kind == STATS_AMMO && r->AmmoWeapon == weapon->Stats) return inventory[i];
  }
  return nullptr;
}

// An empty kit is found too. AddItem and CreateInventoryItem rely on that to keep pooling into the
// one kit carried.
CInventoryItem* CHLOGrunt::GetMediKit() {
  for (int i = 0; inventory != nullptr && i < kStatsItemSlots; ++i)
    if (inventory[i] != nullptr && inventory[i]->IsMediKit()) return inventory[i];
  return nullptr;
}

// Returns the object that now holds what was given: the item itself when it took a slot, the
// weapon or kit it was merged into, or null when it was refused. A caller that made the item must
// compare the result with it, since a merged item is in no slot and has no holder. With initial or
// noSelect set, the hand is left alone.
CInventoryItem* CHLOGrunt::AddItem(CInventoryItem* item, int initial, int noSelect) {
  if (item == nullptr || inventory == nullptr || item->holder == this) return nullptr;
  if (item->holder != nullptr) return nullptr;  // carried by another unit
  const std::uint32_t type = item->ItemType();
  CInventoryItem* result = nullptr;
  bool add = true;
  bool usedUp = false;  // merged ammunition, an emptied grenade or medi-kit

  if (type == STATS_AMMO) {
    // 1. Ammunition goes into the weapon it fits.
    if (CWeapon* weapon = FindWeaponForAmmo(item)) {
      // With a magazine of 30 and 4 in the pack field, the weapon gains 120 rounds. The pack is
      // then emptied and marked used up, so it leaves the world without taking a slot.
      weapon->quantity += weapon->MagazineSize() * item->ItemRecord()->roundsPerPack;
      item->SetQuantity(0);
      result = weapon;
      add = false;
      usedUp = true;
    }
  } else if (type == STATS_WEAPON && item->WeaponClassOf() != WEAPON_COMBAT_KNIFE) {
    // The combat knife was kept out of this branch, so a second knife simply takes a slot of its
    // own.
    auto* weapon = static_cast<CWeapon*>(item);
    const std::uint32_t cls = weapon->WeaponClassOf();
    CWeapon* same = FindSameWeapon(weapon);
    // An empty charge or rocket object does not count as a duplicate, so the new one keeps its
    // rounds and is added as a weapon in its own right.
    if (same != nullptr && IsStackClass(cls) && same->quantity <= 0) same = nullptr;
    if (same != nullptr) {
      // 2. A duplicate: its rounds join the weapon held.
      if (weapon->quantity <= 0) return nullptr;
      // Fists hand over no rounds. For other classes the whole quantity moves, so the incoming
      // weapon is left at 0 and a second attempt to take it is refused by the test above.
      if (cls != WEAPON_FIST) {
        const int rounds = weapon->quantity;
        if (cls == WEAPON_GRENADE_LAUNCHER)
          same->quantity += rounds;
        else
          same->AddLooseRounds(rounds);
        weapon->quantity -= rounds;
      }
      if (IsStackClass(cls)) {
        // A stacked class still takes a slot after giving its rounds away. If 2 charges are
        // carried and 3 more come, the 3 go to the carried object and the new one is stored with
        // 0, which also keeps it from being selected below.
        add = true;
      } else {
        // Other duplicates take no slot. A grenade emptied this way is used up and leaves the
        // world; a gun outside a network game stays where it lay, without rounds.
        add = false;
        result = same;
        if (initial != 0 && !same->IsGrenade())
          ErrorBox("Duplicate weapon - %s for Grunt ID - %d", weapon->StatsName(), Id);
        usedUp = weapon->IsGrenade() && weapon->quantity == 0;
      }
    } else if (cls != WEAPON_ANTI_TANK) {
      // Ammunition carried before the weapon came is emptied into it.
      for (int i = 0; i < kStatsItemSlots; ++i) {
        // Every pack made for this weapon is emptied into it, not just the first. The pack then
        // has to lose both its slot and its holder, as AddItem refuses an item that still has one.
        CInventoryItem* ammo = inventory[i];
        const InventoryStats* r = ammo != nullptr ? ammo->ItemRecord() : nullptr;
        if (r == nullptr || r->Kind != STATS_AMMO || r->AmmoWeapon != weapon->Stats) continue;
        weapon->quantity += weapon->MagazineSize() * r->roundsPerPack;
        TakeOutOfWorld(ammo);
        inventory[i] = nullptr;
        ammo->holder = nullptr;
      }
    }
  } else if (type == STATS_MEDI_KIT) {
    // 3. Medi-kits pool.
    if (CInventoryItem* kit = GetMediKit()) {
      // The kit already carried takes over the units and the new one is emptied, so it takes no
      // slot.
      kit->AddQuantity(item->GetQuantity());
      item->SetQuantity(0);
      result = kit;
      add = false;
      usedUp = true;
    }
  }

  if (add) {
    // 4. The first free slot.
    int slot = -1;
    for (int i = 0; i < kStatsItemSlots && slot < 0; ++i)
      if (inventory[i] == nullptr) slot = i;
    // With all slots taken the item is refused: the result is null, and the armour and hand steps
    // below are skipped.
    if (slot < 0) {
      add = false;
      result = nullptr;
    } else {
      // Only a medi-kit that takes a slot is counted here; one that was pooled has passed its
      // units on through AddQuantity.
      const int kitUnits = item->IsMediKit() ? item->quantity : 0;
      inventory[slot] = item;
      item->holder = this;
      if (kitUnits != 0) medicalUnits += static_cast<std::uint32_t>(kitUnits);
      // The flag is off while the item is carried; RemoveItem and RemoveUsedUpMediKit set it again
      // when it leaves.
      if (item->Instance != nullptr) item->Instance->Flags &= ~kInstanceGunMode;
      result = item;
    }
  }

  // 5. The item object leaves the world when added (or used up).
  if (add || UnitNetworkGame() || usedUp) TakeOutOfWorld(item);

  // 6. Armour.
  if (add && result == item && item->ItemRecord() != nullptr) {
    // The record's damage field serves as the armour's value. It is assigned, not added, so the
    // piece taken last sets the protection.
    if (type == STATS_BODY_ARMOUR) bodyArmour = item->ItemRecord()->damage;
    if (type == STATS_HEAD_ARMOUR) headArmour = item->ItemRecord()->damage;
  }

  // 7. The hand takes it when it holds nothing or a fist.
  if (add && result == item && noSelect == 0 && initial == 0 &&
      !(IsStackClass(item->WeaponClassOf()) && item->GetQuantity() <= 0) && HoldsNothingOrFist(this))
    SelectItem(item, true);
  return result;
}

// Returns 1 when the item has left the inventory and 0 when it is not carried or is of a kind that
// stays. The slot is found first and cleared near the end, so during a stack split the leaving
// item still occupies it.
int CHLOGrunt::RemoveItem(CInventoryItem* item, bool placeInWorld, bool forced) {
  (void)forced;
  if (item == nullptr || inventory == nullptr) return 0;
  int slot = -1;
  for (int i = 0; i < kStatsItemSlots && slot < 0; ++i)
    if (inventory[i] == item) slot = i;
  if (slot < 0) return 0;
  // 1. Medi-kits and grenades stay.
  if (item->IsMediKit() || item->IsGrenade()) return 0;
  // 2.
  CWeapon* weapon = AsWeapon(item);
  if (weapon != nullptr && weapon->WeaponClassOf() == WEAPON_GRENADE_LAUNCHER) weapon->ResetLauncher();
  const bool wasInHand = itemInHand == item;
  // The hand is emptied while the item is still carried, because SelectItem finds the connector to
  // clear from the item in hand. Forcing it avoids the network branch, which would put the fist in
  // place of nothing or stop on a client.
  if (wasInHand) SelectItem(nullptr, true);
  if (item->ItemType() == STATS_BODY_ARMOUR) bodyArmour = 0;
  if (item->ItemType() == STATS_HEAD_ARMOUR) headArmour = 0;
  // 3. One of a stack of charges or rockets leaves; the rest stay carried:
  // by another item of the record, or, when there is none, by a new one.
  CInventoryItem* rest = nullptr;
  // A single charge or rocket needs no split and leaves as it is. From two up, one goes and the
  // others must find another carrier.
  if (weapon != nullptr && IsStackClass(weapon->WeaponClassOf()) && weapon->quantity >= 2) {
    CWeapon* other = FindSameWeapon(weapon);
    if (other == nullptr) {
      other = AsWeapon(SpawnWorldItem(weapon->Stats, Side));
      if (other != nullptr) {
        // The spawned object is set to 0 so that the sum below is right whatever quantity it came
        // with.
        other->quantity = 0;
        TakeOutOfWorld(other);
        for (int i = 0; i < kStatsItemSlots; ++i)
          if (inventory[i] == nullptr) {
            inventory[i] = other;
            other->holder = this;
            break;
          }
        if (other->holder != this) other = nullptr;  // no room: the stack leaves whole
      }
    }
    if (other != nullptr) {
      // With 4 charges and a newly made carrier at 0, the carrier gets 3 and the leaving object
      // keeps 1. If the carrier already had 2, it ends with 5.
      other->quantity += weapon->quantity - 1;
      weapon->quantity = 1;
      rest = other;
    }
  }
  // 4.
  inventory[slot] = nullptr;
  item->holder = nullptr;
  if (item->Instance != nullptr && (item->Kind == HLO_ITEM || (weapon != nullptr && (weapon->fireMode & kGunModes) != 0)))
    item->Instance->Flags |= kInstanceGunMode;
  // The hand was emptied above, so the rest of the stack goes into it and the soldier can use the
  // next charge at once.
  if (wasInHand && rest != nullptr) SelectItem(rest, true);
  // 5.
  if (placeInWorld) {
    item->SetActive(1);
    if (item->Instance != nullptr) {
      item->Instance->Enable();
      item->Instance->SetVisible(true, false);
      item->Instance->SetCollidable(true, false);
    }
    // The item takes over the soldier's own ground instance and zone, as it had none of its own to
    // follow while carried.
    item->SetGroundInstance(GroundInstance);
    item->SetGroundRoot(GroundRoot);
  }
  return 1;
}

// The way out for a medi-kit, which RemoveItem refuses. The quantity is not tested here, so the
// caller must know that the kit is spent. Returns 0 when the kit is not carried.
int CHLOGrunt::RemoveUsedUpMediKit(CInventoryItem* kit) {
  if (kit == nullptr || inventory == nullptr || !kit->IsMediKit()) return 0;
  int slot = -1;
  for (int i = 0; i < kStatsItemSlots && slot < 0; ++i)
    if (inventory[i] == kit) slot = i;
  if (slot < 0) return 0;
  if (itemInHand == kit) SelectItem(nullptr, true);
  // Cleared so that SelectPreviousItem cannot go back to the kit that has gone.
  if (previousItem == kit) previousItem = nullptr;
  inventory[slot] = nullptr;
  kit->holder = nullptr;
  if (kit->Instance != nullptr) kit->Instance->Flags |= kInstanceGunMode;
  // Only a soldier with a player has a view to reset.
  if (player != nullptr) UnitsCalls().ResetPlayerView(player);
  return 1;
}

void CHLOGrunt::DropAllItems(int keepFists) {
  for (int i = 0; inventory != nullptr && i < kStatsItemSlots; ++i) {
    CInventoryItem* item = inventory[i];
    if (item == nullptr) continue;
    // RemoveItem would refuse these, so they are emptied instead and keep their slots.
    if (item->IsMediKit() || item->IsGrenade()) {
      item->SetQuantity(0);
      continue;
    }
    if (item->WeaponClassOf() == WEAPON_FIST && keepFists != 1) continue;
    // The items are not placed in the world: they lose their holder but stay disabled and
    // inactive.
    RemoveItem(item, false, true);
  }
}

// The weapon record's hash is used before the item record's. A hash of 0 stands for no connector,
// and -1 is the answer for that, for an empty hand and for a soldier without an animated object.
int CHLOGrunt::HandConnectorOf(const CInventoryItem* item) {
  CAnimObject* anim = GetAnimObject();
  if (anim == nullptr || item == nullptr) return -1;
  const WeaponStats* w = item->WeaponRecord();
  const InventoryStats* r = item->ItemRecord();
  const std::uint32_t hash = w != nullptr ? w->Hash7 : (r != nullptr ? r->Hash7 : 0u);
  return hash != 0 ? anim->FindConnector(hash) : -1;
}

// Returns the connector used, or -1 when nothing is shown. SelectItem compares it with the old
// connector to decide whether that one must be cleared. The shown flag is set only once the model
// has been attached.
int CHLOGrunt::ShowItemInHand() {
  CInventoryItem* item = itemInHand;
  CAnimObject* anim = GetAnimObject();
  if (item == nullptr || item->WeaponClassOf() == WEAPON_FIST || anim == nullptr) return -1;
  const int connector = HandConnectorOf(item);
  if (connector < 0) return -1;
  const WeaponStats* w = item->WeaponRecord();
  const InventoryStats* r = item->ItemRecord();
  void* model = w != nullptr ? w->Model : (r != nullptr ? r->Model : nullptr);
  anim->AttachToConnector(connector, static_cast<CEnvObject*>(model));
  anim->SetDrawFlags(anim->GetDrawFlags() | kDrawAttachments);
  netStateFlags |= kNetWeaponShown;
  return connector;
}

// The flag is cleared before the tests, so it goes off even when there is no model to detach. The
// item itself stays in hand, and ShowWeaponModel can bring its model back.
void CHLOGrunt::HideWeaponModel() {
  netStateFlags &= ~kNetWeaponShown;
  CAnimObject* anim = GetAnimObject();
  if (anim == nullptr || itemInHand == nullptr || itemInHand->WeaponClassOf() == WEAPON_FIST) return;
  const int connector = HandConnectorOf(itemInHand);
  if (connector >= 0) anim->AttachToConnector(connector, nullptr);
}

void CHLOGrunt::ShowWeaponModel() { ShowItemInHand(); }

// Every change of the hand goes through here. The old item's connector is looked up before
// itemInHand changes, since afterwards there would be no telling where its model hangs. Selecting
// the item already held skips the network and detach steps but still restarts the select time and
// clears the recoil. In a network game an unforced call may be redirected or stopped; a forced one
// always takes effect.
void CHLOGrunt::SelectItem(CInventoryItem* item, bool forced) {
  CAnimObject* anim = GetAnimObject();
  // 1.
  const int oldConnector = HandConnectorOf(itemInHand);
  // 2.
  if (item != itemInHand) {
    netStateFlags |= kNetItemInHandChanged;
    if (UnitNetworkGame() && !forced) {
      // Nothing in hand means the fist here: the clients are told of an item.
      if (item == nullptr) {
        item = FindWeaponOfClass(WEAPON_FIST);
        // Without a fist to fall back on, or with the fist already in hand, an unforced request
        // for nothing changes nothing.
        if (item == nullptr || item == itemInHand) return;
      }
      // A client stops here with its hand unchanged, so after an unforced call in a network game
      // the caller cannot assume that the item is held.
      if (UnitIsClient()) return;
      // The host tells the clients and takes the item itself (its own
      // soldier would otherwise never change what it holds).
      SendEventToClients(GE_ITEM_IN_HAND, item, 0, 0);
    }
    if ((item == nullptr || item->WeaponClassOf() != WEAPON_FIST) && anim != nullptr && oldConnector >= 0)
      anim->AttachToConnector(oldConnector, nullptr);
  }
  // 3.
  if (item != nullptr) {
    netStateFlags &= ~kNetItemTaken;
    // Selecting nothing keeps the earlier previousItem, so putting an item away does not lose the
    // one to go back to.
    previousItem = itemInHand;
  }
  // 4.
  itemInHand = item;
  itemSelectTime = UnitGameTime();
  // The set is remembered because SetHandAnimationSet works from the new item in hand; the
  // movement animation is restarted only when the set differs and one has been played.
  const int setBefore = animSet;
  SetHandAnimationSet();
  // The body's animation follows the hand's set once one plays.
  if (animSet != setBefore && playedState >= 0) PlayMovementAnim(movementState, 0);
  if (item != nullptr && Can(1) == 0 && HasWeaponInHand() != 0 && item->IsGrenade())
    static_cast<CWeapon*>(item)->readyTime = UnitGameTime() + 1000;
  if (item != nullptr && item->WeaponClassOf() != WEAPON_FIST && anim != nullptr) {
    const int connector = ShowItemInHand();
    // The old connector is cleared only when it differs. Both items may use the same one, and
    // clearing it then would strip the model just attached.
    if (oldConnector >= 0 && oldConnector != connector) anim->AttachToConnector(oldConnector, nullptr);
  }
  // 5.
  recoil = {};
}

void CHLOGrunt::SelectPreviousItem() {
  // RemoveItem does not touch previousItem, so the holder test is what turns away an item the
  // soldier no longer carries.
  if (previousItem != nullptr && previousItem->holder == this) {
    SelectItem(previousItem, false);
    return;
  }
  for (int i = 0; inventory != nullptr && i < kStatsItemSlots; ++i) {
    CWeapon* w = AsWeapon(inventory[i]);
    // The fallback is the first gun by slot order that still has rounds. If there is none, the
    // hand stays as it is.
    if (w != nullptr && w->IsGun() && w->quantity > 0) {
      SelectItem(w, false);
      return;
    }
  }
}

// Tells whether there is something to change to: the item in hand and the fists do not count, and
// knives only when skipKnives is false. Quantities are not looked at, so an empty item counts.
bool CHLOGrunt::HasUsableItem(bool skipKnives) {
  for (int i = 0; inventory != nullptr && i < kStatsItemSlots; ++i) {
    CInventoryItem* it = inventory[i];
    if (it == nullptr || it == itemInHand || it->WeaponClassOf() == WEAPON_FIST) continue;
    if (skipKnives && it->WeaponClassOf() == WEAPON_COMBAT_KNIFE) continue;
    return true;
  }
  return false;
}

// Spawns an object for the record and adds it. Returns the object that ended up holding it, which
// may be a weapon or kit already carried, or null on failure. The pointer returned is the one to
// use, because a merged object is deleted here.
CInventoryItem* CHLOGrunt::CreateInventoryItem(const void* stats, int count) {
  if (stats == nullptr) return nullptr;
  // Weapon and item records both begin with their stats kind, so it can be read before the
  // record's type is known.
  const std::uint32_t type = *static_cast<const std::uint32_t*>(stats);
  // A medi-kit made holds its count of packs; a second one only adds its
  // packs to the kit held.
  const int kitUnits = type == STATS_MEDI_KIT && count > 0
                           ? count * static_cast<const InventoryStats*>(stats)->roundsPerPack
                           : 0;
  if (type == STATS_MEDI_KIT) {
    // Settled before anything is spawned: 2 packs of 10 units add 20 to the kit held, and no
    // object has to be made and deleted again.
    if (CInventoryItem* kit = GetMediKit()) {
      if (kitUnits > 0) kit->AddQuantity(kitUnits);
      return kit;
    }
  }
  if (type != STATS_WEAPON && !IsItemStatsKind(type)) return nullptr;
  CInventoryItem* item = SpawnWorldItem(stats, Side);
  if (item == nullptr) {
    const char* name = type == STATS_WEAPON ? static_cast<const WeaponStats*>(stats)->Name
                                            : static_cast<const InventoryStats*>(stats)->Name;
    DebugTrace("FAILED: CreateInventoryHLO : %s\n", name != nullptr ? name : "");
    return nullptr;
  }
  // The item takes the copy flag from the soldier's instance, the same flag GiveStartingItems
  // tests to tell a copy from a squad soldier.
  if (item->Instance != nullptr && Instance != nullptr) item->Instance->Flags |= Instance->Flags & kInstanceCopy;
  if (CWeapon* w = AsWeapon(item)) {
    // A count of 0 leaves the weapon with the quantity it was spawned with. Grenades, charges and
    // rockets are counted in pieces, so their count is stored directly.
    if (count > 0 && !w->IsGrenade() && !IsStackClass(w->WeaponClassOf())) w->SetInitialQuantity(count);
    else if (count > 0) w->quantity = count;
  } else if (item->ItemType() == STATS_AMMO && count > 0) {
    item->quantity = count;
  }
  // Both flags are set, so the item does not go into the hand here; the callers choose that
  // afterwards. A duplicate weapon other than a grenade or a stacked class is reported.
  CInventoryItem* holder = AddItem(item, 1, 1);
  if (holder == nullptr) {
    const HumanStats* h = GetHumanStats();
    ErrorBox("Unable to add HLO to Grunt %s", h != nullptr && h->Name != nullptr ? h->Name : "");
    // The refused object has no holder, so it is deleted here rather than left in the world.
    if (g_HLOManager != nullptr) g_HLOManager->DeleteObject(item);
    return nullptr;
  }
  // The contents have gone into the item already carried, and the emptied object has no further
  // use.
  if (holder != item && g_HLOManager != nullptr) g_HLOManager->DeleteObject(item);
  if (holder == item && item->IsMediKit()) {
    // The spawned quantity is dropped first, so that the kit holds exactly what was asked for: 20
    // units for 2 packs of 10, and none for a count of 0.
    item->SetQuantity(0);
    if (kitUnits > 0) item->AddQuantity(kitUnits);
  }
  return holder;
}

void CHLOGrunt::GiveStartingItems() {
  // In a mission whose squad comes from its own level the squad's soldiers
  // are given what they carry by the mission (the fist among it); started
  // by name there is no squad to take it from, and they have their kit.
  const bool squadKit = Side == g_HLOLocalSide && IsSquadFromLevel(CurrentMissionId()) &&
                        (Instance == nullptr || (Instance->Flags & kInstanceCopy) == 0);
  // The bare hands come first (slot 0): putting the weapon away, and a
  // blow with no weapon, take the fist.
  if (!squadKit && FindWeaponOfClass(WEAPON_FIST) == nullptr)
    if (const WeaponStats* fist = GetFistStats()) CreateInventoryItem(fist, 0);
  if (squadKit && DirectStart == 0) {
    // The list is cleared so that a later call cannot hand out items the mission has replaced.
    levelItems.clear();
  } else {
    if (const HumanStats* kind = GetHumanStats()) {
      // Items and ItemCounts run in parallel, so slot i of one belongs to slot i of the other;
      // gaps are allowed.
      for (int i = 0; i < kStatsItemSlots; ++i)
        if (kind->Items[i] != nullptr) CreateInventoryItem(kind->Items[i], kind->ItemCounts[i]);
    }
    GiveLevelItems();
  }
  // GiveLevelItems may already have put a level item in the hand, and that choice stands.
  if (itemInHand != nullptr) return;
  // In hand: the first item carried that is not the bare hands, an empty
  // medi-kit or a spent grenade; the bare hands when he carries no other.
  CInventoryItem* choice = nullptr;
  for (int i = 0; i < kStatsItemSlots && choice == nullptr; ++i) {
    CInventoryItem* it = inventory[i];
    if (it == nullptr || it->WeaponClassOf() == WEAPON_FIST) continue;
    if ((it->IsMediKit() || it->IsGrenade()) && it->GetQuantity() <= 0) continue;
    choice = it;
  }
  // Slot 0 is where the fist went when it was given first. It may be empty for a squad soldier who
  // got nothing here, and then the hand stays empty.
  if (choice == nullptr) choice = inventory[0];
  if (choice != nullptr) SelectItem(choice, true);
}

void CHLOGrunt::GiveLevelItems() {
  std::vector<HLOStatsLink> links;
  // The swap empties levelItems before anything is made, so a second call gives nothing twice.
  links.swap(levelItems);
  if (links.empty()) return;
  // The level's items claim the hand only when its first entry has a name; with an empty first
  // entry the choice is left to GiveStartingItems.
  const bool firstNamed = links.front().name[0] != 0;
  for (const HLOStatsLink& link : links) {
    if (link.name[0] == 0) continue;
    // The extra byte ends the string even when the name fills the whole field of the link.
    char name[sizeof link.name + 1] = {};
    std::memcpy(name, link.name, sizeof link.name);
    // The first value is the stats kind and the second the count. A kind of 0 or less finds no
    // record and ends in the warning, and the remaining links are still handled.
    const int statsKind = link.values[0];
    const void* stats = statsKind > 0 ? FindStats(name, static_cast<std::uint32_t>(statsKind)) : nullptr;
    if (stats == nullptr) {
      WarningBox("Soldier id %d: the level gives it \"%s\" of stats kind %d, which no table holds: left out.", Id,
                 name, statsKind);
      continue;
    }
    CInventoryItem* made = CreateInventoryItem(stats, link.values[1]);
    // Once something is in the hand the later items leave it alone. If the first named entry could
    // not be made, the next one that can be takes its place.
    if (made != nullptr && firstNamed && itemInHand == nullptr) SelectItem(made, true);
  }
}

namespace {

// The face connector's name hash, and the night-vision goggles' model's.
std::uint32_t FaceConnectorHash() {
  // Hashed once, on the first call, because the connector is looked up at every night-vision
  // check.
  static const std::uint32_t hash = HashString("BIP01 FACE CONNECTOR");
  return hash;
}
std::uint32_t NightVisionGogglesHash() {
  static const std::uint32_t hash = HashString("AN_NIGHTVISIONGOGGLES");
  return hash;
}

}  // namespace

void CHLOGrunt::SetFaceItem(CHLO* item) {
  // Stored before the connector is looked up, so GetFaceItem answers correctly for a soldier whose
  // model has no face connector. A null item clears the attached model as well.
  faceItem = item;
  CAnimObject* anim = GetAnimObject();
  if (anim == nullptr) return;
  const int connector = anim->FindConnector(FaceConnectorHash());
  if (connector < 0) return;
  CInventoryItem* it = AsItem(item);
  const InventoryStats* r = it != nullptr ? it->ItemRecord() : nullptr;
  anim->AttachToConnector(connector, static_cast<CEnvObject*>(r != nullptr ? r->Model : nullptr));
}

bool CHLOGrunt::GetFaceItem(CHLO** out) const {
  if (out != nullptr) *out = faceItem;
  return faceItem != nullptr;
}

// The flag follows the model attached to the face, not faceItem, so goggles count only while they
// can be seen there. Without an animated object, a connector or an attachment the flag is cleared.
void CHLOGrunt::CheckNightVision() {
  CAnimObject* anim = GetAnimObject();
  bool on = false;
  if (anim != nullptr) {
    const int connector = anim->FindConnector(FaceConnectorHash());
    const CEnvObject* model = connector >= 0 ? anim->GetConnectorAttachment(connector) : nullptr;
    on = model != nullptr && model->NameHash == NightVisionGogglesHash();
  }
  if (on)
    unitFlags |= UNITF_NIGHT_VISION;
  else
    unitFlags &= ~UNITF_NIGHT_VISION;
}

namespace {
bool g_startingItemsDeferred = false;
}  // namespace

void SetStartingItemsDeferred(bool on) { g_startingItemsDeferred = on; }
bool StartingItemsDeferred() { return g_startingItemsDeferred; }

// Ends the deferral and gives every soldier marked as owed his starting items. Without an object
// manager the deferral still ends, but nobody is given anything.
void GiveOwedStartingItems() {
  g_startingItemsDeferred = false;
  if (g_HLOManager == nullptr) return;
  // The soldiers are gathered first because giving items spawns and deletes objects, which must
  // not happen while the Next links are being followed. Inactive soldiers are included.
  std::vector<CHLOGrunt*> owed;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int list = 0; list < 2; ++list)
      for (CHLO* o = list == 0 ? g_HLOManager->FirstActive(side, HLO_GRUNT) : g_HLOManager->FirstInactive(side, HLO_GRUNT);
           o != nullptr; o = o->Next) {
        auto* soldier = static_cast<CHLOGrunt*>(o);
        if (soldier->startingItemsOwed != 0) owed.push_back(soldier);
      }
  for (CHLOGrunt* soldier : owed) {
    // Cleared before the items are given, so a repeated call passes this soldier over.
    soldier->startingItemsOwed = 0;
    soldier->GiveStartingItems();
  }
}
