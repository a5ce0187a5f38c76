/*
 * Implements a box geometry stored as half-extents plus the length of their vector.
 * McdBoxRegisterType has to run before the first McdBoxCreate, because creation stamps the current
 * type id into the header and that id is -1 until then. McdBoxSetDimensions derives both stored
 * values, and the bounds, support and mass functions read them without recomputing.
 */
#include "physics/collision/mcd_box.h"

#include "physics/collision/mcd_primitive_common.h"
#include "physics/util/me_memory.h"

namespace {

int g_boxTypeId = -1;

// Valid because the header is the first member of McdBox, so both share one address; McdBoxDestroy
// relies on this too.
McdBox* AsBox(McdGeometryID g) { return reinterpret_cast<McdBox*>(g); }

}  // namespace

McdGeometryID McdBoxCreate(MeReal x, MeReal y, MeReal z) {
  McdBox* b = static_cast<McdBox*>(MeAlloc(sizeof(McdBox)));
  if (!b) return nullptr;
  McdGeometryInit(&b->header, g_boxTypeId);
  McdBoxSetDimensions(&b->header, x, y, z);
  return &b->header;
}

void McdBoxSetDimensions(McdGeometryID g, MeReal x, MeReal y, MeReal z) {
  McdBox* b = AsBox(g);
  // Sides 2, 4, 4 give half-extents 1, 2, 2 and a radius of 3.
  MeVector3Set(b->radii, 0.5f * x, 0.5f * y, 0.5f * z);
  b->radius = MeVector3Magnitude(b->radii);
}

void McdBoxGetDimensions(McdGeometryID g, MeReal* x, MeReal* y, MeReal* z) {
  McdBox* b = AsBox(g);
  *x = 2 * b->radii[0];
  *y = 2 * b->radii[1];
  *z = 2 * b->radii[2];
}

// Points at the stored values: writing through it leaves radius stale, which McdBoxSetDimensions
// avoids.
MeReal* McdBoxGetRadii(McdGeometryID g) { return AsBox(g)->radii; }
MeReal McdBoxGetRadius(McdGeometryID g) { return AsBox(g)->radius; }
int McdBoxGetTypeId() { return g_boxTypeId; }

int McdBoxRegisterType() {
  g_boxTypeId = McdGeometryRegisterType("McdBox", McdBoxDestroy, McdBoxGetAABB, McdBoxGetBSphere,
                                     McdBoxMaximumPoint, McdBoxGetMassProperties);
  return g_boxTypeId;
}

void McdBoxDestroy(McdGeometryID g) { MeFree(g); }

void McdBoxGetAABB(McdGeometryID g, const MeReal* transform, MeReal* min, MeReal* max) {
  mcd_detail::StoreOrientedBoxAABB(g, transform, AsBox(g)->radii, min, max);
}

void McdBoxGetXYAABB(McdGeometryID g, const MeReal* transform, MeReal* bounds) {
  mcd_detail::OrientedBoxXYBounds(transform, AsBox(g)->radii, bounds);
}

void McdBoxGetBSphere(McdGeometryID g, MeReal* centre, MeReal* radius) {
  // The centre is in the box's own frame, and the radius reaches the corners, so it holds for any
  // rotation.
  MeVector3Set(centre, 0, 0, 0);
  *radius = AsBox(g)->radius;
}

void McdBoxMaximumPoint(McdGeometryID g, const MeReal* transform, const MeReal* direction,
                        MeReal* point) {
  mcd_detail::OrientedBoxSupport(transform, AsBox(g)->radii, direction, point);
}

void McdBoxMaximumPointLocal(McdGeometryID g, const MeReal* d, MeReal* point) {
  const MeReal* e = AsBox(g)->radii;
  for (int k = 0; k < 3; ++k) point[k] = mcd_detail::Sign0(d[k]) * e[k];
}

// Solid box per unit mass: I_xx = (hy² + hz²)/3 ...; volume 8 hx hy hz.
MeI16 McdBoxGetMassProperties(McdGeometryID g, MeReal* relTransform, MeReal* inertia,
                              MeReal* volume) {
  const MeReal* e = AsBox(g)->radii;
  const MeReal third = 0.33333334f;
  MeMatrix4TMMakeIdentity(relTransform);
  mcd_detail::DiagonalInertia(inertia, (e[1] * e[1] + e[2] * e[2]) * third,
                              (e[0] * e[0] + e[2] * e[2]) * third,
                              (e[0] * e[0] + e[1] * e[1]) * third);
  // Only volume may be null. Half-extents 1, 2, 2 give 32, the product of sides 2, 4, 4.
  if (volume) *volume = 8 * e[0] * e[1] * e[2];
  return 0;
}
