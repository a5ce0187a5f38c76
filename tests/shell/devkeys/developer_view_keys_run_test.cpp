// The developer keys that change the view, on the units level in play,
// read back from the offscreen device: the wire-frame key leaves most of
// the ground undrawn (the clear colour shows between the lines) and the
// world is drawn solid again when it goes off; each debug overlay changes
// the frame while it is on and leaves it as it was once off again; the bar
// graphs show the frame's octree lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "control/keymap/developer_keys.h"
#include "foundation/time/timer.h"
#include "menus/screens/screen_manager.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/device/render.h"
#include "shell/devkeys/developer_display_actions.h"
#include "shell/devkeys/developer_key_actions.h"
#include "shell/devkeys/developer_overlays.h"
#include "shell/frame/debug_counters.h"
#include "shell/frame/level_view.h"
#include "units/base/hlo_scheduler.h"
#include "units/door/door.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/sky/sky.h"
#include "world/routes/route_marker.h"
#include "world/space/octree.h"

namespace {

class DeveloperViewKeys : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_EQ(Start("-d Units.loa"), 1);
    for (int i = 0; i < 4; ++i) RunFrame();
    ASSERT_EQ(ScreenId, 14);
    g_GameClock->SetRunning(0);
    InstallDeveloperKeyActions();
  }
  void TearDown() override {
    if (WireFrameOn()) Press("Toggle WireFrame");
    ResetDeveloperOverlays();
    if (g_HLOScheduler != nullptr) g_HLOScheduler->debugViews = g_HLOScheduler->debugOwnSide = 0;
    GameStart::TearDown();
  }
  static void Press(const char* description) {
    KeyMapHandler handler = DeveloperKeyHandler(description);
    ASSERT_NE(handler, nullptr);
    handler();
  }
  // Every pixel of a frame drawn now: the overlays draw lines one pixel wide,
  // which a sample of every other row can miss altogether.
  static std::vector<std::uint32_t> Frame() {
    RenderFrame(1);
    const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
    std::vector<std::uint32_t> pixels = D3D8TestReadPixels(g_Render->GetDevice(), 0, 0, w, h);
    for (std::uint32_t& p : pixels) p &= 0xFFFFFFu;
    return pixels;
  }
  static int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.empty() || a.size() != b.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
  }
  // Pixels of the frame that are not the clear colour.
  static int DrawnPixels() {
    RenderFrame(1);
    const std::uint32_t clear = LevelClearColour() & 0xFFFFFFu;
    const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
    int drawn = 0;
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; x += 2)
        drawn += (D3D8TestReadPixel(g_Render->GetDevice(), x, y) & 0xFFFFFFu) != clear ? 1 : 0;
    return drawn;
  }
};

TEST_F(DeveloperViewKeys, WireFrameLeavesTheGroundUndrawnBetweenItsLinesAndGoesBackToSolid) {
  const int solid = DrawnPixels();
  Press("Toggle WireFrame");
  ASSERT_TRUE(WireFrameOn());
  const int wire = DrawnPixels();
  Press("Toggle WireFrame");
  ASSERT_FALSE(WireFrameOn());
  const int again = DrawnPixels();
  std::printf("drawn pixels (of every fourth): solid %d, wire frame %d, solid again %d\n", solid, wire, again);
  EXPECT_LT(wire, solid * 3 / 4) << "a quarter of what was drawn at least is left out";
  EXPECT_EQ(again, solid);
}

TEST_F(DeveloperViewKeys, EachDebugOverlayDrawsWhileOnAndLeavesTheFrameAsItWasWhenOff) {
  const std::vector<std::uint32_t> plain = Frame();
  ASSERT_EQ(Differing(plain, Frame()), 0) << "a still world draws the same frame twice";
  const char* const overlays[] = {"Toggle Player Collision Spheres", "Toggle Octree Nodes Display",
                                  "Toggle Health Bars Display",      "Toggle Quad Tree Display",
                                  "Toggle Bar Graphs Display",       "Toggle RouteMarkerDisplay"};
  for (const char* overlay : overlays) {
    Press(overlay);
    const int on = Differing(plain, Frame());
    Press(overlay);
    const int off = Differing(plain, Frame());
    std::printf("%s: %d pixels changed\n", overlay, on);
    EXPECT_GT(on, 10) << overlay;
    EXPECT_EQ(off, 0) << overlay;
  }
  // The scheduler's view cones, through the senses keys.
  Press("Toggle senses display");
  Press("Toggle player sense display");
  EXPECT_GT(Differing(plain, Frame()), 20) << "the squad's view cones";
  Press("Toggle player sense display");
  Press("Toggle senses display");
  EXPECT_EQ(Differing(plain, Frame()), 0);
}

// With the route markers shown, each door on screen lists the route links
// it switches, "a - b", one line every 14 pixels: a second link adds a line
// 14 pixels below the first, and the door without links draws nothing.
TEST_F(DeveloperViewKeys, TheRouteMarkerDisplayListsEachDoorsRouteLinks14PixelsApart) {
  ASSERT_NE(g_RouteMarkerList, nullptr) << "the units level has its route markers";
  CHLODoor* door = FindDoorById(700);
  ASSERT_NE(door, nullptr);
  ASSERT_EQ(door->CountRouteLinks(), 0);
  Press("Toggle RouteMarkerDisplay");
  const std::vector<std::uint32_t> bare = Frame();
  // The rows of the frame that differ from the door's frame without links.
  const int w = static_cast<int>(g_Render->GetModeWidth());
  auto rows = [&](int* top, int* bottom) {
    const std::vector<std::uint32_t> seen = Frame();
    *top = -1;
    *bottom = -1;
    for (std::size_t i = 0; i < seen.size() && i < bare.size(); ++i) {
      if (seen[i] == bare[i]) continue;
      const int y = static_cast<int>(i) / w;
      if (*top < 0) *top = y;
      *bottom = y;
    }
  };
  // Markers beyond the level's graph: the links are listed but switch nothing.
  const std::int32_t a = static_cast<std::int32_t>(g_RouteMarkerList->Count) + 8;
  ASSERT_TRUE(door->AddRouteLink(a, a + 1, 0));
  int top1 = -1, bottom1 = -1;
  rows(&top1, &bottom1);
  ASSERT_GE(top1, 0) << "the first link is listed";
  EXPECT_LT(bottom1 - top1, 14);
  ASSERT_TRUE(door->AddRouteLink(a + 1, a, 0));
  int top2 = -1, bottom2 = -1;
  rows(&top2, &bottom2);
  EXPECT_EQ(top2, top1);
  EXPECT_EQ(bottom2 - bottom1, 14) << "the second line stands 14 pixels below the first";
  for (int i = 0; i < kDoorRouteLinks; ++i) door->routeLinks[i] = DoorRouteLink{};
  EXPECT_EQ(Differing(bare, Frame()), 0);
}

// The bar graphs' "Octree Recursions" row in play: the octree lookups that
// the soldiers' line queries make in a frame are counted, folded into the
// row's maximum and cleared by the next frame's statistics step, and fill
// the row while the frame is drawn.
TEST_F(DeveloperViewKeys, TheBarGraphsOctreeRowCountsTheLookupsOfEachFrameOfPlay) {
  auto barPixels = [](int row) {
    int n = 0;
    const int top = 40 + 14 * row;
    for (int y = top + 2; y < top + 9; ++y)
      for (int x = 302; x < 315; ++x) {
        const std::uint32_t c = D3D8TestReadPixel(g_Render->GetDevice(), x, y);
        const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
                  b = static_cast<int>(c & 0xFF);
        n += b >= 170 && g >= 120 && r <= 90;
      }
    return n;
  };
  // At night, so that no sky behind the rows has the bar's colour.
  ASSERT_NE(g_Environment->Sky, nullptr);
  g_Environment->Sky->SetTimeOfDay(23.0f);
  g_GameClock->SetRunning(1);
  // Line queries through the zones, as the environment's use-zones word asks
  // once a level is loaded (the level start leaves it at 0 today, so that
  // the queries go through the flat instance list instead).
  g_Environment->UseZones = 1;
  Press("Toggle Bar Graphs Display");
  ASSERT_TRUE(g_DeveloperOverlays.BarGraphs);
  // The soldiers look along lines now and then: within a second of play
  // some frame's line queries walk the zones' octrees.  That frame's count
  // is folded into the maximum by the next frame's statistics step, which
  // clears it, and the frame drawn shows it in the octree row, while a row
  // whose counter the frame left at 0 stays only framed.
  std::uint32_t counted = 0;
  int filled = 0, emptyRow = 0, emptyRowsSeen = 0, frames = 0;
  for (; frames < 60 && (counted == 0 || filled == 0); ++frames) {
    RunFrame();
    // The bars gathered the frame's count as they were drawn.
    const std::uint32_t frame = g_DebugCounters.value[DEBUG_OCTREE_RECURSIONS] + g_OctreeRecursions;
    filled = std::max(filled, barPixels(DEBUG_OCTREE_RECURSIONS));
    for (int row = 0; row < DEBUG_COUNTER_COUNT; ++row) {
      if (row == DEBUG_OCTREE_RECURSIONS || g_DebugCounters.value[row] != 0) continue;
      ++emptyRowsSeen;
      emptyRow = std::max(emptyRow, barPixels(row));
    }
    if (frame == 0) continue;
    counted = frame;
    RunFrame();
    EXPECT_GE(g_DebugCounters.maximum[DEBUG_OCTREE_RECURSIONS], counted);
  }
  std::printf("frames %d: octree lookups %u, bar pixels: octree row %d, rows left at 0 (%d seen) %d\n", frames,
              counted, filled, emptyRowsSeen, emptyRow);
  EXPECT_GT(counted, 0u) << "the soldiers' line queries walk the zones' octrees";
  EXPECT_GT(filled, 60);
  EXPECT_GT(emptyRowsSeen, 0);
  EXPECT_LT(emptyRow, 5);
}

// The bar graphs' key also shows the statistics list: a line per counter
// beside its bar, at the left of the screen.  In play on the units level,
// with a round fired, every counter of the frame is fed by the work it
// names: the BSP walks' plane tests, the rays collided with the level's
// trees, the octree lookups, the first-object lookups of the object lists,
// the instances drawn, the soldiers the scheduler thinks for, the
// projectile and its particles, the physics bodies awake and their
// constraints.  (The level's flock is not stepped in these frames; the
// birds' count is checked with the flocks' own tests.)
TEST_F(DeveloperViewKeys, TheBarGraphsKeyShowsTheStatisticsListFedByEachCountersWork) {
  ASSERT_NE(g_Environment->Sky, nullptr);
  g_Environment->Sky->SetTimeOfDay(23.0f);
  g_Environment->UseZones = 1;
  Press("Toggle Bar Graphs Display");
  ASSERT_NE(g_ShowStatistics, 0u);
  g_GameClock->SetRunning(1);
  // A squad soldier fires a round along his heading.
  CHLOGrunt* shooter = nullptr;
  for (CHLO* o = g_HLOManager->FirstActive(0, HLO_GRUNT); o != nullptr && shooter == nullptr; o = o->Next) {
    auto* s = static_cast<CHLOGrunt*>(o);
    if (AsWeapon(s->itemInHand) != nullptr) shooter = s;
  }
  ASSERT_NE(shooter, nullptr);
  for (int i = 0; i < DEBUG_COUNTER_COUNT; ++i) g_DebugCounters.maximum[i] = 0;
  for (int f = 0; f < 90; ++f) {
    if (f % 30 == 0) AsWeapon(shooter->itemInHand)->Fire(shooter, nullptr);
    RunFrame();
  }
  RunFrame();
  for (int i = 0; i < DEBUG_COUNTER_COUNT; ++i) {
    const auto counter = static_cast<DebugCounter>(i);
    std::printf("%-28s most in a frame %u\n", DebugCounterLabel(counter), g_DebugCounters.maximum[i]);
    if (counter != DEBUG_BOIDS_PROCESSED) {
      EXPECT_GT(g_DebugCounters.maximum[i], 0u) << DebugCounterLabel(counter);
    }
  }
  // The list is drawn at the left, a line of text for each counter: the same
  // moment drawn with the list and without it differs there.
  g_GameClock->SetRunning(0);
  const std::vector<std::uint32_t> shown = Frame();
  Press("Toggle Bar Graphs Display");
  EXPECT_EQ(g_ShowStatistics, 0u);
  const std::vector<std::uint32_t> hidden = Frame();
  const int w = static_cast<int>(g_Render->GetModeWidth());
  ASSERT_EQ(shown.size(), hidden.size());
  int changed = 0;
  for (int y = 40 - 14; y < 40 + 14 * DEBUG_COUNTER_COUNT; ++y)
    for (int x = 16; x < 290; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * w + x);
      changed += shown[at] != hidden[at] ? 1 : 0;
    }
  std::printf("list pixels %d\n", changed);
  EXPECT_GT(changed, 30 * DEBUG_COUNTER_COUNT) << "a line of text for each counter";
}

TEST_F(DeveloperViewKeys, TheQuadTreeMapZoomsOnlyWhileShownAndWithinItsLimits) {
  Press("Quad Tree Display - Zoom In");
  EXPECT_EQ(g_DeveloperOverlays.QuadTreeZoom, 1.0f) << "not shown: no zoom";
  Press("Toggle Quad Tree Display");
  const std::vector<std::uint32_t> one = Frame();
  Press("Quad Tree Display - Zoom In");
  EXPECT_EQ(g_DeveloperOverlays.QuadTreeZoom, 1.25f);
  EXPECT_GT(Differing(one, Frame()), 20) << "the map is drawn larger";
  for (int i = 0; i < 100; ++i) Press("Quad Tree Display - Zoom In");
  EXPECT_EQ(g_DeveloperOverlays.QuadTreeZoom, kQuadTreeMaxZoom);
  for (int i = 0; i < 100; ++i) Press("Quad Tree Display - Zoom Out");
  EXPECT_EQ(g_DeveloperOverlays.QuadTreeZoom, kQuadTreeMinZoom);
  EXPECT_EQ(Differing(one, Frame()), 0);
}

}  // namespace
