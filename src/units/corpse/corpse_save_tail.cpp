/*
 * Saves what a corpse needs to lie and fade as before, then rebuilds its body from the soldier
 * after loading. InstallCorpseSaveTail registers the writer, reader and settling step for corpse
 * objects. The reader takes the words in the order the writer puts them out, so the two must
 * change together. Settling comes last: it needs the ids already read and the soldier already
 * loaded.
 */
#include "units/corpse/corpse_save_tail.h"

#include "foundation/byte_reader.h"
#include "shell/game/object_records.h"
#include "units/corpse/corpse.h"
#include "units/corpse/corpse_manager.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::uint32_t kBloodPoolBit = 1u << 24;

CHLOGrunt* SoldierOfId(std::int32_t id) {
  // A negative id, a missing manager or an object that is no soldier gives null, so the cast is
  // made on a soldier only.
  CHLO* o = id >= 0 && g_HLOManager != nullptr ? g_HLOManager->GetObjectById(id) : nullptr;
  return o != nullptr && o->Kind == HLO_GRUNT && o->IsUnit() ? static_cast<CHLOGrunt*>(o) : nullptr;
}

}  // namespace

void WriteCorpseSaveTail(CHLO* object, ByteWriter& out, int words) {
  CHLOCorpse* c = AsCorpse(object);
  if (c == nullptr || words != kCorpseTailWords) {
    // Zeros keep the record at the length asked for.
    for (int i = 0; i < words; ++i) out.U32(0);
    return;
  }
  out.I32(c->soldierId);
  out.I32(c->killerId);
  // Sides -1 to 6 become 0 to 7 to fit three bits: side 2 is stored as 3. Any other side is stored
  // as 0 and read back as -1.
  const std::uint32_t side = c->side >= -1 && c->side <= 6 ? static_cast<std::uint32_t>(c->side + 1) : 0u;
  out.U32((static_cast<std::uint32_t>(c->deathState) & 0xFFFF) | (static_cast<std::uint32_t>(c->statsKind) & 0xFF) << 16 |
          (c->hasBloodPool != 0 ? kBloodPoolBit : 0u) | side << 25);
  out.U32(c->creationTime);
  out.U32(c->holdTime);
  out.U32(c->fadeStart);
}

bool ReadCorpseSaveTail(CHLO* object, ByteReader& in, int words) {
  CHLOCorpse* c = AsCorpse(object);
  if (c == nullptr || words != kCorpseTailWords) return in.Skip(static_cast<std::size_t>(words) * 4);
  const std::int32_t soldier = in.I32();
  const std::int32_t killer = in.I32();
  const std::uint32_t word = in.U32();
  const std::uint32_t created = in.U32();
  const std::uint32_t hold = in.U32();
  const std::uint32_t fade = in.U32();
  // All six words are read before any is used, so a short record leaves the corpse unchanged.
  if (!in.Ok()) return false;
  c->soldierId = soldier >= 0 ? soldier : -1;
  c->killerId = killer >= 0 ? killer : -1;
  // The 16-bit cast brings the sign back: 0xFFFF becomes -1.
  c->deathState = static_cast<std::int16_t>(word & 0xFFFF);
  c->statsKind = static_cast<std::int32_t>((word >> 16) & 0xFF);
  c->hasBloodPool = (word & kBloodPoolBit) != 0 ? 1u : 0u;
  c->side = static_cast<std::int32_t>((word >> 25) & 0x7) - 1;
  c->creationTime = created;
  c->holdTime = hold;
  c->fadeStart = fade;
  return true;
}

void SettleCorpseSaveTail(CHLO* object) {
  CHLOCorpse* c = AsCorpse(object);
  if (c == nullptr || (c->Flags & HLOF_ACTIVE) == 0) return;
  CHLOGrunt* soldier = SoldierOfId(c->soldierId);
  if (soldier == nullptr || g_CorpseManager == nullptr) return;
  // Made again from the soldier (now lying as its death left it), then the
  // record's words over what the making set.
  const std::int32_t killer = c->killerId, side = c->side;
  // Copied before MakeCorpse, which sets these fields anew; the death state and stats kind go in
  // as arguments instead.
  const std::uint32_t created = c->creationTime, hold = c->holdTime, fade = c->fadeStart, blood = c->hasBloodPool;
  g_CorpseManager->MakeCorpse(soldier, c->deathState, c->statsKind, c);
  c->killerId = killer;
  c->side = side;
  c->creationTime = created;
  c->holdTime = hold;
  c->fadeStart = fade;
  c->hasBloodPool = blood;
  c->foundTime = 0;
}

void InstallCorpseSaveTail() {
  ObjectTailOps ops;
  ops.write = &WriteCorpseSaveTail;
  ops.read = &ReadCorpseSaveTail;
  ops.settle = &SettleCorpseSaveTail;
  SetObjectTailOps(HLO_CORPSE, ops);
}
