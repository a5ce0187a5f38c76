/*
 * Ties the units to the multiplayer layer: it orders the world's objects for replication, sends
 * unit messages and routes received ones to their readers. FillUnitNetworkServices puts these
 * functions in the layer's hook table and remembers the receiver it found there, to which
 * ReceiveUnitMessage passes types it does not know. Outgoing messages go to g_queue while one is
 * set, otherwise to the current session. Recorded bytes can be played back through
 * DispatchUnitMessage, which reads the message head and then takes the same receiving path.
 */
#include "units/base/unit_network.h"

#include <algorithm>
#include <utility>

#include "net/bits/bit_stream.h"
#include "net/messages/net_message.h"
#include "net/mp/mp_game_hooks.h"
#include "net/mp/multiplayer.h"
#include "net/mp/replication_lists.h"
#include "net/mp_layer.h"
#include "foundation/system/debug_output.h"
#include "units/feature/feature_destroyed_msg.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt_messages.h"
#include "units/vehicle/vehicle_messages.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

// Not owned here: whoever sets the queue must keep it alive until it is replaced or set to null.
std::vector<UnitSentMessage>* g_queue = nullptr;
std::uint32_t g_sent = 0;
std::uint32_t g_received = 0;
bool (*g_previousReceiver)(std::uint32_t, int, NetMessageRecord*, CBitStream*) = nullptr;

}  // namespace

void BuildUnitReplicationLists(CReplicationLists& lists) {
  if (g_HLOManager == nullptr) return;
  for (int kind = 0; kind < CReplicationLists::kListCount && kind < g_HLOManager->Kinds(); ++kind) {
    std::vector<CHLO*> objects;
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (CHLO* head : {g_HLOManager->FirstActive(side, kind), g_HLOManager->FirstInactive(side, kind)})
        for (CHLO* o = head; o != nullptr; o = o->Next) objects.push_back(o);
    // By id, which every machine gives alike; the players' soldiers lead the
    // soldiers' list in slot order (every machine makes them in that order
    // when the level starts), so that each player's soldier has an index
    // its messages can carry whatever else the level holds.
    auto rank = [kind](const CHLO* o) {
      // The slot comes first in the sort key and the id second. A player's soldier in slot 2 with
      // id 90 gets (2, 90) and sorts before any other soldier, whose key starts with
      // kMPSlotSoldiers, even one with id 5.
      const int slot = kind == kSoldierReplicationList ? MPSlotOfSoldier(o) : -1;
      return std::pair<int, std::int32_t>(slot >= 0 ? slot : kMPSlotSoldiers, o->Id);
    };
    std::stable_sort(objects.begin(), objects.end(), [&rank](const CHLO* a, const CHLO* b) { return rank(a) < rank(b); });
    // A list longer than the messages can index keeps its first objects:
    // the others are not replicated rather than named by another's index.
    const int limit = UnitReplicationLimit(kind);
    // A limit of 0 means the kind has no limit, so its list is kept whole.
    if (limit > 0 && static_cast<int>(objects.size()) > limit) {
      DebugTrace("Replication list %d holds %d objects: only the first %d are replicated\n", kind,
                 static_cast<int>(objects.size()), limit);
      objects.resize(static_cast<std::size_t>(limit));
    }
    for (CHLO* o : objects) lists.Add(kind, o);
  }
}

int UnitReplicationLimit(int list) {
  switch (list) {
    case kSoldierReplicationList: return kMostReplicatedSoldiers;
    case kVehicleReplicationList: return kMostReplicatedVehicles;
    case kFeatureReplicationList: return 256;
    default: return 0;
  }
}

bool UnitMessageSenderOwns(int slot, const CHLO* soldier) {
  if (soldier == nullptr || slot < 0 || slot >= 8) return false;
  const MPGameHooks& h = MPHooks();
  // Ownership is decided by id, and soldierExists is asked first so that an empty slot's id is not
  // compared.
  return h.soldierExists(slot) && h.soldierId(slot) == soldier->Id;
}

bool UnitLocalPlayerInGame() {
  if (MPIsTestRole()) return true;
  const MPPlayerRecord* r = MPGetPlayerRecord(MPGetLocalPlayerSlot());
  return r != nullptr && r->state == 2;
}

void SetUnitMessageQueue(std::vector<UnitSentMessage>* queue) { g_queue = queue; }

bool SendUnitMessage(CNetMessage& message, bool guaranteed) {
  if (g_queue != nullptr) {
    CBitStream stream;
    // The stream is reopened for reading after the write, because the bytes are exported from its
    // start.
    if (!message.Write(stream) || !stream.Begin(CBitStream::MODE_READ)) return false;
    UnitSentMessage sent;
    sent.bytes.resize(stream.GetByteCount());
    std::uint32_t bytes = 0;
    const bool ok = stream.ExportBytes(sent.bytes.data(), sent.bytes.size(), &sent.bits, &bytes);
    stream.End();
    if (!ok) return false;
    g_queue->push_back(std::move(sent));
    ++g_sent;
    return true;
  }
  CMultiplayer* layer = MPCurrent();
  if (layer == nullptr) return false;
  // A guaranteed message is sent without a latency value; only an unguaranteed one carries the
  // layer's current latency, and a negative value is sent as 0.
  const int latency = guaranteed ? 0 : MPGetLatency();
  if (layer->SendMessage(message, latency > 0 ? static_cast<std::uint32_t>(latency) : 0u, guaranteed ? 1u : 0u, 0,
                         0) < 0)
    return false;
  ++g_sent;
  return true;
}

std::uint32_t UnitMessagesSent() { return g_sent; }
std::uint32_t UnitMessagesReceived() { return g_received; }

bool ReceiveUnitMessage(std::uint32_t type, int slot, NetMessageRecord* record, CBitStream* stream) {
  if (stream == nullptr) return false;
  // Counted before the message is parsed, so unreadable and ignored messages are included.
  ++g_received;
  if (type == kFeatureDestroyedMessage) {
    FeatureDestroyedMsg message;
    // Read before the role is checked, so a damaged message is refused on the host as well as on a
    // client.
    if (!message.Read(*stream)) return false;
    // Only the host decides destruction: a client's word is not taken.
    if (!MPIsClient()) return true;
    ApplyFeatureDestroyed(message);
    return true;
  }
  switch (type) {
    case GMT_GRUNT_STATE:
    case GMT_GRUNT_EVENT:
    case GMT_GRUNT_ITEM:
    case GMT_GRUNT_PAIR:
    case GMT_GRUNT_EVENT_TO_HOST: return ReceiveGruntMessage(type, slot, *stream);
    case GMT_VEHICLE_STATE:
    case GMT_VEHICLE_STATE2: return ReceiveVehicleMessage(type, *stream);
    default: break;
  }
  if (g_previousReceiver == nullptr) return MPStandInHooks().unitMessage(type, slot, record, stream);
  return g_previousReceiver(type, slot, record, stream);
}

bool DispatchUnitMessage(const std::uint8_t* bytes, std::size_t size, std::uint32_t bits, int slot) {
  CBitStream stream;
  // The recorded bytes are loaded in write mode and the stream is then reopened, so that reading
  // starts at the flag bit.
  if (!stream.Begin(CBitStream::MODE_WRITE) || !stream.ImportBytes(bytes, size, bits) || !stream.End()) return false;
  if (!stream.Begin(CBitStream::MODE_READ)) return false;
  std::uint32_t system = 0, type = 0;
  // One flag bit, which must be 0, then five bits of type, so types run from 0 to 31. The chain
  // stops at the first failure and the receiver is not called.
  bool ok = stream.ReadBits(&system, 1) && system == 0 && stream.ReadBits(&type, 5);
  ok = ok && ReceiveUnitMessage(type, slot, nullptr, &stream);
  stream.End();
  return ok;
}

void FillUnitNetworkServices(MPGameHooks* hooks) {
  MPGameHooks& h = *hooks;
  h.buildReplicationLists = BuildUnitReplicationLists;
  // Without this test a second call on the same table would store ReceiveUnitMessage as its own
  // predecessor, and an unknown type would recurse without end.
  if (h.unitMessage != ReceiveUnitMessage) g_previousReceiver = h.unitMessage;
  h.unitMessage = ReceiveUnitMessage;
  // Each soldier sends its own state from its update (driven by change, with
  // a full refresh every 500 ms): the layer's timed sweep has nothing to do.
  h.sendSoldierStates = [] {};
}
