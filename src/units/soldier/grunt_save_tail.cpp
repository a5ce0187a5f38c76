#include "units/soldier/grunt_save_tail.h"

#include <algorithm>
#include <cstring>

#include "foundation/byte_reader.h"
#include "shell/game/object_records.h"
#include "shell/stats/stats_record.h"
#include "units/base/unit_world.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr int kSkillWords = 3;
constexpr std::uint32_t kFireEnabledBit = 1;
constexpr std::uint32_t kGrenadesAllowedBit = 2;
// The look pattern's place shares the switches' word: the pair of the cycle
// in bits 2-3 and the time still to wait for the next turn (ms from the
// save) in bits 4-31.  A record written before they were kept has zeros
// there: the cycle starts over and turns at once, as a fresh soldier does.
constexpr int kLookIndexShift = 2;
constexpr std::uint32_t kLookIndexMask = 0x3;
constexpr int kLookWaitShift = 4;
constexpr std::uint32_t kLookWaitMost = 0x0FFFFFFFu;

std::uint32_t LookWord(const CHLOGrunt* s) {
  const std::uint32_t now = UnitGameTime();
  const std::uint32_t wait = s->nextLookTime > now ? std::min(s->nextLookTime - now, kLookWaitMost) : 0u;
  return (s->lookIndex & kLookIndexMask) << kLookIndexShift | wait << kLookWaitShift;
}

std::int32_t IdOf(const CHLO* object) { return object != nullptr ? object->Id : -1; }

CHLO* ObjectOfId(std::int32_t id) {
  if (id < 0 || g_HLOManager == nullptr) return nullptr;
  return g_HLOManager->GetObjectById(id);
}

CHLOGrunt* SoldierOfId(std::int32_t id) {
  CHLO* o = ObjectOfId(id);
  return o != nullptr && o->Kind == HLO_GRUNT && o->IsUnit() ? static_cast<CHLOGrunt*>(o) : nullptr;
}

// The record as read, applied only once all of it has been read.
struct SoldierTail {
  std::int32_t leader, vehicle, hand, previous;
  std::int32_t inventory[kStatsItemSlots];
  std::int32_t squadLinks[3];
  std::int32_t faceItem, role, seat, movementState, upperBodyState;
  std::uint32_t squadId;
  std::int32_t squadWord;
  std::int32_t experience[5];
  std::uint32_t rank, skillMask;
  std::uint8_t skillLevels[kSkillWords * 4];
  std::uint32_t soldierFlags, switches, deathTime, deathCount, killedFlag, medicalUnits;
  float pendingHealing;
  std::int32_t combatStance, initialStance;
  std::uint32_t armour;
  std::uint32_t counters[8];
};

SoldierTail ReadTail(ByteReader& in) {
  SoldierTail t{};
  t.leader = in.I32();
  t.vehicle = in.I32();
  t.hand = in.I32();
  t.previous = in.I32();
  for (std::int32_t& id : t.inventory) id = in.I32();
  for (std::int32_t& id : t.squadLinks) id = in.I32();
  t.faceItem = in.I32();
  t.role = in.I32();
  t.seat = in.I32();
  t.movementState = in.I32();
  t.upperBodyState = in.I32();
  t.squadId = in.U32();
  t.squadWord = in.I32();
  for (std::int32_t& w : t.experience) w = in.I32();
  t.rank = in.U32();
  t.skillMask = in.U32();
  for (int w = 0; w < kSkillWords; ++w) {
    const std::uint32_t word = in.U32();
    for (int b = 0; b < 4; ++b) t.skillLevels[w * 4 + b] = static_cast<std::uint8_t>(word >> (8 * b));
  }
  t.soldierFlags = in.U32();
  t.switches = in.U32();
  t.deathTime = in.U32();
  t.deathCount = in.U32();
  t.killedFlag = in.U32();
  t.medicalUnits = in.U32();
  t.pendingHealing = in.F32();
  t.combatStance = in.I32();
  t.initialStance = in.I32();
  t.armour = in.U32();
  for (std::uint32_t& c : t.counters) c = in.U32();
  return t;
}

CInventoryItem* ItemOfId(std::int32_t id) { return AsItem(ObjectOfId(id)); }

// Whether the item is a weapon its holding vehicle mounts.
bool MountedOnVehicle(const CInventoryItem* item) {
  CHLOVehicle* v = item->holder != nullptr ? AsVehicle(item->holder) : nullptr;
  return v != nullptr && item->IsWeapon() && v->FindWeaponIndex(static_cast<const CWeapon*>(item)) >= 0;
}

// The item of the id when the soldier carries it, else null.
CInventoryItem* CarriedItem(const CHLOGrunt* s, std::int32_t id) {
  CInventoryItem* item = ItemOfId(id);
  for (int i = 0; item != nullptr && s->inventory != nullptr && i < kStatsItemSlots; ++i)
    if (s->inventory[i] == item) return item;
  return nullptr;
}

// Takes the soldier's inventory back to the record's: what it carries now
// is let go (not dropped: each item's own record says where it is), then
// every recorded item is put in its slot.
void RestoreInventory(CHLOGrunt* s, const SoldierTail& t) {
  if (s->inventory == nullptr) return;
  // The model on the hand goes with the item (taken up again when settled).
  if (s->itemInHand != nullptr) s->SelectItem(nullptr, true);
  for (int i = 0; i < kStatsItemSlots; ++i) {
    CInventoryItem* item = s->inventory[i];
    if (item != nullptr && item->holder == s) item->holder = nullptr;
    s->inventory[i] = nullptr;
  }
  for (int i = 0; i < kStatsItemSlots; ++i) {
    CInventoryItem* item = ItemOfId(t.inventory[i]);
    if (item == nullptr) continue;
    // A vehicle's weapon stays on its mount: no soldier carries it.
    if (MountedOnVehicle(item)) continue;
    // An item carried by another soldier in the fresh level leaves it.
    if (item->holder != nullptr && item->holder != s && item->holder->Kind == HLO_GRUNT) {
      auto* other = static_cast<CHLOGrunt*>(item->holder);
      for (int k = 0; other->inventory != nullptr && k < kStatsItemSlots; ++k)
        if (other->inventory[k] == item) other->inventory[k] = nullptr;
      if (other->itemInHand == item) other->SelectItem(nullptr, true);
      if (other->previousItem == item) other->previousItem = nullptr;
    }
    bool twice = false;
    for (int k = 0; k < i; ++k) twice = twice || s->inventory[k] == item;
    if (twice) continue;
    s->inventory[i] = item;
    item->holder = s;
  }
  // Taken up when the section has been read (SettleSoldierSaveTail).
  s->itemInHand = CarriedItem(s, t.hand);
  s->previousItem = CarriedItem(s, t.previous);
}

// Links both ways or none: a follower's leader lists it, and a leader lists
// only soldiers that follow it.  A soldier whose record was not read (or a
// damaged record) could otherwise keep a link the other soldier does not
// know of, which outlives that soldier when the level is freed.
// Every soldier of every side, active or not, in the manager's order (the
// walk allocates nothing: it runs for each soldier a load settles).
template <typename Fn>
void ForEachSoldier(Fn&& fn) {
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* head : {g_HLOManager->FirstActive(side, HLO_GRUNT), g_HLOManager->FirstInactive(side, HLO_GRUNT)})
      for (CHLO* o = head; o != nullptr; o = o->Next)
        if (o->IsUnit()) fn(static_cast<CHLOGrunt*>(o));
}

void TidySquadLinks() {
  if (g_HLOManager == nullptr) return;
  ForEachSoldier([](CHLOGrunt* g) {
    for (CHLOGrunt*& link : g->squadLinks)
      if (link != nullptr && link->leader != g) link = nullptr;
  });
  ForEachSoldier([](CHLOGrunt* g) {
    if (g->leader != nullptr && g->leader->AddSquadLink(g) == 0) g->leader = nullptr;
  });
}

}  // namespace

void WriteSoldierSaveTail(CHLO* object, ByteWriter& out, int words) {
  CHLOGrunt* s = object != nullptr && object->Kind == HLO_GRUNT && object->IsUnit() ? static_cast<CHLOGrunt*>(object)
                                                                                      : nullptr;
  if (s == nullptr || words != kSoldierTailWords) {
    for (int i = 0; i < words; ++i) out.U32(0);
    return;
  }
  out.I32(IdOf(s->leader));
  out.I32(IdOf(s->vehicle));
  out.I32(IdOf(s->itemInHand));
  out.I32(IdOf(s->previousItem));
  for (int i = 0; i < kStatsItemSlots; ++i) out.I32(s->inventory != nullptr ? IdOf(s->inventory[i]) : -1);
  for (const CHLOGrunt* link : s->squadLinks) out.I32(IdOf(link));
  out.I32(IdOf(s->faceItem));
  out.I32(s->vehicleRole);
  out.I32(s->vehicleSeat);
  out.I32(s->movementState);
  out.I32(s->upperBodyState);
  out.U32(s->squadId);
  out.I32(s->squadWord);
  std::int32_t experience[5];
  s->SaveExperience(experience);
  for (std::int32_t w : experience) out.I32(w);
  out.U32(s->rank);
  out.U32(s->skillMask);
  for (int w = 0; w < kSkillWords; ++w) {
    std::uint32_t word = 0;
    for (int b = 0; b < 4; ++b) {
      const int i = w * 4 + b;
      if (i < static_cast<int>(sizeof s->skillLevels)) word |= static_cast<std::uint32_t>(s->skillLevels[i]) << (8 * b);
    }
    out.U32(word);
  }
  out.U32(s->soldierFlags);
  out.U32((s->fireEnabled != 0 ? kFireEnabledBit : 0u) | (s->grenadesAllowed != 0 ? kGrenadesAllowedBit : 0u) |
          LookWord(s));
  out.U32(s->deathTime);
  out.U32(s->deathCount);
  out.U32(s->killedFlag);
  out.U32(s->medicalUnits);
  out.F32(s->pendingHealing);
  out.I32(s->combatStance);
  out.I32(s->initialStance);
  out.U32(static_cast<std::uint32_t>(s->bodyArmour) | static_cast<std::uint32_t>(s->headArmour) << 16);
  for (std::uint32_t c : s->combatCounters) out.U32(c);
}

bool ReadSoldierSaveTail(CHLO* object, ByteReader& in, int words) {
  CHLOGrunt* s = object != nullptr && object->Kind == HLO_GRUNT && object->IsUnit() ? static_cast<CHLOGrunt*>(object)
                                                                                      : nullptr;
  if (s == nullptr || words != kSoldierTailWords) return in.Skip(static_cast<std::size_t>(words) * 4);
  const SoldierTail t = ReadTail(in);
  if (!in.Ok()) return false;
  s->leader = SoldierOfId(t.leader);
  if (s->leader == s) s->leader = nullptr;
  for (int i = 0; i < 3; ++i) {
    CHLOGrunt* link = SoldierOfId(t.squadLinks[i]);
    s->squadLinks[i] = link != s ? link : nullptr;
  }
  RestoreInventory(s, t);
  // Worn again when settled (SettleSoldierSaveTail); only an item it carries.
  s->faceItem = CarriedItem(s, t.faceItem);
  // Entered again when settled; out-of-range states keep the soldier's own.
  if (t.movementState >= 0 && t.movementState < MOVEMENT_STATE_COUNT) s->movementState = t.movementState;
  if (t.upperBodyState >= 0 && t.upperBodyState < UPPER_BODY_STATE_COUNT) s->upperBodyState = t.upperBodyState;
  s->squadId = t.squadId;
  s->squadWord = t.squadWord;
  s->LoadExperience(t.experience);
  s->rank = t.rank;
  s->skillMask = t.skillMask;
  for (std::size_t i = 0; i < sizeof s->skillLevels; ++i) s->skillLevels[i] = t.skillLevels[i] > 4 ? 4 : t.skillLevels[i];
  s->soldierFlags = t.soldierFlags;
  s->fireEnabled = (t.switches & kFireEnabledBit) != 0 ? 1u : 0u;
  s->grenadesAllowed = (t.switches & kGrenadesAllowedBit) != 0 ? 1u : 0u;
  // The look pattern goes on where it was: the same pair, the next turn as
  // long after the restored game time as it was due after the save's.
  s->lookIndex = (t.switches >> kLookIndexShift) & kLookIndexMask;
  const std::uint32_t lookWait = t.switches >> kLookWaitShift;
  s->nextLookTime = lookWait != 0 ? UnitGameTime() + lookWait : 0u;
  s->deathTime = t.deathTime;
  s->deathCount = t.deathCount;
  s->killedFlag = t.killedFlag;
  s->medicalUnits = t.medicalUnits;
  s->pendingHealing = t.pendingHealing >= 0.0f && t.pendingHealing <= 1e6f ? t.pendingHealing : 0.0f;
  // What is pending goes on healing from the restored game time (the clock
  // is set before the records are read): the fresh level's soldier last
  // healed at its start, and the whole time since would come in at once.
  s->lastHealingTime = UnitGameTime();
  if (t.combatStance >= 0 && t.combatStance <= STANCE_KNEEL_RUN) s->combatStance = t.combatStance;
  if (t.initialStance >= 0 && t.initialStance <= STANCE_KNEEL_RUN) s->initialStance = t.initialStance;
  s->bodyArmour = static_cast<std::uint16_t>(t.armour & 0xFFFF);
  s->headArmour = static_cast<std::uint16_t>(t.armour >> 16);
  std::memcpy(s->combatCounters, t.counters, sizeof s->combatCounters);
  return true;
}

void SettleSoldierSaveTail(CHLO* object) {
  CHLOGrunt* s = object != nullptr && object->Kind == HLO_GRUNT && object->IsUnit() ? static_cast<CHLOGrunt*>(object)
                                                                                      : nullptr;
  if (s == nullptr) return;
  CInventoryItem* hand = s->itemInHand;
  CInventoryItem* previous = s->previousItem;
  s->itemInHand = nullptr;
  if (hand != nullptr) s->SelectItem(hand, true);
  s->previousItem = previous;
  // The face item (goggles worn at the save) goes on the face again, and the
  // night vision follows what is worn; the level's own face item comes off
  // when the record had none.
  CHLO* face = s->faceItem;
  s->SetFaceItem(face);
  s->CheckNightVision();
  TidySquadLinks();
  // The movement state's animation plays again; a dead soldier's body lies
  // as its death left it (the animation's last frame), its death played out
  // as the record says.
  const std::uint32_t deathPlayed = s->unitFlags & UNITF_ANIM_FINISHED;
  s->SetMovementState(s->movementState);
  if (s->health <= 0.0f) {
    s->unitFlags = (s->unitFlags & ~UNITF_ANIM_FINISHED) | deathPlayed;
    if (CAnimObject* anim = s->GetAnimObject()) {
      const std::int32_t keys = anim->GetChannelKeyCount(0);
      if (keys > 0) anim->SetChannelFrame(0, static_cast<float>(keys - 1));
      anim->EvaluatePose();
    }
  } else {
    s->SetUpperBodyState(s->upperBodyState);
  }
}

void InstallSoldierSaveTail() {
  ObjectTailOps ops;
  ops.write = &WriteSoldierSaveTail;
  ops.read = &ReadSoldierSaveTail;
  ops.settle = &SettleSoldierSaveTail;
  SetObjectTailOps(HLO_GRUNT, ops);
}
