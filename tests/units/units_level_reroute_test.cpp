// A change of the route-marker links in play (the mission's script cutting a
// link, a door shutting) sends every soldier on a route to ask for it again
// over the graph as it now is, through the level's own route data and frame.
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/script/script_function_table.h"
#include "units/base/unit_types.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/routes/route_marker.h"
#include "world/routes/router.h"

namespace {

// A marker on the soldier's path well ahead of him and short of its end
// (-1 when the path has none).
std::int32_t MarkerAhead(const CHLOGrunt* s) {
  const CRoutePath& path = s->routePath;
  for (std::uint32_t i = path.Current + 2; i + 2 < path.Count; ++i)
    if (path.PointMarkers[i] >= 0) return path.PointMarkers[i];
  return -1;
}

bool PathPasses(const CHLOGrunt* s, std::int32_t marker) {
  const CRoutePath& path = s->routePath;
  for (std::uint32_t i = path.Current; i < path.Count; ++i)
    if (path.PointMarkers[i] == marker) return true;
  return false;
}

class UnitsLevelRerouteTest : public UnitsLevelTest {
 protected:
  // The soldier's route is made over frames (scan, router budget): runs
  // frames until he follows a path again, at most `frames`.
  bool RunUntilFollowing(CHLOGrunt* s, int frames) {
    auto following = [s] { return s->action == ACTION_FOLLOW_ROUTE && !s->HasPendingRoute() && s->routePath.Count > 1; };
    for (int f = 0; f < frames && !following(); ++f) RunFrames(1);
    return following();
  }
};

TEST_F(UnitsLevelRerouteTest, ASoldierOnARouteTakesAnotherWayWhenTheScriptCutsTheLinksOfAMarkerAhead) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_RouteMarkerList, nullptr);
  CHLOGrunt* s = Soldier(121);
  ASSERT_NE(s, nullptr);
  // Across the level, far enough that the path runs over many markers.
  const CVector3 from = s->GetPosition();
  // Ordered to follow a route, and sent by that order alone: his own
  // fighting does not choose for him.
  s->unitFlags &= ~UNITF_AI_ON;
  s->order = FOLLOW_ROUTE;
  s->SetAction(ACTION_HOLD_POSITION);
  const CVector3 far{from.x + 4000.0f, from.y, from.z + 3000.0f};
  ASSERT_EQ(s->RouteTo(far, 0), 1);
  ASSERT_TRUE(RunUntilFollowing(s, 60));
  const std::int32_t m = MarkerAhead(s);
  ASSERT_GE(m, 0) << "a path over markers, " << s->routePath.Count << " points";

  // The mission's script cuts every link of that marker, both ways: no way
  // runs through it any more.
  CRouteMarker* marker = g_RouteMarkerList->GetMarker(static_cast<std::uint32_t>(m));
  while (marker->CountLinks() > 0) {
    std::int32_t n = -1;
    for (std::uint16_t link : marker->Links)
      if (link != kNoLink) n = link;
    g_ScriptFunctionTable.RouteMarkerUnlink(m, n, 1);
  }
  for (std::uint32_t i = 0; i < g_RouteMarkerList->Count; ++i)
    if (g_RouteMarkerList->GetMarker(i)->HasLink(static_cast<std::uint32_t>(m)))
      g_ScriptFunctionTable.RouteMarkerUnlink(static_cast<std::int32_t>(i), m, 0);
  for (std::uint32_t i = 0; i < g_RouteMarkerList->Count; ++i)
    ASSERT_FALSE(g_RouteMarkerList->GetMarker(i)->HasLink(static_cast<std::uint32_t>(m)));
  // The frame after the change asks him for the route in progress again;
  // his scheduled think then routes him over the graph as it now is, around
  // the cut marker.
  const CVector3 destination = s->routeDestination;
  RunFrames(1);
  ASSERT_TRUE(s->HasPendingRoute()) << "the changed links reach the soldiers on a route";
  EXPECT_EQ(s->pendingRouteDestination.x, destination.x);
  EXPECT_EQ(s->pendingRouteDestination.z, destination.z);
  // The scheduler thinks for a soldier or two a frame, so his turn comes
  // within a sweep of the level's soldiers.
  ASSERT_TRUE(RunUntilFollowing(s, 600)) << "his think's step routes him again: action " << s->action << " pending "
                                         << s->HasPendingRoute() << " points " << s->routePath.Count;
  EXPECT_FALSE(PathPasses(s, m)) << "the new path does not pass marker " << m;
  EXPECT_EQ(g_RouteMarkerList->Changed, 0u);
}

// A soldier sent across the level while the router has no search left this
// frame waits for it; when the request, made again, is refused (no way
// between the two places any more, or the mission's script holding him
// still), he gives the route up as a failed scan does rather than wait and
// ask the router every frame for ever.
TEST_F(UnitsLevelRerouteTest, ASoldierWhoseWaitingRequestIsRefusedGivesTheRouteUp) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_RouteMarkerList, nullptr);
  ASSERT_NE(g_Router, nullptr);
  CHLOGrunt* s = Soldier(121);
  ASSERT_NE(s, nullptr);
  s->unitFlags &= ~UNITF_AI_ON;
  enum Refusal { kHeldStill, kNoWay };
  // The script's hold is let go after its case; the cut ways stay cut.
  for (const Refusal refusal : {kHeldStill, kNoWay}) {
    SCOPED_TRACE(refusal == kNoWay ? "no way" : "held still");
    s->SetFlag100(0);
    s->order = FOLLOW_ROUTE;
    s->SetAction(ACTION_HOLD_POSITION);
    const CVector3 from = s->GetPosition();
    const CVector3 far{from.x + 4000.0f, from.y, from.z + 3000.0f};
    // Every search of this frame already made.
    g_Router->CanSearch();
    g_Router->SearchesThisFrame = g_Router->SearchLimit;
    ASSERT_EQ(s->RouteTo(far, 0), 1);
    ASSERT_EQ(s->action, ACTION_WAITING_FOR_ROUTER);
    if (refusal == kNoWay) {
      for (std::uint32_t i = 0; i < g_RouteMarkerList->Count; ++i) g_RouteMarkerList->GetMarker(i)->ClearLinks();
    } else {
      s->SetFlag100(1);
    }
    for (int f = 0; f < 100 && s->action == ACTION_WAITING_FOR_ROUTER; ++f) RunFrames(1);
    EXPECT_EQ(s->action, ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    EXPECT_EQ(s->order, HOLD_POSITION_AND_LOOK_FOR_TARGETS);
    EXPECT_EQ(s->routePath.Count, 0u);
  }
}

}  // namespace
