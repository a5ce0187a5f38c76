/*
 * Holds the switches for the developer overlays and draws whatever they turn on. The toggle and
 * zoom functions just change shared state, and the two draw functions read it afresh on each call,
 * so a switch shows at the next draw. World drawing lays lines at 3D positions, while screen
 * drawing places text and rectangles over the picture. The view cones and target markers follow
 * the scheduler's own debugViews word instead, so ResetDeveloperOverlays leaves them as they are.
 */
#include "shell/devkeys/developer_overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "render/2d/font.h"
#include "render/2d/world_to_screen.h"
#include "render/geometry/camera.h"
#include "render/debug/debug_draw.h"
#include "render/device/render.h"
#include "shell/frame/debug_counters.h"
#include "shell/program/game_objects.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/unit.h"
#include "units/door/door.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/quad_tree.h"
#include "world/routes/route_path.h"
#include "world/routes/route_marker.h"
#include "world/space/octree.h"
#include "world/space/zone_record.h"

DeveloperOverlays g_DeveloperOverlays;

namespace {

// World units: the bar sits 220 above the object's position and is 100 long whatever the unit's
// maximum health.
constexpr float kHealthBarRise = 220.0f;
constexpr float kHealthBarLength = 100.0f;
constexpr std::uint32_t kHealthColour = 0xFF00FF00u;
constexpr std::uint32_t kLostHealthColour = 0xFFFF0000u;
constexpr float kBarGraphX = 300.0f, kBarGraphY = 40.0f, kBarGraphWidth = 200.0f, kBarGraphHeight = 10.0f;
constexpr std::uint32_t kBarGraphColour = 0xC000C0FFu;
constexpr std::uint32_t kBarGraphFrameColour = 0xFFFFFFFFu;

void FlipOverlay(bool* word) { *word = !*word; }

// Slot 0 of the player table, not the player that DebugLocalPlayer selects. Null without a player
// or a soldier, so callers test the answer.
CHLOGrunt* FirstPlayersSoldier() {
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  return player != nullptr ? player->Soldier : nullptr;
}

// The bar lies along the world's x axis, centred on the object, and is not turned to the camera.
// With health 30 of 120 the fraction is 0.25: the first 25 units are green and the other 75 red.
void DrawHealthBar(CHLO* object) {
  if (!object->IsUnit()) return;
  auto* unit = static_cast<CUnit*>(object);
  const float most = unit->GetMaxHealth();
  // Guards the division below. Written as a negated test, it turns away a NaN as well as zero and
  // negative maxima.
  if (!(most > 0.0f)) return;
  const float fraction = std::clamp(unit->health / most, 0.0f, 1.0f);
  CVector3 left = object->GetPosition();
  left.y += kHealthBarRise;
  left.x -= kHealthBarLength * 0.5f;
  const CVector3 split{left.x + kHealthBarLength * fraction, left.y, left.z};
  const CVector3 right{left.x + kHealthBarLength, left.y, left.z};
  // A full or an empty bar draws one line, since the other would have no length.
  if (fraction > 0.0f) DrawDebugLine(left, split, kHealthColour, kHealthColour, true);
  if (fraction < 1.0f) DrawDebugLine(split, right, kLostHealthColour, kLostHealthColour, true);
}

// The scheduler's cones drawn as their two edges and their axis.
void DrawCone(const SchedulerViewCone& cone, void*) {
  // Yaw 0 looks along +z, which is why sine gives x and cosine gives z below. The vertical part of
  // Facing is ignored, so the cone is drawn flat at its apex's height.
  const float yaw = std::atan2(cone.Facing.x, cone.Facing.z);
  // Angle is the whole width in degrees: 90 gives 45 to each side, about 0.785 radians.
  const float half = cone.Angle * 0.5f * 3.14159265f / 180.0f;
  for (float a : {yaw - half, yaw, yaw + half}) {
    const CVector3 end{cone.Apex.x + std::sin(a) * cone.Length, cone.Apex.y, cone.Apex.z + std::cos(a) * cone.Length};
    DrawDebugLine(cone.Apex, end, cone.Colour | 0xFF000000u, cone.Colour | 0xFF000000u, true);
  }
}

// Each door on screen lists the route links it switches, "a - b", one line
// every 14 pixels down from the door's point.
constexpr int kDoorLinkLineStep = 14;
constexpr std::uint32_t kDoorLinkColour = 0xFFFFFFFFu;

// Uses g_HLOManager and g_MainFont without testing them; the caller must have done so.
void DrawDoorRouteLinks() {
  g_MainFont->SetColour(kDoorLinkColour);
  // Both lists are walked, so that inactive doors show their links too.
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* head : {g_HLOManager->FirstActive(side, HLO_DOOR), g_HLOManager->FirstInactive(side, HLO_DOOR)})
      for (CHLO* o = head; o != nullptr; o = o->Next) {
        const CHLODoor* door = AsDoor(o);
        float x = 0.0f, y = 0.0f;
        // The null test must stay first, because the projection reads the door's position.
        if (door == nullptr || WorldToScreen(door->GetPosition(), &x, &y) == 0) continue;
        // Counts the lines drawn, not the link slots, so empty slots leave no gaps: with slots 0
        // and 2 in use, the second line is 14 pixels down, not 28.
        int line = 0;
        for (int i = 0; i < kDoorRouteLinks; ++i) {
          const DoorRouteLink& link = door->GetRouteLink(i);
          // A MarkerA of -1 marks an unused slot; later slots may still be in use, so the loop
          // goes on.
          if (link.MarkerA == -1) continue;
          // Two 32-bit numbers need at most 11 + 3 + 11 characters and the terminator, 26 in all.
          char text[32];
          std::snprintf(text, sizeof text, "%d - %d", link.MarkerA, link.MarkerB);
          g_MainFont->DrawString(text, static_cast<int>(x), static_cast<int>(y) + line * kDoorLinkLineStep, 0);
          ++line;
        }
      }
}

}  // namespace

void ToggleCollisionSpheresDisplay() { FlipOverlay(&g_DeveloperOverlays.CollisionSpheres); }
void ToggleOctreeNodesDisplay() { FlipOverlay(&g_DeveloperOverlays.OctreeNodes); }
void ToggleHealthBarsDisplay() { FlipOverlay(&g_DeveloperOverlays.HealthBars); }
void ToggleQuadTreeDisplay() { FlipOverlay(&g_DeveloperOverlays.QuadTree); }
// The bars of the frame's counters come with the statistics list, their
// labels, values and maxima beside them.
void ToggleBarGraphsDisplay() {
  FlipOverlay(&g_DeveloperOverlays.BarGraphs);
  // Set from the new flag rather than flipped by itself, so the list and the bars agree after each
  // press even if the word was changed elsewhere.
  g_ShowStatistics = g_DeveloperOverlays.BarGraphs ? 1u : 0u;
}
void ToggleRouteMarkerDisplay() { FlipOverlay(&g_DeveloperOverlays.RouteMarkers); }
void ToggleRoutingDebug() { FlipOverlay(&g_DeveloperOverlays.RoutingDebug); }

// Does nothing while the map is hidden. Going from 1 to 20 takes 76 steps, and as 0.25 is exact in
// binary the limits are met without rounding drift.
void ZoomQuadTreeIn() {
  if (g_DeveloperOverlays.QuadTree)
    g_DeveloperOverlays.QuadTreeZoom = std::min(kQuadTreeMaxZoom, g_DeveloperOverlays.QuadTreeZoom + kQuadTreeZoomStep);
}

void ZoomQuadTreeOut() {
  if (g_DeveloperOverlays.QuadTree)
    g_DeveloperOverlays.QuadTreeZoom = std::max(kQuadTreeMinZoom, g_DeveloperOverlays.QuadTreeZoom - kQuadTreeZoomStep);
}

void ResetDeveloperOverlays() {
  // A fresh struct takes its values from the header's initialisers, so a new switch with an
  // initialiser needs no line here. The statistics word lies outside the struct and is cleared
  // separately.
  g_DeveloperOverlays = DeveloperOverlays{};
  g_ShowStatistics = 0;
}

void DrawDeveloperWorldOverlays() {
  const DeveloperOverlays& d = g_DeveloperOverlays;
  if (g_Render == nullptr) return;
  if (d.CollisionSpheres)
    if (CHLOGrunt* soldier = FirstPlayersSoldier()) soldier->moveController.DebugDraw();
  // Each pointer on the way to the zone is tested before the next is read, as there may be no
  // level or no view yet.
  if (d.OctreeNodes && g_Environment != nullptr && g_Environment->ViewInstance != nullptr &&
      g_Environment->ViewInstance->Zone != nullptr)
    OctreeDrawVisible(g_Environment->ViewInstance->Zone->Root());
  // Active soldiers and vehicles only; inactive ones get no bar.
  if (d.HealthBars && g_HLOManager != nullptr)
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (int kind : {HLO_GRUNT, HLO_VEHICLE})
        for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next) DrawHealthBar(o);
  // With the health bars, each soldier's stuck meter (on the view's screen).
  if (d.HealthBars) CHLOGrunt::DrawAllStuckMeters();
  if (d.RouteMarkers && g_RouteMarkerList != nullptr) g_RouteMarkerList->DebugDraw(g_MainFont);
  if (d.RoutingDebug && g_HLOManager != nullptr)
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (int kind : {HLO_GRUNT, HLO_VEHICLE})
        for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next)
          if (o->IsUnit()) {
            // A path needs two points to make a line. Count is capped at kRoutePathPoints before
            // it becomes the number of points to draw.
            const CRoutePath& route = static_cast<CUnit*>(o)->routePath;
            if (route.Count > 1) DrawDebugPath(route.Points, static_cast<int>(std::min<std::uint32_t>(route.Count, kRoutePathPoints)));
          }
  // Governed by the scheduler's word alone, with no switch in DeveloperOverlays.
  if (g_HLOScheduler != nullptr && g_HLOScheduler->debugViews != 0) {
    SchedulerOverlaySink sink;
    sink.Cone = &DrawCone;
    g_HLOScheduler->DrawViewCones(sink);
  }
}

void DrawDeveloperScreenOverlays() {
  const DeveloperOverlays& d = g_DeveloperOverlays;
  if (g_Render == nullptr) return;
  // With the route markers, each waypoint's number and wait above it.
  if (d.RouteMarkers && g_HLOScheduler != nullptr && g_MainFont != nullptr) {
    // The scheduler supplies the labels and this sink supplies the means to draw them. Text relies
    // on the font test above.
    SchedulerOverlaySink sink;
    sink.Text = [](const char* text, float x, float y, std::uint32_t colour, void*) {
      g_MainFont->SetColour(colour);
      g_MainFont->DrawString(text, static_cast<int>(x), static_cast<int>(y), 0);
    };
    sink.Project = [](const CVector3& point, float* x, float* y, void*) { return WorldToScreen(point, x, y) != 0; };
    // Without a main camera a default vector stands in, so the callback can still answer.
    sink.CameraPosition = [](void*) { return g_MainCamera != nullptr ? g_MainCamera->GetPosition() : CVector3{}; };
    g_HLOScheduler->DrawWaypointLabels(sink);
  }
  // With the route markers, the route links each door switches.
  if (d.RouteMarkers && g_HLOManager != nullptr && g_MainFont != nullptr) DrawDoorRouteLinks();
  // With the senses display, each soldier with a soldier for his target
  // shows whether he sees it.
  if (g_HLOScheduler != nullptr && g_HLOScheduler->debugViews != 0 && g_HLOManager != nullptr)
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next)
        static_cast<CUnit*>(o)->DrawTargetMarker(g_MainFont);
  if (d.QuadTree) {
    CHLOGrunt* soldier = FirstPlayersSoldier();
    // Without a soldier the map is still drawn, from a default position.
    QuadTreeDebugDraw(soldier != nullptr ? soldier->GetPosition() : CVector3{}, d.QuadTreeZoom);
  }
  if (d.BarGraphs) {
    GatherEngineCounters();
    for (int i = 0; i < DEBUG_COUNTER_COUNT; ++i) {
      // Rows are 14 pixels apart, the bar's 10 and a gap of 4: counter 3 is at 40 + 42 = 82.
      const float y = kBarGraphY + static_cast<float>(i) * (kBarGraphHeight + 4.0f);
      // A maximum of 0 counts as 1 to avoid dividing by zero. A value of 30 against 120 fills 50
      // of the 200 pixels, and a value over its maximum stops at the full width.
      const std::uint32_t most = std::max<std::uint32_t>(1, g_DebugCounters.maximum[i]);
      const float fraction = std::min(1.0f, static_cast<float>(g_DebugCounters.value[i]) / static_cast<float>(most));
      DrawDebugRect(kBarGraphX, y, kBarGraphWidth, kBarGraphHeight, kBarGraphFrameColour, false);
      if (fraction > 0.0f) DrawDebugRect(kBarGraphX, y, kBarGraphWidth * fraction, kBarGraphHeight, kBarGraphColour, true);
    }
  }
}
