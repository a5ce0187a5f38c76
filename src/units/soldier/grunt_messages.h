// The soldier's five network messages.  Each begins with the game-message
// framing (bit 0, then the 5-bit type) and names world objects only by their
// index in the replication list of their kind (1 soldiers, 0 vehicles, 5
// items with weapons going on in 6), never by pointer.
//
// GruntStateMsg (17): sequence (low 2 bits), soldier index (4), presence
// flags (8), the four booleans (plug-in mark, face item on, killed, network
// damage block; 1 bit each), then by flag: movement state (8, flag 1),
// upper-body state (8, flag 2), position (3 x 17 signed, flag 4), heading
// (13 signed, tenths of a degree, flag 8), body rotation offset (3 x 10
// signed, tenths, flag 16), health (10 unsigned, flag 32), animation mode (2,
// flag 128), stance (3, flag 64).  Heading and rotation travel as whole
// tenths, positions and health as whole units, each truncated toward zero
// (a heading of 359.95 goes as 3599).  Values are clamped to their fields before
// they are packed: a health above 1023 goes as 1023, a position component
// beyond the 17-bit range as the range's end (reported once), so nothing
// arrives wrapped.
//
// GruntEventToHostMsg (24) and GruntEventMsg (20): sender index (4), event
// code (8), then the fields of the code (see EventLayout in the source);
// codes outside 1..20 carry nothing more.  Code 10 to the host carries
// nothing more: it asks to board, and the host's own boarding search from
// where the soldier stands there finds the vehicle and the seat.  Code 10
// of the clients' layout carries the vehicle (8), the seat (8) and the
// seat's role (8): from the host it says where the soldier sits; from a
// client (the type goes both ways) it asks the host to move the client's
// soldier to that seat of its vehicle.
//
// GruntPairMsg (22): first index (8), second index (8), flag B, flag A,
// flag C, flag D (1 each; B travels before A), value (4).
//
// GruntItemMsg (21): item index (8), position and rotation (6 x 17 signed).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "net/messages/net_message.h"

class CBitStream;

// Replication lists the soldiers' messages name objects in.
inline constexpr int kVehicleReplicationList = 0;
inline constexpr int kSoldierReplicationList = 1;
inline constexpr int kItemReplicationList = 5;
inline constexpr int kWeaponReplicationList = 6;

// The widths that bound the replication lists: a soldier index travels in 4
// bits, an item index in 12 (8 in the pair and item messages), a vehicle in 8.
inline constexpr int kMostReplicatedSoldiers = 16;
inline constexpr int kMostReplicatedVehicles = 256;
inline constexpr int kMostReplicatedItems = 4096;

// The soldiers' event codes (what one soldier did that the others must see).
enum GruntEvent : std::uint32_t {
  GE_FIRE_ITEM = 1,        // fired the item in hand (to the clients), asked to announce it (to the host)
  GE_ITEM_IN_HAND = 2,     // item in hand (to the clients), asked to fire it (to the host)
  GE_DETONATE = 3,
  GE_EXPLODE = 4,
  GE_DROP_ITEM = 5,
  GE_PICK_UP_ITEM = 6,
  GE_PLANT_CHARGE = 9,
  GE_ENTER_VEHICLE = 10,
  GE_EXIT_VEHICLE = 11,
  GE_CLIMB_LADDER = 12,
  GE_USE_LADDER = 14,
  GE_REGROUP_CALL = 15,
  GE_HOLD_CALL = 16,
  GE_INTERACTION_START = 17,
  GE_INTERACTION_STOP = 18,
  GE_KNIFE_STAB = 19,
  GE_WEAPON_OBJECT = 20,
  GE_FIRST = 1,
  GE_LAST = 20,
};

// The value word of the host's event 18 that says the charge named was
// defused (the interaction's end otherwise carries the game time, which
// never reaches it).
inline constexpr std::uint32_t kChargeDefusedWord = 0xFFFFFFFFu;

// The presence flags of the state message.
enum GruntStateFlag : std::uint32_t {
  GSF_MOVEMENT_STATE = 1,
  GSF_UPPER_BODY_STATE = 2,
  GSF_POSITION = 4,
  GSF_HEADING = 8,
  GSF_ROTATION = 16,
  GSF_HEALTH = 32,
  GSF_STANCE = 64,
  GSF_ANIM_MODE = 128,
  GSF_ALL = 255,
};

// The largest magnitude a 17-bit signed position holds.
inline constexpr float kMostSentPosition = 65535.0f;
inline constexpr float kLeastSentPosition = -65536.0f;
inline constexpr std::uint32_t kMostSentHealth = 1023;

class GruntStateMsg : public CNetMessage {
 public:
  bool Write(CBitStream& stream) override;
  // The fields after the type; false when the stream ends first (the
  // message is then not applied).
  bool Read(CBitStream& stream) override;

  std::uint32_t sequence = 0;
  std::uint32_t index = 0;
  std::uint32_t flags = 0;
  std::uint32_t animMode = 0;
  std::uint32_t movementState = 0;
  std::uint32_t stance = 0;
  std::uint32_t upperBodyState = 0;
  float position[3] = {};
  float heading = 0.0f;
  float rotation[3] = {};
  float health = 0.0f;
  std::uint32_t mark = 0;
  std::uint32_t faceItem = 0;
  std::uint32_t killed = 0;
  std::uint32_t damageBlock = 0;
};

// The fields of an event message; which ones travel depends on the code and
// the direction.  The sender is the soldier's index; objects are indexes in
// the list of their kind (-1 none: such an event is not sent).
struct GruntEventFields {
  std::uint32_t sender = 0;
  std::uint32_t code = 0;
  std::int32_t objects[2] = {0, 0};
  std::uint32_t values[2] = {0, 0};
};

class GruntEventMsg : public CNetMessage {
 public:
  // toHost: the client's request to the host (24); else the host's word to
  // the clients (20).
  explicit GruntEventMsg(bool toHost = false) : toHost_(toHost) {}
  bool Write(CBitStream& stream) override;
  // The fields of the code after the type; fields the code does not carry
  // are 0.  False when the stream ends first.
  bool Read(CBitStream& stream) override;
  bool ToHost() const { return toHost_; }
  std::uint32_t Type() const { return toHost_ ? GMT_GRUNT_EVENT_TO_HOST : GMT_GRUNT_EVENT; }

  GruntEventFields f;

 private:
  bool toHost_;
};

// The two directions by their names.
class GruntEventToHostMsg : public GruntEventMsg {
 public:
  GruntEventToHostMsg() : GruntEventMsg(true) {}
};

class GruntPairMsg : public CNetMessage {
 public:
  bool Write(CBitStream& stream) override;
  bool Read(CBitStream& stream) override;

  std::uint32_t first = 0;
  std::uint32_t second = 0;
  std::uint32_t flagA = 0;
  std::uint32_t flagB = 0;
  std::uint32_t flagC = 0;
  std::uint32_t flagD = 0;
  std::uint32_t value = 0;
};

class GruntItemMsg : public CNetMessage {
 public:
  bool Write(CBitStream& stream) override;
  bool Read(CBitStream& stream) override;

  std::uint32_t item = 0;
  float position[3] = {};
  float rotation[3] = {};
};

// The number of event fields a code carries in a direction, and the width
// of field n (0 outside); tests and the readers' callers use them.
int GruntEventFieldCount(std::uint32_t code, bool toHost);
int GruntEventFieldBits(std::uint32_t code, bool toHost, int n);

// A soldier message received (the stream after the flag bit and the type):
// a client applies the host's states, events, pairs and items; the host
// applies a client's requests for the soldier of the sending slot only.
// False when the stream cannot be read (nothing is changed then); a message
// naming no object, a code outside 1..20 or one the role does not take is
// read and ignored (true).
bool ReceiveGruntMessage(std::uint32_t type, int slot, CBitStream& stream);

// A position component as it travels: clamped to the 17-bit range (the
// first clamp of a game is reported on the debug output).
float ClampSentPosition(float value);
// Tests: forget that the clamp was reported.
void ResetPositionClampReport();
