/*
 * Draws what a local player sees over his view: script markers, reticles, scopes, the designator
 * and the camera dial, plus timed sprites and viewfinder lines across the whole screen. Data
 * passes through three steps: SetHudAimPoint stores a world point, PrepareHudView projects it and
 * the script markers into screen points, and DrawPlayerHud eases the reticle towards the result
 * and draws. PrepareHudView therefore has to run first for the view, or the drawing uses the
 * points of an earlier frame. Trackers and marker points are indexed by the player's place in
 * g_LocalPlayers, while viewports and night vision toggles go by hudSlot.
 */
#include "control/hud/player_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/aim/aim_line.h"
#include "control/control_services.h"
#include "world/space/left_out_of_line_checks.h"
#include "control/hud/hud_script_words.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/time/timer.h"
#include "render/2d/draw_line_2d.h"
#include "render/2d/draw_quad_2d.h"
#include "menus/screen_2d.h"
#include "menus/widgets/menu.h"
#include "render/2d/world_to_screen.h"
#include "net/mp_layer.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "render/device/render.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/feature/building.h"
#include "units/feature/feature.h"
#include "units/items/inventory_item.h"
#include "units/items/muzzle_point.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/cameras/movie_camera.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"

HudTracker g_HudTrackers[kHudTrackers];
HudTimedSprite g_HudTimedSprites[kHudTimedSprites];
HudViewfinder g_HudViewfinder;

namespace {

// Where each player's view shows the script's markers (projected in the
// view's preparation, drawn with the player's HUD).
struct HudMarkerPoint {
  float x = 0.0f, y = 0.0f;
  bool shown = false;
};
// One row for each tracked player and one column for each script marker slot, so column m belongs
// to g_HudScriptWords.markers[m].
HudMarkerPoint g_markerPoints[kHudTrackers][kHudMarkers];

constexpr float kPi = 3.14159265358979f;
// Colours are alpha, red, green, blue from the top byte down. kRed has no alpha of its own, so its
// users add 0xFF000000; kNightYellow has alpha 0xBF, about three quarters opaque.
constexpr std::uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF020202, kNightYellow = 0xBFFFFF00, kRed = 0x00FF0000;
constexpr int kCameraFirstPerson = 2, kCameraFixed = 3;
constexpr std::uint32_t kShotCoverMs = 356, kScopeFadeMs = 3000;
constexpr float kFriendlyRange = 400.0f;
// The world's line test of the on-target check: sight lines, and the
// surfaces of the second filter class.
constexpr std::uint32_t kOnTargetLineMask = 264;
enum : int {
  kBinocularMask = 26,
  kCameraDial = 85,
  kSniperCentre = 87,
  kSniperRing = 88,
  kPlainReticle = 90,
  kDesignatorCentre = 91,
  kScopeMask = 95,
  kScopeCentre = 97,
  kFriendlyMarker = 106,
};

std::uint32_t Now() { return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0; }
int ScreenW() { return g_Render != nullptr ? static_cast<int>(g_Render->GetModeWidth()) : 0; }
int ScreenH() { return g_Render != nullptr ? static_cast<int>(g_Render->GetModeHeight()) : 0; }

// Gives -1 for a player who is not in the table; callers check the range before they index the
// trackers or marker points with it.
int PlayerIndex(const CLocalPlayer* player) {
  for (int i = 0; i < g_LocalPlayers.Count(); ++i)
    if (g_LocalPlayers.Get(i) == player) return i;
  return -1;
}

struct ViewBox {
  float left, top, right, bottom;
  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  float CentreX() const { return (left + right) / 2.0f; }
  float CentreY() const { return (top + bottom) / 2.0f; }
};

// The player's view, widened to the screen across (or down) when it spans
// the screen the other way.
ViewBox PlayerView(const CLocalPlayer* player) {
  const float sw = static_cast<float>(ScreenW()), sh = static_cast<float>(ScreenH());
  ViewBox v{0.0f, 0.0f, sw, sh};
  if (g_Render != nullptr)
    if (const D3DVIEWPORT8* r = g_Render->GetViewportRecord(static_cast<DWORD>(player->hudSlot))) {
      v = {static_cast<float>(r->X), static_cast<float>(r->Y), static_cast<float>(r->X + r->Width),
           static_cast<float>(r->Y + r->Height)};
    }
  // Widening keeps the centre where it was. On an 800 by 600 screen, a right half view from 400 to
  // 800 becomes 200 to 1000, still centred on 600. A view smaller than the screen in both
  // directions is left as it is.
  if (v.Height() >= sh && v.Width() < sw) {
    v.left -= (sw - v.Width()) / 2.0f;
    v.right = v.left + sw;
  } else if (v.Width() >= sw && v.Height() < sh) {
    v.top -= (sh - v.Height()) / 2.0f;
    v.bottom = v.top + sh;
  }
  return v;
}

// A negative id means no object, which also covers the -1 of a free marker slot, so callers only
// need to test for null.
CHLO* ObjectById(std::int32_t id) {
  return id >= 0 && g_HLOManager != nullptr ? g_HLOManager->GetObjectById(id) : nullptr;
}

// The HUD's own sheet: its reticles, masks, dial and markers.
CSpriteRender* HudSheet() { return ControlCalls().HudSprites(); }

void Sheet(std::uint32_t colour) { HudSheet()->SetColour(colour, 0); }

// The cell's middle on the point, whatever its hot spot.
void DrawCentred(int cell, float x, float y) {
  CSpriteRender* s = HudSheet();
  s->Draw(cell, static_cast<int>(x) - s->GetWidth(cell) / 2 - s->GetHotX(cell),
          static_cast<int>(y) - s->GetHeight(cell) / 2 - s->GetHotY(cell));
}

void Quad(float x, float y, float w, float h, std::uint8_t r, std::uint8_t g, std::uint8_t b, int alpha) {
  // Empty or fully transparent quads are dropped here, so callers can pass a faded-out alpha
  // without a check. The cap at 255 comes before the narrowing to a byte, where 300 would wrap
  // round to 44.
  if (w <= 0.0f || h <= 0.0f || alpha <= 0) return;
  DrawQuad2D(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h), r, g, b,
             static_cast<std::uint8_t>(std::min(alpha, 255)), 1, 0);
}

// A mask sprite (the view's top-left corner) mirrored into the four
// quarters of the view: as it is, left-right, top-bottom and both ways.
void DrawMask(int cell, const ViewBox& v) {
  // These values are a plain sequence and not bits to combine: both ways is 2 and top-bottom is 3.
  enum : int { kAsIs = 0, kLeftRight = 1, kBothWays = 2, kTopBottom = 3 };
  const float cx = v.CentreX(), cy = v.CentreY();
  HudSheet()->DrawToRectMirrored(cell, v.left, v.top, cx, cy, kAsIs);
  HudSheet()->DrawToRectMirrored(cell, cx, v.top, v.right, cy, kLeftRight);
  HudSheet()->DrawToRectMirrored(cell, v.left, cy, cx, v.bottom, kTopBottom);
  HudSheet()->DrawToRectMirrored(cell, cx, cy, v.right, v.bottom, kBothWays);
}

// The four thick posts towards the centre (the bottom one `bottomShare` of
// the height long).
void DrawPosts(const ViewBox& v, float bottomShare) {
  const float w = v.Width(), h = v.Height(), cx = v.CentreX(), cy = v.CentreY();
  Quad(cx - 1.0f, v.top, 3.0f, h / 4.0f, 0, 0, 0, 255);
  Quad(cx - 1.0f, v.bottom - h / 4.0f, 3.0f, h * bottomShare, 0, 0, 0, 255);
  Quad(v.left, cy - 1.0f, w / 3.0f, 3.0f, 0, 0, 0, 255);
  Quad(v.right - w / 3.0f, cy - 1.0f, w / 3.0f, 3.0f, 0, 0, 0, 255);
}

void DrawRangeReadout(const CLocalPlayer* player, float x, float y, bool nightVision) {
  CFont* font = ControlCalls().MainFont();
  if (font == nullptr || font->Sprites == nullptr) return;
  const std::string text = HudRangeText(player->aimDistance);
  const CKeptSpriteColour kept(font->Sprites);
  font->SetColour(nightVision ? kNightYellow : kWhite);
  font->DrawString(text.c_str(), static_cast<int>(x), static_cast<int>(y), 0);
}

constexpr float kSwayMarkPixelsPerDegree = 20.0f;

// A sway mark's alpha: (1 - min(|shift|, 100) x 0.01) x 255.
int SwayMarkAlpha(float shift) {
  // A shift of 25 pixels gives 0.75 x 255, cut to 191. From 100 pixels on either side the result
  // is 0 and Quad draws nothing.
  return static_cast<int>((1.0f - std::min(std::fabs(shift), 100.0f) * 0.01f) * 255.0f);
}

void DrawScope(const CLocalPlayer* player, const ViewBox& v, bool nightVision, bool sniper) {
  const std::uint32_t now = Now();
  const float w = v.Width(), h = v.Height(), cx = v.CentreX(), cy = v.CentreY();
  if (!nightVision) Quad(v.left, v.top, w, h, 252, 169, 11, 64);
  if (!sniper) {
    const CHLOGrunt* s = player->Soldier;
    // A black cover fades out in a straight line after each shot: 89 ms after it the alpha is 191,
    // at 178 ms it is 127, and from 356 ms there is none. A lastFiredTime of 0 counts as no shot.
    if (s != nullptr && s->lastFiredTime != 0 && now - s->lastFiredTime < kShotCoverMs)
      Quad(v.left, v.top, w, h, 0, 0, 0,
           static_cast<int>((1.0f - static_cast<float>(now - s->lastFiredTime) / kShotCoverMs) * 255.0f));
  }
  DrawPosts(v, sniper ? 0.5f : 1.0f / 3.0f);
  if (!sniper) {
    // The thin cross lines fade in from the moment first person began: 1500 ms in, the alpha is
    // 127, and from 3000 ms on it stays at 255.
    const float fade =
        std::min(static_cast<float>(now - player->firstPersonStartTime) / static_cast<float>(kScopeFadeMs), 1.0f);
    const int alpha = static_cast<int>(fade * 255.0f);
    Quad(v.left, cy, w, 1.0f, 0, 0, 0, alpha);
    Quad(cx, v.top, 1.0f, h, 0, 0, 0, alpha);
    // The sway marks follow the sight's sway, 20 pixels a degree (across by
    // its yaw, down by its pitch), fading out over 100 pixels from the centre.
    const float shiftX = player->weaponSway.y * kSwayMarkPixelsPerDegree;
    const float shiftY = player->weaponSway.x * kSwayMarkPixelsPerDegree;
    Quad(cx + shiftX, cy, 7.0f, 3.0f, 255, 0, 0, SwayMarkAlpha(shiftX));
    Quad(cx, cy + shiftY, 3.0f, 7.0f, 255, 0, 0, SwayMarkAlpha(shiftY));
  }
  // The mask is drawn after the tint, shot cover, posts and sway marks and so lies over them. The
  // ring, range text and centre mark come later and lie over the mask, so this order has to be
  // kept.
  Sheet(kWhite);
  DrawMask(kScopeMask, v);
  // The sight's own marks, the sniper's inner ring among them, in the sight's
  // colour.
  const std::uint32_t sightColour = nightVision ? kNightYellow : kBlack;
  if (sniper) {
    Sheet(sightColour);
    HudSheet()->DrawStretched(kSniperRing, static_cast<int>(v.left + w / 4.0f), static_cast<int>(v.top + h / 4.0f),
                                      static_cast<int>(v.right - w / 4.0f), static_cast<int>(v.bottom - h / 4.0f));
  }
  DrawRangeReadout(player, cx + w / 8.0f, cy - 4.0f, nightVision);
  // Without the sniper ring the sheet still has the white set for the mask, so the sight's colour
  // has to be set here before the centre mark.
  Sheet(sightColour);
  DrawCentred(sniper ? kSniperCentre : kScopeCentre, cx, cy);
}

void DrawTracking(int index, int cell) {
  if (index < 0 || index >= kHudTrackers) return;
  HudTracker& t = g_HudTrackers[index];
  if (!t.active) return;
  const float dx = t.targetX - static_cast<float>(t.x), dy = t.targetY - static_cast<float>(t.y);
  const float d = std::sqrt(dx * dx + dy * dy);
  // The step grows with the distance, so the reticle slows down as it closes in. With 100 pixels
  // to go along one axis and a frame of 0.02 seconds, rate is 20 and the reticle moves 20 pixels;
  // a frame of 0.1 seconds or longer covers the whole way.
  const float rate = (g_GameClock != nullptr ? g_GameClock->GetFrameTime() : 0.0f) * d * 10.0f;
  auto toward = [rate](float from, float to) {
    // The last pixel is taken in one go. Otherwise a step of 0.2 from 100 towards 101 would be
    // rounded back to 100 and the reticle would never arrive.
    if (std::fabs(to - from) <= 1.0f) return to;
    return from + std::clamp(to - from, -rate, rate);
  };
  t.x = static_cast<int>(std::lround(toward(static_cast<float>(t.x), t.targetX)));
  t.y = static_cast<int>(std::lround(toward(static_cast<float>(t.y), t.targetY)));
  // The position is eased even when the point could not be projected; only the drawing is held
  // back.
  if (t.targetInFront) DrawCentred(cell, static_cast<float>(t.x), static_cast<float>(t.y));
}

// Whether the line from the muzzle of the soldier's weapon to the aim point
// is clear or meets `object` first (the soldier and his vehicle left out
// of the test).
bool MuzzleLineReaches(CHLOGrunt* soldier, CInventoryItem* item, const CVector3& aimPoint, const CHLO* object) {
  // With no environment there is nothing to block the line, so it counts as clear.
  if (g_Environment == nullptr) return true;
  const CVector3 muzzle = MuzzlePoint(item, soldier);
  CVector3 at{};
  WorldHit* hit = nullptr;
  int clear = 0;
  {
    // The inner block limits both exclusions to this one line test; they end before the hit is
    // looked at. On foot there is no vehicle, and null is passed in its place.
    const LeftOutOfLineChecks leftOut(soldier->Instance);
    const LeftOutOfLineChecks vehicleLeftOut(soldier->vehicle != nullptr ? soldier->vehicle->Instance : nullptr);
    clear = g_Environment->LineOfSight(soldier->Instance, muzzle, aimPoint, &at, &hit, kOnTargetLineMask, nullptr);
  }
  if (clear != 0) return true;
  return hit != nullptr && ObjectOfInstance(hit->Instance) == object;
}

void CheckOnTarget(CLocalPlayer* player, int index, CInventoryItem* item) {
  if (index < 0 || index >= kHudTrackers) return;
  HudTracker& t = g_HudTrackers[index];
  // The mask spreads the line test over frames. With 0x0F it runs when the low four bits of the
  // frame counter are 0, once in 16 frames; with 0x0A it runs when bits 1 and 3 are clear, so for
  // counts 0, 1, 4 and 5 of every 16. On the frames between, onTarget keeps its last answer.
  const std::uint32_t spread = MPIsNetworkGame() ? 0x0A : 0x0F;
  if (g_GameClock != nullptr && (g_GameClock->GetFrameCounter() & spread) != 0) return;
  // Cleared before the checks, so each early return below leaves the player off target. The caller
  // must have a soldier, because his side is read without a null test.
  t.onTarget = false;
  CHLO* o = ObjectById(player->aimedObjectId);
  if (o == nullptr || o->Side == player->Soldier->Side || o->Kind == HLO_DOOR || o->Kind == HLO_FEATURE) return;
  if (auto* unit = dynamic_cast<CUnit*>(o))
    if (unit->health <= 0.0f) return;
  if (o->Kind == HLO_BUILDING) return;
  t.onTarget = MuzzleLineReaches(player->Soldier, item, t.aimPoint, o);
}

void DrawReticle(CLocalPlayer* player, int index, const ViewBox& v, bool zoomed, bool nightVision,
                 CInventoryItem* item) {
  const std::uint32_t base = nightVision ? kNightYellow : kWhite;
  Sheet(base);
  // A null item asks for the plain reticle; DrawPlayerHud passes one for item type 10.
  if (item == nullptr) {
    if (zoomed) DrawCentred(kPlainReticle, v.CentreX(), v.CentreY());
    else DrawTracking(index, kPlainReticle);
    return;
  }
  const WeaponStats* weapon = item->WeaponRecord();
  // A gun without a weapon record is treated as word 1, which ReticleForWord answers with its
  // default cells.
  const ReticleCells cells = ReticleForWord(weapon != nullptr ? static_cast<int>(weapon->WeaponClass) : 1);
  // Runs before the branches because DrawPlayerHud reads onTarget afterwards to choose the object
  // it returns, also for tracking reticles and scopes, which do not turn red themselves.
  CheckOnTarget(player, index, item);
  if (!zoomed) {
    DrawTracking(index, cells.tracking);
    return;
  }
  if (cells.scope || cells.sniperScope) {
    DrawScope(player, v, nightVision, cells.sniperScope);
    return;
  }
  const bool onTarget = index >= 0 && index < kHudTrackers && g_HudTrackers[index].onTarget;
  if (onTarget) Sheet(0xFF000000u | kRed);
  DrawCentred(cells.centred, v.CentreX(), v.CentreY());
  if (cells.second >= 0) DrawCentred(cells.second, v.CentreX(), v.CentreY());
}

// A soldier or vehicle whose health is gone, a feature or building whose
// strength is: nothing left for the designator to mark.
bool ObjectIsDead(CHLO* o) {
  if (auto* unit = dynamic_cast<CUnit*>(o)) return unit->health <= 0.0f;
  if (const CHLOFeature* feature = AsFeature(o)) return feature->IsDestroyed();
  if (const CHLOBuilding* building = AsBuilding(o)) return building->IsDestroyed();
  // Objects of other kinds have no health or strength tested here and count as alive.
  return false;
}

void PlayInterface(int event) {
  if (g_SoundManager != nullptr && ControlCalls().InterfaceSounds() != nullptr)
    g_SoundManager->PlayEventSingle(ControlCalls().InterfaceSounds(), event);
}

void DrawDesignatorText(std::uint32_t textId, const ViewBox& v) {
  CFont* font = ControlCalls().MainFont();
  const char* text = CMenu::TextOf(textId);
  if (font == nullptr || font->Sprites == nullptr || text == nullptr) return;
  const CKeptSpriteColour kept(font->Sprites);
  font->SetColour(kWhite);
  // The text starts 50 pixels below the view's top on a screen 800 wide and 100 pixels below it at
  // 1600. The height of the rectangle stays at 40 whatever the width.
  const int top = static_cast<int>(v.top + 50.0f * (ScreenW() > 0 ? ScreenW() / 800.0f : 1.0f));
  const FontRect rect = {static_cast<int>(v.left), top, static_cast<int>(v.right), top + 40};
  font->DrawStringInRect(text, &rect, 1, 1, 1);
}

// The lock runs over many frames, with its state kept in the player. Each frame decides afresh
// whether the aimed object can be locked; one frame without it clears the start time and the
// confirmation, so the wait begins again.
void DrawDesignator(CLocalPlayer* player, const ViewBox& v, bool nightVision, std::uint32_t pulse) {
  bool locked = false;
  CHLO* o = ObjectById(player->aimedObjectId);
  if (o != nullptr && o->Side != player->Soldier->Side) {
    if (ControlCalls().MissionBound()) {
      // The first word tells the mission which object is aimed at; the second is its answer,
      // preset to 0. Only an answer of 1 locks, so an event nobody handles leaves the target
      // unlocked. With no mission bound, an object of another side locks at once.
      std::int32_t block[2] = {o->Id, 0};
      ControlCalls().MissionEvent(kDesignatorMissionEvent, block, 2);
      locked = block[1] == 1 && !ObjectIsDead(o);
    } else {
      locked = true;
    }
  }
  Sheet(kWhite);
  DrawMask(kScopeMask, v);
  DrawPosts(v, 1.0f / 3.0f);
  Sheet(nightVision ? kNightYellow : kWhite);
  const std::uint32_t now = Now();
  if (!locked) {
    player->lockStartTime = 0;
    player->lockConfirmed = 0;
    Sheet(kBlack);
    DrawCentred(kDesignatorCentre, v.CentreX(), v.CentreY());
    return;
  }
  if (player->lockStartTime == 0) {
    // A lockStartTime of 0 means no lock, so a start at clock time 0 is stored as 1. Setting the
    // last beep to the same moment puts the first beep a full period after the start.
    player->lockStartTime = now != 0 ? now : 1;
    player->lastLockBeep = player->lockStartTime;
  }
  const std::uint32_t elapsed = now - player->lockStartTime;
  if (elapsed < kDesignatorConfirmMs) {
    DrawDesignatorText(kTextDesignatorLocking, v);
    Sheet(pulse);
    DrawCentred(kDesignatorCentre, v.CentreX(), v.CentreY());
    if (now - player->lastLockBeep > DesignatorBeepPeriod(elapsed)) {
      player->lastLockBeep = now;
      PlayInterface(kDesignatorBeepSound);
    }
    return;
  }
  DrawDesignatorText(kTextDesignatorLocked, v);
  Sheet(0xFF000000u | kRed);
  DrawCentred(kDesignatorCentre, v.CentreX(), v.CentreY());
  // lockConfirmed lets the confirming sound play once for each lock, while the text and the red
  // centre are drawn every frame.
  if (player->lockConfirmed == 0) {
    player->lockConfirmed = 1;
    PlayInterface(kDesignatorConfirmSound);
  }
}

CHLO* FriendlyMarker(const CLocalPlayer* player, const ViewBox& v) {
  CHLO* o = ObjectById(player->aimedObjectId);
  // The kind is checked before the cast to CHLOGrunt further down, which relies on it. The range
  // limit is strict: a soldier at exactly 400 gets no marker.
  if (o == nullptr || o->Kind != HLO_GRUNT || player->aimDistance >= kFriendlyRange) return nullptr;
  // Soldiers of the local side pass without the hostility question; those of other sides pass only
  // when the two sides are not hostile.
  if (o->Side != g_HLOLocalSide && SidesHostile(g_HLOLocalSide, o->Side)) return nullptr;
  if (static_cast<CHLOGrunt*>(o)->health <= 0.0f) return nullptr;
  Sheet(kWhite);
  DrawCentred(kFriendlyMarker, v.CentreX(), v.CentreY());
  return o;
}

void DrawCameraDial(const CLocalPlayer* player, const ViewBox& v, bool nightVision) {
  Sheet(0xFF000000u | kRed);
  CVector3 rotation{};
  if (player->Soldier != nullptr) player->Soldier->GetRotation(rotation);
  // The dial turns against the soldier's yaw, with half a turn added: a yaw of 90 is drawn at
  // -270.
  HudSheet()->DrawRotated(kCameraDial, static_cast<int>(v.CentreX()), static_cast<int>(v.CentreY()),
                                  -(rotation.y + 180.0f));
  Sheet(kWhite);
  DrawRangeReadout(player, v.CentreX() + v.Width() / 16.0f, v.CentreY() - 4.0f, nightVision);
}

// The script's markers over their objects in this player's view, in the
// friendly marker's cell at the HUD's scale.
void DrawScriptMarkers(int index) {
  if (index < 0 || index >= kHudTrackers) return;
  CSpriteRender* s = HudSheet();
  const float k = g_HudScriptWords.scale;
  const int cell = kFriendlyMarker;
  s->SetScale(100.0f * k);
  Sheet(kWhite);
  for (const HudMarkerPoint& p : g_markerPoints[index]) {
    if (!p.shown) continue;
    // The offset is scaled along with the sprite so that its middle stays on the point: a cell 32
    // wide with hot spot 0 is moved left by 16 at scale 1 and by 32 at scale 2.
    const float dx = (static_cast<float>(s->GetWidth(cell)) / 2.0f + static_cast<float>(s->GetHotX(cell))) * k;
    const float dy = (static_cast<float>(s->GetHeight(cell)) / 2.0f + static_cast<float>(s->GetHotY(cell))) * k;
    s->Draw(cell, static_cast<int>(p.x - dx), static_cast<int>(p.y - dy));
  }
  // The sheet is shared with the reticles drawn next, so the scale has to go back to 100 here.
  s->SetScale(100.0f);
}

// Whether the camera shown in the player's view chases an object (outside
// the first-person view the HUD is drawn only over such a view).
bool ViewCameraChases(const CLocalPlayer* player) {
  const CPlayerCamera* controller = player->camera;
  // A player without a camera controller falls back on the global movie camera, with his hudSlot
  // as the view number.
  const CMovieCamera* cameras = controller != nullptr ? controller->GetManager() : g_MovieCamera;
  if (cameras == nullptr) return false;
  const int view = controller != nullptr ? controller->GetViewIndex() : player->hudSlot;
  const MovieCameraRecord* shown = cameras->GetCameraRecord(cameras->GetViewportCamera(view));
  return shown != nullptr && shown->Kind == CAMCHASEOBJ;
}

void DrawViewfinder() {
  const HudViewfinder& f = g_HudViewfinder;
  const float W = static_cast<float>(ScreenW()), H = static_cast<float>(ScreenH());
  auto line = [&](float x0, float y0, float x1, float y1) {
    DrawLine2D(static_cast<int>(x0 * W), static_cast<int>(y0 * H), static_cast<int>(x1 * W), static_cast<int>(y1 * H),
               f.red, f.green, f.blue, f.alpha);
  };
  const float in = 0.15f, len = 0.12f, arm = 0.05f;
  for (int corner = 0; corner < 4; ++corner) {
    // Positions are fractions of the screen. Bit 0 of corner picks left or right and the upper
    // half of the range picks the bottom; the signs point both arms inwards. Corner 3 starts at
    // 0.85, 0.85 and runs to 0.73 across and to 0.73 down.
    const float x = corner % 2 == 0 ? in : 1.0f - in, y = corner < 2 ? in : 1.0f - in;
    const float sx = corner % 2 == 0 ? 1.0f : -1.0f, sy = corner < 2 ? 1.0f : -1.0f;
    line(x, y, x + sx * len, y);
    line(x, y, x, y + sy * len);
  }
  const float crosses[6][2] = {{0.3f, 0.3f}, {0.7f, 0.3f}, {0.3f, 0.7f}, {0.7f, 0.7f}, {0.5f, 0.3f}, {0.5f, 0.7f}};
  for (const auto& c : crosses) {
    line(c[0] - arm, c[1], c[0] + arm, c[1]);
    line(c[0], c[1] - arm, c[0], c[1] + arm);
  }
}

}  // namespace

// Puts the reticles back in the middle of the screen but leaves active alone, so a tracker in use
// eases out from the centre again.
void ResetHudTracking() {
  for (HudTracker& t : g_HudTrackers) {
    t.x = ScreenW() / 2;
    t.y = ScreenH() / 2;
  }
}

void ClearHudTracking() {
  // Positions are kept; a tracker stays undrawn until SetHudAimPoint makes it active again.
  for (HudTracker& t : g_HudTrackers) t.active = false;
}

void SetHudAimPoint(int player, const CVector3& point) {
  if (player < 0 || player >= kHudTrackers) return;
  g_HudTrackers[player].active = true;
  g_HudTrackers[player].aimPoint = point;
}

namespace {
// While this is set DrawPlayerHud returns before its timed sprites, so their remaining time does
// not run down either.
bool g_hudHidden = false;
}  // namespace

void SetPlayerHudHidden(bool hidden) { g_hudHidden = hidden; }
bool PlayerHudHidden() { return g_hudHidden; }

bool ShowHudTimedSprite(int sprite, float seconds, float left, float right, float top, float bottom) {
  for (HudTimedSprite& s : g_HudTimedSprites) {
    // A sprite of -1 marks a free slot, and the first one found is used. The fractions become
    // pixels at this moment, from the current screen size: a left of 0.25 on 800 pixels is stored
    // as 200. The arguments come as left, right, top, bottom, but the record takes left, top,
    // right, bottom.
    if (s.sprite != -1) continue;
    const float w = static_cast<float>(ScreenW()), h = static_cast<float>(ScreenH());
    s = HudTimedSprite{sprite, seconds, static_cast<int>(w * left), static_cast<int>(h * top),
                       static_cast<int>(w * right), static_cast<int>(h * bottom)};
    return true;
  }
  return false;
}

void ClearHudTimedSprites() {
  for (HudTimedSprite& s : g_HudTimedSprites) s = HudTimedSprite{};
}

void SetHudViewfinder(int on) { g_HudViewfinder.on = on != 0; }

std::uint32_t HudPulseColour(std::uint32_t nowMs) {
  // One sine wave every 750 ms drives the red channel alone, at full alpha: the level is 127 at 0
  // ms, close to 255 near 188 ms and close to 0 near 562 ms. The cap keeps it from spilling into
  // the alpha bits.
  const float t = static_cast<float>(nowMs % 750);
  const auto level = static_cast<std::uint32_t>((std::sin(t * (1.0f / 750.0f) * 2.0f * kPi) + 1.0f) * 0.5f * 255.0f);
  return 0xFF000000u | (std::min(level, 255u) << 16);
}

std::string HudRangeText(float range) {
  // Written as a negated less-than so that NaN gets the placeholder as well as ranges at or over
  // the limit. Other ranges are divided by 100 for the text: 1234 reads 12.34m.
  if (!(range < kHudRangeLimit)) return "XXX.XXm";
  char text[32];
  std::snprintf(text, sizeof text, "%.2fm", range * 0.01);
  return text;
}

std::uint32_t DesignatorBeepPeriod(std::uint32_t elapsedMs) {
  // The two rules meet at 2000 ms, where 1000 / 2 is also 500. After that the beeps quicken as the
  // lock goes on: at 4000 ms the period is 250.
  if (elapsedMs < 2000) return 500;
  return static_cast<std::uint32_t>(1000.0f / (static_cast<float>(elapsedMs) / 1000.0f));
}

ReticleCells ReticleForWord(int word) {
  ReticleCells c;
  // Words 2 and 5 ask for a scope in place of a centred cell; word 10 draws two cells, one over
  // the other. Word 1 and unlisted words share the default.
  switch (word) {
    case 0: c.centred = 86; c.tracking = 2; break;
    case 2: c.scope = true; c.tracking = 5; break;
    case 3: c.centred = 93; c.tracking = 3; break;
    case 4: c.centred = 92; c.tracking = 2; break;
    case 5: c.sniperScope = true; c.tracking = 1; break;
    case 10: c.centred = 89; c.second = 94; c.tracking = 4; break;
    default: c.centred = 96; c.tracking = 2; break;
  }
  return c;
}

bool HudMarkerScreenPoint(int player, int marker, float* x, float* y) {
  // Reports what the last PrepareHudView found. On false, x and y are left untouched.
  if (player < 0 || player >= kHudTrackers || marker < 0 || marker >= kHudMarkers) return false;
  const HudMarkerPoint& p = g_markerPoints[player][marker];
  if (!p.shown) return false;
  *x = p.x;
  *y = p.y;
  return true;
}

void PrepareHudView(CLocalPlayer* player) {
  const int index = PlayerIndex(player);
  if (index < 0 || index >= kHudTrackers) return;
  for (int m = 0; m < kHudMarkers; ++m) {
    HudMarkerPoint& p = g_markerPoints[index][m];
    const HudMarker& marker = g_HudScriptWords.markers[m];
    const CHLO* o = ObjectById(marker.objectId);
    // Hidden first, so a marker whose object is gone or inactive does not stay at its old point.
    p.shown = false;
    if (o == nullptr || (o->Flags & HLOF_ACTIVE) == 0) continue;
    const CVector3 at = o->GetPosition();
    p.shown = WorldToScreen(CVector3{at.x + marker.offset.x, at.y + marker.offset.y, at.z + marker.offset.z}, &p.x,
                            &p.y) != 0;
  }
  HudTracker& t = g_HudTrackers[index];
  if (!t.active) return;
  float x = 0.0f, y = 0.0f;
  t.targetInFront = WorldToScreen(t.aimPoint, &x, &y) != 0;
  t.targetX = x;
  t.targetY = y;
}

CHLO* DrawPlayerHud(CLocalPlayer* player) {
  // Both sheets are checked here because the drawing helpers use them without a null test of their
  // own.
  if (player == nullptr || ControlCalls().InterfaceSprites() == nullptr || HudSheet() == nullptr || g_Render == nullptr ||
      g_hudHidden)
    return nullptr;
  if (MPIsNetworkGame() && !MPIsRoundStarted()) return nullptr;
  const std::uint32_t pulse = HudPulseColour(Now());
  const int blend = g_Render->GetBlendMode();
  // The script's timed sprites come from the interface sheet (the one the
  // script loads its sprites into), everything else from the HUD's own.
  CSpriteRender* sheet = ControlCalls().InterfaceSprites();
  CSpriteRender* hud = HudSheet();
  // Both sheets are shared with other drawing, so their two colours are read here and put back at
  // the end, as the blend mode is. A return added between the two would have to restore them too.
  const std::uint32_t colour = sheet->Colour, drawColour = sheet->DrawColour;
  const std::uint32_t hudColour = hud->Colour, hudDrawColour = hud->DrawColour;
  sheet->SetColour(kWhite, 0);
  Sheet(kWhite);
  CHLO* target = nullptr;

  // The screen-wide extras once a frame, with the first player's HUD (each
  // further view would run the timed sprites' time down again).
  if (PlayerIndex(player) <= 0) {
    const float dt = g_GameClock != nullptr ? g_GameClock->GetFrameTime() : 0.0f;
    for (HudTimedSprite& s : g_HudTimedSprites) {
      if (s.sprite == -1) continue;
      // The time is taken off before drawing. A sprite with 0.05 seconds left and frames of 0.02
      // is drawn twice, then its slot is freed.
      s.remaining -= dt;
      if (s.remaining >= 0.0f) sheet->DrawStretched(s.sprite, s.left, s.top, s.right, s.bottom);
      else s = HudTimedSprite{};
    }
    if (g_HudViewfinder.on) DrawViewfinder();
  }
  // The rest is the player's own and stays inside his view: a split view's
  // rectangle is widened to the screen and would reach into the other view.
  D3DVIEWPORT8* const screen = g_Render->GetViewport();
  D3DVIEWPORT8* const own = g_Render->GetViewportRecord(static_cast<DWORD>(player->hudSlot));
  // The answer is kept so that the viewport is put back at the end exactly when it was changed
  // here.
  const bool clipped = screen != nullptr && own != nullptr && own->Width > 0 && own->Height > 0;
  if (clipped) g_Render->SetViewport(own);
  DrawScriptMarkers(PlayerIndex(player));
  Sheet(kWhite);

  CPlayerCamera* camera = player->camera;
  // Without a camera the mode is 1, neither first person nor fixed, so the HUD then depends on
  // whether the view's camera chases an object.
  const int mode = camera != nullptr ? camera->GetMode() : 1;
  CHLOGrunt* soldier = player->Soldier;
  if (soldier != nullptr && soldier->Kind == HLO_GRUNT && mode != kCameraFixed &&
      (mode == kCameraFirstPerson || ViewCameraChases(player))) {
    const int index = PlayerIndex(player);
    // The clamp keeps hudSlot inside the toggle array.
    const bool nightVision = g_HudToggles[std::clamp(player->hudSlot, 0, kLocalViews - 1)].On != 0;
    const bool zoomed = mode == kCameraFirstPerson;
    const ViewBox v = PlayerView(player);
    // The dial takes the place of whatever the item in hand would draw, and the returned target
    // stays null.
    if (player->cameraHold != 0) {
      DrawCameraDial(player, v, nightVision);
    } else if (CInventoryItem* item = soldier->itemInHand) {
      if (item->IsGun()) {
        DrawReticle(player, index, v, zoomed, nightVision, item);
        if (index >= 0 && index < kHudTrackers && g_HudTrackers[index].onTarget)
          target = ObjectById(player->aimedObjectId);
      } else {
        // Of the items that are not guns, only type 8 can set the returned target, and only
        // outside a network game. The other listed types draw in first person alone.
        switch (item->ItemType()) {
          case 16:
          case 17:
            if (zoomed) DrawMask(kBinocularMask, v);
            break;
          case 8:
            if (!MPIsNetworkGame()) target = FriendlyMarker(player, v);
            break;
          case 18:
            if (zoomed) DrawDesignator(player, v, nightVision, pulse);
            break;
          case 10:
            if (zoomed) DrawReticle(player, index, v, true, nightVision, nullptr);
            break;
          default: break;
        }
      }
    }
  }
  if (clipped) g_Render->SetViewport(screen);
  sheet->Colour = colour;
  sheet->DrawColour = drawColour;
  hud->Colour = hudColour;
  hud->DrawColour = hudDrawColour;
  hud->SetScale(100.0f);
  g_Render->SetBlendMode(blend);
  return target;
}
