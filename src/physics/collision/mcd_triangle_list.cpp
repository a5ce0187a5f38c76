/*
 * Implements the triangle list as a geometry type that stands in for its triangles with a box:
 * bounds, support point and inertia come from the half-extents in radii, and the bounding sphere
 * from their length. The triangles themselves arrive through the generator given at creation,
 * which lends an array with McdTriangleListSetTriangles when a pair test asks for them.
 * McdTriangleListRegisterType has to run before the first list is created, since creation passes
 * the registered id to the header.
 */
#include "physics/collision/mcd_triangle_list.h"

#include "physics/collision/mcd_primitive_common.h"
#include "physics/util/me_memory.h"

namespace {

int g_triangleListTypeId = -1;

McdTriangleList* AsList(McdGeometryID g) { return reinterpret_cast<McdTriangleList*>(g); }

}  // namespace

McdGeometryID McdTriangleListCreate(MeReal x, MeReal y, MeReal z,
                                    McdTriangleListGenerator generator) {
  if (!generator) return nullptr;
  // Zeroed memory leaves the array null and its capacity 0, so mcd_trilist::Generate reads no
  // triangles until an array has been lent.
  McdTriangleList* t = static_cast<McdTriangleList*>(MeAllocZeroed(sizeof(McdTriangleList)));
  if (!t) return nullptr;
  McdGeometryInit(&t->header, g_triangleListTypeId);
  McdTriangleListSetDimensions(&t->header, x, y, z);
  t->generator = generator;
  return &t->header;
}

void McdTriangleListSetDimensions(McdGeometryID g, MeReal x, MeReal y, MeReal z) {
  McdTriangleList* t = AsList(g);
  MeVector3Set(t->radii, 0.5f * x, 0.5f * y, 0.5f * z);
  // Half the box's diagonal, so the sphere reaches the corners: sides 2, 4, 4 give radii 1, 2, 2
  // and radius 3.
  t->radius = MeVector3Magnitude(t->radii);
}

void McdTriangleListGetDimensions(McdGeometryID g, MeReal* x, MeReal* y, MeReal* z) {
  McdTriangleList* t = AsList(g);
  *x = 2 * t->radii[0];
  *y = 2 * t->radii[1];
  *z = 2 * t->radii[2];
}

MeReal McdTriangleListGetBoundingRadius(McdGeometryID g) { return AsList(g)->radius; }
// Hands out the live array, not a copy; writing through it leaves radius as it was, whereas
// McdTriangleListSetDimensions updates both.
MeReal* McdTriangleListGetHalfExtents(McdGeometryID g) { return AsList(g)->radii; }
void McdTriangleListSetUserData(McdGeometryID g, MeUserWord d) { AsList(g)->userData = d; }
MeUserWord McdTriangleListGetUserData(McdGeometryID g) { return AsList(g)->userData; }

void McdTriangleListSetTriangles(McdGeometryID g, McdUserTriangle* triangles, int capacity) {
  McdTriangleList* t = AsList(g);
  t->triangles = triangles;
  // A null array or a negative capacity becomes 0, which caps the readable count at 0.
  t->triangleCapacity = triangles && capacity > 0 ? capacity : 0;
  // A generator that stores triangleCount itself must do so after this call; left at 0, its return
  // value is used as the count.
  t->triangleCount = 0;
}

int McdTriangleListGetTypeId() { return g_triangleListTypeId; }

int McdTriangleListRegisterType() {
  g_triangleListTypeId = McdGeometryRegisterType("McdTriangleList", McdTriangleListDestroy,
                                     McdTriangleListGetAABB, McdTriangleListGetBSphere,
                                     McdTriangleListMaximumPoint,
                                     McdTriangleListGetMassProperties);
  return g_triangleListTypeId;
}

// Frees the list alone; the lent triangle array stays with the application.
void McdTriangleListDestroy(McdGeometryID g) { MeFree(g); }

void McdTriangleListGetAABB(McdGeometryID g, const MeReal* m, MeReal* min, MeReal* max) {
  mcd_detail::StoreOrientedBoxAABB(g, m, AsList(g)->radii, min, max);
}

void McdTriangleListGetXYAABB(McdGeometryID g, const MeReal* m, MeReal* bounds) {
  mcd_detail::OrientedBoxXYBounds(m, AsList(g)->radii, bounds);
}

void McdTriangleListGetBSphere(McdGeometryID g, MeReal* centre, MeReal* radius) {
  MeVector3Set(centre, 0, 0, 0);
  *radius = AsList(g)->radius;
}

void McdTriangleListMaximumPoint(McdGeometryID g, const MeReal* m, const MeReal* d, MeReal* point) {
  mcd_detail::OrientedBoxSupport(m, AsList(g)->radii, d, point);
}

// As a box of the half-extents, but the volume is e0·e1·e2 as the list
// has always reported it.
MeI16 McdTriangleListGetMassProperties(McdGeometryID g, MeReal* relTransform, MeReal* inertia,
                                       MeReal* volume) {
  const MeReal* e = AsList(g)->radii;
  MeMatrix4TMMakeIdentity(relTransform);
  // Solid box per unit mass, written with half-extents: 1, 2, 3 give 13/3, 10/3 and 5/3.
  mcd_detail::DiagonalInertia(inertia, (e[1] * e[1] + e[2] * e[2]) / 3,
                              (e[0] * e[0] + e[2] * e[2]) / 3, (e[0] * e[0] + e[1] * e[1]) / 3);
  if (volume) *volume = e[0] * e[1] * e[2];
  return 0;
}
