/*
 * Draws a local player's radar and keeps the marks that decide which units appear on it.
 * ClearRadarMarks, then MarkOnRadar, then DrawRadar is the order a frame needs, since the drawing
 * reads what was marked since the last clear. DrawRadar puts down the disc and then splits: a
 * network game gets its dots from NetworkRadarDots, any other game gets dots by side plus the
 * objective and hit pointers. Both paths place their dots with RadarDotOffset, so range, turning
 * and the y-down screen offset agree.
 */
#include "menus/overlays/radar.h"

#include <cmath>

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/time/timer.h"
#include "render/2d/draw_quad_2d.h"
#include "menus/screen_2d.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_size.h"
#include "net/mp_layer.h"
#include "render/2d/sprite_render.h"
#include "shell/mission/mission.h"
#include "shell/program/game_objects.h"
#include "units/base/side_hostility.h"
#include "units/base/unit.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/sky/sky.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kDiscCell = 66;
constexpr int kObjectivePointerCell = 57;
constexpr int kHitPointerCell = 42;
// One unit outside the disc's edge, before the interface scale.
constexpr float kPointerRadius = kRadarRadius + 1.0f;
constexpr int kSides = 4;

// Screens over which no radar is drawn (options, cheats, objectives, pause,
// the dialogs and the setting screens).
bool HidesRadar(int id) {
  switch (id) {
    case 4: case 7: case 13: case 15: case 24: case 25: case 31: case 32: case 33: case 42: case 45: case 52:
    case 55: case 56: case 57:
      return true;
    default: return false;
  }
}

// Reads as 0 while there is no game clock.
std::uint32_t Now() { return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0; }

float ReducedHeading(float degrees) {
  // fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270; 450
  // becomes 90 directly.
  float h = std::fmod(degrees, 360.0f);
  if (h < 0.0f) h += 360.0f;
  return h;
}

// (x, z) turned about the vertical by -h degrees: the soldier's forward
// comes out as +z (up on the screen).
void TurnByHeading(float x, float z, float h, float* ox, float* oz) {
  // For a heading of 90 degrees the forward direction (1, 0) comes out as (0, 1), which is up on
  // the screen.
  const float a = h * kPi / 180.0f;
  *ox = x * std::cos(a) - z * std::sin(a);
  *oz = x * std::sin(a) + z * std::cos(a);
}

void DrawDot(float cx, float cy, int half, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t alpha = 255) {
  // A half size of 1 gives a 2 x 2 square and 2 gives 4 x 4, with the top left corner half a side
  // from the centre.
  DrawQuad2D(static_cast<int>(cx) - half, static_cast<int>(cy) - half, 2 * half, 2 * half, r, g, b, alpha, 1, 0);
}

// How long a hit soldier's dot pulses, and the pulse's cycle.
constexpr std::uint32_t kHitPulseMs = 5000;
constexpr std::uint32_t kPulseCycleMs = 3000;
constexpr std::uint32_t kPulsePhaseRange = 200;
constexpr int kGameModeEveryManForHimself = 1;

// The team of a session player's soldier (3: no player's, or an empty slot).
int SoldierTeam(const CHLO* soldier) {
  const MPPlayerRecord* r = MPGetPlayerRecord(MPSlotOfSoldier(soldier));
  return r != nullptr ? r->team : MPPlayerRecord::kNoTeam;
}

// A pointer sprite on the rim towards the world direction (dx, dz).
void DrawPointer(CSpriteRender* sprites, int cell, float cx, float cy, float dx, float dz, float h) {
  const float length = std::sqrt(dx * dx + dz * dz);
  // A target directly above or below the soldier has no flat direction. The division is skipped
  // and the pointer then lands on the radar's centre.
  if (length > 0.0f) {
    dx /= length;
    dz /= length;
  }
  float ox = 0.0f, oz = 0.0f;
  // The horizontal scale is used for both axes, so the pointers run on a circle like the disc's.
  TurnByHeading(dx * kPointerRadius * InterfaceScaleX(), dz * kPointerRadius * InterfaceScaleX(), h, &ox, &oz);
  // A target straight ahead gives 360 degrees and one to the right gives 360 - 90 = 270. The y
  // offset is subtracted in the draw below because screen y grows downwards.
  const float degrees = 360.0f - std::atan2(ox, oz) * 180.0f / kPi;
  sprites->DrawRotated(cell, static_cast<int>(cx + ox), static_cast<int>(cy - oz), degrees);
}

void DrawUnitDots(const CHLOGrunt* own, float cx, float cy, float h, float range) {
  if (g_HLOManager == nullptr) return;
  const CVector3 at = own->GetPosition();
  const float radius = kRadarRadius * InterfaceScaleX();
  // Off for 250 ms, then on for 250 ms: at 600 ms the remainder is 100 and the dot is hidden, at
  // 800 ms it is 300 and the dot shows.
  const bool blinkOn = Now() % 500 >= 250;
  for (int side = 0; side < kSides; ++side)
    for (int kind : {HLO_VEHICLE, HLO_GRUNT})
      for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next) {
        auto* unit = dynamic_cast<CUnit*>(o);
        // A unit needs both the object flag that allows it on the radar and a mark set since the
        // last clear. The null test comes first because objects that are not units have no mark.
        if (unit == nullptr || o == own || (o->Flags & kShownOnRadarFlag) == 0 || unit->radarMark == 0) continue;
        const CVector3 p = o->GetPosition();
        float dx = 0.0f, dy = 0.0f;
        CVector3 delta = p;
        delta.x -= at.x;
        delta.y -= at.y;
        delta.z -= at.z;
        if (!RadarDotOffset(delta, h, range, radius, &dx, &dy)) continue;
        const int half = kind == HLO_GRUNT ? 1 : 2;
        if (o->Side == g_HLOLocalSide) {
          // Fallen units of the local side blink. A soldier turns steady once IsDeadAndExpired
          // holds, while a vehicle has no such state and goes on blinking.
          if (unit->health <= 0.0f) {
            auto* soldier = kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
            const bool steady = soldier != nullptr && soldier->IsDeadAndExpired();
            if (!steady && !blinkOn) continue;
          }
          DrawDot(cx + dx, cy + dy, half, 255, 255, 255);
        } else if (SidesHostile(g_HLOLocalSide, o->Side) && !unit->IsCivilian()) {
          DrawDot(cx + dx, cy + dy, half, 0, 0, 255);
        } else {
          // Taken by units of sides that are not hostile and also by civilians of a hostile side.
          DrawDot(cx + dx, cy + dy, half, 0, 255, 0);
        }
      }
}

// The nearest marker of the open objectives (status bits 2 and 8); false
// when there is none.
bool NearestObjectiveMarker(const CVector3& from, CVector3* out) {
  if (g_Mission == nullptr) return false;
  // Also the search limit: a marker a million units away or more is not found.
  float best = 1000000.0f;
  bool found = false;
  for (MissionObjective* o = g_Mission->FirstObjective(); o != nullptr; o = o->Next) {
    if (!o->IsOpen()) continue;
    for (int n = 0; n < kObjectiveMarkers; ++n) {
      CVector3 p{};
      // A marker at exactly (0, 0, 0) counts as not set and is passed over.
      if (!o->GetMarker(n, &p) || (p.x == 0.0f && p.y == 0.0f && p.z == 0.0f)) continue;
      // Height counts in choosing the nearest marker, although the pointer later shows only the x
      // and z direction.
      const float d = std::sqrt((p.x - from.x) * (p.x - from.x) + (p.y - from.y) * (p.y - from.y) +
                                (p.z - from.z) * (p.z - from.z));
      if (d < best) {
        best = d;
        *out = p;
        found = true;
      }
    }
  }
  return found;
}

void MarkZero(CHLO* o) {
  if (auto* unit = dynamic_cast<CUnit*>(o)) unit->radarMark = 0;
}

}  // namespace

bool RadarDotOffset(const CVector3& delta, float headingDegrees, float range, float radius, float* dx, float* dy) {
  // Written as a negated test so that a range that is not a number is refused along with zero and
  // negative ones.
  if (!(range > 0.0f)) return false;
  const float squared = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
  // Beyond the range, or at a position that is not a number (a unit whose
  // physics failed), no dot is drawn: the offset later becomes pixels.
  if (!(squared < range * range)) return false;
  // The dot's distance follows a sine of the squared fraction of the range, which draws near units
  // towards the centre. At half the range the angle is 0.25 x 90 = 22.5 degrees, so with radius 40
  // the dot sits about 15 pixels out instead of 20.
  const float r = std::sin(squared / (range * range) * kPi / 2.0f) * radius;
  float x = delta.x, z = delta.z;
  const float flat = std::sqrt(x * x + z * z);
  // The range test above used the full distance, height included, but the direction is flat. A
  // unit straight overhead keeps x and z at 0 and gets its dot at the centre.
  if (flat > 0.0f) {
    x /= flat;
    z /= flat;
  }
  float ox = 0.0f, oz = 0.0f;
  TurnByHeading(x * r, z * r, ReducedHeading(headingDegrees), &ox, &oz);
  // The outputs are written only after this test, so they keep their old values whenever the
  // answer is false.
  if (!std::isfinite(ox) || !std::isfinite(oz)) return false;
  *dx = ox;
  *dy = -oz;
  return true;
}

float RadarRange() {
  // A range of 0 makes RadarDotOffset refuse every unit, so without a sky the radar shows no units
  // but the player's own dot.
  if (g_Environment == nullptr || g_Environment->Sky == nullptr) return 0.0f;
  return g_Environment->Sky->GetFarFogStart();
}

std::vector<NetworkRadarDot> NetworkRadarDots(const CHLOGrunt* own, float headingDegrees, float range, float radius,
                                              std::uint32_t now, std::uint32_t cyclePhase) {
  std::vector<NetworkRadarDot> dots;
  if (own == nullptr || g_HLOManager == nullptr) return dots;
  const MPPlayerRecord* local = MPGetPlayerRecord(MPGetLocalPlayerSlot());
  const int localTeam = local != nullptr ? local->team : MPPlayerRecord::kNoTeam;
  const bool alone = MPGetGameMode() == kGameModeEveryManForHimself;
  const CVector3 at = own->GetPosition();
  // The teams are on sides of their own: every side's soldiers are walked.
  for (int side = 0; side < kSides; ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
      if (o == own || o->Kind != HLO_GRUNT) continue;
      const auto* soldier = static_cast<const CHLOGrunt*>(o);
      if (!(soldier->health > 0.0f)) continue;
      CVector3 delta = soldier->GetPosition();
      delta.x -= at.x;
      delta.y -= at.y;
      delta.z -= at.z;
      NetworkRadarDot dot;
      if (!RadarDotOffset(delta, headingDegrees, range, radius, &dot.dx, &dot.dy)) continue;
      // The kNoTeam test matters: without it two soldiers who both have no team would compare
      // equal and count as mates.
      const bool mate = !alone && localTeam != MPPlayerRecord::kNoTeam && SoldierTeam(soldier) == localTeam;
      // A spotted soldier shows while he is on the move: moved off his
      // place in the last update pass.
      const bool spotted = soldier->radarMark != 0 && soldier->HasMovedOutOfRange();
      if (!mate && !spotted) continue;
      dot.soldier = soldier;
      dot.r = 255;
      dot.g = dot.b = mate ? 255 : 0;
      // A damage time of 0 means no hit to show. The pulse uses the sine's absolute value, so it
      // peaks twice in a cycle: phase 0 gives alpha 0, phase 50 gives 255, phase 100 gives 0
      // again.
      if (soldier->lastDamageTime != 0 && now - soldier->lastDamageTime < kHitPulseMs)
        dot.alpha = static_cast<std::uint8_t>(
            std::fabs(std::sin(2.0f * kPi * 0.005f * static_cast<float>(cyclePhase))) * 255.0f);
      dots.push_back(dot);
    }
  return dots;
}

void DrawRadar(int index) {
  if (g_Screen2D != nullptr && g_Screen2D->HideOverlays != 0) return;
  if (!IsWorldRunning() || HidesRadar(ScreenId) || g_InterfaceSprites == nullptr) return;
  CLocalPlayer* player = g_LocalPlayers.Get(index);
  if (player == nullptr || player->Soldier == nullptr) return;
  CHLOGrunt* soldier = player->Soldier;
  CVector3 rotation{};
  soldier->GetRotation(rotation);
  const float h = ReducedHeading(rotation.y);
  float cx = 0.0f, cy = 0.0f;
  // Without a HUD position nothing is drawn; this exit lies before the colour is set, so there is
  // nothing to undo.
  if (!GetHudPosition(player->hudSlot, 5, &cx, &cy)) return;
  CSpriteRender* sprites = g_InterfaceSprites;
  // Both ways out below end with PopColour, and a new return added after this line needs it too.
  sprites->SetColour(0xFFFFFFFFu, 1);
  // The disc spans the radar's radius whatever the size of its cell.
  const int discWidth = sprites->GetWidth(kDiscCell);
  // The scale is a percentage: a cell 64 pixels wide at interface scale 1 gives 80 / 64 x 100 =
  // 125. It goes back to 100 after the disc so that the pointers keep their own size.
  if (discWidth > 0) sprites->SetScale(2.0f * kRadarRadius * InterfaceScaleX() / discWidth * 100.0f);
  sprites->DrawRotated(kDiscCell, static_cast<int>(cx), static_cast<int>(cy), h);
  sprites->SetScale(100.0f);
  if (MPIsNetworkGame()) {
    // The session's soldiers by team and sight; no pointers.
    const std::uint32_t phase = g_GameClock != nullptr ? g_GameClock->GetCyclePhase(kPulseCycleMs, kPulsePhaseRange) : 0;
    for (const NetworkRadarDot& dot :
         NetworkRadarDots(soldier, h, RadarRange(), kRadarRadius * InterfaceScaleX(), Now(), phase))
      DrawDot(cx + dot.dx, cy + dot.dy, 1, dot.r, dot.g, dot.b, dot.alpha);
    // The player's own soldier is skipped in the dot list, so his dot is drawn here, last and on
    // top.
    DrawDot(cx, cy, 1, 255, 255, 255);
    sprites->PopColour();
    return;
  }
  DrawUnitDots(soldier, cx, cy, h, RadarRange());
  DrawDot(cx, cy, 1, 255, 255, 255);
  const CVector3 at = soldier->GetPosition();
  CVector3 marker{};
  if (NearestObjectiveMarker(at, &marker))
    DrawPointer(sprites, kObjectivePointerCell, cx, cy, marker.x - at.x, marker.z - at.z, h);
  const std::uint32_t now = Now();
  // The hit pointer blinks until its expiry, 100 ms off and 100 ms on: hidden at 1,250 ms, shown
  // at 1,350 ms.
  if (now < player->hitMarkerExpiry && now % 200 >= 100)
    DrawPointer(sprites, kHitPointerCell, cx, cy, player->hitMarkerSource.x - at.x, player->hitMarkerSource.z - at.z, h);
  sprites->PopColour();
}

void ClearRadarMarks() {
  if (g_HLOManager == nullptr) return;
  // Soldiers and vehicles are the only kinds the radar walks, so marks on other units need no
  // clearing.
  g_HLOManager->ForEachActive(HLO_GRUNT, MarkZero);
  g_HLOManager->ForEachActive(HLO_VEHICLE, MarkZero);
}

void MarkOnRadar(CHLO* unit) {
  // A null pointer or an object that is not a unit fails the cast and is ignored.
  if (auto* u = dynamic_cast<CUnit*>(unit)) u->radarMark = 1;
}
