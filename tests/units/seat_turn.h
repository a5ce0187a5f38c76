// How a soldier is turned, read from the matrices the engine draws him by:
// a rider's turn from his seat connector, and the turn of a soldier on foot
// from the world's axes, to compare the two (a rider faces the way his seat
// faces when he is turned from it as a soldier on foot facing straight along
// the world's z axis is turned from the world).
#pragma once

#include <cmath>

#include "shell/stats/vehicle_stats.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"

namespace seat_turn {

// The yaw (degrees, -180 to 180) of a matrix's forward row given in the
// axes of `frame` (null: the world's).
inline float ForwardYaw(const CMatrix& m, const CMatrix* frame) {
  float f[3] = {m.m[2][0], m.m[2][1], m.m[2][2]};
  if (frame != nullptr) {
    float g[3];
    for (int j = 0; j < 3; ++j) g[j] = f[0] * frame->m[j][0] + f[1] * frame->m[j][1] + f[2] * frame->m[j][2];
    for (int j = 0; j < 3; ++j) f[j] = g[j];
  }
  return std::atan2(f[0], f[2]) * 57.29578f;
}

// The rider's turn from the connector of his seat; NAN when he has none.
inline float FromSeat(const CHLOGrunt* s) {
  if (s->vehicle == nullptr || s->vehicleSeat < 0 || s->Instance == nullptr) return NAN;
  auto* anim = dynamic_cast<CAnimObject*>(s->vehicle->Instance);
  const VehicleStats* v = s->vehicle->GetVehicleStats();
  if (anim == nullptr || v == nullptr) return NAN;
  const int connector = anim->FindConnector(v->SeatNameHashes[s->vehicleSeat]);
  const CMatrix* seat = connector >= 0 ? anim->GetConnectorWorldMatrix(connector) : nullptr;
  return seat != nullptr ? ForwardYaw(s->Instance->GetWorldMatrix(), seat) : NAN;
}

// The turn from the world's axes of a soldier on foot facing `heading`, as
// the engine's frame places him (the walker is put there for it).
inline float OnFoot(CHLOGrunt* walker, float heading) {
  walker->SetRotation(CVector3{0.0f, heading, 0.0f});
  if (g_Environment != nullptr) g_Environment->UpdateAnimated();
  return ForwardYaw(walker->Instance->GetWorldMatrix(), nullptr);
}

// The difference of two turns, -180 to 180.
inline float Apart(float a, float b) { return std::remainder(a - b, 360.0f); }

}  // namespace seat_turn
