// The point of a BSP polygon nearest to a point, as the world's sphere
// queries find it.
#pragma once

#include "render/geometry/vector3.h"

struct BspPolygon;

// The point of the polygon nearest to p, in the polygon's local space
// (plane: its unit normal and constant there); *inFace says whether it is
// the foot of p on the plane inside every edge, or a point of the rim.
CVector3 ClosestPointOnPolygon(const BspPolygon* polygon, const float* plane, const CVector3& p, bool* inFace);
