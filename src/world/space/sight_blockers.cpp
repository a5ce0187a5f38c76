#include "world/space/sight_blockers.h"

#include "foundation/text/hash.h"
#include "world/regions/region.h"
#include "world/regions/region_list.h"

namespace {
std::vector<CSphere> g_blockers;
}  // namespace

void ClearSightBlockers() { g_blockers.clear(); }

void AddSightBlocker(const CSphere& sphere) { g_blockers.push_back(sphere); }

const std::vector<CSphere>& SightBlockers() { return g_blockers; }

int GatherSightBlockers(const CRegionList* regions) {
  g_blockers.clear();
  if (regions == nullptr) return 0;
  const std::uint32_t hash = HashString(kSightBlockerRegionName);
  for (int i = 0; const CRegion* r = regions->GetRegion(i); ++i)
    if (r->Type == REGION_SPHERE && r->NameHash == hash) g_blockers.push_back(r->Sphere);
  return static_cast<int>(g_blockers.size());
}

bool SegmentCrossesSightBlocker(const CVector3& a, const CVector3& b, float share) {
  // The nearest point of the segment to the centre c is a + t (b - a) with
  // t = ((c - a) . (b - a)) / |b - a|^2 clamped to [0, 1]; the segment
  // crosses the sphere when that point lies inside the shrunken radius.
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const float lengthSq = dx * dx + dy * dy + dz * dz;
  for (const CSphere& s : g_blockers) {
    const float cx = s.Centre.x - a.x, cy = s.Centre.y - a.y, cz = s.Centre.z - a.z;
    float t = lengthSq > 0.0f ? (cx * dx + cy * dy + cz * dz) / lengthSq : 0.0f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    const float ex = cx - t * dx, ey = cy - t * dy, ez = cz - t * dz;
    const float r = s.Radius * share;
    if (ex * ex + ey * ey + ez * ez < r * r) return true;
  }
  return false;
}
