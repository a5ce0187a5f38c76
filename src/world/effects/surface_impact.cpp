/*
 * Turns a surface's impact numbers into particles of the game's pool. Each pass spawns a type-13
 * particle and overrides its type's defaults with a random image, direction, speed and size; a hit
 * surface that raises dust adds a type-9 puff at the same point. A refused spray particle ends the
 * whole burst, while a refused puff is only left out.
 */
#include "world/effects/surface_impact.h"

#include <cmath>

#include "foundation/maths/angles.h"
#include "foundation/maths/fast_trig.h"
#include "foundation/maths/random_tables.h"
#include "render/geometry/matrix.h"
#include "render/textures/surfaces.h"
#include "world/effects/particle_pool.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

}  // namespace

void SpawnSurfaceImpact(const CSurface& surface, const CVector3& position, const CVector3& direction,
                        const CSurface* hit, ImpactStrength strength) {
  if (g_ParticlePool == nullptr) return;
  int n = surface.ImpactCountMin;
  if (surface.ImpactCountMax > surface.ImpactCountMin)
    n = surface.ImpactCountMin + RandomIntBelow(surface.ImpactCountMax - surface.ImpactCountMin);
  // A count of 3 at strength 1.5 gives 4.5, rounded to 5, and so 10 particles from the loop below.
  if (strength.count != 1.0f) n = static_cast<int>(std::lround(static_cast<float>(n) * strength.count));
  Vector3 angles;
  DirectionToAngles(Vector3{direction.x, direction.y, direction.z}, &angles);
  for (int i = 0; i < 2 * n; ++i) {
    CParticle* p = g_ParticlePool->Spawn(position, 13, nullptr);
    if (p == nullptr) return;
    // Image and colour are taken at the same index, so they stay matched; with no choices
    // declared, entry 0 serves.
    const int choice = surface.ImpactChoiceCount > 0 ? RandomIntBelow(surface.ImpactChoiceCount) : 0;
    p->Frame = static_cast<float>(surface.ImpactImage[choice]);
    // A cone of +-45 degrees about the direction; fastest along the axis.
    const float dp = RandomFloatRange(-45.0f, 45.0f);
    const float dy = RandomFloatRange(-45.0f, 45.0f);
    CVector3 unit;
    AnglesToDirection(CVector3{angles.x + dp, angles.y + dy, 0.0f}, &unit);
    // Only dp slows the particle, dy does not. With axis speed 400 and edge speed 100, dp 0 gives
    // 400, dp 30 about 250 and dp 45 about 100.
    const float speed = ((surface.ImpactSpeedAxis - surface.ImpactSpeedEdge) * std::fabs(FastCos(2.0f * dp * kDegreesToRadians)) +
                         surface.ImpactSpeedEdge) *
                        strength.speed;
    p->Velocity = CVector3{unit.x * speed, unit.y * speed, unit.z * speed};
    p->SetSize(RandomFloatRange(surface.ImpactSizeMin, surface.ImpactSizeMax));
    // Growth is switched off so that the size just set stays. The bits added are PF_MOVING,
    // PF_COLOURED and PF_SCALED, with PF_GRAVITY when bit 0 of ImpactFlags is set.
    p->Flags &= ~0x20000u;
    p->Flags |= (surface.ImpactFlags & 1) ? 0x6022u : 0x6020u;
    p->Colour = surface.ImpactColour[choice];
    p->AlphaScale = static_cast<float>(p->Colour >> 24) / 255.0f;

    if (hit != nullptr && (hit->Flags & SURF_DUST_ON_IMPACT)) {
      CParticle* dust = g_ParticlePool->Spawn(position, 9, nullptr);
      if (dust == nullptr) continue;
      const float vx = RandomFloatRange(-10.0f, 10.0f);
      const float vy = RandomFloatRange(5.0f, 20.0f);
      const float vz = RandomFloatRange(-10.0f, 10.0f);
      dust->Velocity = CVector3{vx, vy, vz};
      dust->SpeedScale = 3.0f;
      dust->SetSize(80.0f);
      dust->SetTimeToLive(200);
      // PF_GROWING, PF_COLOURED and PF_MOVING are added with an OR, which keeps the flags that the
      // size and lifetime setters have just set.
      dust->Flags |= 0x22020u;
      std::uint32_t colour = hit->Colour[2];
      // Pure white, whatever its alpha, is replaced by a mid grey with alpha 0x33, which makes the
      // alpha scale 51 / 255 = 0.2.
      if ((colour & 0xFFFFFF) == 0xFFFFFF) colour = 0x337F7F7F;
      dust->Colour = colour;
      dust->AlphaScale = static_cast<float>(colour >> 24) / 255.0f;
    }
  }
}
