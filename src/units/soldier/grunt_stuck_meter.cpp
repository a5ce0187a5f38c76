// The developers' stuck-meter bars: a small bar over every soldier near the
// camera, filled as far as the soldier's stuck meter has grown, drawn with
// the health bars of the developer display.
#include <algorithm>

#include "render/2d/world_to_screen.h"
#include "render/debug/debug_draw.h"
#include "render/geometry/camera.h"
#include "render/geometry/vector3.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr float kBarRise = 100.0f;      // the point the bar hangs from, above the soldier
constexpr float kBarLeftShift = 32.0f;  // the bar's left edge from that point on the screen
constexpr float kMeterScale = 50.0f;    // the meter times this, out of 100
constexpr std::uint32_t kBarFrameColour = 0xFF000000u;
constexpr std::uint32_t kBarFillColour = 0xFFFF8000u;
constexpr int kStuckMeterSides = 4;

}  // namespace

StuckMeterBar CHLOGrunt::GetStuckMeterBar() {
  StuckMeterBar bar;
  const CCamera* camera = CCamera::GetCurrentCamera();
  if (camera == nullptr) return bar;
  const CVector3 at = GetPosition();
  if (PointDistance(camera->GetPosition(), at) >= kStuckMeterReach) return bar;
  float x = 0.0f, y = 0.0f;
  if (WorldToScreen({at.x, at.y + kBarRise, at.z}, &x, &y) == 0) return bar;
  bar.drawn = true;
  bar.x = x - kBarLeftShift;
  bar.y = y;
  bar.fill = std::clamp(stuckMeter * kMeterScale, 0.0f, 100.0f) / 100.0f;
  return bar;
}

void CHLOGrunt::DrawStuckMeter() {
  const StuckMeterBar bar = GetStuckMeterBar();
  if (!bar.drawn) return;
  if (bar.fill > 0.0f) DrawDebugRect(bar.x, bar.y, bar.width * bar.fill, bar.height, kBarFillColour, true);
  DrawDebugRect(bar.x, bar.y, bar.width, bar.height, kBarFrameColour, false);
}

void CHLOGrunt::DrawAllStuckMeters() {
  if (g_HLOManager == nullptr) return;
  for (int side = 0; side < kStuckMeterSides && side < g_HLOManager->Sides(); ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next)
      static_cast<CHLOGrunt*>(o)->DrawStuckMeter();
}
