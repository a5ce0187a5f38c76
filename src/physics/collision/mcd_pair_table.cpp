// The narrow phase's pair table: which test serves which pair of primitive
// types.  Registering (A, B) also fills (B, A), marked mirrored.
#include "physics/collision/mcd_box.h"
#include "physics/collision/mcd_interactions.h"
#include "physics/collision/mcd_pair_table_curved.h"
#include "physics/collision/mcd_plane.h"
#include "physics/collision/mcd_primitive_pairs.h"
#include "physics/collision/mcd_primitives.h"
#include "physics/collision/mcd_sphere.h"

namespace {

void RegisterPrimitivePair(int a, int b, McdIntersectFn intersect, McdSafeTimeFn safeTime) {
  McdInteractions record = {nullptr, nullptr, intersect, safeTime};
  McdInteractionsSet(a, b, &record, nullptr);
}

}  // namespace

int McdPrimitivesRegisterInteractions() {
  // The types must be registered before these ids are read: the plane's id, for one, is -1 until
  // then, and RegisterPrimitivePair does not test for a negative id.
  const int sphere = McdSphereGetTypeId();
  const int box = McdBoxGetTypeId();
  const int plane = McdPlaneGetTypeId();
  RegisterPrimitivePair(sphere, sphere, McdSphereSphereIntersect, McdSphereSphereSafeTime);
  RegisterPrimitivePair(box, box, McdBoxBoxIntersect, McdBoxBoxSafeTime);
  // The argument order decides which model the test receives as model1. A pair opened as (plane,
  // box) finds the mirrored entry, and McdHello exchanges the models so that the box comes first.
  RegisterPrimitivePair(box, plane, McdBoxPlaneIntersect, McdBoxPlaneSafeTime);
  RegisterPrimitivePair(box, sphere, McdBoxSphereIntersect, McdBoxSphereSafeTime);
  RegisterPrimitivePair(sphere, plane, McdSpherePlaneIntersect, McdSpherePlaneSafeTime);
  McdRegisterCurvedAndTriangleListInteractions();
  return 1;
}
