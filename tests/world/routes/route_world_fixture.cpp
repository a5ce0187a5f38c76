/*
 * Turns a grid of wall flags into an environment the route code can be run on. A grid starts fully
 * walled, is opened either by seeded carving or from text rows, and is then handed to one shared
 * last step that creates the floor and a block for each wall cell. The flags are read once in that
 * step, so they must be final before it; changing them later leaves the geometry as it was.
 * Ownership of the maze moves through these steps to the caller.
 */
#include "world/routes/route_world_fixture.h"

#include <algorithm>
#include <random>

#include "render/bsp/bsp_compiler.h"
#include "render/geometry/geometry_ops.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/space/zone_record.h"
#include "world/routes/quad_tree.h"

using geom::operator-;

namespace route_fixture {

// The bounds start inverted, so the first vertex sets both corners; with no vertices they would
// stay inverted. One compiled tree serves both tree pointers, and release() hands it over from its
// smart pointer.
CEnvObject* MakeTemplate(CEnvironment& env, const std::vector<std::vector<CVector3>>& polys, std::int32_t kind,
                         std::uint16_t surface) {
  auto* t = new CEnvObject;
  t->TemplateKind = kind;
  BspSource source;
  CVector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const auto& p : polys) {
    source.push_back({p, surface});
    for (const CVector3& v : p) {
      lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
      hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
  }
  t->Bounds.Min = lo;
  t->Bounds.Max = hi;
  t->Bsp = CompileBspTree(source).release();
  t->CollisionBsp = t->Bsp;
  env.AddObject(t);
  return t;
}

namespace {

using Poly = std::vector<CVector3>;

// The six outward faces of a box of half sizes h centred at the origin.
std::vector<Poly> Box(CVector3 h) {
  std::vector<Poly> out;
  for (int axis = 0; axis < 3; ++axis) {
    for (int s = -1; s <= 1; s += 2) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      // Indexing from h.x needs x, y and z to lie next to each other in that order. For axis 1, u
      // is z and v is x.
      auto corner = [&](float cu, float cv) {
        float c[3];
        c[axis] = s * (&h.x)[axis];
        c[u] = cu * (&h.x)[u];
        c[v] = cv * (&h.x)[v];
        return CVector3{c[0], c[1], c[2]};
      };
      Poly p{corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)};
      CVector3 n{0, 0, 0};
      (&n.x)[axis] = static_cast<float>(s);
      // The corner order is the same for both signs, so its normal points along the positive axis;
      // the faces with s = -1 are the ones reversed to point outward.
      if (geom::Dot(geom::Cross(p[1] - p[0], p[2] - p[0]), n) < 0) std::reverse(p.begin(), p.end());
      out.push_back(p);
    }
  }
  return out;
}

std::unique_ptr<Maze> Finish(std::unique_ptr<Maze> m) {
  CEnvironment& env = *m->env;
  // One unit wider than the grid, so that a leaf centred on the grid's edge
  // finds the floor under it.
  const float lo = -1, hi = m->grid * kCell + 1;
  Poly floor{{lo, 0, lo}, {lo, 0, hi}, {hi, 0, hi}, {hi, 0, lo}};
  if (geom::Dot(geom::Cross(floor[1] - floor[0], floor[2] - floor[0]), CVector3{0, 1, 0}) < 0)
    std::reverse(floor.begin(), floor.end());
  // Everything stands in one zone, so that the sphere moves see it.
  auto* marker = new CEnvObject;
  marker->TemplateKind = OTYPE_ENV;
  env.AddObject(marker);
  m->zone = env.CreateInstance("Maze", marker, {0, 0, 0}, {0, 0, 0}, nullptr, 0, 0);
  m->zone->Zone = new ZoneRecord;
  CEnvObject* ground = MakeTemplate(env, {floor}, OTYPE_LANDSCAPE);
  m->floor = env.CreateInstance("Floor", ground, {0, 0, 0}, {0, 0, 0}, nullptr, 0, 0);
  m->zone->AttachChild(m->floor);
  CEnvObject* block = MakeTemplate(env, Box({kCell / 2, kWallHeight / 2, kCell / 2}), OTYPE_ENV);
  for (int z = 0; z < m->grid; ++z)
    for (int x = 0; x < m->grid; ++x)
      if (m->IsWall(x, z)) {
        CVector3 c = Maze::Centre(x, z);
        // The box is centred on its origin, so raising it by half its height, 100, makes it span 0
        // to 200 and stand on the floor.
        c.y = kWallHeight / 2;
        m->zone->AttachChild(env.CreateInstance(nullptr, block, c, {0, 0, 0}, nullptr, 0, 0));
      }
  env.ComputeWorldBounds();
  env.BuildStaticList();
  env.BuildOctrees(nullptr, false);
  env.SetViewInstance(m->zone);
  env.UseZones = 0;
  return m;
}

std::unique_ptr<Maze> NewMaze(int grid) {
  auto m = std::make_unique<Maze>();
  m->env = std::make_unique<CEnvironment>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  m->grid = grid;
  m->wall.assign(static_cast<std::size_t>(grid * grid), 1);
  return m;
}

}  // namespace

// Route data is built from the environment, so it goes first. It is global: destroying a maze
// drops whatever route data is current.
Maze::~Maze() {
  FreeRouteData();
  env.reset();
}

// With halfCells = 5, n is 11 and the grid is 12 cells a side; rooms lie at odd cells 1 to 9, and
// row and column 11 stay wall. halfCells must be at least 1, or the range for the extra openings
// is empty.
std::unique_ptr<Maze> MakeMaze(const MazeOptions& o) {
  const int n = 2 * o.halfCells + 1;
  auto m = NewMaze(n + 1);  // an even grid keeps the cells on the quadtree's leaves
  std::mt19937 rng(o.seed);
  auto open = [&](int x, int z) { m->wall[static_cast<std::size_t>(z * m->grid + x)] = 0; };
  // Depth-first carving over the odd cells.
  std::vector<std::pair<int, int>> stack{{1, 1}};
  open(1, 1);
  while (!stack.empty()) {
    auto [x, z] = stack.back();
    int dirs[4][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
    std::shuffle(std::begin(dirs), std::end(dirs), rng);
    bool moved = false;
    for (auto& d : dirs) {
      const int nx = x + d[0], nz = z + d[1];
      // A room that is still wall has not been visited, so each is entered once and the carving
      // makes no loops. The limits keep the border closed.
      if (nx < 1 || nz < 1 || nx >= n - 1 || nz >= n - 1 || !m->IsWall(nx, nz)) continue;
      // From (1, 1) with step (2, 0) this opens the wall (2, 1), then the room (3, 1).
      open(x + d[0] / 2, z + d[1] / 2);
      open(nx, nz);
      stack.push_back({nx, nz});
      moved = true;
      break;
    }
    if (!moved) stack.pop_back();
  }
  std::uniform_int_distribution<int> cell(1, n - 2);
  // This counts tries, not openings: a pick that is already open, or a pillar such as (2, 2),
  // changes nothing.
  for (int k = 0; k < o.extraOpenings; ++k) {
    const int x = cell(rng), z = cell(rng);
    // Only walls between two open cells in a line, so no pillar stands alone.
    if ((x + z) % 2 == 1 && m->IsWall(x, z)) open(x, z);
  }
  // Done after the extra openings, which could otherwise break the pocket open again. Only two
  // sides need closing, as the other two are border cells.
  if (o.sealedPocket) {
    // The far corner cell walled in on every side.
    const int x = n - 2, z = n - 2;
    m->wall[static_cast<std::size_t>(z * m->grid + x - 1)] = 1;
    m->wall[static_cast<std::size_t>((z - 1) * m->grid + x)] = 1;
    m->pocketX = x;
    m->pocketZ = z;
  }
  return Finish(std::move(m));
}

// The row count sets both sides of the grid, so each string needs at least that many characters. A
// '#' at index 2 of row 3 is the wall at x = 2, z = 3.
std::unique_ptr<Maze> MakeGridWorld(const std::vector<const char*>& rows) {
  auto m = NewMaze(static_cast<int>(rows.size()));
  for (int z = 0; z < m->grid; ++z)
    for (int x = 0; x < m->grid; ++x)
      m->wall[static_cast<std::size_t>(z * m->grid + x)] = rows[static_cast<std::size_t>(z)][x] == '#' ? 1 : 0;
  return Finish(std::move(m));
}

// Saving the state first keeps the timer's other fields as they were.
void SetClock(CTimer* timer, std::uint32_t gameTimeMs, float frameTime) {
  CTimer::State s;
  timer->SaveState(&s);
  s.gameTime = gameTimeMs;
  s.frameTime = frameTime;
  timer->RestoreState(s);
}

}  // namespace route_fixture
