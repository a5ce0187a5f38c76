/*
 * Fills the interaction table for the cylinder, cone and triangle-list pairs, and registers the
 * line-segment functions. The type ids are read once at the start and the two helpers skip
 * negative ones, so types must be registered beforehand, and a type left out loses only its own
 * entries. McdHello later copies the stored functions into each pair.
 */
#include "physics/collision/mcd_pair_table_curved.h"

#include "physics/collision/mcd_box.h"
#include "physics/collision/mcd_cone.h"
#include "physics/collision/mcd_cone_pairs.h"
#include "physics/collision/mcd_cylinder.h"
#include "physics/collision/mcd_cylinder_pairs.h"
#include "physics/collision/mcd_interactions.h"
#include "physics/collision/mcd_line_segment.h"
#include "physics/collision/mcd_plane.h"
#include "physics/collision/mcd_sphere.h"
#include "physics/collision/mcd_triangle_list.h"
#include "physics/collision/mcd_triangle_list_pairs.h"

namespace {

void RegisterCurvedPair(int a, int b, McdIntersectFn intersect, McdSafeTimeFn safeTime) {
  // With a cone id of -1, for example, the five cone pairs are skipped and the others are still
  // stored.
  if (a < 0 || b < 0) return;
  McdInteractions record = {nullptr, nullptr, intersect, safeTime};
  McdInteractionsSet(a, b, &record, nullptr);
}

void RegisterSegment(int type, McdLineSegIntersectFn fn) {
  if (type >= 0) McdLineSegIntersectRegister(type, fn);
}

}  // namespace

void McdRegisterCurvedAndTriangleListInteractions() {
  const int sphere = McdSphereGetTypeId();
  const int box = McdBoxGetTypeId();
  const int plane = McdPlaneGetTypeId();
  const int cylinder = McdCylinderGetTypeId();
  const int cone = McdConeGetTypeId();
  const int list = McdTriangleListGetTypeId();
  RegisterCurvedPair(cylinder, sphere, McdCylinderSphereIntersect, McdCylinderSphereSafeTime);
  // With no safe-time function, McdSafeTime writes maxTime and answers 0 for this pair.
  RegisterCurvedPair(cylinder, plane, McdCylinderPlaneIntersect, nullptr);
  RegisterCurvedPair(box, cylinder, McdBoxCylinderIntersect, McdBoxCylinderSafeTime);
  RegisterCurvedPair(cylinder, cylinder, McdCylinderCylinderIntersect, McdCylinderCylinderSafeTime);
  RegisterCurvedPair(cone, sphere, McdConeSphereIntersect, nullptr);
  RegisterCurvedPair(cone, plane, McdConePlaneIntersect, nullptr);
  // The cone is registered first here and in the next two entries, so the shared test finds it as
  // model1 after McdHello.
  RegisterCurvedPair(cone, box, McdConeConvexTouch, nullptr);
  RegisterCurvedPair(cone, cone, McdConeConvexTouch, nullptr);
  RegisterCurvedPair(cone, cylinder, McdConeConvexTouch, nullptr);
  RegisterCurvedPair(sphere, list, McdSphereTriangleListIntersect, nullptr);
  RegisterCurvedPair(box, list, McdBoxTriangleListIntersect, nullptr);
  RegisterSegment(box, McdBoxLineSegment);
  RegisterSegment(sphere, McdSphereLineSegment);
  RegisterSegment(plane, McdPlaneLineSegment);
  RegisterSegment(cylinder, McdCylinderLineSegment);
  RegisterSegment(cone, McdConeLineSegment);
}
