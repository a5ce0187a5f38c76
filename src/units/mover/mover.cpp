/*
 * Moves a world object between a rest pose and a raised pose over a set time and reports hits on
 * it. The constructor turns a stats record's offsets into the two absolute poses, a state request
 * sets the goal flag and the start time, and the per-frame update turns elapsed time into a
 * fraction that the pose step blends and hands to the instance. Hits and projectile strikes share
 * one path that raises a unit event with both object ids.
 */
#include "units/mover/mover.h"

#include "render/geometry/matrix.h"
#include "shell/stats/world_object_stats.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "world/effects/explosions.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

constexpr std::uint32_t kTargetStatsKind = 21;

}  // namespace

MoverRecordValues ReadMoverRecord(const TargetStats* record) {
  MoverRecordValues v;
  if (record == nullptr) return v;
  v.Offset = {record->Floats4To9[0], record->Floats4To9[1], record->Floats4To9[2]};
  v.RotationOffset = {record->Floats4To9[3], record->Floats4To9[4], record->Floats4To9[5]};
  v.FlagWord = static_cast<std::uint32_t>(record->Values10To11[0]);
  // A zero or negative duration becomes 0, which Update treats as a move that finishes at once.
  v.Duration = record->Values10To11[1] > 0 ? static_cast<std::uint32_t>(record->Values10To11[1]) : 0u;
  return v;
}

CHLOMover::CHLOMover(const HLOSpawnRecord& record, const void* stats) : CHLO(record, stats, record.statsName) {
  // The first word of the stats tells their kind, so it is checked before the cast. Any other kind
  // reads as null, which leaves both poses equal and the duration 0.
  const TargetStats* target = stats != nullptr && *static_cast<const std::uint32_t*>(stats) == kTargetStatsKind
                                  ? static_cast<const TargetStats*>(stats)
                                  : nullptr;
  const MoverRecordValues values = ReadMoverRecord(target);
  flagWord = values.FlagWord;
  restPosition = record.position;
  restRotation = record.rotation;
  raisedPosition = {restPosition.x + values.Offset.x, restPosition.y + values.Offset.y,
                    restPosition.z + values.Offset.z};
  raisedRotation = {restRotation.x + values.RotationOffset.x, restRotation.y + values.RotationOffset.y,
                    restRotation.z + values.RotationOffset.z};
  duration = values.Duration;
  raisedFraction = IsLowered() ? 0.0f : 1.0f;
  if (!IsLowered()) ApplyPose(1.0f);
}

void CHLOMover::SetState(int request) {
  bool changed = false;
  if (request == 0) {
    changed = IsLowered();
    flagWord &= ~MOVERF_LOWERED;
  } else if (request == 1) {
    changed = !IsLowered();
    flagWord |= MOVERF_LOWERED;
  } else {
    changed = true;  // start the move toward the goal again
  }
  if (!changed) return;
  // Unlike a door, the move starts again from its beginning.
  flagWord |= MOVERF_MOVING;
  // Progress restarts too: lowering requested when a raise is at 0.4 begins from fraction 1, not
  // 0.4.
  startTime = UnitGameTime();
}

void CHLOMover::Update() {
  if (!IsMoving()) return;
  // The signed cast turns a start time slightly ahead of the clock into a small negative value
  // rather than a huge one; the clamps below then hold the pose at its starting end.
  const float elapsed = static_cast<float>(static_cast<std::int32_t>(UnitGameTime() - startTime));
  float t = duration > 0 ? elapsed / static_cast<float>(duration) : 1.0f;
  if (IsLowered()) {
    // Lowering runs the fraction backwards: 500 ms into a 2000 ms move, 0.25 becomes 0.75.
    t = 1.0f - t;
    if (t <= 0.0f) {
      t = 0.0f;
      flagWord &= ~MOVERF_MOVING;
    }
  } else if (t >= 1.0f) {
    t = 1.0f;
    flagWord &= ~MOVERF_MOVING;
  }
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  ApplyPose(t);
}

void CHLOMover::ApplyPose(float t) {
  // Stored before the instance check, so the fraction stays current even without an instance.
  raisedFraction = t;
  // rotation = rest + t (raised - rest), pitch then yaw as an instance
  // composes them; position = rest + (t (raised - rest)) turned by it.
  const CVector3 rotation{restRotation.x + t * (raisedRotation.x - restRotation.x),
                          restRotation.y + t * (raisedRotation.y - restRotation.y),
                          restRotation.z + t * (raisedRotation.z - restRotation.z)};
  CMatrix turn;
  turn.SetIdentity();
  turn.RotateX(-rotation.x);
  turn.RotateY(-rotation.y);
  CVector3 shift;
  // The offset is turned by the current rotation, so with a rotation offset the end point can
  // differ from raisedPosition. Roll does not enter this turn.
  turn.RotateVector(CVector3{t * (raisedPosition.x - restPosition.x), t * (raisedPosition.y - restPosition.y),
                             t * (raisedPosition.z - restPosition.z)},
                    &shift);
  if (Instance == nullptr) return;
  Instance->SetRotation(rotation, true);
  Instance->SetPosition(CVector3{restPosition.x + shift.x, restPosition.y + shift.y, restPosition.z + shift.z}, true);
}

void CHLOMover::SetActive(int flag) {
  // Compares against the flag as it stands before the base call, so the scheduler hears only of
  // real changes.
  if (g_HLOScheduler != nullptr && ((Flags & HLOF_ACTIVE) != 0) != (flag != 0)) g_HLOScheduler->OnActivation(this);
  CHLO::SetActive(flag);
}

void CHLOMover::Touched(CHLO* hitter) {
  // Only a hitter that is a live object of the level counts as known.
  if (hitter == nullptr || hitter->Id < 0 || !UnitEventsBound()) return;
  // The id must still lead to this very object; a hitter whose id finds nothing or another object
  // is ignored.
  if (g_HLOManager != nullptr && g_HLOManager->FindByIdSlow(hitter->Id) != hitter) return;
  // The mover's id comes first, the hitter's second.
  std::uint32_t block[2] = {static_cast<std::uint32_t>(Id), static_cast<std::uint32_t>(hitter->Id)};
  RaiseUnitEvent(kMoverTouchedEvent, block, 2);
}

void CHLOMover::Hit(const CVector3&, float, CHLO* source) { Touched(source); }

void CHLOMover::OnProjectileHit(CHLO* shooter) { Touched(shooter); }

void CHLOMover::Think() {
  if (g_Explosions != nullptr) g_Explosions->GetBlastEffect(this, nullptr);
}

CHLOMover* AsMover(CHLO* object) {
  // The kind check is what makes the static cast valid.
  return object != nullptr && object->Kind == HLO_MOVER ? static_cast<CHLOMover*>(object) : nullptr;
}

CHLOMover* FindMoverById(std::int32_t id) {
  if (g_HLOManager == nullptr) return nullptr;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    if (CHLOMover* m = AsMover(g_HLOManager->FindByIdIn(id, side, HLO_MOVER))) return m;
  return nullptr;
}
