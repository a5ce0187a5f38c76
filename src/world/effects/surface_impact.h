// A surface's impact spray: the particles a hit on a surface throws out,
// as its record in the surface properties (render/textures/surfaces.h)
// describes them, and dust puffs where the hit surface raises dust.  Main
// thread only.
#pragma once

#include "render/geometry/vector3.h"

class CSurface;

// How hard a hit throws the spray: `count` multiplies the number of
// particle pairs the surface gives (rounded to the nearest whole pair),
// `speed` the speed of each particle.  A shot or a bump throws the
// surface's own spray; a blast's front throws a stronger one.
struct ImpactStrength {
  float count = 1.0f;
  float speed = 1.0f;
};

// Spawns the surface's impact particles at the position along the
// direction, and dust puffs when the hit surface (may be null) has
// SURF_DUST_ON_IMPACT.  Stops when the particle pool is full; nothing
// without the game's particle pool.
void SpawnSurfaceImpact(const CSurface& surface, const CVector3& position, const CVector3& direction,
                        const CSurface* hit, ImpactStrength strength = {});
