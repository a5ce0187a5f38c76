/*
 * Runs the three queues that bring multiplayer items back into the world. An item given up by a
 * soldier is taken out of the world and waits in a ring; when a respawn point has been empty for
 * longer than the timeout, the host pops the oldest item, places it there and sends an event.
 * Clients do not run the timers: they follow those events, and take over a whole queue from a
 * state block. Items are opaque pointers handled through a replaceable table of operations, and on
 * the wire they are indices in replication list 5. The code works on the current session, which
 * has to exist.
 */
#include "net/mp/mp_queues.h"

#include <cstring>

#include "foundation/system/not_built_yet.h"
#include "net/messages/game_event_message.h"
#include "net/mp/mp_callbacks.h"
#include "net/mp/mp_game_hooks.h"
#include "net/mp/multiplayer.h"
#include "net/mp/world_block.h"
#include "net/net_services.h"
#include "net/stand_in_members.h"

namespace {

void NotBuilt() { NotBuiltYet("multiplayer: respawn queue items (units)"); }
void DeactivateDefault(void*) { NotBuilt(); }
void ActivateDefault(void*) { NotBuilt(); }
void PlaceAtDefault(void*, const float*) { NotBuilt(); }
// 0 means that the item belongs to no queue, since queue ids start at 1. With this answer
// RemoveObject returns -1 and ReleaseSoldierItems passes the item over.
int QueueRefDefault(void*) { return 0; }
void SetQueueRefDefault(void*, int) { NotBuilt(); }
bool IsWeaponDefault(void*) { return false; }
void SetInitialQuantityDefault(void*, int) { NotBuilt(); }
void ShowMarkerDefault(int, bool) {}
void SoldierItemsDefault(int, void* items[25]) {
  NotBuilt();
  for (int i = 0; i < 25; ++i) items[i] = nullptr;
}
int ItemSoldierIdDefault(int) { return -1; }
void DropItemDefault(int, void*) { NotBuilt(); }

// The list is positional and has to follow the member order of MPItemOps. Entries of the same
// signature, such as deactivate and activate, could be swapped without a compile error.
MPItemOps DefaultOps() {
  return MPItemOps{DeactivateDefault,   ActivateDefault,    PlaceAtDefault,      QueueRefDefault,
                   SetQueueRefDefault,  IsWeaponDefault,    SetInitialQuantityDefault, ShowMarkerDefault,
                   SoldierItemsDefault, ItemSoldierIdDefault,   DropItemDefault};
}

MPItemOps g_ops = DefaultOps();

CMPInterfaceQueue* Queues() { return MPCurrent()->queues_; }

// A negative session time counts as 0; cast directly, -1 would become 4294967295 and upset the
// unsigned timer arithmetic.
std::uint32_t Now() {
  const std::int32_t t = MPCurrent()->GetSessionTime();
  return t < 0 ? 0 : static_cast<std::uint32_t>(t);
}

bool ClientOfNetworkGame() { return MPCurrent()->IsNetworkGame() && !MPCurrent()->IsHost(); }

// Low byte first whatever the machine's own byte order, so host and client read the same value:
// 300 is stored as 44, 1.
void PutU16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint16_t GetU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

}  // namespace

const MPItemOps& MPItems() { return g_ops; }

void MPUseItemOps(const MPItemOps& installed) {
  using O = MPItemOps;
  TakeInstalledOrStandIn(&g_ops, installed, DefaultOps(), &O::deactivate, &O::activate, &O::placeAt, &O::queueRef,
                         &O::setQueueRef, &O::isWeapon, &O::setInitialQuantity, &O::showMarker, &O::soldierItems,
                         &O::soldierId, &O::dropItem);
}

void MPResetItemOps() {
  EditNetServices([](NetServices& services) { services.Items = MPItemOps{}; });
}

// Drops the points too, so they have to be added again with AddEntry. id_, timeout_ and
// bankLoaded_ keep their values.
void CMPInterfaceQueue::Reset() {
  active_ = 0;
  pointCount_ = readIndex_ = writeIndex_ = count_ = 0;
  for (void*& r : ring_) r = nullptr;
  const std::uint32_t now = Now();
  for (RespawnPoint& p : points_) p = RespawnPoint{{0, 0, 0}, now, nullptr, -1};
}

// The timer starts at the moment of adding, so a new point waits a full timeout for its first
// item. A negative marker means the point has none.
bool CMPInterfaceQueue::AddEntry(const float position[3], int marker) {
  if (pointCount_ >= kPointCount) return false;
  RespawnPoint& p = points_[pointCount_++];
  std::memcpy(p.position, position, sizeof p.position);
  p.time = Now();
  p.item = nullptr;
  p.marker = marker;
  if (marker >= 0) g_ops.showMarker(marker, false);
  return true;
}

// Does not check for a full ring; callers must. PushObject tests count_ first, and ReadState
// empties the ring and appends at most kRingSize items.
void CMPInterfaceQueue::Append(void* item) {
  ring_[writeIndex_] = item;
  writeIndex_ = (writeIndex_ + 1) % kRingSize;
  ++count_;
}

// True only when the item was newly queued. A client never queues: it renews the queue reference
// and weapon quantity of an item standing at one of its points, and returns false even then.
bool CMPInterfaceQueue::PushObject(void* item) {
  if (item == nullptr) return false;
  if (ClientOfNetworkGame()) {
    for (std::uint32_t i = 0; i < pointCount_; ++i) {
      if (points_[i].item != item) continue;
      g_ops.setQueueRef(item, static_cast<int>(id_));
      if (g_ops.isWeapon(item)) g_ops.setInitialQuantity(item, 3);
    }
    return false;
  }
  for (std::uint32_t i = 0, at = readIndex_; i < count_; ++i, at = (at + 1) % kRingSize)
    if (ring_[at] == item) return false;
  // A full ring refuses: overwriting would lose a waiting item for good.
  if (count_ >= kRingSize) return false;
  Append(item);
  TakeOutOfWorld(item);
  return true;
}

// Leaves the ring alone, so it is paired with Append. The queue reference set here stays with the
// item after it respawns, which is how ReleaseSoldierItems later finds the queue to return it to.
void CMPInterfaceQueue::TakeOutOfWorld(void* item) {
  g_ops.deactivate(item);
  g_ops.setQueueRef(item, static_cast<int>(id_));
  if (g_ops.isWeapon(item)) g_ops.setInitialQuantity(item, 3);
}

void* CMPInterfaceQueue::PopObject() {
  if (count_ == 0) return nullptr;
  void* item = ring_[readIndex_];
  ring_[readIndex_] = nullptr;
  readIndex_ = (readIndex_ + 1) % kRingSize;
  --count_;
  return item;
}

// Empties the point that held the item and restarts its timer. Returns -1 for null or an item of
// no queue, otherwise 0, even if no point held it. The item keeps its queue reference.
int CMPInterfaceQueue::RemoveObject(void* item) {
  if (item == nullptr || g_ops.queueRef(item) == 0) return -1;
  const std::uint32_t now = Now();
  for (std::uint32_t i = 0; i < pointCount_; ++i) {
    RespawnPoint& p = points_[i];
    if (p.item != item) continue;
    p.item = nullptr;
    p.time = now;
    if (p.marker >= 0) g_ops.showMarker(p.marker, false);
  }
  return 0;
}

void CMPInterfaceQueue::Update() {
  if (active_ == 0) return;
  if (!bankLoaded_) {
    // Set before the load and whatever its result, so a bank that fails to load is not tried again
    // at each update; MPResetSharedBlocks allows a new attempt.
    bankLoaded_ = true;
    MPHooks().loadBank("MP_Interface.sbk");
  }
  if (ClientOfNetworkGame()) return;
  const std::uint32_t now = Now();
  // count_ is tested on each pass because FireEntry takes an item out. With one item waiting and
  // points 0 and 2 both due, point 0 gets it and the loop ends.
  for (std::uint32_t i = 0; i < pointCount_ && count_ > 0; ++i) {
    const RespawnPoint& p = points_[i];
    // Strictly greater: a point emptied at 1000 with a timeout of 5000 is filled at 6001 at the
    // earliest.
    if (p.item == nullptr && now - p.time > timeout_) FireEntry(static_cast<int>(i));
  }
}

// Moves the item before activating it, so that it does not come alive at its old position.
void CMPInterfaceQueue::Place(int point, void* item) {
  RespawnPoint& p = points_[point];
  p.item = item;
  g_ops.placeAt(item, p.position);
  g_ops.activate(item);
  if (p.marker >= 0) g_ops.showMarker(p.marker, true);
}

void CMPInterfaceQueue::FireEntry(int point) {
  if (point < 0 || point >= static_cast<int>(pointCount_)) return;
  void* item = PopObject();
  if (item == nullptr) return;
  // Has to come before SendRespawn, which reads the item from the point.
  points_[point].item = item;
  if (MPCurrent()->IsHost() && MPCurrent()->IsNetworkGame()) SendRespawn(point);
  Place(point, item);
}

void CMPInterfaceQueue::SendRespawn(int point) {
  CMultiplayer* mp = MPCurrent();
  if (!mp->IsHost() || !mp->IsNetworkGame() || mp->GetRequestedState() != MPS_PLAYING_STATE) return;
  const int index = mp->lists_.IndexOf(points_[point].item, 5);
  // An item outside list 5 cannot be named to clients, so no event goes out; the host still places
  // it.
  if (index < 0) return;
  CGameEventMessage m(GEK_ITEM_RESPAWNED);
  // The raw index, without the +1 used in the state block. The order is item, point, queue id,
  // while MPQueueOnRespawn takes queue id, point, item.
  m.a = static_cast<std::uint32_t>(index);
  m.b = static_cast<std::uint32_t>(point);
  m.c = id_;
  mp->SendMessage(m, 0, 1, 1, 1);
}

// Applies a respawn decided by the host. Both numbers are checked, the point against the local
// count and the item by lookup, and nothing changes when either fails.
bool CMPInterfaceQueue::OnRespawn(std::uint32_t point, std::uint32_t item) {
  if (point >= pointCount_) return false;
  void* object = MPCurrent()->lists_.ObjectAt(static_cast<int>(item), 5);
  if (object == nullptr) return false;
  Place(static_cast<int>(point), object);
  return true;
}

// Byte 4 marks the block as filled. Waiting items start at byte 6, oldest first, and the points'
// items at byte 46. Each entry is the list index + 1, so 0 can mean none: index 4 is stored as 5.
void CMPInterfaceQueue::WriteState(std::uint8_t block[kBlockSize]) const {
  std::memset(block, 0, kBlockSize);
  block[4] = 1;
  const CReplicationLists& lists = MPCurrent()->lists_;
  for (std::uint32_t i = 0, at = readIndex_; i < count_; ++i, at = (at + 1) % kRingSize) {
    const int index = lists.IndexOf(ring_[at], 5);
    PutU16(block + 6 + 2 * i, static_cast<std::uint16_t>(index < 0 ? 0 : index + 1));
  }
  for (std::uint32_t i = 0; i < pointCount_; ++i) {
    const int index = points_[i].item != nullptr ? lists.IndexOf(points_[i].item, 5) : -1;
    PutU16(block + 46 + 2 * i, static_cast<std::uint16_t>(index < 0 ? 0 : index + 1));
  }
}

// Rebuilds ring and points from a WriteState block; one with byte 4 at 0 changes nothing. The
// block carries neither the number of points nor their positions, so the same points must already
// have been added here in the same order.
void CMPInterfaceQueue::ReadState(const std::uint8_t block[kBlockSize]) {
  if (block[4] == 0) return;
  const CReplicationLists& lists = MPCurrent()->lists_;
  for (void*& r : ring_) r = nullptr;
  readIndex_ = writeIndex_ = count_ = 0;
  active_ = 1;
  for (int i = 0; i < kRingSize; ++i) {
    const std::uint16_t entry = GetU16(block + 6 + 2 * i);
    // Empty or unknown entries are skipped and the rest close up, keeping their order.
    if (entry == 0) continue;
    void* item = lists.ObjectAt(entry - 1, 5);
    if (item == nullptr) continue;
    // Waiting at the host means out of the world here too: the level this
    // machine loaded still shows the item where it stood.
    Append(item);
    TakeOutOfWorld(item);
  }
  for (std::uint32_t i = 0; i < pointCount_; ++i) {
    const std::uint16_t entry = GetU16(block + 46 + 2 * i);
    void* item = entry != 0 ? lists.ObjectAt(entry - 1, 5) : nullptr;
    if (item == nullptr) {
      points_[i].item = nullptr;
      continue;
    }
    // Place does not set the queue reference, so it is set here.
    g_ops.setQueueRef(item, static_cast<int>(id_));
    Place(static_cast<int>(i), item);
  }
}

// Ids run from 1 to 3, so id 1 is element 0. Any other value gives null, including a negative
// reference cast to unsigned.
CMPInterfaceQueue* MPInterfaceQueue(std::uint32_t id) { return id >= 1 && id <= 3 ? &Queues()[id - 1] : nullptr; }

void MPUpdateInterfaceQueues() {
  for (int i = 0; i < 3; ++i) Queues()[i].Update();
}

void MPResetSharedBlocks() {
  for (int i = 0; i < 3; ++i) {
    Queues()[i].Reset();
    Queues()[i].bankLoaded_ = false;
  }
}

// Returns a soldier's queue items to the queues they came from; items without a valid queue
// reference stay with the soldier.
void ReleaseSoldierItems(int slot) {
  void* items[25] = {};
  g_ops.soldierItems(slot, items);
  for (void* item : items) {
    if (item == nullptr) continue;
    const int ref = g_ops.queueRef(item);
    CMPInterfaceQueue* queue = MPInterfaceQueue(static_cast<std::uint32_t>(ref));
    if (queue == nullptr) continue;
    if (ref == 2) {
      // Word 0 carries the soldier's id and the rest start at 0. The handler must set word 1 to
      // nonzero for an item of queue 2 to be released.
      std::int32_t block[16] = {g_ops.soldierId(slot)};
      MPHooks().raiseEvent(44, block, 16);
      if (block[1] == 0) continue;
    }
    // The soldier lets go first, since PushObject may deactivate the item.
    g_ops.dropItem(slot, item);
    queue->PushObject(item);
  }
}

void MPReleasePlayerItems(int slot) { ReleaseSoldierItems(slot); }

void MPWriteQueueBlocks(MPWorldBlock& world) {
  for (int i = 0; i < 3; ++i) Queues()[i].WriteState(world.queues[i].data());
}

void MPReadQueueBlocks(const MPWorldBlock& world) {
  for (int i = 0; i < 3; ++i) Queues()[i].ReadState(world.queues[i].data());
}

bool MPQueueOnRespawn(std::uint32_t queueId, std::uint32_t point, std::uint32_t item) {
  CMPInterfaceQueue* queue = MPInterfaceQueue(queueId);
  return queue != nullptr && queue->OnRespawn(point, item);
}
