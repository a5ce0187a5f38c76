/*
 * Paints and times one view's overlays. Starting an effect stores a time stamp, and its progress
 * is worked out from the clock when it is needed, by unsigned subtraction. Update moves the
 * transition and the ramp and leaves the larger of the two in level_, which Draw then uses for the
 * dimming, so Update belongs before Draw in a frame. Draw also switches off the colour fades and
 * the second message once their time is over. The flare, the particles and the night-vision look
 * have entry points of their own.
 */
#include "menus/screen_2d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/maths/fast_trig.h"
#include "foundation/time/timer.h"
#include "render/2d/draw_quad_2d.h"
#include "menus/screens/screen_size.h"
#include "render/geometry/camera.h"
#include "render/textures/texture_manager.h"
#include "world/cameras/movie_camera.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/sky/sky.h"

CScreen2D* g_Screen2D = nullptr;
CScreen2D* g_ViewScreens2D[kScreen2DViews] = {};

namespace {

constexpr float kPi = 3.14159265358979f;
// The inverse of kTransitionMs (1 / 500); change the two together, or the level will jump when the
// state settles.
constexpr float kTransitionRate = 0.002f;  // of the way per ms
constexpr float kRampTop = 0.5f;
constexpr int kNoiseCell = 128;

ScreenViewRect FullScreen() {
  ScreenViewRect r;
  r.width = ScreenWidth();
  r.height = ScreenHeight();
  return r;
}

}  // namespace

// Message and Flash get this object while the members declared after them, the clocks and the
// toggle among them, are still uninitialised. Their constructors may keep the pointer but must not
// read through it.
CScreen2D::CScreen2D() : Message(this), Flash(this) {}

std::uint32_t CScreen2D::Now() const {
  if (clock_ != nullptr) return clock_();
  return g_RealClock != nullptr ? g_RealClock->GetGameTime() : 0;
}

std::uint32_t CScreen2D::GameNow() const {
  if (gameClock_ != nullptr) return gameClock_();
  return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0;
}

void CScreen2D::Reset() {
  Message.Clear();
  state_ = TRANSITION_OFF;
  start_ = 0;
  level_ = 0.0f;
  Flash.Clear();
  fade_ = ScreenColourFade{};
  secondFade_ = ScreenColourFade{};
  tint_ = false;
  // Writes through the pointer, so a toggle handed in by UseToggle is cleared for its other
  // readers too.
  toggle_->On = 0;
  secondMessageOn_ = false;
  Flare.Reset();
  Particles.Reset();
}

void CScreen2D::ToggleTransition() {
  const std::uint32_t now = Now();
  switch (state_) {
    case TRANSITION_OFF:
      state_ = TRANSITION_RISING;
      start_ = now;
      break;
    case TRANSITION_ON:
      state_ = TRANSITION_FALLING;
      start_ = now;
      break;
    case TRANSITION_RISING:
    case TRANSITION_FALLING: {
      // Turned back from where it stands: the new start is 2 x now - 500 -
      // the old start, clamped so that a finished half goes back whole.
      const std::uint32_t elapsed = std::min(now - start_, kTransitionMs);
      state_ = state_ == TRANSITION_RISING ? TRANSITION_FALLING : TRANSITION_RISING;
      // Example: rising since 800 and reversed at 1000, elapsed is 200 and the level 0.4. The new
      // start is 1000 - 300 = 700, so the falling half counts as 300 ms old and its level is 1 -
      // 0.6 = 0.4 again: no jump.
      start_ = now - (kTransitionMs - elapsed);
      break;
    }
    default: break;
  }
}

// Repeating a request is harmless: a transition already on or heading there is not toggled again.
// Values other than 0 and 1 do nothing.
void CScreen2D::SetTransition(int on) {
  if (on == 1) {
    if (state_ == TRANSITION_OFF || state_ == TRANSITION_FALLING) ToggleTransition();
  } else if (on == 0) {
    if (state_ == TRANSITION_ON || state_ == TRANSITION_RISING) ToggleTransition();
  }
}

float CScreen2D::GetTransitionLevel() const {
  const float f = std::min(static_cast<float>(Now() - start_) * kTransitionRate, 1.0f);
  switch (state_) {
    case TRANSITION_RISING: return f;
    case TRANSITION_ON: return 1.0f;
    case TRANSITION_FALLING: return 1.0f - f;
    default: return 0.0f;
  }
}

void CScreen2D::SetRamp(float value, float rate) {
  rampValue_ = std::clamp(value, 0.0f, kRampTop);
  rampRate_ = rate;
}

void CScreen2D::Update() {
  Message.Update();
  const std::uint32_t elapsed = Now() - start_;
  // The state settles before the level is read, so the frame that reaches 500 ms already gets the
  // exact end value.
  if ((state_ == TRANSITION_RISING || state_ == TRANSITION_FALLING) && elapsed >= kTransitionMs)
    state_ = state_ == TRANSITION_RISING ? TRANSITION_ON : TRANSITION_OFF;
  level_ = GetTransitionLevel() * kTransitionTop;
  // The rate is per second and may be negative. Reaching either end also clears it, so the ramp
  // rests there until the next SetRamp.
  rampValue_ += FrameSeconds() * rampRate_;
  if (rampValue_ <= 0.0f) {
    rampValue_ = 0.0f;
    rampRate_ = 0.0f;
  } else if (rampValue_ > kRampTop) {
    rampValue_ = kRampTop;
    rampRate_ = 0.0f;
  }
  // The larger one wins, they are not added: a ramp of 0.3 hides a full transition of 0.125.
  if (rampValue_ > level_) level_ = rampValue_;
}

float CScreen2D::FrameSeconds() const {
  if (frameTime_ != nullptr) return frameTime_();
  return g_GameClock != nullptr ? g_GameClock->GetFrameTime() : 0.0f;
}

void CScreen2D::UpdateFlare() { Flare.Update(FrameSeconds()); }

void CScreen2D::UpdateParticles() {
  // Without a current camera the motes are not stepped at all.
  if (const CCamera* camera = CCamera::GetCurrentCamera())
    Particles.Update(FrameSeconds(), CParticleRing::ActiveCameraHides(g_MovieCamera), *camera);
}

void CScreen2D::FadeFromColour(std::uint32_t ms, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  fade_ = ScreenColourFade{true, 1, Now(), ms, red, green, blue};
}

void CScreen2D::FadeToColour(std::uint32_t ms, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  if (red == 0 && green == 255 && blue == 255) green = blue = 0;
  fade_ = ScreenColourFade{true, 0, Now(), ms, red, green, blue};
}

void CScreen2D::SecondFade(std::uint32_t ms, int direction, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // A second fade of no duration is over at once.
  secondFade_ = ScreenColourFade{ms != 0, direction, Now(), ms, red, green, blue};
}

void CScreen2D::ShowSecondMessage(const char* text) {
  std::strncpy(secondMessage_, text != nullptr ? text : "", sizeof secondMessage_ - 1);
  // strncpy writes no terminator when the text fills the space, so the last byte is set here;
  // longer texts are cut to 255 characters.
  secondMessage_[sizeof secondMessage_ - 1] = '\0';
  secondMessageOn_ = true;
  secondMessageStart_ = GameNow();
}

void CScreen2D::ReloadNoiseTexture(CTextureManager* textures) {
  if (textures == nullptr) return;
  noise_ = textures->GetTexture("Noise", 0);
}

void CScreen2D::DrawFlash(const ScreenViewRect& v) {
  const float s = Flash.Strength();
  if (s <= 0.0f) return;
  // The strength scales the colour as well as the alpha: a red of 200 at 0.5 is drawn as 100 with
  // alpha 127. The byte casts hold only while the strength is at most 1.
  DrawQuad2D(v.x, v.y, v.width, v.height, static_cast<std::uint8_t>(Flash.Red * s),
             static_cast<std::uint8_t>(Flash.Green * s), static_cast<std::uint8_t>(Flash.Blue * s),
             static_cast<std::uint8_t>(255.0f * s), 1, 1);
}

void CScreen2D::DrawColourFade(const ScreenViewRect& v) {
  if (!fade_.On) return;
  const float t =
      fade_.Duration == 0 ? 1.0f : std::min(static_cast<float>(Now() - fade_.Start) / fade_.Duration, 1.0f);
  const float u = fade_.Direction == 1 ? t : 1.0f - t;
  // A quarter cosine gives the cover: u = 0 is solid, 0.5 about 180 of 255, 1 clear. Direction 0
  // runs u backwards, so the colour builds up.
  const int alpha = static_cast<int>(FastCos(u * kPi / 2.0f) * 255.0f);
  if (alpha > 0)
    DrawQuad2D(v.x, v.y, v.width, v.height, fade_.Red, fade_.Green, fade_.Blue,
               static_cast<std::uint8_t>(std::min(alpha, 255)), 1, 0);
  // Only a fade from the colour ends itself. A fade to the colour stays on and keeps the view
  // covered until another fade or Reset replaces it.
  if (fade_.Direction == 1 && t >= 1.0f) fade_.On = false;
}

void CScreen2D::DrawSecondFade(const ScreenViewRect& v) {
  if (!secondFade_.On) return;
  const std::uint32_t elapsed = Now() - secondFade_.Start;
  // Lasts half as long again as its duration: a 1000 ms fade to a colour is solid at 1000, holds
  // until 1500 and then vanishes, unlike the first fade, which stays.
  if (secondFade_.Duration == 0 || elapsed > secondFade_.Duration + secondFade_.Duration / 2) {
    secondFade_.On = false;
    return;
  }
  const float t = std::min(static_cast<float>(elapsed) / secondFade_.Duration, 1.0f);
  const float u = secondFade_.Direction == 1 ? t : 1.0f - t;
  const int alpha = static_cast<int>(FastCos(u * kPi / 2.0f) * 255.0f);
  if (alpha > 0)
    DrawQuad2D(v.x, v.y, v.width, v.height, secondFade_.Red, secondFade_.Green, secondFade_.Blue,
               static_cast<std::uint8_t>(std::min(alpha, 255)), 1, 0);
}

void CScreen2D::DrawStatic(const ScreenViewRect& v, std::uint32_t colour) {
  if (noise_ != nullptr)
    for (int y = v.y; y < v.y + v.height; y += kNoiseCell)
      for (int x = v.x; x < v.x + v.width; x += kNoiseCell) {
        // Offsets run from 0 to just under 0.5, so the half-picture window taken from them stays
        // inside the texture. New ones are drawn for each cell at each call, which makes the noise
        // flicker.
        const float u = static_cast<float>(std::rand() % 1000) / 2000.0f;
        const float w = static_cast<float>(std::rand() % 1000) / 2000.0f;
        // Cells at the right and lower edges are clipped to the view: a width of 300 gives 128,
        // 128 and 44.
        DrawTexturedQuad2D(x, y, std::min(kNoiseCell, v.x + v.width - x), std::min(kNoiseCell, v.y + v.height - y),
                           colour, noise_, u, w, u + 0.5f, w + 0.5f);
      }
}

void CScreen2D::DrawBars() {
  // Written as a negation so that a NaN fraction draws nothing either.
  if (!(barFraction_ > 0.0f)) return;
  const int w = ScreenWidth(), h = ScreenHeight();
  // Measured on the whole screen, not the view: 0.125 of 480 lines gives 60, with bars at 0 and
  // 420.
  const int bar = static_cast<int>(h * barFraction_);
  DrawQuad2D(0, 0, w, bar, 0, 0, 0, 255, 1, 0);
  DrawQuad2D(0, h - bar, w, bar, 0, 0, 0, 255, 1, 0);
}

// Later steps cover earlier ones, so the order is part of the look. An empty view returns before
// the expiry checks, and its fades and second message then stay on.
void CScreen2D::Draw(const ScreenViewRect* view) {
  const ScreenViewRect v = view != nullptr ? *view : FullScreen();
  if (v.width <= 0 || v.height <= 0) return;
  // The fade transition (and the ramp) dim the view by their level.
  if (level_ > 0.0f)
    DrawQuad2D(v.x, v.y, v.width, v.height, 0, 0, 0, static_cast<std::uint8_t>(std::min(level_, 1.0f) * 255.0f), 1, 0);
  if (tint_) DrawQuad2D(v.x, v.y, v.width, v.height, 96, 96, 0, 255, 1, 1);
  Flare.Draw(v.x, v.y, v.width, v.height);
  Particles.Draw(toggle_->On != 0);
  DrawFlash(v);
  DrawColourFade(v);
  DrawSecondFade(v);
  // The solid noise hides what was drawn before it; only the bars and the message bar come out on
  // top. Without a noise texture just the dark wash is drawn.
  if (static_ == 1 && toggle_->On == 0) {
    DrawStatic(v, 0xFFCCCCCC);
    DrawQuad2D(v.x, v.y, v.width, v.height, 8, 8, 8, 128, 1, 0);
  }
  DrawBars();
  if (secondMessageOn_ && GameNow() - secondMessageStart_ > kSecondMessageMs) secondMessageOn_ = false;
  if (Message.On) Message.Draw(v.x, v.y, v.width);
}

void CScreen2D::DrawNightVision(const ScreenViewRect& v, bool fullScreenView) {
  if (toggle_->On == 0) return;
  // The goggles' grain lies over the world, which shows through it (the
  // "Noise" picture is opaque; static draws it solid).
  constexpr std::uint32_t kGrainAlpha = 0x30000000u;
  if (fullScreenView) {
    DrawStatic(v, kGrainAlpha | 0x007F00u);
    DrawQuad2D(v.x, v.y, v.width, v.height, 0, 32, 0, 128, 1, 0);
  }
  // Noon is assumed when there is no sky to ask.
  float hours = 12.0f;
  if (g_Environment != nullptr && g_Environment->Sky != nullptr) hours = g_Environment->Sky->GetTimeOfDay();
  // Daylight d is 1 at noon, 0.5 at 9 or 15 hours, and 0 from 18 to 6.
  const float d = hours > 6.0f && hours < 18.0f ? 1.0f - std::min(std::fabs(hours - 12.0f) / 6.0f, 1.0f) : 0.0f;
  const float k = d * 0.5f;
  const auto green = static_cast<std::uint32_t>((k + 0.5f) * 255.0f);
  DrawStatic(v, kGrainAlpha | (green << 8));
  // At night the wash is (0, 127, 0) with alpha 64; at noon it is (127, 255, 127) with alpha 128,
  // paler and denser.
  DrawQuad2D(v.x, v.y, v.width, v.height, static_cast<std::uint8_t>(k * 255.0f),
             static_cast<std::uint8_t>((k + 0.5f) * 255.0f), static_cast<std::uint8_t>(k * 255.0f),
             static_cast<std::uint8_t>(static_cast<int>(64.0f - k * -128.0f)), 1, 0);
}

bool SplitSeparatorRect(int layout, int width, int height, int* x, int* y, int* w, int* h) {
  // The two pixels straddle the middle: a width of 640 gives columns 319 and 320. The halves below
  // use size minus size / 2, so an odd size leaves no gap. An unknown layout leaves the outputs
  // untouched.
  const int cx = width / 2 - 1, cy = height / 2 - 1;
  switch (layout) {
    case 0: *x = cx, *y = 0, *w = 2, *h = height; return true;
    case 1: *x = 0, *y = cy, *w = width, *h = 2; return true;
    case 2: *x = cx, *y = 0, *w = 2, *h = height / 2; return true;
    case 3: *x = width / 2, *y = cy, *w = width - width / 2, *h = 2; return true;
    case 4: *x = cx, *y = height / 2, *w = 2, *h = height - height / 2; return true;
    case 5: *x = 0, *y = cy, *w = width / 2, *h = 2; return true;
    default: return false;
  }
}

void DrawSplitSeparator(int layout, int width, int height) {
  int x = 0, y = 0, w = 0, h = 0;
  if (SplitSeparatorRect(layout, width, height, &x, &y, &w, &h)) DrawQuad2D(x, y, w, h, 128, 128, 128, 255, 1, 0);
}
