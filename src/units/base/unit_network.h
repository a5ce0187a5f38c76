// The units' side of the multiplayer layer: the replication lists of the
// level's world objects (list k holds the objects of kind k of every side,
// active or not, sorted by id, so that every machine numbers them alike),
// the messages the units send to the clients, and the units' messages the
// layer hands over on receipt.  Tests put an in-process queue in place of
// the session and read what was sent from it.  Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CBitStream;
class CNetMessage;
class CReplicationLists;
struct MPGameHooks;
struct NetMessageRecord;

// One message as written: its bytes and its length in bits.
struct UnitSentMessage {
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
};

// Fills list k (0..9) with the objects of kind k of every side, active and
// inactive, sorted by id.
void BuildUnitReplicationLists(CReplicationLists& lists);

// Messages from here on go into the queue instead of the session (null:
// back to the session).
void SetUnitMessageQueue(std::vector<UnitSentMessage>* queue);
// Sends the message: the host to every client, a client to the host
// (guaranteed unless said otherwise).  False when it cannot be written or
// no session or queue takes it.
bool SendUnitMessage(CNetMessage& message, bool guaranteed = true);

// Whether the player of `slot` (a message's sender at the host) owns the
// soldier: the session's soldier of that slot is it.
class CHLO;
bool UnitMessageSenderOwns(int slot, const CHLO* soldier);
// Whether the local player's record is in the game (state 2), or a test
// role plays.
bool UnitLocalPlayerInGame();

// The sizes the soldiers' messages can index: a list longer than its
// field is reported (once a level) and the objects past it are left out,
// never numbered by an index another object has.
int UnitReplicationLimit(int list);

// A units' message received (the stream after the flag bit and the 5-bit
// type).  Type 28 (a feature destroyed) is applied on a client and ignored
// on the host; other types go to the handler installed before.  False when
// the message cannot be read (nothing is changed then).
bool ReceiveUnitMessage(std::uint32_t type, int slot, NetMessageRecord* record, CBitStream* stream);
// Reads a recorded message's flag bit and type and hands it to
// ReceiveUnitMessage; false for a system message, a damaged or cut stream,
// or one the receiver refuses.
// `slot` is the sender's player slot as the host sees it.
bool DispatchUnitMessage(const std::uint8_t* bytes, std::size_t size, std::uint32_t bits, int slot = 0);

// Messages sent (written and handed on) and received (read) since the
// program started: the units' traffic counters for diagnostics and tests.
std::uint32_t UnitMessagesSent();
std::uint32_t UnitMessagesReceived();

// Puts the lists builder and the receiver in a table of the multiplayer
// layer's hooks (the game's start-up fills the net services with it; the
// units' network tests too).  Message types the units do not read go on to
// the receiver the table held (the layer's stand-in when it held none).
void FillUnitNetworkServices(MPGameHooks* hooks);
