/*
 * Tracks the sun's screen point and a brightness for one view, then draws a row of glows from
 * them. Update projects a point towards the sun, tests the line to it and moves the brightness up
 * or down; Draw only reads the results, so it must follow Update. The sun's point and the tint
 * outlast the frame, which lets the flare fade where the sun was last seen.
 */
#include "menus/effects/lens_flare.h"

#include <algorithm>
#include <cmath>

#include "render/2d/world_to_screen.h"
#include "render/2d/sprite_render.h"
#include "render/geometry/camera.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/sky/sky.h"
#include "world/sky/sky_settings.h"

namespace {

// The glows: place on the line from the sun (0) through the centre (1),
// size (pixels of a 600-high view, before doubling) and colour.
struct Glow {
  float place;
  int size;
  std::uint32_t colour;
};
constexpr Glow kGlowTable[CLensFlare::kGlows] = {
    {0.0f, 64, 0xA0FFF0C0u}, {0.4f, 16, 0x70FF9040u}, {0.7f, 16, 0x7060A0FFu},
    {1.3f, 18, 0x7080FF90u}, {1.8f, 16, 0x70FFFFFFu},
};

// Takes the eight bits at shift, scales them and clamps before the cast, since a tint above 1
// could pass 255: 0xA0 at scale 0.5 gives 80.
std::uint8_t Channel(std::uint32_t colour, int shift, float scale) {
  const float v = static_cast<float>((colour >> shift) & 0xFF) * scale;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// The line test to the sun: flag 0x100 leaves the window panes out (the sun
// shines through glass) and has the BSP test pass over the surfaces whose
// flag 0x2 is set (its filter bit 2).
constexpr std::uint32_t kSunLineFlags = 0x100;

}  // namespace

void CLensFlare::SetEnabled(int on) {
  enabled_ = on != 0;
  // Update returns early while disabled and could not fade the flare, so it goes dark at once.
  if (!enabled_) brightness_ = 0.0f;
}

void CLensFlare::Reset() {
  sunSeen_ = false;
  brightness_ = 0.0f;
  for (float& t : tint_) t = 1.0f;
}

float CLensFlare::GlowPlace(int i) { return i >= 0 && i < kGlows ? kGlowTable[i].place : 0.0f; }

int CLensFlare::GlowDiameter(int i, int viewHeight) {
  // Multiplying before dividing keeps the integer precision: size 64 in a 480-high view gives
  // 61440 / 600 = 102.
  return i >= 0 && i < kGlows ? 2 * kGlowTable[i].size * viewHeight / 600 : 0;
}

void CLensFlare::Update(float seconds) {
  sunSeen_ = false;
  if (!enabled_) return;
  CSky* sky = CSky::Current();
  const CCamera* camera = CCamera::GetCurrentCamera();
  // Without a sky or camera the limit stays 0, and the final clamp puts the flare out in one step.
  float most = 0.0f;
  if (sky != nullptr && camera != nullptr) {
    const SkyLighting& light = sky->Lighting();
    most = light.FlareBrightness;
    const CColour& tint = light.Colours[SKYCOLOUR_FLARE];
    tint_[0] = tint.r;
    tint_[1] = tint.g;
    tint_[2] = tint.b;
    tint_[3] = tint.a;
    // The moon makes no flare.
    if (light.Day) {
      const CVector3& d = light.LightDirection;
      const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      if (length > 0.0f) {
        const CVector3& eye = camera->GetPosition();
        // The light direction points away from the sun, so the factor is negative, and dividing by
        // the length normalises it: direction (0, -2, 0) gives k = -750 and a point 1500 above the
        // eye.
        const float k = -kCheckDistance / length;
        const CVector3 sun{eye.x + d.x * k, eye.y + d.y * k, eye.z + d.z * k};
        // Locals take the projection, so a failed one leaves the last good sun point in place for
        // the fade.
        float x = 0.0f, y = 0.0f;
        if (WorldToScreen(sun, &x, &y) != 0) {
          sunX_ = x;
          sunY_ = y;
          // With no environment loaded nothing can block the line, and the sun counts as seen.
          sunSeen_ = g_Environment == nullptr ||
                     g_Environment->LineOfSight(nullptr, eye, sun, nullptr, nullptr, kSunLineFlags, nullptr) != 0;
        }
      }
    }
  }
  // From dark, full brightness 1 takes half a second to reach and a second to lose.
  if (sunSeen_) brightness_ += 2.0f * seconds * kRate;
  else if (brightness_ > 0.0f) brightness_ -= seconds * kRate;
  // A limit that drops below the current brightness cuts it immediately. The inner max keeps the
  // upper bound from falling under the lower one, which std::clamp requires.
  brightness_ = std::clamp(brightness_, 0.0f, std::max(0.0f, most));
}

void CLensFlare::Draw(int x, int y, int width, int height) const {
  if (!enabled_ || brightness_ <= 0.0f || sprites_ == nullptr || cell_ < 0 || cell_ >= sprites_->GetSpriteCount()) return;
  const float cx = static_cast<float>(x) + width * 0.5f, cy = static_cast<float>(y) + height * 0.5f;
  for (int i = 0; i < kGlows; ++i) {
    const Glow& g = kGlowTable[i];
    // A place above 1 lies beyond the centre: with the sun at x = 100 and the centre at 320, place
    // 1.8 gives 496.
    const float gx = sunX_ + (cx - sunX_) * g.place, gy = sunY_ + (cy - sunY_) * g.place;
    const int half = GlowDiameter(i, height) / 2;
    if (half <= 0) continue;
    // Brightness scales only the alpha, while the sky's tint scales red, green and blue.
    const std::uint32_t colour = (static_cast<std::uint32_t>(Channel(g.colour, 24, brightness_)) << 24) |
                                 (static_cast<std::uint32_t>(Channel(g.colour, 16, tint_[0])) << 16) |
                                 (static_cast<std::uint32_t>(Channel(g.colour, 8, tint_[1])) << 8) |
                                 Channel(g.colour, 0, tint_[2]);
    sprites_->SetColour(colour, 1);
    sprites_->DrawStretched(cell_, static_cast<int>(gx) - half, static_cast<int>(gy) - half, static_cast<int>(gx) + half,
                            static_cast<int>(gy) + half);
    sprites_->PopColour();
  }
}
