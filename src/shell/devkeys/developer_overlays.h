// The developers' overlays the debug key map switches: the player's
// collision spheres, the view zone's octree leaves, a health bar over every
// unit (with each soldier's stuck meter), the route quadtree's map (with its zoom), bar graphs of the frame's
// counters (with the frame's statistics list), the route markers (with the route links each door
// switches), the units' routes (the routing debug mode),
// and the scheduler's view cones (its senses words).  The frame draws them after the world of
// each view and after the 2D layers.  Main thread only.
#pragma once

struct DeveloperOverlays {
  bool CollisionSpheres = false;
  bool OctreeNodes = false;
  bool HealthBars = false;
  bool QuadTree = false;
  float QuadTreeZoom = 1.0f;
  bool BarGraphs = false;
  bool RouteMarkers = false;
  bool RoutingDebug = false;
};
extern DeveloperOverlays g_DeveloperOverlays;

inline constexpr float kQuadTreeZoomStep = 0.25f;
inline constexpr float kQuadTreeMinZoom = 1.0f;
inline constexpr float kQuadTreeMaxZoom = 20.0f;

void ToggleCollisionSpheresDisplay();
void ToggleOctreeNodesDisplay();
void ToggleHealthBarsDisplay();
void ToggleQuadTreeDisplay();
// With the quadtree map shown: 0.25 larger (at most 20) or smaller (at least 1).
void ZoomQuadTreeIn();
void ZoomQuadTreeOut();
void ToggleBarGraphsDisplay();
void ToggleRouteMarkerDisplay();
void ToggleRoutingDebug();
// Every overlay off, the zoom back to 1 (a new run; tests).
void ResetDeveloperOverlays();

// In a view's draw, its camera current: the 3D overlays.
void DrawDeveloperWorldOverlays();
// Over the whole screen: the 2D overlays.
void DrawDeveloperScreenOverlays();
