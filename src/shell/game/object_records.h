// The saved game's per-object records: for every world object a fixed-size
// record chosen by its kind (corpse 120 bytes, vehicle 484, soldier 544,
// feature and building 100, item 116, weapon 140, door 116; boids and
// movers none).  Each begins with the 24-word object block; soldiers and
// vehicles go on with the 45-word unit block; then the kind's own tail.
// Objects are named by their ids (-1 none), never by addresses.  Main
// thread only.
#pragma once

#include <cstdint>

#include "world/environment/env_instance.h"

class ByteReader;
class ByteWriter;
class CHLO;

// Instance flag bit 17: the instance (and the object it shows) is not saved.
inline constexpr std::uint32_t kInstanceNotSaved = 1u << 17;
// Instance flags a saved game carries: what shows, hides and collides.
inline constexpr std::uint32_t kSavedInstanceFlags = INSTF_DISABLED | INSTF_HIDDEN | INSTF_NOT_COLLIDABLE;

inline constexpr int kObjectBlockWords = 24;
inline constexpr int kUnitBlockWords = 45;

// The kinds of the object section in their order: corpses, vehicles,
// soldiers, features, buildings, items, weapons, doors.
inline constexpr int kSaveKindOrder[8] = {9, 0, 1, 2, 3, 5, 6, 7};

// Bytes of a kind's record; 0 for kinds that write none.
std::uint32_t SaveRecordSize(int kind);
// Words of the kind's own tail (after the object and unit blocks).
int SaveTailWords(int kind);

// Whether the object goes into a saved game: a kind with a record whose
// visual is not marked "not saved" (instance flag bit 17).
bool IsSavedObject(const CHLO* object);

// Appends the object's record: exactly SaveRecordSize(kind) bytes.
void SaveObject(CHLO* object, ByteWriter& out);
// Reads one record of the object's kind back into it (the reader mirrors
// the writer word for word); the reader ends behind the record.  False
// when the record is cut short, or its id or kind is not the object's (the
// object is then unchanged).  The record's side word moves nothing: the
// object keeps its side.
bool LoadObject(CHLO* object, ByteReader& in);

// A kind's own tail, written and read by the code that owns the kind.
// The writer appends exactly `words` words; the reader consumes them.
// Optional: `remake` makes the object of a record whose object the freshly
// loaded level does not hold (one made during play), from the record's id,
// side and tail, answering it or null; `settle` runs for every object read
// once the whole object section has been read (links to objects of kinds
// read later are whole then), the records' order reversed (doors first,
// corpses last).
struct ObjectTailOps {
  void (*write)(CHLO* object, ByteWriter& out, int words) = nullptr;
  bool (*read)(CHLO* object, ByteReader& in, int words) = nullptr;
  CHLO* (*remake)(std::int32_t id, std::uint8_t side, ByteReader& tail, int words) = nullptr;
  void (*settle)(CHLO* object) = nullptr;
};
// Makes the object of one record of the kind through the kind's `remake`
// (the reader is left where it was); null when the kind has none or it
// made nothing.  The object made bears the record's id.
CHLO* RemakeObject(int kind, const ByteReader& record);
// Runs the kind's `settle` for the object (nothing when it has none).
void SettleObject(CHLO* object);

// Installs the tail of a kind (null members: the default, which writes
// zero words and reads past them, counting "not built yet").
void SetObjectTailOps(int kind, const ObjectTailOps& ops);
