// The screen effects of one view (and one object for the whole screen):
// full-view overlays drawn after the world.  A two-state fade transition
// (500 ms each way, level 0..0.125, raised by a ramp), the timed message bar,
// a coloured flash, two colour fades, a flat night-vision wash, static
// noise, the cinematic bars, a second message line, the night-vision look
// and the split-view separators.  The transition and the fades run on the
// interface (real) clock, the flash and the messages on the game clock.
// The game makes one object for the screen (g_Screen2D) and one per view
// (g_ViewScreens2D), resets them at each level load and runs their update
// and draw each frame.  Main thread only.
#pragma once

#include <cstdint>

#include "menus/effects/hud_message.h"
#include "world/views/hud_toggle.h"
#include "menus/effects/lens_flare.h"
#include "menus/effects/particle_ring.h"
#include "menus/effects/screen_flash.h"

class CTexture;
class CTextureManager;

// A view's rectangle in pixels.
struct ScreenViewRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A colour fade (from or to a colour) or the second fade.
struct ScreenColourFade {
  bool On = false;
  int Direction = 0;  // 1: the colour fades away (in); 0: the picture fades to it
  std::uint32_t Start = 0;
  std::uint32_t Duration = 0;
  std::uint8_t Red = 0, Green = 0, Blue = 0;
};

class CScreen2D {
 public:
  enum TransitionState : int { TRANSITION_OFF = 0, TRANSITION_RISING = 1, TRANSITION_ON = 2, TRANSITION_FALLING = 3 };
  static constexpr std::uint32_t kTransitionMs = 500;
  // The transition's level when on.
  static constexpr float kTransitionTop = 0.125f;
  static constexpr std::uint32_t kSecondMessageMs = 2000;
  using Clock = std::uint32_t (*)();  // milliseconds

  CScreen2D();

  // The level's start state: message, transition, flash, fades, tint, the
  // night-vision toggle and the second message cleared (the texture slot,
  // the clocks and the bar height stay); the lens flare dark.
  void Reset();

  // --- The fade transition -------------------------------------------------------
  // Reverses the transition: off starts rising, on starts falling, and a
  // rising or falling one turns back from where it stands.
  void ToggleTransition();
  // 1: towards on (starts from off, turns a falling one back); 0: towards
  // off (starts from on, turns a rising one back).  Other states are left.
  void SetTransition(int on);
  int GetTransitionState() const { return state_; }
  // How far the transition stands towards on: 0 off .. 1 on.
  float GetTransitionLevel() const;
  // The transition's level (0..0.125), raised to the ramp when that is larger.
  float GetFadeLevel() const { return level_; }
  // The ramp: a value that grows by frame time x rate, held within 0..0.5.
  void SetRamp(float value, float rate);
  float GetRampValue() const { return rampValue_; }

  // The frame's step: the message's end, the transition's state and level,
  // the ramp.  The lens flare is not stepped here: it is the view's own.
  void Update();
  // The lens flare's step of one frame time, run once a frame right after
  // this view's world is drawn, while the view's camera is current: the sun
  // is looked for from that camera alone.
  void UpdateFlare();
  // The mote ring's step of one frame time, run with the flare's (this
  // view's camera current): they fade while the active movie camera hides
  // them, drift about the camera and are placed on the screen.
  void UpdateParticles();
  // Draws this object's effects over `view` (the whole screen when null).
  void Draw(const ScreenViewRect* view = nullptr);

  // --- Effects the game and the scripts start ------------------------------------------
  CHudMessage Message;
  CScreenFlash Flash;
  // The sun's lens flare (enabled for the players' views); updated by
  // UpdateFlare with the view's camera current, drawn first over the world.
  CLensFlare Flare;
  // The dust motes drifting about the view's camera, stepped by
  // UpdateParticles; drawn with the flare (in the night-vision green while
  // the view's goggles are on) once they are given a sprite, which the
  // game does not give them: by default they are stepped but not shown.
  CParticleRing Particles;
  // From the colour (the colour fades away) over `ms`.
  void FadeFromColour(std::uint32_t ms, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  // To the colour over `ms`; (0, 255, 255) fades to black.
  void FadeToColour(std::uint32_t ms, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  void SecondFade(std::uint32_t ms, int direction, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  const ScreenColourFade& GetColourFade() const { return fade_; }
  const ScreenColourFade& GetSecondFade() const { return secondFade_; }
  // A flat (96, 96, 0) additive wash while set.
  void SetTint(int on) { tint_ = on != 0; }
  // Static noise over the view (while night vision is off).
  void SetStatic(int on) { static_ = on; }
  int GetStatic() const { return static_; }
  // The cinematic bars' height as a fraction of the screen height (0 none).
  void SetBarHeight(float fraction) { barFraction_ = fraction; }
  float GetBarHeight() const { return barFraction_; }
  // A line shown for 2000 ms from now.
  void ShowSecondMessage(const char* text);
  bool SecondMessageShown() const { return secondMessageOn_; }
  // The view's night-vision indicator (one of g_HudToggles).
  CHudToggle& Toggle() { return *toggle_; }
  const CHudToggle& Toggle() const { return *toggle_; }
  void UseToggle(CHudToggle* toggle) { toggle_ = toggle != nullptr ? toggle : &ownToggle_; }
  // Draws the night-vision look over `view` (the overlay step, while the
  // view's night-vision word is on).
  void DrawNightVision(const ScreenViewRect& view, bool fullScreenView);

  // Fetches the texture "Noise" from the library (adding a reference) into
  // the texture slot; nothing without a library.
  void ReloadNoiseTexture(CTextureManager* textures);
  CTexture* GetNoiseTexture() const { return noise_; }

  // The interface clock (transition, fades) and the game clock (flash,
  // messages); without one set, the program's real and game clocks, which
  // the game keeps.
  void SetClock(Clock clock) { clock_ = clock; }
  // Test seam.
  void SetGameClock(Clock clock) { gameClock_ = clock; }
  std::uint32_t Now() const;
  std::uint32_t GameNow() const;
  // The frame time in seconds (the game clock's; 0 without one).
  void SetFrameTimeSource(float (*source)()) { frameTime_ = source; }
  // The set-up word the game gives each overlay when it makes it (33).
  void SetUp(std::uint32_t word) { setUp_ = word; }
  std::uint32_t GetSetUp() const { return setUp_; }

  // The hide word of the whole-screen object: while set the soldier cards
  // and the radar are not drawn.
  std::int32_t HideOverlays = 0;

 private:
  void DrawFlash(const ScreenViewRect& view);
  void DrawColourFade(const ScreenViewRect& view);
  void DrawSecondFade(const ScreenViewRect& view);
  void DrawStatic(const ScreenViewRect& view, std::uint32_t colour);
  void DrawBars();
  // The frame time in seconds (the game clock's; 0 without one).
  float FrameSeconds() const;

  int state_ = TRANSITION_OFF;
  std::uint32_t start_ = 0;
  float level_ = 0.0f;
  float rampValue_ = 0.0f, rampRate_ = 0.0f;
  ScreenColourFade fade_, secondFade_;
  bool tint_ = false;
  int static_ = 0;
  float barFraction_ = 0.0f;
  bool secondMessageOn_ = false;
  std::uint32_t secondMessageStart_ = 0;
  char secondMessage_[256] = {};
  CHudToggle ownToggle_;
  CHudToggle* toggle_ = &ownToggle_;
  CTexture* noise_ = nullptr;
  Clock clock_ = nullptr;
  Clock gameClock_ = nullptr;
  float (*frameTime_)() = nullptr;
  std::uint32_t setUp_ = 0;
};

// Number of per-view overlay objects.
constexpr int kScreen2DViews = 4;
// The overlay object and the per-view objects; null until the game makes them.
extern CScreen2D* g_Screen2D;
extern CScreen2D* g_ViewScreens2D[kScreen2DViews];

// The grey band between split views: layout 0 vertical at w/2 - 1 over the
// full height, 1 horizontal at h/2 - 1 over the full width, 2 vertical over
// the upper half, 3 horizontal over the right half, 4 vertical over the
// lower half, 5 horizontal over the left half; 2 pixels wide.  Other
// layouts draw nothing.
void DrawSplitSeparator(int layout, int width, int height);
// The rectangle DrawSplitSeparator fills (false for an unknown layout).
bool SplitSeparatorRect(int layout, int width, int height, int* x, int* y, int* w, int* h);
