/*
 * Packs and unpacks the soldier network messages: a state update, an event, a pair and an item,
 * each as a bit-stream body behind a shared six-bit frame. Write checks what must not be cut,
 * opens the stream, writes the frame and then the fields; Read starts after the frame and takes
 * the same fields in the same order and widths. The state's optional fields follow its flags,
 * while an event's fields follow a layout chosen by code and direction, so both ends must agree on
 * these. Positions pass through one clamp that shares a report-once flag.
 */
#include "units/soldier/grunt_messages.h"

#include <algorithm>
#include <cmath>

#include "foundation/system/debug_output.h"
#include "net/bits/bit_stream.h"

namespace {

// Shared by every caller of the position clamp, so one stray soldier silences the trace for all
// until it is reset.
bool g_positionClampReported = false;

// A field of an event message: which word it fills and its width.
enum Slot : std::uint8_t { NONE, OBJECT0, OBJECT1, VALUE0, VALUE1 };
struct EventField {
  Slot slot;
  std::uint8_t bits;
};
// Fields travel in array order and the unused ones stand last, since the field count stops at the
// first NONE.
struct EventLayout {
  EventField fields[3];
};

// An event with this layout still travels, as sender and code alone.
constexpr EventLayout kEmpty{{{NONE, 0}, {NONE, 0}, {NONE, 0}}};

// What a client's request carries, by code.
EventLayout ToHostLayout(std::uint32_t code) {
  switch (code) {
    case GE_FIRE_ITEM:
    case GE_DROP_ITEM:
    case GE_PICK_UP_ITEM:
    case GE_WEAPON_OBJECT: return {{{OBJECT0, 12}, {NONE, 0}, {NONE, 0}}};
    case GE_ITEM_IN_HAND: return {{{OBJECT0, 12}, {VALUE0, 8}, {VALUE1, 8}}};
    case GE_DETONATE: return {{{OBJECT0, 8}, {OBJECT1, 12}, {NONE, 0}}};
    case GE_CLIMB_LADDER: return {{{VALUE0, 8}, {VALUE1, 8}, {NONE, 0}}};
    default: return kEmpty;
  }
}

// What the host's word to the clients carries, by code.
EventLayout ToClientsLayout(std::uint32_t code) {
  // The same code can differ by direction: GE_ITEM_IN_HAND carries 28 bits to the host but only
  // the 12-bit object to the clients.
  switch (code) {
    case GE_FIRE_ITEM: return {{{OBJECT0, 12}, {VALUE0, 8}, {NONE, 0}}};
    case GE_ITEM_IN_HAND:
    case GE_EXPLODE:
    case GE_DROP_ITEM:
    case GE_PICK_UP_ITEM:
    case GE_WEAPON_OBJECT: return {{{OBJECT0, 12}, {NONE, 0}, {NONE, 0}}};
    case GE_ENTER_VEHICLE: return {{{OBJECT0, 8}, {VALUE0, 8}, {VALUE1, 8}}};
    case GE_CLIMB_LADDER: return {{{VALUE0, 12}, {VALUE1, 8}, {NONE, 0}}};
    case GE_INTERACTION_START:
    case GE_INTERACTION_STOP: return {{{OBJECT0, 12}, {VALUE0, 32}, {NONE, 0}}};
    default: return kEmpty;
  }
}

EventLayout LayoutOf(std::uint32_t code, bool toHost) { return toHost ? ToHostLayout(code) : ToClientsLayout(code); }

std::uint32_t Mask(std::uint32_t value, std::uint32_t bits) {
  // Shifting a 32-bit one by 32 is undefined, so full-width values pass through whole. Otherwise
  // the high bits drop: 300 in 8 bits becomes 44.
  return bits >= 32 ? value : value & ((1u << bits) - 1u);
}

// A scaled value held within a signed field of `bits` before it is packed.
float ClampSigned(float value, std::uint32_t bits, float scale) {
  // std::clamp would let a NaN through, as its comparisons all fail.
  if (!std::isfinite(value)) return 0.0f;
  // The limits are divided by the scale because the value is multiplied later: 13 bits in tenths
  // hold -409.6 to 409.5, and 10 bits hold -51.2 to 51.1.
  const float most = static_cast<float>((1 << (bits - 1)) - 1) / scale;
  const float least = -static_cast<float>(1 << (bits - 1)) / scale;
  return std::clamp(value, least, most);
}

// An angle in tenths of a degree, as every scaled float travels: the value
// times ten, truncated toward zero (359.95 goes as 3599, -0.05 as 0), held
// within the signed field first so that nothing wraps.
bool WriteTenths(CBitStream& s, float value, std::uint32_t bits) {
  return s.WriteScaledFloat(ClampSigned(value, bits, 10.0f), bits, 10);
}

// One zero bit, then the type in five. The Read methods do not take these six bits, so the stream
// must already stand past them.
bool Framing(CBitStream& s, std::uint32_t type) { return s.WriteBits(0, 1) && s.WriteBits(type, 5); }

}  // namespace

// Brings a coordinate into the sent range: a non-finite one becomes 0 without a report, one
// outside goes to the nearer limit, and the first such case is traced.
float ClampSentPosition(float value) {
  if (!std::isfinite(value)) return 0.0f;
  if (value > kMostSentPosition || value < kLeastSentPosition) {
    if (!g_positionClampReported) {
      g_positionClampReported = true;
      DebugTrace("Soldier position %.1f lies outside the network's range: sent as %.0f\n", static_cast<double>(value),
                 static_cast<double>(value > 0.0f ? kMostSentPosition : kLeastSentPosition));
    }
    return value > 0.0f ? kMostSentPosition : kLeastSentPosition;
  }
  return value;
}

void ResetPositionClampReport() { g_positionClampReported = false; }

// --- State (17) ---------------------------------------------------------------------------

bool GruntStateMsg::Write(CBitStream& s) {
  // Refused before Begin, so a bad index leaves the stream untouched.
  if (index >= static_cast<std::uint32_t>(kMostReplicatedSoldiers)) return false;
  if (!s.Begin(CBitStream::MODE_WRITE)) return false;
  bool ok = Framing(s, GMT_GRUNT_STATE) && s.WriteBits(sequence & 3, 2) && s.WriteBits(index, 4) &&
            s.WriteBits(flags & 0xFF, 8);
  // Only exactly 1 is sent as set; any other value, even 2, goes as 0.
  for (std::uint32_t b : {mark, faceItem, killed, damageBlock}) ok = ok && s.WriteBits(b == 1 ? 1u : 0u, 1);
  // From here on a field is written only if its flag is set. Read walks the same flags in the same
  // order, so a change here needs its twin there.
  if (flags & GSF_MOVEMENT_STATE) ok = ok && s.WriteBits(Mask(movementState, 8), 8);
  if (flags & GSF_UPPER_BODY_STATE) ok = ok && s.WriteBits(Mask(upperBodyState, 8), 8);
  if (flags & GSF_POSITION)
    for (float p : position) ok = ok && s.WriteScaledFloat(ClampSentPosition(p), 17, 1);
  if (flags & GSF_HEADING) ok = ok && WriteTenths(s, heading, 13);
  if (flags & GSF_ROTATION)
    for (float r : rotation) ok = ok && WriteTenths(s, r, 10);
  if (flags & GSF_HEALTH) {
    // Held at zero or above because the reader takes these ten bits as unsigned: -1 would come
    // back as 1023.
    const float h = std::isfinite(health) ? std::clamp(health, 0.0f, static_cast<float>(kMostSentHealth)) : 0.0f;
    ok = ok && s.WriteScaledFloat(h, 10, 1);
  }
  if (flags & GSF_ANIM_MODE) ok = ok && s.WriteBits(Mask(animMode, 2), 2);
  if (flags & GSF_STANCE) ok = ok && s.WriteBits(Mask(stance, 3), 3);
  // End comes first in the test so that the stream is closed even when a write has failed.
  return s.End() && ok;
}

// Fields whose flag is clear keep their earlier values, so the caller must consult flags before
// using them. A failed read can leave the message partly filled.
bool GruntStateMsg::Read(CBitStream& s) {
  if (!s.ReadBits(&sequence, 2) || !s.ReadBits(&index, 4) || !s.ReadBits(&flags, 8)) return false;
  for (std::uint32_t* b : {&mark, &faceItem, &killed, &damageBlock})
    if (!s.ReadBits(b, 1)) return false;
  if ((flags & GSF_MOVEMENT_STATE) && !s.ReadBits(&movementState, 8)) return false;
  if ((flags & GSF_UPPER_BODY_STATE) && !s.ReadBits(&upperBodyState, 8)) return false;
  if (flags & GSF_POSITION)
    for (float& p : position)
      if (!s.ReadScaledFloat(&p, 17, 1)) return false;
  // The scale of 10 undoes the tenths: 3599 comes back as 359.9.
  if ((flags & GSF_HEADING) && !s.ReadScaledFloat(&heading, 13, 10)) return false;
  if (flags & GSF_ROTATION)
    for (float& r : rotation)
      if (!s.ReadScaledFloat(&r, 10, 10)) return false;
  if ((flags & GSF_HEALTH) && !s.ReadUnsignedScaledFloat(&health, 10, 1)) return false;
  if ((flags & GSF_ANIM_MODE) && !s.ReadBits(&animMode, 2)) return false;
  if ((flags & GSF_STANCE) && !s.ReadBits(&stance, 3)) return false;
  return true;
}

// --- Events (20, 24) ------------------------------------------------------------------------

int GruntEventFieldCount(std::uint32_t code, bool toHost) {
  const EventLayout l = LayoutOf(code, toHost);
  int n = 0;
  while (n < 3 && l.fields[n].slot != NONE) ++n;
  return n;
}

int GruntEventFieldBits(std::uint32_t code, bool toHost, int n) {
  // An index outside the layout gives 0, the same answer as an unused field.
  if (n < 0 || n >= 3) return 0;
  return LayoutOf(code, toHost).fields[n].bits;
}

bool GruntEventMsg::Write(CBitStream& s) {
  if (f.sender >= static_cast<std::uint32_t>(kMostReplicatedSoldiers)) return false;
  const EventLayout l = LayoutOf(f.code, toHost_);
  // An object that does not fit its field is not sent (it would name another).
  for (const EventField& field : l.fields) {
    if (field.slot != OBJECT0 && field.slot != OBJECT1) continue;
    const std::int32_t o = f.objects[field.slot == OBJECT0 ? 0 : 1];
    // Twelve bits let 4095 pass and refuse 4096. Values, unlike objects, are masked to their width
    // instead of refused.
    if (o < 0 || (field.bits < 32 && o >= (1 << field.bits))) return false;
  }
  if (!s.Begin(CBitStream::MODE_WRITE)) return false;
  bool ok = Framing(s, Type()) && s.WriteBits(f.sender, 4) && s.WriteBits(Mask(f.code, 8), 8);
  for (const EventField& field : l.fields) {
    std::uint32_t v = 0;
    switch (field.slot) {
      case OBJECT0: v = static_cast<std::uint32_t>(f.objects[0]); break;
      case OBJECT1: v = static_cast<std::uint32_t>(f.objects[1]); break;
      case VALUE0: v = f.values[0]; break;
      case VALUE1: v = f.values[1]; break;
      case NONE: continue;
    }
    ok = ok && s.WriteBits(Mask(v, field.bits), field.bits);
  }
  return s.End() && ok;
}

bool GruntEventMsg::Read(CBitStream& s) {
  // Clears what an earlier message left, so fields this code does not carry hold their defaults.
  f = GruntEventFields{};
  if (!s.ReadBits(&f.sender, 4) || !s.ReadBits(&f.code, 8)) return false;
  // The layout depends on the code just read and on the direction, which is not sent and must
  // match the sender's.
  const EventLayout l = LayoutOf(f.code, toHost_);
  for (const EventField& field : l.fields) {
    if (field.slot == NONE) continue;
    std::uint32_t v = 0;
    if (!s.ReadBits(&v, field.bits)) return false;
    switch (field.slot) {
      case OBJECT0: f.objects[0] = static_cast<std::int32_t>(v); break;
      case OBJECT1: f.objects[1] = static_cast<std::int32_t>(v); break;
      case VALUE0: f.values[0] = v; break;
      case VALUE1: f.values[1] = v; break;
      case NONE: break;
    }
  }
  return true;
}

// --- Pair (22) ------------------------------------------------------------------------------

bool GruntPairMsg::Write(CBitStream& s) {
  // Refused rather than masked, since 256 would arrive as 0.
  if (first > 255 || second > 255) return false;
  if (!s.Begin(CBitStream::MODE_WRITE)) return false;
  // flagB goes ahead of flagA, and Read relies on that order. Each flag sends its lowest bit only.
  const bool ok = Framing(s, GMT_GRUNT_PAIR) && s.WriteBits(first, 8) && s.WriteBits(second, 8) &&
                  s.WriteBits(flagB & 1, 1) && s.WriteBits(flagA & 1, 1) && s.WriteBits(flagC & 1, 1) &&
                  s.WriteBits(flagD & 1, 1) && s.WriteBits(Mask(value, 4), 4);
  return s.End() && ok;
}

bool GruntPairMsg::Read(CBitStream& s) {
  return s.ReadBits(&first, 8) && s.ReadBits(&second, 8) && s.ReadBits(&flagB, 1) && s.ReadBits(&flagA, 1) &&
         s.ReadBits(&flagC, 1) && s.ReadBits(&flagD, 1) && s.ReadBits(&value, 4);
}

// --- Item (21) ------------------------------------------------------------------------------

bool GruntItemMsg::Write(CBitStream& s) {
  if (item > 255) return false;
  if (!s.Begin(CBitStream::MODE_WRITE)) return false;
  bool ok = Framing(s, GMT_GRUNT_ITEM) && s.WriteBits(item, 8);
  for (float p : position) ok = ok && s.WriteScaledFloat(ClampSentPosition(p), 17, 1);
  // Rotations go in whole units here, not tenths, within -65536 to 65535; 45.7 arrives as 45.
  for (float r : rotation) ok = ok && s.WriteScaledFloat(ClampSigned(r, 17, 1.0f), 17, 1);
  return s.End() && ok;
}

bool GruntItemMsg::Read(CBitStream& s) {
  if (!s.ReadBits(&item, 8)) return false;
  for (float& p : position)
    if (!s.ReadScaledFloat(&p, 17, 1)) return false;
  for (float& r : rotation)
    if (!s.ReadScaledFloat(&r, 17, 1)) return false;
  return true;
}
