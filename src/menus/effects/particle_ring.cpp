#include "menus/effects/particle_ring.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "render/2d/sprite_render.h"
#include "render/2d/world_to_screen.h"
#include "render/geometry/camera.h"
#include "world/cameras/movie_camera.h"
#include "world/cameras/movie_camera_record.h"
#include "world/text/text_colour.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
// The drift: world units a second along the mote's heading (in the x-z
// plane), a slower sink, and the heading's turn in degrees a second.
constexpr float kDriftSpeed = 12.0f;
constexpr float kSinkSpeed = 4.0f;
constexpr float kTurnRate = 15.0f;
// A mote's size in world units, and its drawn diameter's limits in pixels.
constexpr float kMoteSize = 1.5f;
constexpr int kMinDiameter = 1;
constexpr int kMaxDiameter = 12;

// The motes' own generator: where dust hangs is no part of the game's
// state, so it draws nothing from the game's random tables.
std::minstd_rand& MoteRandom() {
  static std::minstd_rand generator(1234567u);
  return generator;
}

float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(MoteRandom()); }

// v brought into [centre - half, centre + half) by whole box widths.
float Wrap(float v, float centre, float half) {
  const float width = 2.0f * half;
  float offset = std::fmod(v - centre + half, width);
  if (offset < 0.0f) offset += width;
  return centre - half + offset;
}

}  // namespace

void CParticleRing::Reset() {
  intensity_ = 1.0f;
  placed_ = false;
  for (Seen& s : seen_) s = Seen{};
}

bool CParticleRing::ActiveCameraHides(const CMovieCamera* cameras) {
  if (cameras == nullptr) return false;
  const MovieCameraRecord* record = cameras->GetCameraRecord(cameras->GetActiveCamera());
  return record != nullptr && (record->FlagsA & CAMA_MARKED) != 0;
}

void CParticleRing::Update(float seconds, bool fading, const CCamera& camera) {
  intensity_ = fading ? std::max(0.0f, intensity_ - seconds) : std::min(1.0f, intensity_ + seconds);
  const CVector3& eye = camera.GetPosition();
  if (!placed_) {
    for (int i = 0; i < kParticles; ++i) {
      Particle& p = particles_[i];
      p.x = eye.x + Uniform(-kHalfWidth, kHalfWidth);
      p.z = eye.z + Uniform(-kHalfWidth, kHalfWidth);
      p.height = eye.y + static_cast<float>(i) / kParticles * (2.0f * kHalfHeight) - kHalfHeight;
      p.angle = Uniform(0.0f, 360.0f);
    }
    placed_ = true;
  }
  // Drift, then wrap: the motes stay where they hang in the world while the
  // camera moves past them, and those it leaves behind come round on the
  // far side of the box.
  for (Particle& p : particles_) {
    const float heading = p.angle * kDegreesToRadians;
    p.x += std::sin(heading) * kDriftSpeed * seconds;
    p.z += std::cos(heading) * kDriftSpeed * seconds;
    p.height -= kSinkSpeed * seconds;
    p.angle = std::fmod(p.angle + kTurnRate * seconds, 360.0f);
    p.x = Wrap(p.x, eye.x, kHalfWidth);
    p.z = Wrap(p.z, eye.z, kHalfWidth);
    p.height = Wrap(p.height, eye.y, kHalfHeight);
  }
  // Where each is seen: its screen point, and a diameter from its depth
  // along the view (d) and the projection's vertical scale
  // (cot(fov / 2) = m[1][1]): size x m[1][1] x (height / 2) / d pixels.
  const CVector3& forward = camera.GetForward();
  const float scale = camera.GetProjectionMatrix()->m[1][1] * camera.GetViewportHeight() * 0.5f;
  for (int i = 0; i < kParticles; ++i) {
    const Particle& p = particles_[i];
    Seen& s = seen_[i];
    s.visible = WorldToScreen({p.x, p.height, p.z}, &s.x, &s.y) != 0;
    const float depth = (p.x - eye.x) * forward.x + (p.height - eye.y) * forward.y + (p.z - eye.z) * forward.z;
    s.diameter = depth > 0.0f ? std::clamp(static_cast<int>(kMoteSize * scale / depth), kMinDiameter, kMaxDiameter)
                              : 0;
    if (s.diameter == 0) s.visible = false;
  }
}

bool CParticleRing::ScreenPoint(int i, float* x, float* y, int* diameter) const {
  if (i < 0 || i >= kParticles || !seen_[i].visible) return false;
  if (x != nullptr) *x = seen_[i].x;
  if (y != nullptr) *y = seen_[i].y;
  if (diameter != nullptr) *diameter = seen_[i].diameter;
  return true;
}

void CParticleRing::Draw(bool nightVision) const {
  if (!(intensity_ > 0.0f) || !placed_ || sprites_ == nullptr || cell_ < 0 || cell_ >= sprites_->GetSpriteCount())
    return;
  sprites_->SetColour(ScaleTextColour(nightVision ? kNightVisionColour : kColour, intensity_), 1);
  for (const Seen& s : seen_) {
    if (!s.visible) continue;
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y), half = s.diameter / 2;
    sprites_->DrawStretched(cell_, x - half, y - half, x - half + s.diameter, y - half + s.diameter);
  }
  sprites_->PopColour();
}
