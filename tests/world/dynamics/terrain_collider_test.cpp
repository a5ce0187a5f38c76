/*
 * Checks which ground triangles the terrain collider hands to the physics for a sphere around a
 * moving object, and what it leaves in its shared vertex, normal and triangle buffers. Ground
 * builds a land zone with the test's polygons and a physics world; a test adds a mover under that
 * zone, runs a query and reads the buffers. GatherTerrainTriangles is asked in engine units, while
 * the buffers and TerrainTriangleCallback use physics units, a hundredth of the size.
 */
#include "world/dynamics/terrain_collider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "physics/collision/mcd_model_pair.h"
#include "physics/dynamics/mdt_body.h"
#include "render/geometry/geometry_ops.h"
#include "render/textures/surfaces.h"
#include "world/dynamics/dynamic_records.h"
#include "world/dynamics/dynamics_world.h"
#include "world/dynamics/simple_dynamics.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/routes/route_world_fixture.h"
#include "world/space/zone_record.h"

namespace terrain_collider_test {

using Poly = std::vector<CVector3>;

// Up-facing (+y) whatever order the corners come in.
Poly FacingUp(Poly p) {
  // Reversing all but the first corner flips the winding and keeps the corner the fan starts from.
  // The pentagons below begin with edges (10, 0, 0) and (15, 0, 8), whose cross product has y =
  // -80, so they are reversed.
  if (geom::Cross(geom::operator-(p[1], p[0]), geom::operator-(p[2], p[0])).y < 0) std::reverse(p.begin() + 1, p.end());
  return p;
}

// A land zone holding one instance of the given polygons (local frame) at
// `at`, all of one surface; a physics world on top.  Engine units.
struct Ground {
  std::unique_ptr<CEnvironment> env;
  std::unique_ptr<CDynamicsWorld> physics;
  CEnvInstance* land = nullptr;
  CEnvInstance* ground = nullptr;
  CEnvObject* marker = nullptr;

  // The order matters: the ground is attached to the land zone before the bounds, the static list
  // and the octrees are built from the finished tree, and zones are switched on last.
  Ground(const std::vector<Poly>& polys, std::uint16_t surface, const CVector3& at) {
    env = std::make_unique<CEnvironment>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    marker = new CEnvObject;
    marker->TemplateKind = OTYPE_ENV;
    env->AddObject(marker);
    land = env->CreateInstance("Land", marker, {0, 0, 0}, {0, 0, 0}, nullptr, 0, 0);
    land->Zone = new ZoneRecord;
    CEnvObject* t = route_fixture::MakeTemplate(*env, polys, OTYPE_ENV, surface);
    ground = env->CreateInstance(nullptr, t, at, {0, 0, 0}, nullptr, 0, 0);
    land->AttachChild(ground);
    env->ComputeWorldBounds();
    env->BuildStaticList();
    env->BuildOctrees(nullptr, false);
    env->UseZones = 1;
    physics = std::make_unique<CDynamicsWorld>(8);
  }
  // The physics world goes first, while the instances still exist. The portals are freed by
  // walking the environment's instance list, so that must come before the environment is reset.
  ~Ground() {
    physics.reset();
    for (CEnvInstance* i = env->InstanceList; i; i = i->EnvLink)
      if (i->Zone) i->Zone->FreePortals();
    env.reset();
  }

  // The moving object's instance, under the land zone.
  CEnvInstance* Mover(const CVector3& at) {
    CEnvInstance* i = env->CreateInstance(nullptr, marker, at, {0, 0, 0}, nullptr, 0, 0);
    land->AttachChild(i);
    return i;
  }
};

void ExpectPoint(const float* v, float x, float y, float z) {
  EXPECT_NEAR(v[0], x, 1e-4f);
  EXPECT_NEAR(v[1], y, 1e-4f);
  EXPECT_NEAR(v[2], z, 1e-4f);
}

// An up-facing hexagon fanned from v0 into (v0 v1 v2), (v0 v2 v3),
// (v0 v3 v4), (v0 v4 v5).
const Poly kHexagon = {{0, 0, 0}, {0, 0, 2000}, {1000, 0, 2000}, {2000, 0, 1500}, {2000, 0, 500}, {1000, 0, 0}};

TEST(TerrainCollider, APolygonTouchedOnlyByItsLastFanTriangleKeepsTheFirstVertexAndThatTriangles) {
  Ground g({kHexagon}, 0, {0, 0, 0});
  CEnvInstance* mover = g.Mover({1100, 10, 150});
  // Inside (v0 v4 v5) only, at least 89 units from its edges.
  const float centre[3] = {1100, 10, 150};
  ASSERT_EQ(GatherTerrainTriangles(mover, centre, 30.0f), 1);
  // Three vertices, not six: the corners used only by the untouched fan triangles are not kept.
  EXPECT_EQ(TerrainVerticesUsed(), 3);
  EXPECT_EQ(TerrainNormalsUsed(), 1);
  const McdUserTriangle& t = TerrainTriangleBuffer()[0];
  // World frame, physics units (x 0.01).
  const float* v[3] = {t.vertices[0], t.vertices[1], t.vertices[2]};
  // The corners point into the shared vertex buffer, so sorting by address gives the order in
  // which the vertices were kept, whatever the winding of the triangle: v0, then v4, then v5.
  std::sort(v, v + 3, [](const float* a, const float* b) { return a < b; });
  ExpectPoint(v[0], 0, 0, 0);
  ExpectPoint(v[1], 20, 0, 5);
  ExpectPoint(v[2], 10, 0, 0);
  EXPECT_NEAR(std::fabs(t.normal[1]), 1.0f, 1e-5f);
  EXPECT_EQ(reinterpret_cast<CEnvInstance*>(t.element2), g.ground);
}

TEST(TerrainCollider, AnObjectIgnoresTheSurfacesItsInstanceFlagsName) {
  struct Case {
    std::uint32_t instanceFlag;
    std::uint32_t surfaceFlag;
    int triangles;
  };
  const Case cases[] = {
      {TERRAIN_IGNORE_SURFACE_0x10, 0x10, 0}, {TERRAIN_IGNORE_SURFACE_0x20, 0x20, 0},
      {TERRAIN_IGNORE_SURFACE_0x40, 0x40, 0}, {TERRAIN_IGNORE_SURFACE_0x10, 0x20, 1},
      {0, 0x10, 1},                           {TERRAIN_IGNORE_SURFACE_0x40, 0x10, 1},
  };
  // A surface is skipped only when the instance flag and the surface flag name the same bit; a
  // different bit, or no instance flag, leaves the one triangle in.
  for (const Case& c : cases) {
    Ground g({kHexagon}, 1, {0, 0, 0});
    CSurfaces surfaces;
    CSurface s;
    s.Flags = c.surfaceFlag;
    surfaces.AddSurface(s);
    g.physics->SetSurfaces(&surfaces);
    CEnvInstance* mover = g.Mover({1100, 10, 150});
    mover->Flags |= c.instanceFlag;
    const float centre[3] = {1100, 10, 150};
    EXPECT_EQ(GatherTerrainTriangles(mover, centre, 30.0f), c.triangles)
        << "instance flag " << c.instanceFlag << " surface flag " << c.surfaceFlag;
    // The surfaces are declared after the ground and so destroyed before it; the physics world
    // must let go of them first.
    g.physics->SetSurfaces(nullptr);
  }
}

TEST(TerrainCollider, AQueryStopsAtFiveHundredTrianglesKeepingThoseOfThePolygonCutShort) {
  // Pentagons of three fan triangles each, all inside the sphere: the limit
  // falls two triangles into the 167th.
  std::vector<Poly> polys;
  // 400 pentagons would give 1200 triangles. 166 whole ones make 498, and the next adds two before
  // the limit of 500. The farthest corner lies about 283 units from the centre, well within the
  // radius of 400.
  for (int i = 0; i < 20; ++i)
    for (int k = 0; k < 20; ++k) {
      const float x = i * 20.0f, z = k * 20.0f;
      polys.push_back(FacingUp({{x, 0, z}, {x + 10, 0, z}, {x + 15, 0, z + 8}, {x + 5, 0, z + 15}, {x - 5, 0, z + 8}}));
    }
  const CVector3 at{5000, 100, -3000};
  Ground g(polys, 0, at);
  CEnvInstance* mover = g.Mover({5200, 110, -2800});
  const float centre[3] = {5200, 110, -2800};
  ASSERT_EQ(GatherTerrainTriangles(mover, centre, 400.0f), kTerrainMaxTriangles);
  // One normal per polygon, shared by its fan triangles, and the polygon cut short keeps its own.
  EXPECT_EQ(TerrainNormalsUsed(), 167);
  // Every recorded triangle refers to kept vertices, moved to the world frame.
  const float* first = TerrainTriangleBuffer()[0].vertices[0];
  for (int i = 0; i < kTerrainMaxTriangles; ++i) {
    const McdUserTriangle& t = TerrainTriangleBuffer()[i];
    for (const float* v : t.vertices) {
      ASSERT_GE(v, first) << i;
      // Each vertex takes three floats, so this is the end of the kept part of the buffer.
      ASSERT_LT(v, first + 3 * TerrainVerticesUsed()) << i;
      EXPECT_NEAR(v[1], 1.0f, 1e-4f) << i;
      EXPECT_GE(v[0], 49.0f) << i;
      EXPECT_LE(v[0], 54.0f) << i;
      EXPECT_GE(v[2], -30.0f) << i;
      EXPECT_LE(v[2], -26.0f) << i;
    }
  }
}

TEST(TerrainCollider, APairWithASleepingBodyGetsNoTriangles) {
  Ground g({kHexagon}, 0, {0, 0, 0});
  CEnvInstance* mover = g.Mover({200, 20, 1900});
  DynSimpleData crate;
  crate.blank();
  crate.mass = 1.0f;
  crate.inertiaSize = {40, 40, 40};
  crate.colliderKind = DYNCOLLIDER_BOX;
  crate.boxSize = {40, 40, 40};
  CSimpleDynamics body;
  const float position[3] = {200, 20, 1900};
  const float angles[3] = {0, 0, 0};
  ASSERT_TRUE(body.Init(position, angles, mover, crate));
  McdModelPair pair{};
  pair.model1 = g_Physics.Terrain->Model;
  pair.model2 = body.Collider.Model;
  // The mover's position in physics units. The radius of 0.5 is 50 engine units, and the nearest
  // edge of (v0 v1 v2) is 100 away, so only that triangle is touched.
  const float centre[3] = {2.0f, 0.2f, 19.0f};
  EXPECT_EQ(TerrainTriangleCallback(&pair, centre, 0.5f), 1);
  MdtBodyDisable(body.Body);
  // The pair and the sphere are the same as before, so only the disabled body can account for the
  // missing triangle.
  EXPECT_EQ(TerrainTriangleCallback(&pair, centre, 0.5f), 0);
}

}  // namespace terrain_collider_test
