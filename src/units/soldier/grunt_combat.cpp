// Combat operations between awareness and damage: the launch angles of a
// lobbed shot, the stance's accuracy factor, turning to a turn target,
// stepping the player's target through the aware objects, the healing of
// pending health over time, and the engagement question.
#include <cmath>

#include "control/players/local_player.h"
#include "foundation/maths/angles.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTurnRate = 540.0f;
constexpr float kTurnDone = 2.0f;
constexpr float kHealingRate = 0.0075f;  // health a millisecond

// The signed horizontal angle (degrees, -180..180) from the unit's heading to
// the object.
float HeadingTo(CUnit* unit, CHLO* object) {
  CVector3 rotation{};
  unit->GetRotation(rotation);
  CVector3 angles{};
  AnglesBetweenPoints(object->GetPosition(), unit->GetPosition(), &angles);
  return AngleDifference(rotation.y, angles.y);
}

}  // namespace

int SolveLobAngle(const CVector3& start, const CVector3& end, float speed, float gravity, float out[2]) {
  const float dx = end.x - start.x, dz = end.z - start.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  const float h = end.y - start.y;
  if (d == 0.0f) {
    out[0] = out[1] = h >= 0.0f ? 90.0f : -90.0f;
    return 1;
  }
  const float v2 = speed * speed;
  const float disc = v2 * v2 - gravity * (gravity * d * d + 2.0f * h * v2);
  if (disc < 0.0f || gravity == 0.0f) return 0;
  const float root = std::sqrt(disc);
  const float low = std::atan((v2 - root) / (gravity * d)) * 180.0f / kPi;
  const float high = std::atan((v2 + root) / (gravity * d)) * 180.0f / kPi;
  out[0] = std::fmin(low, high);
  out[1] = std::fmax(low, high);
  return 1;
}

float CHLOGrunt::GetStanceFactor() {
  if (!HasMovedOutOfRange()) return 2.0f;
  const bool firstPerson = Can(1) != 0 && player != nullptr && player->ControlMode == 1;
  switch (stance) {
    case STANCE_CRAWL: return firstPerson ? 0.25f : 0.5f;
    case STANCE_KNEEL: return firstPerson ? 0.5f : 0.75f;
    default: return 0.9f;
  }
}

void CHLOGrunt::TurnToTarget() {
  if ((unitFlags & UNITF_TURNING) == 0) return;
  CVector3 rotation{};
  GetRotation(rotation);
  const float step = kTurnRate * UnitFrameTime();
  rotation.y = TurnAngleTowards(rotation.y, turnTargetHeading, step, 0.0f, true);
  SetRotation(rotation);
  if (std::fabs(AngleDifference(rotation.y, turnTargetHeading)) < kTurnDone) unitFlags &= ~UNITF_TURNING;
}

void CHLOGrunt::CycleTarget(int right) {
  if (currentTarget == nullptr) return;
  const float current = HeadingTo(this, currentTarget);
  // The nearest aware object on the side asked; none there flips the side.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool toRight = (attempt == 0) == (right != 0);
    CHLO* best = nullptr;
    float bestAngle = toRight ? 180.0f : -180.0f;
    for (const UnitAwareness& a : awareness) {
      if (a.Target == nullptr || a.Target == currentTarget) continue;
      const float angle = HeadingTo(this, a.Target);
      if (toRight ? (angle > current && angle < bestAngle) : (angle < current && angle > bestAngle)) {
        best = a.Target;
        bestAngle = angle;
      }
    }
    if (best != nullptr) {
      currentTarget = best;
      lastCycleRight = toRight ? 1 : 0;
      return;
    }
  }
}

bool CHLOGrunt::NeedsHealing() {
  const float limit = 0.3f * GetMaxHealth();
  return health < limit && health + pendingHealing < limit && UnitGameTime() - lastMediKitTime > 5000;
}

void CHLOGrunt::ApplyPendingHealing() {
  const std::uint32_t now = UnitGameTime();
  const std::uint32_t elapsed = now - lastHealingTime;
  lastHealingTime = now;
  if (UnitIsClient() || SidesHostile(Side, 0)) return;
  // Only what is pending heals, and only while something is.
  if (pendingHealing <= 0.0f) return;
  float heal = static_cast<float>(elapsed) * kHealingRate;
  if (heal > pendingHealing) heal = pendingHealing;
  if (heal <= 0.0f) return;
  AddHealth(heal);
  pendingHealing -= heal;
  if (pendingHealing < 0.0f) pendingHealing = 0.0f;
}

bool CHLOGrunt::MayEngage(CHLO* target) {
  if (target == nullptr) return false;
  if (Can(1) != 0) return true;
  if ((unitFlags & UNITF_AI_ON) == 0) return false;
  for (const UnitAwareness& a : awareness)
    if (a.Target == target) return a.Concern > 1.0f;
  return false;
}
