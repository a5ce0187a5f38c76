// Three-float vector of the renderer's transforms: x, y, z in world units
// (centimetres), y up.  A plain record so that arrays of it can be handed to
// the device and to file readers as they are.
#pragma once

#include <cmath>

#include "foundation/maths/vector3.h"

// The renderer uses the foundation's three-float vector under its own name.
using CVector3 = Vector3;

// The squared distance between two points, and the distance.
inline float PointDistanceSquared(const CVector3& a, const CVector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}
inline float PointDistance(const CVector3& a, const CVector3& b) { return std::sqrt(PointDistanceSquared(a, b)); }
// Whether two vectors differ in any component (exactly).
inline bool VectorsDiffer(const CVector3& a, const CVector3& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }

// Four-float vector (x, y, z, w) for homogeneous points and quaternions.
struct CVector4 {
  float x;
  float y;
  float z;
  float w;
};
