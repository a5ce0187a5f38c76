// The level's sight-blocking spheres: volumes that hide what lies behind
// them from the units' eyes without being solid (the crowns of a tree line,
// thick undergrowth).  A level gives them as sphere regions named
// "SightBlocker"; they are gathered once the level's regions are read and
// forgotten at the level's end.  Main thread only.
//
// Frame: world units (centimetres), y up.
#pragma once

#include <vector>

#include "render/geometry/vector3.h"
#include "render/volumes/sphere.h"

class CRegionList;

// The region name that makes a sphere region a sight blocker.
inline constexpr const char* kSightBlockerRegionName = "SightBlocker";

void ClearSightBlockers();
void AddSightBlocker(const CSphere& sphere);
const std::vector<CSphere>& SightBlockers();
// Replaces the list with every sphere region of the list named
// "SightBlocker" (none without a list); answers how many were taken.
int GatherSightBlockers(const CRegionList* regions);
// Whether the segment a-b passes through any blocker taken at `share` of
// its radius: the point of the segment nearest the centre lies closer than
// share x radius.
bool SegmentCrossesSightBlocker(const CVector3& a, const CVector3& b, float share);
