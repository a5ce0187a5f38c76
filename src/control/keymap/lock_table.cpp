/*
 * Records which key opens which objects in a fixed array, and opens the doors of matching entries.
 * The queries scan the used part of the array; Unlock goes on to find the doors through the object
 * manager, flags them and runs their state update. Removed entries are blanked in place and filled
 * again by Add.
 */
#include "control/keymap/lock_table.h"

#include "control/control_services.h"
#include "foundation/system/not_built_yet.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

CLockTable g_LockTable;

namespace {

// The door of that id among the doors of the four sides, or null.
CHLO* FindDoor(std::int32_t id) {
  // -1 marks an unused object slot, so it must not be searched for.
  if (id == -1 || !g_HLOManager) return nullptr;
  for (int side = 0; side < 4; ++side)
    if (CHLO* door = g_HLOManager->FindByIdIn(id, side, HLO_DOOR)) return door;
  return nullptr;
}

void OpenDoor(std::int32_t id) {
  CHLO* door = FindDoor(id);
  if (!door) return;
  // Set before the update runs, so the update sees the door as unlocked.
  door->Flags |= kDoorUnlockedFlag;
  if (const DoorStateUpdate update = GetControlServices().DoorUnlocked)
    update(door);
  else
    NotBuiltYet("door state update");
}

}  // namespace

void CLockTable::Clear() {
  for (Entry& e : entries_) e = Entry{};
  count_ = 0;
}

bool CLockTable::Add(std::int32_t key, std::int32_t objectA, std::int32_t objectB) {
  // A removed entry is used again before the table grows.
  for (int i = 0; i < count_; ++i) {
    Entry& e = entries_[i];
    if (e.key == -1 && e.objectA == -1 && e.objectB == -1) {
      e = Entry{key, objectA, objectB};
      return true;
    }
  }
  if (count_ >= kEntries) return false;
  entries_[count_++] = Entry{key, objectA, objectB};
  return true;
}

bool CLockTable::IsKeyFor(std::int32_t key, std::int32_t object) const {
  for (int i = 0; i < count_; ++i)
    if (entries_[i].key == key && Matches(entries_[i], object)) return true;
  return false;
}

bool CLockTable::IsLocked(std::int32_t object) const {
  for (int i = 0; i < count_; ++i)
    if (Matches(entries_[i], object)) return true;
  return false;
}

// Unlock leaves the entry in the table, so the flag on the door, not the entry, tells that it has
// been opened.
bool CLockTable::IsDoorLocked(std::int32_t door) const {
  if (!IsLocked(door)) return false;
  const CHLO* found = FindDoor(door);
  return found == nullptr || (found->Flags & kDoorUnlockedFlag) == 0;
}

std::int32_t CLockTable::GetKeyFor(std::int32_t object) const {
  for (int i = 0; i < count_; ++i)
    if (Matches(entries_[i], object)) return entries_[i].key;
  return -1;
}

// count_ stays as it was, so Count() still includes the blanked entries.
void CLockTable::Remove(std::int32_t key, std::int32_t object) {
  for (int i = 0; i < count_; ++i)
    if (entries_[i].key == key && Matches(entries_[i], object)) entries_[i] = Entry{};
}

void CLockTable::Unlock(std::int32_t key, std::int32_t object) {
  for (int i = 0; i < count_; ++i) {
    // A copy, so object B is still this entry's own even if the update of door A changes the
    // table.
    const Entry e = entries_[i];
    if (e.key != key || !Matches(e, object)) continue;
    OpenDoor(e.objectA);
    OpenDoor(e.objectB);
  }
}
