#include "units/items/strike_list.h"

#include <cmath>

#include "foundation/byte_reader.h"
#include "foundation/maths/random_tables.h"
#include "sound/sound_manager.h"
#include "units/base/unit.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_world.h"
#include "world/timing/timed_callback_list.h"

StrikeList* g_StrikeList = nullptr;

namespace {

// Where the shell starts: high above the aim and behind it in z.
constexpr CVector3 kShotStartOffset{100.0f, 4000.0f, 2000.0f};
// How far sideways each shot lands, alternating sides.
constexpr float kSideMin = 150.0f;
constexpr float kSideMax = 300.0f;
// The aim starts back from the target by a random part and a part per shot.
constexpr float kBackRandom = 150.0f;
constexpr float kBackPerShot = 150.0f;

CWeapon* WeaponById(std::int32_t id) {
  if (id < 0 || g_HLOManager == nullptr) return nullptr;
  return AsWeapon(g_HLOManager->FindByIdSlow(id));
}

}  // namespace

int StrikeList::AddStrike(const CVector3& target, CWeapon* weapon, int shots, std::uint32_t startDelay,
                          std::uint32_t interval, CHLO* owner) {
  if (weapon == nullptr || shots < 1) return -1;
  int index = -1;
  for (int i = 0; i < kRecords && index < 0; ++i)
    if (records_[i].active == 0) index = i;
  if (index < 0) return -1;
  if (g_TimedCallbacks == nullptr) return -1;

  TimedCallbackRequest request;
  request.callback = StrikeShotCallback;
  request.delay = startDelay;
  request.interval = interval;
  request.params[0] = static_cast<std::uint32_t>(index);
  request.params[1] = static_cast<std::uint32_t>(shots);
  if (g_TimedCallbacks->Post(request) == nullptr) return -1;

  StrikeRecord& r = records_[index];
  r.shotsFired = 0;
  r.weapon = weapon->Id;
  r.active = 1;
  r.aimPoint = target;
  r.aimPoint.z -= RandomFloatRange(0.0f, kBackRandom) + kBackPerShot * static_cast<float>(shots);
  // The kills are credited to the soldier who called the strike; a network
  // game credits nobody.
  if (UnitNetworkGame()) {
    weapon->planter = nullptr;
    weapon->plantedByFriend = 1;
  } else if (owner != nullptr && owner->Kind == HLO_GRUNT) {
    weapon->planter = static_cast<CUnit*>(owner);
    weapon->plantedByFriend = 1;
  }
  return index;
}

void StrikeList::StrikeShot(TimedCallbackEntry* entry) {
  if (entry == nullptr) return;
  const std::uint32_t index = entry->params[0];
  const std::uint32_t shots = entry->params[1];
  if (index >= static_cast<std::uint32_t>(kRecords) || records_[index].active == 0) {
    // A record freed meanwhile (a new level, a restored game without it):
    // its entry has nothing left to do.
    if (g_TimedCallbacks != nullptr) g_TimedCallbacks->FreeEntry(entry);
    return;
  }
  StrikeRecord& r = records_[index];

  // 1. The shot's target, its start, and the next aim.
  CVector3 target = r.aimPoint;
  const float side = RandomFloatRange(kSideMin, kSideMax);
  target.x += (r.shotsFired & 1u) != 0 ? side : -side;
  const CVector3 start{r.aimPoint.x + kShotStartOffset.x, r.aimPoint.y + kShotStartOffset.y,
                       r.aimPoint.z + kShotStartOffset.z};
  r.aimPoint.z += kShotStep;

  // 2-3. The weapon goes up to the start, on the ground under the aim (the
  // walk's line, not the shot's side step), facing down the line to the
  // target, and fires when it stands on ground.
  if (CWeapon* weapon = WeaponById(r.weapon)) {
    if (weapon->Instance != nullptr) weapon->Instance->SetPosition(start, true);
    HLOGroundHit ground;
    const bool onGround = weapon->FindGroundPoint(r.aimPoint.x, r.aimPoint.z, &ground);
    weapon->FaceFrom(target);
    if (onGround) {
      weapon->SetGroundInstance(ground.instance);
      weapon->FireAtPoint(target, ground.instance);
      if (g_SoundManager != nullptr)
        g_SoundManager->PlayEvent(weapon->soundBank, kImpactSoundEvent, &target, kImpactSoundRange, 0);
    }
  }

  // 4. The shot counts; the last frees the entry and the record.
  ++r.shotsFired;
  if (r.shotsFired >= shots) {
    if (g_TimedCallbacks != nullptr) g_TimedCallbacks->FreeEntry(entry);
    r = StrikeRecord{};
  }
}

bool StrikeList::AnyActive() const {
  for (const StrikeRecord& r : records_)
    if (r.active != 0) return true;
  return false;
}

void StrikeList::Reset() {
  for (StrikeRecord& r : records_) r = StrikeRecord{};
}

void StrikeList::Save(ByteWriter& out) const {
  for (const StrikeRecord& r : records_) {
    out.U32(r.shotsFired);
    out.I32(r.active != 0 ? r.weapon : -1);
    out.U32(r.active);
    out.F32(r.aimPoint.x);
    out.F32(r.aimPoint.y);
    out.F32(r.aimPoint.z);
  }
}

bool StrikeList::Load(ByteReader& in, std::uint32_t count) {
  Reset();
  for (std::uint32_t i = 0; i < count; ++i) {
    StrikeRecord r;
    r.shotsFired = in.U32();
    r.weapon = in.I32();
    r.active = in.U32();
    r.aimPoint.x = in.F32();
    r.aimPoint.y = in.F32();
    r.aimPoint.z = in.F32();
    if (!in.Ok()) return false;
    if (i >= static_cast<std::uint32_t>(kRecords)) continue;
    if (r.active != 1 || r.weapon < 0 || !std::isfinite(r.aimPoint.x) || !std::isfinite(r.aimPoint.y) ||
        !std::isfinite(r.aimPoint.z))
      r = StrikeRecord{};
    records_[i] = r;
  }
  return true;
}

void StrikeShotCallback(TimedCallbackEntry* entry) {
  if (g_StrikeList != nullptr)
    g_StrikeList->StrikeShot(entry);
  else if (g_TimedCallbacks != nullptr && entry != nullptr)
    g_TimedCallbacks->FreeEntry(entry);
}
