/*
 * Splits the world's x-z plane into a quadtree of open and closed squares and turns it into the
 * route markers and router used for path finding. A build projects the collision polygons onto the
 * ground plane, splits squares that hold mixed geometry and numbers the open leaves; those numbers
 * then become marker indices, so the order is tree, markers, router. Loading follows the same
 * order from files, with the records checked before they become current. The current tree, marker
 * list and router are shared through globals, and the point, snap and raycast queries at the end
 * read them.
 */
#include "world/routes/quad_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "foundation/byte_reader.h"
#include "foundation/files/buffered_file.h"
#include "foundation/files/file_locator.h"
#include "foundation/system/debug_output.h"
#include "render/bsp/bsp_tree.h"
#include "render/geometry/matrix.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/routes/route_marker.h"
#include "world/routes/router.h"
#include "world/text/terminal.h"

// The current tree, owned here. FreeQuadTree clears it when that tree is deleted, so the queries
// test it for null instead of keeping their own pointer.
CQuadTree* g_QuadTree = nullptr;
// Sized for the marker count of the current list, so it is replaced whenever a new list is
// installed.
CRouter* g_Router = nullptr;

namespace {

// Surface kind whose polygons alone block a square.
constexpr std::uint32_t kBlockingSurfaceKind = 8;
// Line-test filter of the ground test at a leaf's centre.
constexpr std::uint32_t kGroundFilter = 0x200;
// Vertical line tests run from +100000 down to -100000 at a leaf's centre, so ground within that
// height range can be hit.
constexpr float kColumnTop = 100000.0f;
// Upper limit on the leaves one raycast may step through before it gives up and answers blocked.
constexpr int kRaycastSteps = 1001;
// Squares are tested a little inside their edges, so that geometry lying
// exactly on a leaf's edge belongs to neither side.
constexpr float kEdgeTolerance = 0.01f;
// Deepest tree a file may hold: 125 doubled 48 times is far beyond any level.
constexpr std::uint8_t kMaxQuadDepth = 48;

// A collision polygon seen from above, with its surface kind.
struct ColumnPolygon {
  std::vector<float> xz;  // x, z pairs
  // Bounds of the outline in xz, which let ReachesSquare reject distant polygons without clipping.
  float minX, minZ, maxX, maxZ;
  std::uint32_t kind;
};

// The polygons the column tests of one build look at.
std::vector<ColumnPolygon>* g_BuildPolygons = nullptr;

// Walks a BSP tree and appends its polygons, flattened to x and z. Links are resolved against
// `root`, so it is passed down unchanged while `node` moves.
void GatherNodePolygons(const BspNode* root, const BspNode* node, const CMatrix& world, bool identity,
                        std::vector<ColumnPolygon>* out, int depth) {
  // The depth limit ends the recursion even if the node links were to form a cycle.
  if (!node || depth > static_cast<int>(kBspMaxDepth)) return;
  // A node keeps its polygons in two lists, and both can block a square, whichever way they face.
  for (std::uint32_t listLink : {node->PositiveList, node->NegativeList}) {
    for (const BspPolygon* p = BspListAt(root, listLink); p; p = NextBspPolygon(p)) {
      ColumnPolygon c;
      // The surface kind is the low ten bits of SurfaceId; higher bits are dropped so that they
      // cannot upset the comparison in ColumnTest.
      c.kind = p->SurfaceId & 0x3FFu;
      // Starting with inverted bounds lets the first vertex set all four values.
      c.minX = c.minZ = 1e30f;
      c.maxX = c.maxZ = -1e30f;
      for (unsigned k = 0; k < p->VertexCount; ++k) {
        const float* v = p->Vertex(k);
        CVector3 w{v[0], v[1], v[2]};
        if (!identity) world.TransformPoint({v[0], v[1], v[2]}, &w);
        c.xz.push_back(w.x);
        c.xz.push_back(w.z);
        c.minX = std::min(c.minX, w.x);
        c.maxX = std::max(c.maxX, w.x);
        c.minZ = std::min(c.minZ, w.z);
        c.maxZ = std::max(c.maxZ, w.z);
      }
      // A polygon without vertices would keep its inverted bounds and no outline, so it is not
      // stored.
      if (!c.xz.empty()) out->push_back(std::move(c));
    }
  }
  GatherNodePolygons(root, BspNodeAt(root, node->Back), world, identity, out, depth + 1);
  GatherNodePolygons(root, BspNodeAt(root, node->Front), world, identity, out, depth + 1);
}

void GatherTemplateNode(const CEnvObject* node, const CMatrix& world, std::vector<ColumnPolygon>* out) {
  // Connectors, nodes without a BSP and meshes of another kind than plain add nothing to the
  // columns.
  if ((node->Flags & EOF_CONNECTOR) != 0 || node->Bsp == nullptr || node->MeshKind != MESHKIND_PLAIN) return;
  GatherNodePolygons(node->Bsp, node->Bsp, world, world.TypeFlags == MATF_IDENTITY, out, 0);
}

// Every polygon the instance test would look at: listed instances without
// flag 64, enabled, with a template that is not the landscape, and not
// released from the obstacles (`released`, may be null).
std::vector<ColumnPolygon> GatherColumnPolygons(CEnvironment& env,
                                                const std::vector<const CEnvInstance*>* released = nullptr) {
  std::vector<ColumnPolygon> out;
  for (CEnvInstance* instance = env.InstanceList; instance; instance = instance->EnvLink) {
    if ((instance->Flags & 64u) || (instance->Flags & INSTF_DISABLED) || !instance->Template) continue;
    if (released != nullptr && std::find(released->begin(), released->end(), instance) != released->end()) continue;
    if (instance->Template->TemplateKind == OTYPE_LANDSCAPE) continue;
    // An animated template is a chain of nodes with a matrix each, so the pose is evaluated before
    // the matrices are read. A node without its own matrix falls back to the instance's.
    if (instance->Template->TemplateKind == OTYPE_TRANSFORMANIM) {
      instance->EvaluatePose();
      for (const CEnvObject* node = instance->Template; node; node = node->NextNode) {
        const CMatrix* m = instance->GetNodeWorldMatrix(node->NodeIndex);
        GatherTemplateNode(node, m ? *m : instance->WorldMatrix, &out);
      }
    } else {
      GatherTemplateNode(instance->Template, instance->WorldMatrix, &out);
    }
  }
  return out;
}

// Whether the polygon's outline seen from above (possibly a mere segment for
// an upright wall) reaches inside the square: clipped against its four sides,
// something must be left.
bool ReachesSquare(const ColumnPolygon& p, float minX, float minZ, float maxX, float maxZ) {
  // Cheap rejection by bounds. Touching an edge does not count as reaching inside, hence <= and
  // >=. Passing this is not enough: a slanted wall can overlap the square in both ranges and still
  // miss its corner, which the clipping below settles.
  if (p.maxX <= minX || p.minX >= maxX || p.maxZ <= minZ || p.minZ >= maxZ) return false;
  std::vector<float> poly = p.xz, next;
  // Sides 0 and 1 clip x, sides 2 and 3 clip z; even sides keep what lies above the limit, odd
  // sides what lies below it.
  const float bounds[4] = {minX, maxX, minZ, maxZ};
  for (int side = 0; side < 4 && !poly.empty(); ++side) {
    const int axis = side < 2 ? 0 : 1;
    const float limit = bounds[side];
    const bool keepAbove = side % 2 == 0;
    auto inside = [&](float v) { return keepAbove ? v > limit : v < limit; };
    next.clear();
    const std::size_t n = poly.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
      const float* a = &poly[2 * i];
      const float* b = &poly[2 * ((i + 1) % n)];
      const bool ina = inside(a[axis]), inb = inside(b[axis]);
      if (ina) next.insert(next.end(), {a[0], a[1]});
      // The edge crosses the limit, so its ends differ on this axis and the division is never by
      // zero. From x = 0 to x = 10 with the limit at 4, t is 0.4 and the new point lies 40% along
      // the edge.
      if (ina != inb) {
        const float t = (limit - a[axis]) / (b[axis] - a[axis]);
        next.insert(next.end(), {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t});
      }
    }
    poly.swap(next);
  }
  return !poly.empty();
}

// Three outcomes: 0 with *hitWord 0 means nothing reaches the square; 1 with *hitWord 0 means that
// just polygons of `surfaceKind` do; 1 with *hitWord 1 means that some other kind does. Build
// closes, splits or opens a square by this difference.
int ColumnTest(const std::vector<ColumnPolygon>& polygons, float minX, float minZ, float maxX, float maxZ,
               std::uint32_t surfaceKind, std::uint32_t* hitWord) {
  int result = 0;
  *hitWord = 0;
  // The square shrinks on all sides: 0 to 100 is tested as 0.01 to 99.99.
  minX += kEdgeTolerance;
  minZ += kEdgeTolerance;
  maxX -= kEdgeTolerance;
  maxZ -= kEdgeTolerance;
  for (const ColumnPolygon& p : polygons) {
    if (!ReachesSquare(p, minX, minZ, maxX, maxZ)) continue;
    // A polygon of the given kind does not end the search, because a later one of another kind
    // must still be able to set *hitWord. The other branch can return at once, since nothing can
    // change its answer.
    if (p.kind == surfaceKind) {
      result = 1;
    } else {
      *hitWord = 1;
      return 1;
    }
  }
  return result;
}

// Opens every closed leaf below `node` that overlaps the box (x, z) and
// whose column now holds nothing and has ground under its centre; answers
// how many opened.
std::uint32_t ReopenLeaves(CEnvironment& env, CQuadTree& tree, CQuadTreeNode* node,
                           const std::vector<ColumnPolygon>& polygons, float minX, float minZ, float maxX,
                           float maxZ) {
  // Squares that merely touch the box are skipped along with everything below them.
  if (node->CentreX + node->Half <= minX || node->CentreX - node->Half >= maxX ||
      node->CentreZ + node->Half <= minZ || node->CentreZ - node->Half >= maxZ)
    return 0;
  if (node->Children) {
    std::uint32_t opened = 0;
    for (int i = 0; i < 4; ++i)
      opened += ReopenLeaves(env, tree, &node->Children[i], polygons, minX, minZ, maxX, maxZ);
    return opened;
  }
  if (node->IsOpen()) return 0;
  std::uint32_t hitWord = 0;
  // Here any polygon left in the column keeps the leaf closed, whatever its kind. A large closed
  // leaf therefore opens as a whole or not at all; it is not split.
  if (ColumnTest(polygons, node->CentreX - node->Half, node->CentreZ - node->Half, node->CentreX + node->Half,
                 node->CentreZ + node->Half, kBlockingSurfaceKind, &hitWord) != 0)
    return 0;
  WorldHit hit;
  if (!env.LineTestFlat({node->CentreX, kColumnTop, node->CentreZ}, {node->CentreX, -kColumnTop, node->CentreZ}, &hit,
                        kGroundFilter))
    return 0;
  // The leaf keeps the marker nearest to it (it was given one when the tree
  // was made): the marker graph does not change, the line-of-way test does.
  node->Flags |= QTF_OPEN;
  ++tree.OpenLeaves;
  if (tree.ClosedLeaves > 0) --tree.ClosedLeaves;
  return 1;
}

// Frees bottom up, since the pointers to the lower blocks live in the block being deleted. It
// suits built trees, where each block of four is its own allocation; in a loaded tree Children
// points into one shared array.
void FreeChildren(CQuadTreeNode* node) {
  if (!node->Children) return;
  for (int i = 0; i < 4; ++i) FreeChildren(&node->Children[i]);
  delete[] node->Children;
  node->Children = nullptr;
}

}  // namespace

// Takes an instance out of the obstacles and opens the leaves this clears, answering how many. A
// null or already released instance, or no tree, gives 0.
std::uint32_t QuadTreeReleaseObstacle(CEnvironment& env, CEnvInstance* instance) {
  CQuadTree* tree = g_QuadTree;
  if (tree == nullptr || tree->Root == nullptr || instance == nullptr) return 0;
  if (std::find(tree->Released.begin(), tree->Released.end(), instance) != tree->Released.end()) return 0;
  // Recorded before the polygons are gathered, so that GatherColumnPolygons skips this instance
  // along with those released earlier.
  tree->Released.push_back(instance);
  CVector3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
  instance->GatherBounds(&low, &high, true);
  // Bounds that were never filled in stay inverted and leave no area to search. Written as a
  // negation so that NaN bounds end here too.
  if (!(low.x <= high.x && low.z <= high.z)) return 0;
  // All remaining obstacles are gathered, not just those nearby, because another instance may
  // still block the same column.
  const std::vector<ColumnPolygon> polygons = GatherColumnPolygons(env, &tree->Released);
  return ReopenLeaves(env, *tree, tree->Root, polygons, low.x, low.z, high.x, high.z);
}

int QuadTreeBoxQuery(CEnvironment& env, float minX, float minZ, float maxX, float maxZ, std::uint32_t surfaceKind,
                     std::uint32_t* hitWord) {
  // During a build the polygons were gathered once by BuildQuadTree, and every node's test reuses
  // them. Outside a build they are gathered afresh for the call, which costs a walk over all
  // instances.
  if (g_BuildPolygons) return ColumnTest(*g_BuildPolygons, minX, minZ, maxX, maxZ, surfaceKind, hitWord);
  const std::vector<ColumnPolygon> polygons = GatherColumnPolygons(env);
  return ColumnTest(polygons, minX, minZ, maxX, maxZ, surfaceKind, hitWord);
}

// --- nodes ---------------------------------------------------------------------------------

void CQuadTreeNode::Build(CEnvironment& env, CQuadTree& tree) {
  // Decides this square's state and recurses where needed. It relies on Half and the centre being
  // set already, and on the counters in `tree`, which grow as the descent goes on.
  std::uint32_t hitWord = 0;
  const int result =
      QuadTreeBoxQuery(env, CentreX - Half, CentreZ - Half, CentreX + Half, CentreZ + Half, kBlockingSurfaceKind,
                       &hitWord);
  Flags = 0;
  // Nothing but blocking surfaces reach the square, so splitting it further is skipped and it
  // closes at its present size.
  if (hitWord == 0 && result != 0) {
    ++tree.ClosedLeaves;
    return;
  }
  if (hitWord == 0) {
    WorldHit hit;
    // An empty column still needs ground under its centre to be walkable.
    if (!env.LineTestFlat({CentreX, kColumnTop, CentreZ}, {CentreX, -kColumnTop, CentreZ}, &hit, kGroundFilter)) {
      ++tree.ClosedLeaves;
      return;
    }
    // Marker indices are 16-bit with 65535 meaning none: a leaf beyond that stays closed.
    if (tree.NextMarker >= kMaxRouteMarkers - 1) {
      ++tree.RefusedLeaves;
      ++tree.ClosedLeaves;
      return;
    }
    // QTF_GROUND marks a leaf that owns its marker. Leaves opened later by ReopenLeaves get
    // QTF_OPEN alone, because they share the index of a neighbouring marker.
    Flags = QTF_OPEN | QTF_GROUND;
    MarkerIndex = static_cast<std::uint16_t>(tree.NextMarker++);
    ++tree.OpenLeaves;
    return;
  }
  // Mixed geometry in a square of the smallest size cannot be resolved by splitting, so the leaf
  // closes.
  if (Half <= kQuadLeafHalf) {
    ++tree.ClosedLeaves;
    return;
  }
  Children = new CQuadTreeNode[4];
  tree.NodeBytes += 4 * kQuadNodeBytes;
  const float q = Half / 2;
  // Bit 0 of the index selects the higher x half, bit 1 the higher z half. With centre (0, 0) and
  // Half 100, child 1 is centred on (50, -50) and child 2 on (-50, 50). FindLeafXZ descends by
  // ChildIndex, which has to agree with this numbering.
  for (int i = 0; i < 4; ++i) {
    CQuadTreeNode& c = Children[i];
    c.Half = q;
    c.CentreX = (i & 1) ? CentreX + q : CentreX - q;
    c.CentreZ = (i & 2) ? CentreZ + q : CentreZ - q;
    c.Build(env, tree);
  }
  // If all four children ended as closed leaves, they are merged back into this node; one open or
  // split child is enough to keep them.
  for (int i = 0; i < 4; ++i)
    if (Children[i].Children || Children[i].IsOpen()) return;
  FreeChildren(this);
  tree.NodeBytes -= 4 * kQuadNodeBytes;
  Flags = 0;
  // Four closed leaves become one, so the count drops by three.
  tree.ClosedLeaves -= 3;
}

// Places a marker at the centre of each leaf that owns one and links it to open neighbours. The
// tree's bounds and all marker indices must be final, since a neighbour's index is read from its
// leaf.
void CQuadTreeNode::CreateMarkers(CQuadTree& tree) {
  if (Children) {
    for (int i = 0; i < 4; ++i) Children[i].CreateMarkers(tree);
    return;
  }
  if ((Flags & QTF_GROUND) == 0) return;
  CRouteMarkerList* list = g_RouteMarkerList;
  if (!list || MarkerIndex >= list->Count) return;
  // The height is 0 for now; BuildMarkersFromQuadTree drops the markers to the ground at the end.
  CRouteMarker* marker = list->SetPosition(MarkerIndex, {CentreX, 0, CentreZ});
  marker->SetLeafMarker(true);
  const float out = Half + kQuadProbe;
  // West, east, south, north: (offset along x, along z) of the probe across the edge.
  const float probes[4][2] = {{-out, 0}, {out, 0}, {0, -out}, {0, out}};
  for (const auto& p : probes) {
    // The middle of an edge is where two smaller neighbours would meet, so the probe is moved
    // slightly to one side, then to the other. The first open leaf wins, giving at most one link
    // per edge; smaller neighbours further along link to this leaf from their own side.
    for (float side : {-kQuadProbe, kQuadProbe}) {
      const float x = CentreX + p[0] + (p[0] == 0 ? side : 0);
      const float z = CentreZ + p[1] + (p[1] == 0 ? side : 0);
      const CQuadTreeNode* leaf = tree.FindLeafXZ(tree.Root, x, z);
      if (leaf && leaf->IsOpen()) {
        marker->AddLink(leaf->MarkerIndex);
        break;
      }
    }
  }
}

// Gives leaves without a marker of their own the index of the nearest one, for snapping and
// component lookups. It must follow CreateMarkers, as the search needs the marker positions.
void CQuadTreeNode::AssignNearestMarkers() {
  if (Children) {
    for (int i = 0; i < 4; ++i) Children[i].AssignNearestMarkers();
    return;
  }
  if ((Flags & QTF_GROUND) != 0 || !g_RouteMarkerList) return;
  MarkerIndex = static_cast<std::uint16_t>(g_RouteMarkerList->FindNearestIndex({CentreX, 0, CentreZ}));
}

// Finds where the line from (px, pz) to (ex, ez) leaves the square. The start must lie inside; a
// target that is inside as well is returned unchanged.
void CQuadTreeNode::ExitPoint(float px, float pz, float ex, float ez, float* outX, float* outZ) const {
  const float x0 = CentreX - Half, x1 = CentreX + Half, z0 = CentreZ - Half, z1 = CentreZ + Half;
  auto atX = [&](float x, float* cx, float* cz) {
    const float t = (x - px) / (ex - px);
    *cx = x;
    *cz = pz + (ez - pz) * t;
  };
  auto atZ = [&](float z, float* cx, float* cz) {
    const float t = (z - pz) / (ez - pz);
    *cx = px + (ex - px) * t;
    *cz = z;
  };
  // The line is cut at the x side first, then at the z side if that point is still outside. In a
  // square from -50 to 50, going from (0, 0) to (100, 200) gives (50, 100) after x and (25, 50)
  // after z. A side is used just when the target lies beyond it, so the divisors are not zero.
  float cx = ex, cz = ez;
  if (ex < x0)
    atX(x0, &cx, &cz);
  else if (ex > x1)
    atX(x1, &cx, &cz);
  if (cz < z0)
    atZ(z0, &cx, &cz);
  else if (cz > z1)
    atZ(z1, &cx, &cz);
  *outX = cx;
  *outZ = cz;
}

// --- the tree --------------------------------------------------------------------------------

CQuadTree::~CQuadTree() {
  if (!Root) return;
  // A loaded tree is a single array holding all nodes, so one delete[] frees it; walking its
  // children would delete pointers into the middle of that array.
  if (ArrayForm) {
    delete[] Root;
  } else {
    FreeChildren(Root);
    delete Root;
  }
  Root = nullptr;
}

CQuadTreeNode* CQuadTree::FindLeafXZ(CQuadTreeNode* node, float x, float z) const {
  // The check uses the bounds of the whole tree, edges included, and not those of `node`. Written
  // as a negation, it also turns NaN coordinates away.
  if (!node || !(x >= MinX && x <= MaxX && z >= MinZ && z <= MaxZ)) return nullptr;
  while (node->Children) node = &node->Children[node->ChildIndex(x, z)];
  return node;
}

// Must run once the root's square is final and before FindLeafXZ is used, which tests against
// these bounds.
void CQuadTree::SetBounds() {
  MinX = Root->CentreX - Root->Half;
  MaxX = Root->CentreX + Root->Half;
  MinZ = Root->CentreZ - Root->Half;
  MaxZ = Root->CentreZ + Root->Half;
}

namespace {
// Inner nodes count as well as leaves: a root split once gives 5. WriteQuadTree sizes its record
// arrays by this.
std::uint32_t CountBelow(const CQuadTreeNode* node) {
  std::uint32_t n = 1;
  if (node->Children)
    for (int i = 0; i < 4; ++i) n += CountBelow(&node->Children[i]);
  return n;
}

// The root's size and centre for the environment's bounds.
void SizeRoot(const CEnvironment& env, CQuadTreeNode* root) {
  // The bounds hold the lower corner in elements 0 to 2 and the upper corner in 3 to 5; the larger
  // half extent decides, because the root is square.
  const float halfX = (env.WorldBounds[3] - env.WorldBounds[0]) / 2;
  const float halfZ = (env.WorldBounds[5] - env.WorldBounds[2]) / 2;
  const float m = halfX >= halfZ ? halfX : halfZ;
  // Doubling from the leaf size means that halving the root lands exactly on kQuadLeafHalf again.
  // A half extent of 3.5 leaf halves gives a root of 4, which overhangs the world evenly on both
  // sides.
  float half = kQuadLeafHalf;
  while (half < m) half *= 2;
  root->Half = half;
  root->CentreX = env.WorldBounds[0] + halfX;
  root->CentreZ = env.WorldBounds[2] + halfZ;
}
}  // namespace

std::uint32_t CQuadTree::CountNodes() const { return Root ? CountBelow(Root) : 0; }

void FreeQuadTree(CQuadTree* tree) {
  // Cleared before the delete so that the global never points at a freed tree.
  if (g_QuadTree == tree) g_QuadTree = nullptr;
  delete tree;
}

std::uint32_t BuildQuadTree(CEnvironment& env) {
  FreeQuadTree(g_QuadTree);
  auto* tree = new CQuadTree;
  tree->Root = new CQuadTreeNode;
  tree->NodeBytes = kQuadNodeBytes;
  SizeRoot(env, tree->Root);
  g_QuadTree = tree;
  std::vector<ColumnPolygon> polygons = GatherColumnPolygons(env);
  // Points at a local vector, so it has to be reset before this function returns.
  g_BuildPolygons = &polygons;
  tree->Root->Build(env, *tree);
  g_BuildPolygons = nullptr;
  tree->SetBounds();
  if (tree->RefusedLeaves)
    DebugTrace("Route quadtree: %u open leaves left closed, the marker indices ran out\n", tree->RefusedLeaves);
  return tree->OpenLeaves;
}

// Turns the current tree into a new marker list. Without a tree an empty list is installed.
void BuildMarkersFromQuadTree() {
  CQuadTree* tree = g_QuadTree;
  auto* list = new CRouteMarkerList;
  list->Init(tree ? tree->OpenLeaves : 0);
  // The list becomes current before it is filled, because CreateMarkers and AssignNearestMarkers
  // reach it through g_RouteMarkerList. Labelling comes after the links exist.
  SetRouteMarkerList(list);
  if (!tree || !tree->Root) return;
  tree->Root->CreateMarkers(*tree);
  tree->Root->AssignNearestMarkers();
  list->LabelComponents();
  list->DropToGround();
}

namespace {
void ReplaceRouter(std::uint32_t markerCount) {
  delete g_Router;
  g_Router = new CRouter(markerCount);
}
}  // namespace

void BuildRouteData(CEnvironment& env) {
  BuildQuadTree(env);
  BuildMarkersFromQuadTree();
  ReplaceRouter(g_RouteMarkerList ? g_RouteMarkerList->Count : 0);
}

// Treats the whole world as one open leaf with marker 0 and tests no geometry. Any raycast between
// two points inside it starts and ends in the same leaf and so succeeds.
CRouter* MakeFlatRouteData(CEnvironment& env) {
  FreeQuadTree(g_QuadTree);
  auto* tree = new CQuadTree;
  tree->Root = new CQuadTreeNode;
  tree->NodeBytes = kQuadNodeBytes;
  SizeRoot(env, tree->Root);
  tree->Root->Flags = QTF_OPEN | QTF_GROUND;
  tree->Root->MarkerIndex = 0;
  tree->OpenLeaves = 1;
  tree->SetBounds();
  g_QuadTree = tree;
  auto* list = new CRouteMarkerList;
  list->Init(1);
  list->SetPosition(0, {tree->Root->CentreX, 0, tree->Root->CentreZ});
  SetRouteMarkerList(list);
  ReplaceRouter(1);
  return g_Router;
}

void FreeRouteData() {
  FreeQuadTree(g_QuadTree);
  FreeRouteMarkerList();
  delete g_Router;
  g_Router = nullptr;
}

// --- files ----------------------------------------------------------------------------------

namespace {

// Gives each node its record index and child offset for the file. Offset 0 can stand for a leaf
// because record 0 is the root, which is nobody's child.
void CopyDepthFirst(const CQuadTreeNode* node, std::uint32_t index, std::vector<const CQuadTreeNode*>* order,
                    std::vector<std::uint32_t>* childOffset, std::uint32_t* nextFree) {
  (*order)[index] = node;
  if (!node->Children) {
    (*childOffset)[index] = 0;
    return;
  }
  // The four children are reserved as one block before any of them is visited, so they stay
  // adjacent. The root's are records 1 to 4; if the first of them is split, its own become 5 to 8.
  // A child block thus always follows its parent, as ReadQuadTree demands.
  const std::uint32_t block = *nextFree;
  *nextFree += 4;
  (*childOffset)[index] = block * kQuadNodeBytes;
  for (int i = 0; i < 4; ++i) CopyDepthFirst(&node->Children[i], block + static_cast<std::uint32_t>(i), order, childOffset, nextFree);
}

bool ReadWholeFile(const char* fileName, std::vector<std::uint8_t>* bytes) {
  BufferedFile* file = FileOpenOnSearchPath(fileName, 0);
  if (!file) return false;
  bytes->assign(FileGetSize(file), 0);
  // An empty file counts as read, with no bytes; the parser then rejects it.
  const std::size_t got = bytes->empty() ? 0 : FileRead(bytes->data(), 1, bytes->size(), file);
  FileClose(file);
  return got == bytes->size();
}

bool WriteWholeFile(const char* path, const ByteWriter& out) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool written = std::fwrite(out.Data().data(), 1, out.Size(), f) == out.Size();
  // The file is closed even after a failed write, and a failing close counts as failure too, since
  // buffered data may not reach the disk until then.
  return std::fclose(f) == 0 && written;
}

// Every open leaf's own marker must be in the list.
bool LeavesFitMarkers(const CQuadTreeNode* node, std::uint32_t markerCount) {
  if (node->Children) {
    for (int i = 0; i < 4; ++i)
      if (!LeavesFitMarkers(&node->Children[i], markerCount)) return false;
    return true;
  }
  // Leaves without their own marker pass, because the queries compare their index with the list's
  // count before using it.
  return (node->Flags & QTF_GROUND) == 0 || node->MarkerIndex < markerCount;
}

// Makes the tree and list current, validates and labels the markers and
// creates the router; on failure frees both and answers 0.
int InstallRouteData(std::unique_ptr<CQuadTree> tree, std::unique_ptr<CRouteMarkerList> list) {
  FreeQuadTree(g_QuadTree);
  g_QuadTree = tree.release();
  // A null list means the markers could not be read. The tree and markers are checked against each
  // other before the list becomes current; on failure the unique_ptr still owns the list and frees
  // it.
  if (!list || !LeavesFitMarkers(g_QuadTree->Root, list->Count) || !list->Validate()) {
    FreeQuadTree(g_QuadTree);
    return 0;
  }
  SetRouteMarkerList(list.release());
  g_RouteMarkerList->LabelComponents();
  ReplaceRouter(g_RouteMarkerList->Count);
  // A router without its node array cannot search, so tree, markers and router are all dropped
  // together.
  if (!g_Router->Nodes) {
    FreeRouteData();
    return 0;
  }
  return 1;
}

}  // namespace

// Writes the node count, then 20 bytes per node, then the open and closed leaf counts. A tree of
// one leaf takes 4 + 20 + 8 = 32 bytes.
void WriteQuadTree(const CQuadTree& tree, ByteWriter& out) {
  const std::uint32_t n = tree.CountNodes();
  std::vector<const CQuadTreeNode*> order(n);
  std::vector<std::uint32_t> childOffset(n);
  std::uint32_t nextFree = 1;
  if (tree.Root) CopyDepthFirst(tree.Root, 0, &order, &childOffset, &nextFree);
  out.U32(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const CQuadTreeNode* node = order[i];
    out.U16(node->Flags);
    out.U16(node->MarkerIndex);
    out.U32(childOffset[i]);
    out.F32(node->CentreX);
    out.F32(node->CentreZ);
    out.F32(node->Half);
  }
  out.U32(tree.OpenLeaves);
  out.U32(tree.ClosedLeaves);
}

// Reads what WriteQuadTree wrote into one array and turns offsets into pointers. On failure it
// answers null and, if `error` is given, stores the reason.
std::unique_ptr<CQuadTree> ReadQuadTree(ByteReader& in, std::string* error) {
  auto fail = [&](const char* why) -> std::unique_ptr<CQuadTree> {
    if (error) *error = why;
    return nullptr;
  };
  const std::uint32_t n = in.U32();
  if (!in.Ok()) return fail("short header");
  if (n == 0) return fail("no nodes");
  // Checked before the allocation, so a false count cannot ask for more nodes than the remaining
  // bytes could hold.
  if (!in.HasRoomFor(n, kQuadNodeBytes)) return fail("node records past the end of the file");
  auto tree = std::make_unique<CQuadTree>();
  tree->Root = new (std::nothrow) CQuadTreeNode[n];
  if (!tree->Root) return fail("out of memory");
  // Set before the next possible failure, because the destructor must free Root as an array from
  // here on.
  tree->ArrayForm = 1;
  // Depth of each record below the root, 0 for one no node names as a child.
  std::vector<std::uint8_t> depth(n, 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    CQuadTreeNode& node = tree->Root[i];
    node.Flags = in.U16();
    node.MarkerIndex = in.U16();
    const std::uint32_t offset = in.U32();
    node.CentreX = in.F32();
    node.CentreZ = in.F32();
    node.Half = in.F32();
    if (!std::isfinite(node.CentreX) || !std::isfinite(node.CentreZ) || !std::isfinite(node.Half) ||
        !(node.Half > 0))
      return fail("node square out of range");
    if (offset != 0) {
      // Four whole records, strictly after this one: the descent always ends.
      if (offset % kQuadNodeBytes != 0) return fail("child offset not on a record");
      const std::uint32_t first = offset / kQuadNodeBytes;
      // The n < 4 test comes first, as n - 4 would wrap around for unsigned values. With 9 records
      // the last valid block starts at 5 and covers 5 to 8.
      if (n < 4 || first <= i || first > n - 4) return fail("child offset out of range");
      // Every record has one parent at most, and the tree stays shallow, so
      // the walks over it stay small.
      for (std::uint32_t k = first; k < first + 4; ++k)
        if (depth[k] != 0) return fail("children shared by two nodes");
      // The depth of record i is final by now: a parent always precedes its children, so whichever
      // record names this one has been read.
      if (depth[i] >= kMaxQuadDepth) return fail("tree too deep");
      for (std::uint32_t k = first; k < first + 4; ++k) depth[k] = static_cast<std::uint8_t>(depth[i] + 1);
      node.Children = &tree->Root[first];
    }
  }
  tree->OpenLeaves = in.U32();
  tree->ClosedLeaves = in.U32();
  if (!in.Ok()) return fail("short leaf counts");
  tree->NodeBytes = n * kQuadNodeBytes;
  tree->SetBounds();
  return tree;
}

int LoadQuadTree(const char* fileName) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(fileName, &bytes)) return 0;
  ByteReader in(bytes.data(), bytes.size());
  std::unique_ptr<CQuadTree> tree = ReadQuadTree(in, nullptr);
  if (!tree) return 0;
  // The old tree is replaced only after the new one has been read in full, so a bad file leaves
  // the current tree in place.
  FreeQuadTree(g_QuadTree);
  g_QuadTree = tree.release();
  return 1;
}

int SaveQuadTree(const char* path) {
  if (!g_QuadTree || !path) return 0;
  ByteWriter out;
  WriteQuadTree(*g_QuadTree, out);
  return WriteWholeFile(path, out) ? 1 : 0;
}

int LoadRouteData(const char* levelName) {
  const std::string base = levelName ? levelName : "";
  std::vector<std::uint8_t> treeBytes, markerBytes;
  if (!ReadWholeFile((base + ".qtd").c_str(), &treeBytes)) return 0;
  ByteReader treeIn(treeBytes.data(), treeBytes.size());
  std::unique_ptr<CQuadTree> tree = ReadQuadTree(treeIn, nullptr);
  if (!tree) return 0;
  std::unique_ptr<CRouteMarkerList> list;
  // A missing marker file leaves the list null, which InstallRouteData treats as failure.
  if (ReadWholeFile((base + ".rmd").c_str(), &markerBytes)) {
    ByteReader markerIn(markerBytes.data(), markerBytes.size());
    list = ReadRouteMarkers(markerIn, nullptr);
  }
  return InstallRouteData(std::move(tree), std::move(list));
}

int LoadRouteDataCombined(const char* fileName) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(fileName, &bytes)) return 0;
  ByteReader in(bytes.data(), bytes.size());
  std::unique_ptr<CQuadTree> tree = ReadQuadTree(in, nullptr);
  if (!tree) return 0;
  // The markers follow the tree's leaf counts directly, so the same reader carries on from where
  // ReadQuadTree stopped.
  return InstallRouteData(std::move(tree), ReadRouteMarkers(in, nullptr));
}

void WriteRouteDataCombined(const CQuadTree& tree, const CRouteMarkerList& list, ByteWriter& out) {
  WriteQuadTree(tree, out);
  WriteRouteMarkers(list, out);
}

int SaveRouteData(const char* levelName) {
  const std::string base = levelName ? levelName : "";
  const int tree = SaveQuadTree((base + ".qtd").c_str());
  // The markers are written even if the tree could not be, and success needs both files.
  const int markers = SaveRouteMarkers(g_RouteMarkerList, (base + ".rmd").c_str());
  return tree && markers ? 1 : 0;
}

int BuildAndSaveRouteData(CEnvironment& env, const char* levelName) {
  BuildRouteData(env);
  return SaveRouteData(levelName);
}

// Prepares the route data for a level: a flat tree if bit 1 of the environment's flags is set,
// otherwise the saved files, or a fresh build if these fail to load. It answers 1 just when files
// were loaded.
int StartRouteData(CEnvironment& env, const char* levelName, void (*changedCallback)()) {
  int loaded = 0;
  if ((env.Flags & 2u) == 0) {
    loaded = LoadRouteData(levelName);
    if (!loaded) BuildRouteData(env);
  } else {
    MakeFlatRouteData(env);
  }
  // Set last, because every path above may have put a new marker list in place.
  if (g_RouteMarkerList) g_RouteMarkerList->SetChangedCallback(changedCallback);
  return loaded;
}

// --- queries ------------------------------------------------------------------------------------

bool QuadTreeContains(const CVector3& p) {
  const CQuadTree* t = g_QuadTree;
  return t && t->Root && p.x >= t->MinX && p.x <= t->MaxX && p.z >= t->MinZ && p.z <= t->MaxZ;
}

bool QuadTreeIsOpen(const CVector3& p) {
  if (!g_QuadTree) return false;
  const CQuadTreeNode* leaf = g_QuadTree->FindLeaf(p);
  return leaf && leaf->IsOpen();
}

// Moves a point in a closed leaf to that leaf's marker, height included, and reports the marker. A
// point in an open leaf stays as it is and *markerOut is null; outside the tree the answer is
// null.
CQuadTreeNode* QuadTreeSnapToMarker(CVector3* point, CRouteMarker** markerOut) {
  if (markerOut) *markerOut = nullptr;
  if (!g_QuadTree) return nullptr;
  CQuadTreeNode* leaf = g_QuadTree->FindLeaf(*point);
  if (!leaf || leaf->IsOpen()) return leaf;
  // A leaf of a level without markers names marker 0 of an empty list.
  if (!g_RouteMarkerList || leaf->MarkerIndex >= g_RouteMarkerList->Count) return leaf;
  CRouteMarker* marker = g_RouteMarkerList->GetMarker(leaf->MarkerIndex);
  *point = marker->Position;
  if (markerOut) *markerOut = marker;
  return leaf;
}

int QuadTreeRaycast(float ax, float az, float bx, float bz) {
  const CQuadTree* t = g_QuadTree;
  if (!t) return 0;
  return QuadTreeRaycastLeaves(t->FindLeafXZ(t->Root, ax, az), t->FindLeafXZ(t->Root, bx, bz), ax, az, bx, bz);
}

// Follows the line from leaf to leaf and answers 1 if all the leaves it passes are open. `a` and
// `b` must be the leaves that hold the two end points.
int QuadTreeRaycastLeaves(const CQuadTreeNode* a, const CQuadTreeNode* b, float ax, float az, float bx, float bz) {
  const CQuadTree* t = g_QuadTree;
  if (!t || !a || !b) return 0;
  if (a == b) return a->IsOpen() ? 1 : 0;
  if (!a->IsOpen() || !b->IsOpen()) return 0;
  // Normalised so that stepping by kQuadProbe covers the same distance whatever the length of the
  // line.
  float dx = bx - ax, dz = bz - az;
  if (dx != 0 || dz != 0) {
    const float l = std::sqrt(dx * dx + dz * dz);
    dx /= l;
    dz /= l;
  }
  const CQuadTreeNode* current = a;
  float px = ax, pz = az;
  for (int step = 0; step < kRaycastSteps; ++step) {
    float ex, ez;
    // The exit point lies on the leaf's edge, so a small step past it is needed to land in the
    // neighbour. With an edge at x = 100 and a level line towards higher x, the lookup happens at
    // 100 + kQuadProbe.
    current->ExitPoint(px, pz, bx, bz, &ex, &ez);
    px = ex + dx * kQuadProbe;
    pz = ez + dz * kQuadProbe;
    const CQuadTreeNode* next = t->FindLeafXZ(t->Root, px, pz);
    // Leaving the tree, or failing to get out of the current leaf, counts as blocked.
    if (!next || next == current) return 0;
    if (!next->IsOpen()) return 0;
    // Reaching the target's leaf is enough: a square is convex, so the rest of the line stays
    // inside it.
    if (next == b) return 1;
    current = next;
  }
  // Said on the game's terminal (the debug output without one).
  if (g_MainTerminal != nullptr)
    g_MainTerminal->TerminalPrint("Aborted raycast - smells like an infinite loop");
  else
    DebugTrace("Aborted raycast - smells like an infinite loop\n");
  return 0;
}

int QuadTreeRaycastPoints(const CVector3& a, const CVector3& b) { return QuadTreeRaycast(a.x, a.z, b.x, b.z); }

// Answers the component of the leaf's marker, which for a closed leaf is the nearest one. 0 stands
// for no leaf, no list or an index beyond the list.
std::uint32_t QuadTreeGetLeafComponent(const CQuadTreeNode* leaf) {
  if (!leaf || !g_RouteMarkerList || leaf->MarkerIndex >= g_RouteMarkerList->Count) return 0;
  return g_RouteMarkerList->GetMarker(leaf->MarkerIndex)->Component;
}
