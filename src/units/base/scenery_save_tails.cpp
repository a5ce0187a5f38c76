/*
 * Writes and reads the extra state words that doors, features and buildings add to a saved game,
 * through function pairs installed by object kind. The door functions still write zeros or skip
 * the full word count when the object or count does not fit, which keeps the stream aligned.
 */
#include "units/base/scenery_save_tails.h"

#include "foundation/byte_reader.h"
#include "shell/game/object_records.h"
#include "units/door/door.h"
#include "units/feature/building.h"
#include "units/feature/feature.h"

namespace {

constexpr int kDoorWords = 5;
constexpr int kHealthWords = 1;

void WriteDoor(CHLO* object, ByteWriter& out, int words) {
  CHLODoor* door = AsDoor(object);
  if (door == nullptr || words != kDoorWords) {
    for (int i = 0; i < words; ++i) out.U32(0);
    return;
  }
  out.U32(door->startTime);
  out.U32(door->doorFlags);
  out.F32(door->currentPosition.x);
  out.F32(door->currentPosition.y);
  out.F32(door->currentPosition.z);
}

bool ReadDoor(CHLO* object, ByteReader& in, int words) {
  CHLODoor* door = AsDoor(object);
  if (door == nullptr || words != kDoorWords) return in.Skip(static_cast<std::size_t>(words) * 4);
  const std::uint32_t start = in.U32();
  const std::uint32_t flags = in.U32();
  // Braces evaluate the three reads from left to right, matching the x, y, z order in WriteDoor.
  const CVector3 hinge{in.F32(), in.F32(), in.F32()};
  // The door changes only after all five words were read, so a short record leaves it as it was.
  if (!in.Ok()) return false;
  door->RestoreState(start, flags);
  door->currentPosition = hinge;
  return true;
}

void WriteHealth(CHLO* object, ByteWriter& out, int words) {
  float health = 0.0f;
  if (CHLOFeature* f = AsFeature(object)) health = f->GetHealth();
  if (CHLOBuilding* b = AsBuilding(object)) health = b->GetHealth();
  out.F32(health);
  for (int i = 1; i < words; ++i) out.U32(0);
}

bool ReadHealth(CHLO* object, ByteReader& in, int words) {
  if (words < kHealthWords) return true;
  const float health = in.F32();
  if (!in.Ok() || !in.Skip(static_cast<std::size_t>(words - 1) * 4)) return false;
  if (CHLOFeature* f = AsFeature(object)) {
    // The blow is one point above the health left, 81 for a feature with 80, and a feature already
    // destroyed is not struck again.
    if (health <= 0.0f && !f->IsDestroyed())
      f->ApplyDamage(f->GetHealth() + 1.0f, nullptr, 0, 1);
    else if (health > 0.0f && !f->IsDestroyed())
      f->health = health;
  }
  if (CHLOBuilding* b = AsBuilding(object)) {
    // Reset comes first so that the comparison below uses the health it leaves: if that is 50, a
    // saved 0 means destroyed; if it is 0, it does not.
    b->Reset();
    // Only a building that lost health was destroyed: one whose record gives
    // it none (no hit can reach it) is saved with that health and stands.
    if (health <= 0.0f && health < b->GetHealth())
      b->Destroy(b->GetHealth() + 1.0f, nullptr, 1);
    else if (health > 0.0f)
      b->health = health;
  }
  return true;
}

}  // namespace

void InstallScenerySaveTails() {
  SetObjectTailOps(HLO_DOOR, ObjectTailOps{WriteDoor, ReadDoor});
  SetObjectTailOps(HLO_FEATURE, ObjectTailOps{WriteHealth, ReadHealth});
  SetObjectTailOps(HLO_BUILDING, ObjectTailOps{WriteHealth, ReadHealth});
}
