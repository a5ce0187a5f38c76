/*
 * Answers geometric questions about points and vectors, scales a value by the hour, and builds two
 * debug drawings. The geometric tests depend on their arguments alone. The hour scale and the
 * drawings read a service or an engine global at the call and have a fallback when it is null.
 * Angles arrive in degrees and become radians only for the trigonometric calls.
 */
#include "world/engine_routines.h"

#include <cmath>

#include "foundation/time/timer.h"
#include "render/debug/debug_draw.h"
#include "render/device/render.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/world_services.h"

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr float kPi = 3.14159265f;
}  // namespace

bool VecWithinDistance(const CVector3& a, const CVector3& b, float distance) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz < distance * distance;
}

bool PointInViewCone(const CVector3& eye, float yaw, const CVector3& target, float coneAngle) {
  float dx = target.x - eye.x, dz = target.z - eye.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  // Stands when the horizontal length is zero, which also keeps the division below from a zero
  // divisor.
  float off = 90.0f;
  if (length > 0.0f) {
    dx /= length;
    dz /= length;
    const float yawRad = yaw / kRadToDeg;
    float cosine = dx * std::sin(yawRad) + dz * std::cos(yawRad);
    // Rounding can carry the cosine just past 1, where acos gives NaN and a target dead ahead
    // would fail the test.
    cosine = cosine > 1.0f ? 1.0f : cosine < -1.0f ? -1.0f : cosine;
    off = std::acos(cosine) * kRadToDeg;
  }
  return coneAngle * 0.5f > off;
}

// The elevation is atan2(|dy|, horizontal distance): both terms as lengths,
// not squared, so that the cone's angle is an angle.
bool PointInVerticalCone(const CVector3& eye, const CVector3& target, float coneAngle, int acceptBelow) {
  const float dy = target.y - eye.y;
  if (dy < 0.0f && acceptBelow == 0) return false;
  const float dx = target.x - eye.x, dz = target.z - eye.z;
  const float elevation = std::atan2(std::fabs(dy), std::sqrt(dx * dx + dz * dz)) * kRadToDeg;
  return coneAngle * 0.5f > elevation;
}

bool IsSteepOrShort(const CVector3& v, float length, float fraction) {
  const float size = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (size < length) return true;
  // For (3, 4, 0) and length 2, size is 5 and 5 - 4 = 1 passes, leaving 4 / 5 = 0.8 against
  // fraction. A zero vector never reaches the division.
  if (!(size - std::fabs(v.y) < length)) return false;
  return std::fabs(v.y) / size > fraction;
}

float TimeOfDayScale(float value, float floor, float width) {
  // Noon until the sky's hour is installed.
  const float hour = GetWorldServices().TimeOfDay != nullptr ? GetWorldServices().TimeOfDay() : 12.0f;
  if (hour >= 8.0f && hour <= 16.0f) return value;
  // At hour 18 with width 4 this is 1 - (6 - 4) / 4 = 0.5; from hour 20 on, it is zero or less.
  const float scale = 1.0f - (std::fabs(hour - 12.0f) - 4.0f) / width;
  return value * (scale > floor ? scale : floor);
}

int BuildViewFan(CVector3 polygon[kViewFanPoints], const CVector3& eye, float yaw, float coneAngle, float range,
                 float sway, int swayBothSides, std::uint32_t colour) {
  constexpr int kArcSteps = kViewFanPoints - 2;
  float raise = 0.0f;
  if (sway != 0.0f) {
    const std::uint32_t phase = g_GameClock != nullptr ? g_GameClock->GetCyclePhase(10000, 1000) : 0;
    // With sway 90 and range 10, phase 250 gives the peak, 1 x tan(45 degrees) x 10 = 10.
    raise = std::sin(2.0f * kPi * static_cast<float>(phase) / 1000.0f) * std::tan(sway * 0.5f / kRadToDeg) * range;
    if (swayBothSides == 0 && raise < 0.0f) raise = -raise;
  }
  polygon[0] = eye;
  const float step = coneAngle / static_cast<float>(kArcSteps);
  // The inclusive end fills entries 1 to 25 after the eye.
  for (int k = 0; k <= kArcSteps; ++k) {
    const float angle = (yaw + coneAngle * 0.5f - step * static_cast<float>(k)) / kRadToDeg;
    polygon[k + 1] = {eye.x + std::sin(angle) * range, eye.y + raise, eye.z + std::cos(angle) * range};
  }
  return g_Environment != nullptr ? g_Environment->DrawDebugOutline(polygon, kViewFanPoints, colour) : 0;
}

int DrawParentLink(const CEnvInstance* instance) {
  if (instance == nullptr || instance->Parent == nullptr || g_Render == nullptr) return 0;
  if (instance->Template != nullptr && instance->Template->TemplateKind == OTYPE_LANDSCAPE) return 0;
  constexpr std::uint32_t kMagenta = 0xFFFF00FF;
  // Held by value, so drawing the line cannot alter what is restored.
  const CMatrix oldWorld = g_Render->GetWorldMatrix();
  DrawDebugLine(instance->GetWorldSphere().Centre, instance->Parent->GetWorldSphere().Centre, kMagenta, kMagenta,
                true);
  g_Render->SetWorldMatrix(oldWorld);
  return 1;
}
