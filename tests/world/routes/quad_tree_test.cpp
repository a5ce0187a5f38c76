/*
 * Checks the quad tree that divides the floor of a world into open and closed square leaves. Grid
 * worlds drawn as text or generated as mazes are built into the global tree, which is then
 * compared with the grid, asked about points and segments, and written out and read back. The
 * queries read whatever g_QuadTree holds, so each test builds or installs its tree first. Tests
 * that look at markers or components call BuildRouteData, which also fills g_RouteMarkerList; the
 * others need only BuildQuadTree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/byte_reader.h"
#include "foundation/file_test_fixture.h"
#include "world/environment/environment.h"
#include "world/routes/quad_tree.h"
#include "world/routes/route_marker.h"
#include "world/routes/route_world_fixture.h"
#include "world/routes/router.h"
#include "world/text/terminal.h"

using route_fixture::kCell;
using route_fixture::Maze;

namespace {

// Walks depth first in child order and appends to the list without clearing it. A node has either
// four children in one array or none, and having none is what makes it a leaf.
void Leaves(CQuadTreeNode* node, std::vector<CQuadTreeNode*>* out) {
  if (node->Children) {
    for (int i = 0; i < 4; ++i) Leaves(&node->Children[i], out);
    return;
  }
  out->push_back(node);
}

// Writes to memory, so trees can be compared byte for byte, or damaged on purpose, without
// touching the disk.
std::vector<std::uint8_t> TreeBytes(const CQuadTree& tree) {
  ByteWriter out;
  WriteQuadTree(tree, out);
  return out.Data();
}

// Length of the segment (x, z) inside the square, 0 when it misses.
float LengthInside(float ax, float az, float bx, float bz, const CQuadTreeNode& leaf) {
  // t0..t1 is the share of the segment inside the strips handled so far, and each axis narrows it.
  // From (0, 0) to (100, 0) with a leaf centred at (50, 0) of half 25, x gives 0.25..0.75, z
  // leaves that as it is, and the result is 50.
  float t0 = 0, t1 = 1;
  const float d[2] = {bx - ax, bz - az}, p[2] = {ax, az};
  const float lo[2] = {leaf.CentreX - leaf.Half, leaf.CentreZ - leaf.Half};
  const float hi[2] = {leaf.CentreX + leaf.Half, leaf.CentreZ + leaf.Half};
  for (int k = 0; k < 2; ++k) {
    // A segment parallel to this strip would divide by zero below. It lies within the strip along
    // its whole length or misses the square altogether.
    if (d[k] == 0) {
      if (p[k] < lo[k] || p[k] > hi[k]) return 0;
      continue;
    }
    float ta = (lo[k] - p[k]) / d[k], tb = (hi[k] - p[k]) / d[k];
    // A segment running towards lower coordinates meets the high side first, so entry and exit
    // trade places.
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  // An empty range is a miss; equal ends mean the segment only touches a corner or border point,
  // which counts as no length.
  if (t1 <= t0) return 0;
  return (t1 - t0) * std::sqrt(d[0] * d[0] + d[1] * d[1]);
}

}  // namespace

// Root sizes: 125 doubled until it covers the larger half extent.
TEST(QuadTreeBuild, RootHalfSizeFollowsTheWiderSide) {
  // The half extent is compared, not the width: 1200 deep needs 600, so 125 doubles to 1000. An
  // exact fit is enough (250 wide stays at 125), while 4001 needs 2000.5 and so passes 2000 to
  // reach 4000.
  struct Case {
    float width, depth, half;
  } cases[] = {{1000, 300, 500}, {250, 250, 125}, {200, 1200, 1000}, {4001, 10, 4000}};
  auto maze = route_fixture::MakeGridWorld({"..", ".."});
  CEnvironment& env = *maze->env;
  for (const Case& c : cases) {
    // Only the x and z bounds change, and they lie off the origin so that the centre must come
    // from them. The square root may reach past the world: for width 200 the centre is -200 and
    // MinX is -200 - 1000 = -1200.
    env.WorldBounds[0] = -300;
    env.WorldBounds[2] = 50;
    env.WorldBounds[3] = -300 + c.width;
    env.WorldBounds[5] = 50 + c.depth;
    BuildQuadTree(env);
    ASSERT_NE(g_QuadTree, nullptr);
    EXPECT_EQ(g_QuadTree->Root->Half, c.half) << c.width << " x " << c.depth;
    EXPECT_FLOAT_EQ(g_QuadTree->Root->CentreX, -300 + c.width / 2);
    EXPECT_FLOAT_EQ(g_QuadTree->MinX, -300 + c.width / 2 - c.half);
  }
}

// Every open leaf is a free cell with floor under it; every free cell of the
// maze lies in an open leaf; the markers link exactly the neighbouring free
// cells.
TEST(QuadTreeBuild, MazeLeavesAndMarkersMatchTheGrid) {
  route_fixture::MazeOptions o;
  o.halfCells = 5;
  o.seed = 7;
  auto maze = route_fixture::MakeMaze(o);
  BuildRouteData(*maze->env);
  ASSERT_NE(g_QuadTree, nullptr);
  ASSERT_NE(g_RouteMarkerList, nullptr);
  std::vector<CQuadTreeNode*> leaves;
  Leaves(g_QuadTree->Root, &leaves);
  std::uint32_t open = 0, closed = 0;
  for (CQuadTreeNode* leaf : leaves) {
    if (!leaf->IsOpen()) {
      ++closed;
      continue;
    }
    ++open;
    // An open leaf covers only free cells of the floor.
    for (float x = leaf->CentreX - leaf->Half + 1; x < leaf->CentreX + leaf->Half; x += kCell)
      for (float z = leaf->CentreZ - leaf->Half + 1; z < leaf->CentreZ + leaf->Half; z += kCell)
        EXPECT_FALSE(maze->IsWall(static_cast<int>(std::floor(x / kCell)), static_cast<int>(std::floor(z / kCell))));
  }
  // The tree's own counters must agree with a fresh walk, and there is exactly one marker for each
  // open leaf.
  EXPECT_EQ(open, g_QuadTree->OpenLeaves);
  EXPECT_EQ(closed, g_QuadTree->ClosedLeaves);
  EXPECT_EQ(g_RouteMarkerList->Count, open);
  std::uint32_t freeCells = 0;
  for (int z = 0; z < maze->grid; ++z) {
    for (int x = 0; x < maze->grid; ++x) {
      if (maze->IsWall(x, z)) continue;
      ++freeCells;
      const CVector3 c = Maze::Centre(x, z);
      const CQuadTreeNode* leaf = g_QuadTree->FindLeaf(c);
      ASSERT_NE(leaf, nullptr);
      EXPECT_TRUE(leaf->IsOpen()) << x << "," << z;
      const CRouteMarker* m = g_RouteMarkerList->GetMarker(leaf->MarkerIndex);
      EXPECT_TRUE(m->IsLeafMarker());
      // Markers stand 51 above the floor.
      EXPECT_FLOAT_EQ(m->Position.y, 51.0f);
      const int dirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (auto& d : dirs) {
        if (maze->IsWall(x + d[0], z + d[1])) continue;
        const CQuadTreeNode* n = g_QuadTree->FindLeaf(Maze::Centre(x + d[0], z + d[1]));
        // A large open leaf can hold both cells, and then there is no second marker to link to.
        if (n == leaf) continue;
        EXPECT_TRUE(m->HasLink(n->MarkerIndex)) << x << "," << z;
      }
      // The reverse check: the loop above finds missing links, this one finds links to leaves that
      // are not neighbours. Unused slots hold kNoLink and must not be used as an index.
      for (std::uint16_t link : m->Links) {
        if (link == kNoLink) continue;
        const CVector3& p = g_RouteMarkerList->GetMarker(link)->Position;
        const CQuadTreeNode* n = g_QuadTree->FindLeaf(p);
        // Linked leaves touch along an edge.
        const float gap = std::max(std::fabs(n->CentreX - leaf->CentreX) - n->Half - leaf->Half,
                                   std::fabs(n->CentreZ - leaf->CentreZ) - n->Half - leaf->Half);
        // Example: halves of 125 and 250 with centres 375 apart in x give 375 - 125 - 250 = 0. A
        // positive gap means separate squares, a negative one overlapping squares.
        EXPECT_NEAR(gap, 0.0f, 0.01f);
      }
    }
  }
  EXPECT_LE(open, freeCells);  // big open leaves may hold several cells
  // A perfect maze loosened by openings is one component.
  for (std::uint32_t i = 0; i < g_RouteMarkerList->Count; ++i)
    EXPECT_EQ(g_RouteMarkerList->GetMarker(i)->Component, 1);
  // Closed leaves point at a marker near them.
  for (CQuadTreeNode* leaf : leaves) {
    if (!leaf->IsOpen()) {
      // The index must name an existing marker, because snapping a point out of a closed leaf
      // moves it to that marker.
      EXPECT_LT(leaf->MarkerIndex, g_RouteMarkerList->Count);
    }
  }
}

TEST(QuadTreeBuild, FourClosedChildrenCollapseIntoOneLeaf) {
  // The left half all wall: its quadrants split down and collapse back.
  auto maze = route_fixture::MakeGridWorld({"##..", "##..", "##..", "##.."});
  BuildQuadTree(*maze->env);
  std::vector<CQuadTreeNode*> leaves;
  Leaves(g_QuadTree->Root, &leaves);
  std::uint32_t closed = 0;
  for (CQuadTreeNode* l : leaves) closed += l->IsOpen() ? 0 : 1;
  EXPECT_EQ(closed, g_QuadTree->ClosedLeaves);
  // The root splits; no node has four closed leaf children.
  ASSERT_NE(g_QuadTree->Root->Children, nullptr);
  // Visits every node with an explicit stack; leaves are dropped at once, so the check below runs
  // on inner nodes only.
  std::vector<CQuadTreeNode*> stack{g_QuadTree->Root};
  while (!stack.empty()) {
    CQuadTreeNode* n = stack.back();
    stack.pop_back();
    if (!n->Children) continue;
    // Stays true only if all four children are childless and closed, which is the group that
    // should have been merged into its parent.
    bool allClosedLeaves = true;
    for (int i = 0; i < 4; ++i) {
      allClosedLeaves &= !n->Children[i].Children && !n->Children[i].IsOpen();
      stack.push_back(&n->Children[i]);
    }
    EXPECT_FALSE(allClosedLeaves);
  }
  // Children removed by a collapse must also leave the byte total, or it would exceed what the
  // remaining nodes account for.
  EXPECT_EQ(g_QuadTree->NodeBytes, g_QuadTree->CountNodes() * kQuadNodeBytes);
}

// The single wall cell keeps the root from being one open leaf, so there are split lines to test.
TEST(QuadTreeQueries, SplitLinePointsGoToTheLowerChild) {
  auto maze = route_fixture::MakeGridWorld({"....", "....", "....", ".#.."});
  BuildQuadTree(*maze->env);
  CQuadTreeNode* root = g_QuadTree->Root;
  ASSERT_NE(root->Children, nullptr);
  const float cx = root->CentreX, cz = root->CentreZ;
  // A point on both split lines belongs to the child with lower x and lower z. The next check
  // moves off the x line only: x goes to the higher child while z stays with the lower one.
  EXPECT_EQ(g_QuadTree->FindLeafXZ(root, cx, cz), g_QuadTree->FindLeafXZ(root, cx - 1, cz - 1));
  EXPECT_EQ(g_QuadTree->FindLeafXZ(root, cx + 0.01f, cz), g_QuadTree->FindLeafXZ(root, cx + 1, cz - 1));
  // Bounds are inclusive; beyond them there is no leaf.
  EXPECT_NE(g_QuadTree->FindLeafXZ(root, g_QuadTree->MaxX, g_QuadTree->MaxZ), nullptr);
  EXPECT_EQ(g_QuadTree->FindLeafXZ(root, g_QuadTree->MaxX + 0.5f, cz), nullptr);
  // Ordered comparisons with NaN are false, so a bounds test that only rejects values below or
  // above the limits would let it through.
  EXPECT_EQ(g_QuadTree->FindLeafXZ(root, NAN, cz), nullptr);
  EXPECT_FALSE(QuadTreeIsOpen({g_QuadTree->MinX - 1, 0, cz}));
  EXPECT_FALSE(QuadTreeContains({g_QuadTree->MinX - 1, 0, cz}));
  EXPECT_TRUE(QuadTreeContains({g_QuadTree->MinX, 0, cz}));
}

TEST(QuadTreeQueries, RaycastWithinOneLeafOutsideAndThroughWalls) {
  auto maze = route_fixture::MakeGridWorld({"......", "......", "..##..", "......", "......", "......"});
  BuildRouteData(*maze->env);
  const CVector3 a = Maze::Centre(0, 2), b = Maze::Centre(5, 2), c = Maze::Centre(0, 0), d = Maze::Centre(5, 0);
  EXPECT_EQ(QuadTreeRaycastPoints(a, b), 0);  // through the wall
  EXPECT_EQ(QuadTreeRaycastPoints(c, d), 1);
  const CQuadTreeNode* leaf = g_QuadTree->FindLeaf(c);
  // Both ends fall in the same leaf, so the answer is simply whether that leaf is open.
  EXPECT_EQ(QuadTreeRaycast(c.x - 10, c.z, c.x + 10, c.z + 5), 1) << "one open leaf";
  const CVector3 w = Maze::Centre(2, 2);
  EXPECT_EQ(QuadTreeRaycast(w.x - 10, w.z, w.x + 10, w.z), 0) << "one closed leaf";
  EXPECT_EQ(QuadTreeRaycast(c.x, c.z, g_QuadTree->MaxX + 100, c.z), 0) << "leaves the tree";
  // A segment of no length has no direction to walk in; it still has to answer with the state of
  // the leaf it stands in.
  EXPECT_EQ(QuadTreeRaycast(c.x, c.z, c.x, c.z), leaf->IsOpen() ? 1 : 0);
}

// A tree split down to its smallest leaves along one line only.
void SplitAlong(CQuadTreeNode* node, float z) {
  // Each node starts as an open leaf, and only those that are larger than the smallest size and
  // touched by the line become inner nodes. Of four children two lie along the line, so the tree
  // has 2048 smallest leaves but about 8,000 nodes, where a full split would need over four
  // million leaves.
  node->Flags = QTF_OPEN | QTF_GROUND;
  if (node->Half <= 125.0f || z < node->CentreZ - node->Half || z > node->CentreZ + node->Half) return;
  node->Flags = 0;
  node->Children = new CQuadTreeNode[4];
  const float q = node->Half / 2;
  for (int i = 0; i < 4; ++i) {
    CQuadTreeNode& c = node->Children[i];
    c.Half = q;
    // Bit 0 of the index selects the higher x and bit 1 the higher z, so child 2 is at low x and
    // high z.
    c.CentreX = (i & 1) ? node->CentreX + q : node->CentreX - q;
    c.CentreZ = (i & 2) ? node->CentreZ + q : node->CentreZ - q;
    SplitAlong(&c, z);
  }
}

// The walk gives up after 1001 leaves, and says so on the game's terminal:
// a line across 2000 open leaves of 250 units is not clear.
TEST(QuadTreeQueries, ARaycastOverMoreThanAThousandLeavesGivesUpOnTheTerminal) {
  auto* tree = new CQuadTree;
  tree->Root = new CQuadTreeNode;
  // 125 doubled 11 times: the root is 512000 wide, which makes 2048 leaves of 250 along the line.
  tree->Root->Half = 125.0f * 2048.0f;
  SplitAlong(tree->Root, 0.5f);
  // Comes after the root has its size, as the queries go by the tree's bounds. The old global tree
  // is freed before this one takes its place.
  tree->SetBounds();
  FreeQuadTree(g_QuadTree);
  g_QuadTree = tree;
  CTerminal terminal(nullptr, nullptr, nullptr, nullptr, nullptr, 10);
  CTerminal* const saved = g_MainTerminal;
  g_MainTerminal = &terminal;
  struct Case {
    float fromX, toX;
    int clear;
    bool message;
  };
  const Case cases[] = {
      {-100000.0f, 100000.0f, 1, false},  // 800 leaves
      {-255000.0f, 255000.0f, 0, true},   // 2040 leaves
  };
  for (const Case& c : cases) {
    terminal.TerminalClear();
    // Reset for each case, so that a value of 0 or more can only come from a line written by this
    // raycast.
    terminal.LastWritten = -1;
    EXPECT_EQ(QuadTreeRaycast(c.fromX, 0.5f, c.toX, 0.5f), c.clear) << c.fromX;
    EXPECT_EQ(terminal.LastWritten >= 0, c.message) << c.fromX;
    // The expectation above does not end the test on failure, so LastWritten could still be -1
    // here and must not be used as a line index.
    if (c.message && terminal.LastWritten >= 0) {
      EXPECT_STREQ(terminal.GetLine(terminal.LastWritten).Text, "Aborted raycast - smells like an infinite loop");
    }
  }
  // The terminal lives on this function's stack, so the global pointer has to be put back before
  // it goes out of scope.
  g_MainTerminal = saved;
  FreeQuadTree(g_QuadTree);
}

// The walk agrees with a test of every leaf the segment crosses, except
// where it only clips a closed leaf's corner by less than the probe step;
// started from the two end leaves already found, it answers as from the
// points.
TEST(QuadTreeQueries, RaycastAgreesWithBruteForceOverLeaves) {
  route_fixture::MazeOptions o;
  o.halfCells = 6;
  o.seed = 3;
  o.extraOpenings = 30;
  auto maze = route_fixture::MakeMaze(o);
  BuildRouteData(*maze->env);
  std::vector<CQuadTreeNode*> leaves;
  Leaves(g_QuadTree->Root, &leaves);
  std::mt19937 rng(11);
  // Reaches 100 past the tree on each side, so some segments start or end where there is no leaf.
  std::uniform_real_distribution<float> at(g_QuadTree->MinX - 100, g_QuadTree->MaxX + 100);
  int checked = 0, clear = 0, ambiguous = 0;
  for (int k = 0; k < 1500; ++k) {
    const float ax = at(rng), az = at(rng);
    float bx = at(rng), bz = at(rng);
    if (k % 3 == 0) {  // short segments too
      bx = ax + (bx - ax) * 0.1f;
      bz = az + (bz - az) * 0.1f;
    }
    const bool inside = g_QuadTree->FindLeafXZ(g_QuadTree->Root, ax, az) &&
                        g_QuadTree->FindLeafXZ(g_QuadTree->Root, bx, bz);
    // Clear requires both ends in the tree; the tree is a square, so everything between them is
    // then inside too. Closed leaves can only turn this to false.
    bool expected = inside, unsure = false;
    for (CQuadTreeNode* leaf : leaves) {
      if (leaf->IsOpen()) continue;
      const float len = LengthInside(ax, az, bx, bz, *leaf);
      if (len <= 0) continue;
      // The walk advances in probe steps and may pass over such a short crossing, so either answer
      // is accepted for it. A longer crossing must be noticed.
      if (len < 2 * kQuadProbe) unsure = true;
      else expected = false;
    }
    // Asked by points, then again with the end leaves looked up beforehand. For an end outside the
    // tree that lookup gives null, and the answer must still match.
    const int got = QuadTreeRaycast(ax, az, bx, bz);
    // The walk from leaves the caller found answers the same.
    EXPECT_EQ(QuadTreeRaycastLeaves(g_QuadTree->FindLeafXZ(g_QuadTree->Root, ax, az),
                                    g_QuadTree->FindLeafXZ(g_QuadTree->Root, bx, bz), ax, az, bx, bz),
              got)
        << ax << "," << az << " -> " << bx << "," << bz;
    // A short clip is excused only when nothing else decides the result. If an end is outside or
    // another closed leaf is crossed properly, the answer must be 0 and is checked.
    if (unsure && expected) {
      ++ambiguous;
      continue;
    }
    ++checked;
    clear += expected ? 1 : 0;
    EXPECT_EQ(got, expected ? 1 : 0) << ax << "," << az << " -> " << bx << "," << bz;
  }
  // Keeps the comparison meaningful: enough clear segments must occur, and the undecided ones must
  // stay below a fifth of those checked.
  EXPECT_GT(clear, 50);
  EXPECT_LT(ambiguous, checked / 5);
}

TEST(QuadTreeQueries, SnapToMarkerMovesOnlyFromClosedLeaves) {
  auto maze = route_fixture::MakeGridWorld({"....", ".##.", "....", "...."});
  BuildRouteData(*maze->env);
  CVector3 p = Maze::Centre(0, 0);
  CRouteMarker* m = nullptr;
  // From an open leaf the point stays where it is and no marker is handed back.
  CQuadTreeNode* leaf = QuadTreeSnapToMarker(&p, &m);
  ASSERT_NE(leaf, nullptr);
  EXPECT_TRUE(leaf->IsOpen());
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(p.x, Maze::Centre(0, 0).x);
  CVector3 w = Maze::Centre(1, 1);
  // From a closed leaf the point itself is moved to the leaf's marker, but the leaf returned is
  // still the closed one it started in.
  leaf = QuadTreeSnapToMarker(&w, &m);
  ASSERT_NE(leaf, nullptr);
  EXPECT_FALSE(leaf->IsOpen());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(w.x, m->Position.x);
  EXPECT_EQ(QuadTreeGetLeafComponent(g_QuadTree->FindLeaf(Maze::Centre(0, 0))), 1u);
  // Outside the tree there is no leaf, and the null return is how a caller learns of it.
  CVector3 outside{-5000, 0, 0};
  EXPECT_EQ(QuadTreeSnapToMarker(&outside, &m), nullptr);
}

// A level without a single open leaf has no markers: closed leaves name
// marker 0 of an empty list, which the snap must not read.
TEST(QuadTreeQueries, SnapOnALevelWithoutMarkers) {
  auto maze = route_fixture::MakeGridWorld({"##", "##"});
  BuildRouteData(*maze->env);
  ASSERT_EQ(g_RouteMarkerList->Count, 0u);
  CVector3 p = Maze::Centre(0, 0);
  CRouteMarker* m = nullptr;
  EXPECT_NE(QuadTreeSnapToMarker(&p, &m), nullptr);
  EXPECT_EQ(m, nullptr);
  // Component 0 stands for no component; the components seen on real markers in these tests are 1.
  EXPECT_EQ(QuadTreeGetLeafComponent(g_QuadTree->FindLeaf(p)), 0u);
}

// Fixture for the test that saves and loads a real file. The damage test below works on bytes in
// memory and does without it.
class QuadTreeFiles : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    Start();
  }
};

TEST_F(QuadTreeFiles, WrittenAndReadBackIsByteIdentical) {
  route_fixture::MazeOptions o;
  o.halfCells = 5;
  auto maze = route_fixture::MakeMaze(o);
  BuildQuadTree(*maze->env);
  const std::vector<std::uint8_t> first = TreeBytes(*g_QuadTree);
  // A 4-byte node count, 20 bytes for each node and 8 bytes of leaf counts; 5 nodes would take 4 +
  // 100 + 8 = 112.
  ASSERT_EQ(first.size(), 4 + 20 * g_QuadTree->CountNodes() + 8);
  const std::string path = "maze.qtd";
  ASSERT_EQ(SaveQuadTree(path.c_str()), 1);
  CQuadTree* built = g_QuadTree;
  // Copied before the load, which replaces the global tree. Afterwards the old pointer is only
  // compared, not read through.
  const std::uint32_t open = built->OpenLeaves, closed = built->ClosedLeaves;
  const float minX = built->MinX, maxZ = built->MaxZ;
  ASSERT_EQ(LoadQuadTree(path.c_str()), 1);
  ASSERT_NE(g_QuadTree, built);
  EXPECT_EQ(g_QuadTree->ArrayForm, 1u);
  EXPECT_EQ(g_QuadTree->OpenLeaves, open);
  EXPECT_EQ(g_QuadTree->ClosedLeaves, closed);
  EXPECT_EQ(g_QuadTree->MinX, minX);
  EXPECT_EQ(g_QuadTree->MaxZ, maxZ);
  // Writing the loaded tree again must give the same bytes, which covers every stored field of
  // every node at once.
  EXPECT_EQ(TreeBytes(*g_QuadTree), first);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // One byte larger than expected, so that fread would return a bigger number if the file had
  // anything after the tree.
  std::vector<std::uint8_t> disk(first.size() + 1);
  EXPECT_EQ(std::fread(disk.data(), 1, disk.size(), f), first.size());
  std::fclose(f);
  disk.resize(first.size());
  EXPECT_EQ(disk, first);
}

TEST(QuadTreeFile, DamagedFilesAreRefused) {
  auto maze = route_fixture::MakeGridWorld({"....", ".#..", "....", "...."});
  BuildQuadTree(*maze->env);
  const std::vector<std::uint8_t> good = TreeBytes(*g_QuadTree);
  const std::uint32_t n = g_QuadTree->CountNodes();
  // The cases below patch records 0 to 2 and compute n - 3, so the tree needs a split root: one
  // node and its four children.
  ASSERT_GE(n, 5u);
  // Stores the low byte first whatever the host's byte order, as the file format has it.
  auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  auto putF = [&](std::vector<std::uint8_t>& b, std::size_t at, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(b, at, v);
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Record i starts at 4 + 20 * i. Within it the patches use the child offset at 4, a centre
  // coordinate at 8 and the half size at 16. Child offsets count bytes from the first record, so
  // record k is at 20 * k.
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"no nodes", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
  {
    auto b = good;
    b.resize(b.size() - 3);
    cases.push_back({"short counts", b});
  }
  {
    auto b = good;
    put32(b, 0, n + 1);
    cases.push_back({"count past the end", b});
  }
  {
    auto b = good;
    // Times 20 this count no longer fits in 32 bits, so a size check that wraps around could
    // accept it.
    put32(b, 0, 0xFFFFFFFFu);
    cases.push_back({"huge count", b});
  }
  {
    auto b = good;
    // Inside the data but not a multiple of 20, so the children would begin in the middle of a
    // record.
    put32(b, 4 + 4, 21);
    cases.push_back({"offset off a record", b});
  }
  {
    auto b = good;
    // The four children would be records n - 3 to n, while the last record is n - 1: with 5 nodes,
    // 2 to 5 where only 0 to 4 exist.
    put32(b, 4 + 4, 20 * (n - 3));
    cases.push_back({"children past the end", b});
  }
  {
    // The first child points back at the root: a loop.
    auto b = good;
    // A child offset of 0 marks a leaf, as record 0 is the root and is nobody's child. The wall
    // cell lies in the root's first quadrant, which is why record 1 is split.
    ASSERT_NE(b[4 + 20 + 4] | b[4 + 20 + 5], 0);  // record 1 has children
    put32(b, 4 + 20 + 4, 0);
    put32(b, 4 + 20 + 4, 20 * 0 + 0 + 20);  // record 1's children at record 1: itself
    cases.push_back({"child offset to itself", b});
  }
  {
    // Records 1 and 2 both claim the same four children.
    auto b = good;
    // Copies record 1's child offset into record 2. Each offset is valid by itself; only the
    // second claim on the same records gives the damage away.
    for (int k = 0; k < 4; ++k) b[4 + 40 + 4 + k] = b[4 + 20 + 4 + k];
    cases.push_back({"children shared by two nodes", b});
  }
  {
    auto b = good;
    putF(b, 4 + 16, 0.0f);
    cases.push_back({"root of no size", b});
  }
  {
    auto b = good;
    putF(b, 4 + 8, NAN);
    cases.push_back({"centre not a number", b});
  }
  for (const Case& c : cases) {
    // For the empty case the size is 0 and data() may be null, so the reader has to check the size
    // before it reads.
    ByteReader in(c.bytes.data(), c.bytes.size());
    std::string error;
    EXPECT_EQ(ReadQuadTree(in, &error), nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  // The undamaged bytes must still load, which shows that the refusals come from the patches. It
  // also passes no error string, so that argument is optional.
  ByteReader in(good.data(), good.size());
  EXPECT_NE(ReadQuadTree(in, nullptr), nullptr);
}
