// Projectile hits on bodies.  A soldier's visual is not part of the world's
// line tests (it would block its own movement and every sight line), nor is
// a vehicle's skinned hull, so the frame's projectile step switches body
// hits on around the effect pool's hit checks: while on, the effects' line
// test also meets every active soldier's body (an upright capsule by
// posture) and every active vehicle's hull (its model's box; a goat's too,
// which no other line or collision test meets), the nearest of a body, a
// hull and the world winning.  Main thread only.
#pragma once

#include "render/geometry/vector3.h"

class CEnvInstance;
class CHLOGrunt;

void SetProjectileBodyHits(bool on);
bool ProjectileBodyHits();

// Where the segment a-b first meets the soldier's body: the fraction along
// the segment (0 at a) and the point; false when it misses.
bool SegmentHitsBody(const CHLOGrunt* soldier, const CVector3& a, const CVector3& b, float* fraction, CVector3* point);
// Where the segment a-b first meets a hull: the box of the instance's model
// in the instance's space (a disabled or uncollidable instance, such as a
// goat's, is never met, nor one the segment starts inside); false when it
// misses.
bool SegmentHitsHull(const CEnvInstance* hull, const CVector3& a, const CVector3& b, float* fraction, CVector3* point);
