/*
 * Turns an object into a record of fixed size for its kind and back: an object block, a unit block
 * for vehicles and soldiers, then a tail handled by the ops registered for the kind. Nothing in a
 * record marks its fields, so each writer and its reader must take the same words in the same
 * order. Links go out as object ids or instance name hashes and are looked up again on reading.
 * RemakeObject makes an object from a record, while LoadObject applies a record to an object that
 * exists.
 */
#include "shell/game/object_records.h"

#include <string>

#include "foundation/byte_reader.h"
#include "foundation/system/not_built_yet.h"
#include "shell/game/instance_index.h"
#include "units/base/unit.h"
#include "world/dynamics/dynamics_object.h"
#include "world/dynamics/dynamics_world.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

// Kinds 0 to 9 index g_tails; code that takes a kind from outside checks it against this bound
// first.
constexpr int kKinds = 10;

// The tail handlers by kind, filled through SetObjectTailOps. A null write or read falls back to
// the default tail, a null remake means the kind cannot be made from a record, and a null settle
// does nothing.
ObjectTailOps g_tails[kKinds];

const char* KindName(int kind) {
  switch (kind) {
    case HLO_VEHICLE: return "vehicle";
    case HLO_GRUNT: return "soldier";
    case HLO_FEATURE: return "feature";
    case HLO_BUILDING: return "building";
    case HLO_ITEM: return "item";
    case HLO_WEAPON: return "weapon";
    case HLO_DOOR: return "door";
    case HLO_CORPSE: return "corpse";
    default: return "object";
  }
}

// Size, writing, reading and remaking all ask this one test, so they agree on where the tail
// begins.
bool HasUnitBlock(int kind) { return kind == HLO_VEHICLE || kind == HLO_GRUNT; }

// No object is written as -1 because 0 is a valid id; ObjectOfId turns any negative id back into
// null.
std::int32_t IdOf(const CHLO* object) { return object != nullptr ? object->Id : -1; }

// The link is resolved at once, so the object it names must already be in the manager when the
// record holding the link is read.
CHLO* ObjectOfId(std::int32_t id) {
  return id >= 0 && g_HLOManager != nullptr ? g_HLOManager->GetObjectById(id) : nullptr;
}

// Here 0 stands for no instance, unlike object ids, and InstanceOfId answers null for it without a
// search.
std::uint32_t InstanceId(const CEnvInstance* instance) { return instance != nullptr ? instance->NameHash : 0u; }

CEnvInstance* InstanceOfId(std::uint32_t id) {
  return id != 0 ? FindSavedInstance(id) : nullptr;
}

void WriteVector(ByteWriter& out, const CVector3& v) {
  out.F32(v.x);
  out.F32(v.y);
  out.F32(v.z);
}

// Separate statements fix the order x, y, z; reads placed in the arguments of one call could run
// in any order.
CVector3 ReadVector(ByteReader& in) {
  CVector3 v;
  v.x = in.F32();
  v.y = in.F32();
  v.z = in.F32();
  return v;
}

// --- the 24-word object block ------------------------------------------------

// A body the dynamics place (a vehicle under physics) holds its turn in its
// matrix alone: its stored angles are the ones it was made with.
bool TurnedByMatrix(const CHLO* o) {
  return o->Instance != nullptr && o->Instance->TransformMode == TRANSFORMMODE_MATRIX;
}

// The physics word: 1 while one of the vehicle dynamics kinds (simple
// bodies, cars, tanks) moves the object's instance, else 0.
std::uint32_t PhysicsWord(const CHLO* o) {
  if (o->Instance == nullptr || g_DynamicsWorld == nullptr) return 0;
  // Passes over empty slots and bodies of other instances. A body on this instance with another
  // type tag does not end the search, since a later slot may still match.
  for (int slot = 0; slot < g_DynamicsWorld->GetCount(); ++slot) {
    CDynamicsObject* d = g_DynamicsWorld->GetObject(slot);
    if (d == nullptr || d->GetInstance() != o->Instance) continue;
    if (d->HasTypeTag("SMPD") || d->HasTypeTag("CARD") || d->HasTypeTag("TNKD")) return 1;
  }
  return 0;
}

// The orientation the record carries: the angles the object faces by.
CVector3 SavedRotation(CHLO* o) {
  CVector3 rotation{};
  if (TurnedByMatrix(o))
    o->Instance->GetRotation(&rotation);
  else
    o->GetRotation(rotation);
  return rotation;
}

// Turns the object to the record's angles; a body turned by its matrix
// takes them as its matrix's rotation (the dynamics go on from there).
void TurnTo(CHLO* o, const CVector3& rotation) {
  // The test looks at the object as it is now, not as it was when saved: the record does not carry
  // the transform mode.
  if (!TurnedByMatrix(o)) {
    o->SetRotation(rotation);
    return;
  }
  o->Instance->SetMatrixAngles(rotation);
}

void WriteObjectBlock(CHLO* o, ByteWriter& out) {
  out.I32(o->Id);
  out.I32(o->Kind);
  out.U32(o->Side);
  out.U32(o->Flags);
  out.U32(InstanceId(o->GroundRoot));
  out.U32(InstanceId(o->GroundInstance));
  out.U32(o->ActivationTime);
  // Two floats of the ground instance: its world x and z, which tell a
  // reader where the object stood on it.
  CVector3 ground{};
  if (o->GroundInstance != nullptr) o->GroundInstance->GetPosition(&ground);
  out.F32(ground.x);
  out.F32(ground.z);
  // The cast to an unsigned byte stops sign extension: an order key of -1 is stored as 255, and
  // the cast to int8 on loading makes it -1 again.
  out.U32(static_cast<std::uint8_t>(o->OrderKey));
  out.U32(static_cast<std::uint32_t>(o->TakesGroundLights));
  // A constant word that the reader steps over; it keeps the words after it in their places.
  out.U32(0);
  out.U32(o->Instance != nullptr ? static_cast<std::uint32_t>(o->Instance->Flags) : 0u);
  out.U32(InstanceId(o->Instance));
  WriteVector(out, o->GetPosition());
  WriteVector(out, SavedRotation(o));
  WriteVector(out, o->ReferencePosition);
  out.U32(PhysicsWord(o));
}

// The block as plain values, with links still as hashes, so that a caller can compare id and kind
// before any object is changed.
struct ObjectBlock {
  std::int32_t id, kind;
  std::uint32_t side, flags, groundRoot, groundInstance, activationTime;
  std::uint32_t orderKey, takesLights, instanceFlags, instanceName;
  CVector3 position, rotation, reference;
};

ObjectBlock ReadObjectBlock(ByteReader& in) {
  ObjectBlock b{};
  b.id = in.I32();
  b.kind = in.I32();
  b.side = in.U32();
  b.flags = in.U32();
  b.groundRoot = in.U32();
  b.groundInstance = in.U32();
  b.activationTime = in.U32();
  // The ground instance's x and z are stepped over; placing the object uses the position and the
  // ground's name hash instead.
  in.F32();
  in.F32();
  b.orderKey = in.U32();
  b.takesLights = in.U32();
  in.U32();
  b.instanceFlags = in.U32();
  b.instanceName = in.U32();
  b.position = ReadVector(in);
  b.rotation = ReadVector(in);
  b.reference = ReadVector(in);
  in.U32();
  return b;
}

void ApplyObjectBlock(CHLO* o, const ObjectBlock& b) {
  // Taken before Flags is overwritten. A change of the active state goes through SetActive instead
  // of a plain bit write, and the line that sets Flags keeps the active bit as SetActive left it.
  const bool wasActive = (o->Flags & HLOF_ACTIVE) != 0;
  const bool active = (b.flags & HLOF_ACTIVE) != 0;
  if (wasActive != active) o->SetActive(active ? 1 : 0);
  o->Flags = (b.flags & ~HLOF_ACTIVE) | (o->Flags & HLOF_ACTIVE);
  o->ActivationTime = b.activationTime;
  o->OrderKey = static_cast<std::int8_t>(b.orderKey);
  o->TakesGroundLights = static_cast<std::int32_t>(b.takesLights);
  // A hash of 0, or one that no instance has, gives null; without both root and ground, an
  // unseated object is placed by PlaceAt below.
  CEnvInstance* root = InstanceOfId(b.groundRoot);
  // A seated object stays hung on its seat: the ground it stood on would
  // take it off.
  const bool seated = o->Instance != nullptr && o->Instance->TransformMode == TRANSFORMMODE_CONNECTORRELATIVE;
  CEnvInstance* ground = InstanceOfId(b.groundInstance);
  if (o->Instance != nullptr) {
    // An object riding on a connector (a soldier in its seat, seated by its
    // vehicle's record) keeps the place its seat gives it.  A record that
    // names the ground the object stood on puts it back there; only without
    // one is the ground below the position searched for.
    if (!seated) {
      if (root != nullptr && ground != nullptr) {
        o->Instance->SetPosition(b.position, false);
        o->SetGroundRoot(root);
        o->SetGroundInstance(ground);
        o->InheritGroundLights();
      } else {
        o->PlaceAt(b.position, 0, 1, 0, 0);
      }
      // The turn comes after the placing and before the children are updated, so that they follow
      // both the new place and the new angles.
      TurnTo(o, b.rotation);
      // What hangs on the object (a vehicle's crew on their seats, dead or
      // alive, whom no frame may move) follows it to its place.
      o->Instance->UpdateRelativeChildren();
    }
    // Just the bits in kSavedInstanceFlags come from the record; the other bits keep their present
    // values.
    o->Instance->Flags = (o->Instance->Flags & ~kSavedInstanceFlags) | (b.instanceFlags & kSavedInstanceFlags);
  }
  // Also reached by an object without an instance and by a record that names just one of the two.
  if (root != nullptr && !seated) o->SetGroundRoot(root);
  if (ground != nullptr) o->SetGroundInstance(ground);
  o->ReferencePosition = b.reference;
}

// --- the 45-word unit block -----------------------------------------------------

void WriteUnitBlock(CHLO* o, ByteWriter& out) {
  CUnit* u = o->IsUnit() ? static_cast<CUnit*>(o) : nullptr;
  // Words 14 to 18 are object links, where 0 would name object 0. All 45 words are still written
  // so that the tail starts where the reader expects it.
  if (u == nullptr) {
    // A soldier or vehicle kind made by something other than the unit base
    // (a demo object): the block says "nobody" in its links.
    for (int i = 0; i < kUnitBlockWords; ++i) out.I32(i == 14 || i == 15 || (i >= 16 && i <= 18) ? -1 : 0);
    return;
  }
  out.F32(u->health);                                       // 0
  out.F32(u->lastHealthFraction);                           // 1
  out.I32(u->action);                                       // 2
  WriteVector(out, u->destination);                         // 3-5
  out.I32(u->order);                                        // 6
  out.I32(u->previousOrder);                                // 7
  out.U32(u->unitFlags);                                    // 8
  out.I32(u->waypoint);                                     // 9
  WriteVector(out, u->homePosition);                        // 10-12
  out.I32(u->stance);                                       // 13
  out.I32(IdOf(u->huntTarget));                             // 14
  out.I32(IdOf(u->currentTarget));                          // 15
  // All three targets go first, then all three levels, not pairs. Another awareness slot would
  // move every word after 18 and change the record size.
  for (const UnitAwareness& a : u->awareness) out.I32(IdOf(a.Target));  // 16-18
  for (const UnitAwareness& a : u->awareness) out.F32(a.Level);         // 19-21
  out.I32(u->alertness);                                    // 22
  out.I32(u->baseAlertness);                                // 23
  WriteVector(out, u->basePosition);                        // 24-26
  WriteVector(out, u->baseRotation);                        // 27-29
  out.I32(u->baseStance);                                   // 30
  WriteVector(out, u->formationPosition);                   // 31-33
  WriteVector(out, u->spawnPosition);                       // 34-36
  out.I32(u->nerve);                                        // 37
  WriteVector(out, u->waypointOffset);                      // 38-40
  out.U32(u->actionTime);                                   // 41
  out.U32(u->orderTime);                                    // 42
  out.I32(u->destinationMode);                              // 43
  out.I32(u->previousAction);                               // 44
}

void ReadUnitBlock(CHLO* o, ByteReader& in) {
  CUnit* u = o->IsUnit() ? static_cast<CUnit*>(o) : nullptr;
  if (u == nullptr) {
    // Steps over the whole block, so that the tail is read from its own first word.
    in.Skip(kUnitBlockWords * 4);
    return;
  }
  // Follows WriteUnitBlock's order; a field added to one must be added at the same place in the
  // other, and counted in kUnitBlockWords.
  u->health = in.F32();
  u->lastHealthFraction = in.F32();
  u->action = in.I32();
  u->destination = ReadVector(in);
  u->order = in.I32();
  u->previousOrder = in.I32();
  u->unitFlags = in.U32();
  u->waypoint = in.I32();
  u->homePosition = ReadVector(in);
  u->stance = in.I32();
  u->huntTarget = ObjectOfId(in.I32());
  u->currentTarget = ObjectOfId(in.I32());
  for (UnitAwareness& a : u->awareness) a.Target = ObjectOfId(in.I32());
  for (UnitAwareness& a : u->awareness) a.Level = in.F32();
  u->alertness = in.I32();
  u->baseAlertness = in.I32();
  u->basePosition = ReadVector(in);
  u->baseRotation = ReadVector(in);
  u->baseStance = in.I32();
  u->formationPosition = ReadVector(in);
  u->spawnPosition = ReadVector(in);
  u->nerve = in.I32();
  u->waypointOffset = ReadVector(in);
  u->actionTime = in.U32();
  u->orderTime = in.U32();
  u->destinationMode = in.I32();
  u->previousAction = in.I32();
}

// --- the kinds' tails ---------------------------------------------------------

void DefaultTailWrite(CHLO* o, ByteWriter& out, int words) {
  NotBuiltYet((std::string("saved game: ") + KindName(o->Kind) + " record").c_str());
  // Zeros fill the tail to its full length, so the record keeps the size SaveRecordSize gives and
  // the next one starts in its place.
  for (int i = 0; i < words; ++i) out.U32(0);
}

bool DefaultTailRead(CHLO* o, ByteReader& in, int words) {
  NotBuiltYet((std::string("saved game: ") + KindName(o->Kind) + " record").c_str());
  return in.Skip(static_cast<std::size_t>(words) * 4);
}

}  // namespace

std::uint32_t SaveRecordSize(int kind) {
  // A size of 0 means the kind has no record, and callers use it as that test. A vehicle takes 24
  // + 45 + 52 = 121 words, 484 bytes; an item takes 24 + 5 = 29 words, 116 bytes.
  if (kind < 0 || kind == HLO_BOID || kind == HLO_MOVER || kind >= kKinds) return 0;
  const int words = kObjectBlockWords + (HasUnitBlock(kind) ? kUnitBlockWords : 0) + SaveTailWords(kind);
  return static_cast<std::uint32_t>(words) * 4;
}

// Tail lengths in 4-byte words, part of the saved format: changing one moves every later record.
// The tail handlers are given the same number.
int SaveTailWords(int kind) {
  switch (kind) {
    case HLO_CORPSE: return 6;
    case HLO_VEHICLE: return 52;
    case HLO_GRUNT: return 67;
    case HLO_FEATURE:
    case HLO_BUILDING: return 1;
    case HLO_ITEM: return 5;
    case HLO_WEAPON: return 11;
    case HLO_DOOR: return 5;
    default: return 0;
  }
}

bool IsSavedObject(const CHLO* object) {
  if (object == nullptr || SaveRecordSize(object->Kind) == 0) return false;
  // An object without an instance is saved; one with an instance is left out when that instance
  // carries kInstanceNotSaved.
  return object->Instance == nullptr || (object->Instance->Flags & kInstanceNotSaved) == 0;
}

void SaveObject(CHLO* object, ByteWriter& out) {
  const int kind = object->Kind;
  if (SaveRecordSize(kind) == 0) return;
  WriteObjectBlock(object, out);
  if (HasUnitBlock(kind)) WriteUnitBlock(object, out);
  // The nonzero record size has already shown that the kind lies within g_tails.
  const ObjectTailOps& ops = g_tails[kind];
  (ops.write != nullptr ? ops.write : DefaultTailWrite)(object, out, SaveTailWords(kind));
}

bool LoadObject(CHLO* object, ByteReader& in) {
  const int kind = object->Kind;
  const std::uint32_t size = SaveRecordSize(kind);
  if (size == 0 || !in.HasRoom(size)) return false;
  // A second reader confined to this record looks at the block first. Until id and kind match,
  // neither the object nor the caller's reader has changed, so a refused record can still be
  // examined.
  ByteReader record(in.Current(), size);
  const ObjectBlock block = ReadObjectBlock(record);
  if (block.id != object->Id || block.kind != kind) return false;
  // The caller's reader passes the whole record here, so a tail handler that reads fewer words
  // than its tail holds cannot shift the next record.
  in.Skip(size);
  ApplyObjectBlock(object, block);
  if (HasUnitBlock(kind)) ReadUnitBlock(object, record);
  const ObjectTailOps& ops = g_tails[kind];
  (ops.read != nullptr ? ops.read : DefaultTailRead)(object, record, SaveTailWords(kind));
  return true;
}

CHLO* RemakeObject(int kind, const ByteReader& record) {
  if (kind < 0 || kind >= kKinds || g_tails[kind].remake == nullptr) return nullptr;
  const std::uint32_t size = SaveRecordSize(kind);
  if (size == 0 || !record.HasRoom(size)) return nullptr;
  // Reads through its own reader and leaves the caller's where it was, so the same record can
  // afterwards be given to LoadObject.
  ByteReader in(record.Current(), size);
  const ObjectBlock block = ReadObjectBlock(in);
  // The side is narrowed to a byte below, so a larger value is refused: 300 would otherwise become
  // 44.
  if (block.id < 0 || block.kind != kind || block.side > 0xFF) return nullptr;
  // Brings the reader to the tail, which for a vehicle or soldier starts at word 24 + 45 = 69,
  // byte 276.
  if (HasUnitBlock(kind)) in.Skip(kUnitBlockWords * 4);
  CHLO* made = g_tails[kind].remake(block.id, static_cast<std::uint8_t>(block.side), in, SaveTailWords(kind));
  if (made == nullptr) return nullptr;
  // The new object must bear the record's id and kind, because LoadObject compares both before it
  // applies anything.
  if (made->Id != block.id || made->Kind != kind || made->Side != block.side) return nullptr;
  return made;
}

void SettleObject(CHLO* object) {
  // This path does not go through SaveRecordSize, so it checks the kind's range itself before
  // indexing g_tails.
  if (object == nullptr || object->Kind < 0 || object->Kind >= kKinds) return;
  if (g_tails[object->Kind].settle != nullptr) g_tails[object->Kind].settle(object);
}

void SetObjectTailOps(int kind, const ObjectTailOps& ops) {
  // Replaces the kind's whole set at once: a handler left null in `ops` drops the one set before.
  // A kind out of range is ignored.
  if (kind >= 0 && kind < kKinds) g_tails[kind] = ops;
}
