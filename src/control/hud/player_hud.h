// The aiming overlay of each local player's view, drawn after the world:
// the reticle that suits the item in hand (a tracking reticle gliding
// towards the aim point unless zoomed), the scope and binocular views with
// the range read-out, the designator with its lock-on timer and beeps, the
// friendly-soldier marker and the camera dial; before them, screen-wide, up
// to two timed sprites of the mission script and the viewfinder frame.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "render/geometry/vector3.h"

class CHLO;
class CLocalPlayer;

inline constexpr int kHudTrackers = 4;
inline constexpr int kHudTimedSprites = 2;
// The range beyond which the read-out shows "XXX.XXm" (hundredths of a metre).
inline constexpr float kHudRangeLimit = 99900.0f;
// The mission event asked before a designator locks on, and its sounds.
inline constexpr std::uint32_t kDesignatorMissionEvent = 67;
inline constexpr int kDesignatorBeepSound = 2391;
inline constexpr int kDesignatorConfirmSound = 1988;
inline constexpr std::uint32_t kDesignatorConfirmMs = 5001;
// The designator's texts (lock running, lock confirmed).
inline constexpr std::uint32_t kTextDesignatorLocking = 0x9BB0D53E;
inline constexpr std::uint32_t kTextDesignatorLocked = 0x401E9EBB;

// One player's tracking reticle: active while the soldier aims this frame.
struct HudTracker {
  bool active = false;
  CVector3 aimPoint{};
  int x = 0, y = 0;  // where the reticle stands now (pixels)
  bool onTarget = false;
  // Set by the view's preparation: the aim point projected through the
  // player's camera, and whether it lies in front of it.
  float targetX = 0.0f, targetY = 0.0f;
  bool targetInFront = false;
};

struct HudTimedSprite {
  int sprite = -1;  // -1: free
  float remaining = 0.0f;  // seconds
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct HudViewfinder {
  bool on = false;
  std::uint8_t red = 0xB2, green = 0xB2, blue = 0xB2, alpha = 0xB2;
};

extern HudTracker g_HudTrackers[kHudTrackers];
extern HudTimedSprite g_HudTimedSprites[kHudTimedSprites];
extern HudViewfinder g_HudViewfinder;

// The tracking positions back to the screen centre (level start, attach).
void ResetHudTracking();
// Every tracker's active word cleared (after the frame's HUD is drawn).
void ClearHudTracking();
// Player p aims at `point` this frame.
void SetHudAimPoint(int player, const CVector3& point);
// Shows a sprite stretched over the rectangle (fractions of the screen)
// for `seconds`; false, nothing shown, when both slots are busy.
bool ShowHudTimedSprite(int sprite, float seconds, float left, float right, float top, float bottom);
void ClearHudTimedSprites();
void SetHudViewfinder(int on);
// The players' HUD hidden (the end of a won mission hides it; the
// developer key "Toggle Interface" shows it again): DrawPlayerHud then draws
// nothing.  Shown again for each new level.
void SetPlayerHudHidden(bool hidden);
bool PlayerHudHidden();

// The pulse colour at `nowMs`: an opaque red whose level follows
// (sin(2 pi t / 750) + 1) / 2 over each 750 ms.
std::uint32_t HudPulseColour(std::uint32_t nowMs);
// "%.2fm" of range x 0.01, or "XXX.XXm" from 99900 on.
std::string HudRangeText(float range);
// The designator's beep period after `elapsedMs` of lock: 500 ms for the
// first two seconds, then 1000 / elapsed seconds.
std::uint32_t DesignatorBeepPeriod(std::uint32_t elapsedMs);
// The reticle sprites of a gun by its reticle word (the weapon class):
// centred (zoomed; -1 for the two scopes, a second cell for word 10) and
// tracking (not zoomed).
struct ReticleCells {
  int centred = 96, second = -1, tracking = 2;
  bool scope = false, sniperScope = false;
};
ReticleCells ReticleForWord(int word);

// In each view's draw, while that view's camera is current: projects the
// player's aim point for its tracking reticle.
void PrepareHudView(CLocalPlayer* player);
// The player's HUD (once a frame per local player, over the full screen);
// answers the object the reticle looked at (or null).
CHLO* DrawPlayerHud(CLocalPlayer* player);
