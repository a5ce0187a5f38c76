// Keys and locks in the context action: a door or vehicle the lock table
// names is offered for unlocking when the soldier carries its key (14) and
// shown as locked when it does not (15).  ACTION with the key puts it in
// hand and tells the mission (event 74); at a door the soldier goes to it
// and plays the key's use, and the door unlocks when that use is over; a
// vehicle's entry is simply taken off the table.
#include <cstdint>

#include "control/commands/context_actions.h"
#include "control/keymap/lock_table.h"
#include "control/players/local_player.h"
#include "shell/level/mission_plugin.h"
#include "shell/stats/stats_kind.h"
#include "sound/sound_manager.h"
#include "units/door/door.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"

namespace {

constexpr std::uint32_t kEventKeyUsed = 74;
constexpr float kKeySoundRange = 1000.0f;

// The key of `object` the soldier carries: the item in hand first, else
// any item carried that the lock table pairs with the object; null when
// the soldier has none.
CInventoryItem* CarriedKeyFor(CHLOGrunt* s, std::int32_t object) {
  if (s->itemInHand != nullptr && g_LockTable.IsKeyFor(s->itemInHand->Id, object)) return s->itemInHand;
  for (int i = 0; i < CLockTable::kEntries; ++i) {
    const CLockTable::Entry& e = g_LockTable.GetEntry(i);
    if (e.key == -1 || (e.objectA != object && e.objectB != object)) continue;
    if (CInventoryItem* item = s->FindItemById(e.key)) return item;
  }
  return nullptr;
}

// The movement event of a key's use: cutters have their own.
int KeyUseEvent(const CInventoryItem* key) {
  return key->ItemType() == STATS_WIRECUTTERS ? ME_UNLOCK_WITH_ITEM : ME_USE_ITEM;
}

}  // namespace

int DetectLockContext(CLocalPlayer* player, CHLO* object) {
  CHLOGrunt* s = player->Soldier;
  player->contextKeyId = -1;
  if (s == nullptr || object == nullptr || !g_LockTable.IsLocked(object->Id)) return CONTEXT_NONE;
  // A door the table has already unlocked keeps its entry but is open to all.
  if (AsDoor(object) != nullptr && (object->Flags & kDoorUnlockedFlag) != 0) return CONTEXT_NONE;
  player->contextTarget = object;
  CInventoryItem* key = CarriedKeyFor(s, object->Id);
  if (key == nullptr) return CONTEXT_LOCKED;
  player->contextKeyId = key->Id;
  return CONTEXT_UNLOCK;
}

bool PerformUnlock(CLocalPlayer* player) {
  CHLOGrunt* s = player->Soldier;
  CHLO* object = player->contextTarget;
  if (s == nullptr || object == nullptr) return false;
  CInventoryItem* key = s->FindItemById(player->contextKeyId);
  if (key == nullptr || !g_LockTable.IsKeyFor(key->Id, object->Id)) return false;
  if (s->itemInHand != key) s->SelectItem(key, true);
  if (MissionPluginBound()) {
    std::int32_t block[2] = {s->Id, key->Id};
    RaiseMissionEvent(kEventKeyUsed, block, 2);
  }
  CHLODoor* door = AsDoor(object);
  if (door == nullptr) {
    // A vehicle: the key takes it off the lock table at once.
    g_LockTable.Remove(key->Id, object->Id);
    return true;
  }
  CVector3 rotation;
  door->GetRotation(rotation);
  rotation.y += 180.0f;
  if (rotation.y >= 360.0f) rotation.y -= 360.0f;
  if (s->RequestStateAt(KeyUseEvent(key), door->GetPosition(), rotation) == 0) return false;
  player->unlockingObjectId = object->Id;
  player->unlockingKeyId = key->Id;
  player->unlockingSoldierId = s->Id;
  player->unlockingState = s->movementState;
  if (g_SoundManager != nullptr && key->soundBank != nullptr) {
    const CVector3 at = s->GetPosition();
    g_SoundManager->PlayEvent(key->soundBank, 0, &at, kKeySoundRange, 0);
  }
  return true;
}

void FinishUnlock(CLocalPlayer* player) {
  if (player->unlockingObjectId == -1) return;
  CHLOGrunt* s = player->Soldier;
  const bool same = s != nullptr && s->Id == player->unlockingSoldierId && s->health > 0.0f;
  if (same && s->movementState == player->unlockingState) return;
  // The use played to its end by the living soldier that began it unlocks;
  // one that died or that the player left leaves the door locked.
  if (same) g_LockTable.Unlock(player->unlockingKeyId, player->unlockingObjectId);
  player->unlockingObjectId = -1;
  player->unlockingKeyId = -1;
  player->unlockingState = -1;
  player->unlockingSoldierId = -1;
}
