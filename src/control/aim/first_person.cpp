/*
 * Turns aim input, field of view and time into view angles, zoom steps and headings. The functions
 * keep no state: the caller passes in the current values and stores what comes back. Inputs are
 * clamped here, so a stick reading past full deflection turns the pitch no faster.
 */
#include "control/aim/first_person.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/maths/fast_trig.h"

namespace {

// NaN becomes 0 whatever the limits are, so a bad reading counts as no input.
float Clamp(float v, float lo, float hi) { return std::isnan(v) ? 0.0f : std::min(hi, std::max(lo, v)); }
float Sign(float v) { return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f; }

constexpr float kZoomStep = 10.0f;
constexpr int kSteppedZoomSound = 2887;
constexpr int kTwoLevelZoomSound = 4;
constexpr float kTwoLevelFogOffset = 1000.0f;

}  // namespace

float AimResponse(float input, bool mouse, bool squaredMouse) {
  const float v = Clamp(input, -1.0f, 1.0f);
  if (mouse && !squaredMouse) return v;
  // Multiplying by the magnitude keeps the sign: -0.5 gives -0.25.
  return v * std::fabs(v);
}

WeaponSwayAngles WeaponSway(std::uint32_t gameMs, float responseMagnitude) {
  // Phase p = 2 pi (t mod T) / T: yaw = A m sin p, pitch = A m / 2 sin 2p.
  const float m = Clamp(responseMagnitude, 0.0f, 1.0f);
  // The remainder is taken on integers, before the conversion to float, so the phase stays exact
  // however long the game runs. At 600 of 2400 ms p is a quarter turn: yaw is at its full 1.5
  // degrees and pitch crosses zero.
  const float p = 2.0f * std::numbers::pi_v<float> * static_cast<float>(gameMs % kWeaponSwayPeriodMs) /
                  static_cast<float>(kWeaponSwayPeriodMs);
  WeaponSwayAngles sway;
  sway.Yaw = kWeaponSwayDegrees * m * FastSin(p);
  sway.Pitch = 0.5f * kWeaponSwayDegrees * m * FastSin(2.0f * p);
  return sway;
}

float ZoomFactor(float fieldOfView) { return fieldOfView / kDefaultFieldOfView * 0.5f; }

float FirstPersonPitchStep(float response, float fieldOfView, float seconds) {
  return seconds * Clamp(response, -1.0f, 1.0f) * ZoomFactor(fieldOfView) * kFirstPersonPitchRate;
}

float FirstPersonYawRate(float yawInput, float fieldOfView, float seconds) {
  return seconds * Sign(yawInput) * ZoomFactor(fieldOfView) * kFirstPersonYawRate;
}

ZoomStepResult StepZoom(const ZoomRange& range, float fieldOfView, ZoomInput input) {
  ZoomStepResult r;
  const float lo = Clamp(range.Min, 1.0f, kDefaultFieldOfView), hi = Clamp(range.Max, 1.0f, kDefaultFieldOfView);
  r.FieldOfView = fieldOfView;
  if (lo >= hi || input == ZOOM_NONE) return r;
  const float current = Clamp(fieldOfView, lo, hi);
  const float step = range.TwoLevel ? hi - lo : kZoomStep;
  float next = current;
  switch (input) {
    case ZOOM_NEXT:
      next = current - step;
      break;
    case ZOOM_IN:
      if (current > lo) next = current - step;
      break;
    case ZOOM_OUT:
      if (current < hi) next = current + step;
      break;
    default:
      break;
  }
  next = Clamp(next, lo, hi);
  // Only a step that starts at the narrowest wraps. With a range of 10 to 35, ZOOM_NEXT gives 35,
  // 25, 15, 10 (clamped from 5) and then 35 again.
  if (next == lo && current == lo && input == ZOOM_NEXT) next = hi;
  if (next == current) return r;
  r.Changed = true;
  r.FieldOfView = next;
  r.FogOffset = range.TwoLevel && next == lo ? kTwoLevelFogOffset : 0.0f;
  r.SoundEvent = range.TwoLevel ? kTwoLevelZoomSound : kSteppedZoomSound;
  return r;
}

float AdvanceHeading(float heading, float x, float y, bool rotateLeft, bool rotateRight, float seconds) {
  float h = heading;
  const float length = std::sqrt(x * x + y * y);
  if (length > 0.0f && std::isfinite(length)) {
    // acos covers only 0 to 180 degrees from forward, so a vector to the left is mirrored: x = -1,
    // y = 0 gives 90, then 270.
    h = std::acos(Clamp(y / length, -1.0f, 1.0f)) * 360.0f / (2.0f * std::numbers::pi_v<float>);
    if (x < 0.0f) h = 360.0f - h;
  } else {
    if (rotateLeft) h -= kAdvanceRotateRate * seconds;
    if (rotateRight) h += kAdvanceRotateRate * seconds;
  }
  h = std::fmod(h, 360.0f);
  // fmod keeps the sign, so a left turn past zero needs this: -2 becomes 358.
  if (h < 0.0f) h += 360.0f;
  return h;
}
