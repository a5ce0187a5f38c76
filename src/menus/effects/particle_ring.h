// The ring of drifting motes around a view's camera: 15 specks of dust that
// hang in a box about the camera (300 across, 600 high, world units), drift
// slowly on their own headings and wrap round inside the box as the camera
// moves, so the air around the eye always holds some.  They show at full
// strength by default and fade out while the active movie camera carries its
// mark (flag A 0x200, the player's own camera), fading in again over a
// second once another camera is active.  Main thread only.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"

class CCamera;
class CMovieCamera;
class CSpriteRender;

class CParticleRing {
 public:
  static constexpr int kParticles = 15;
  // The box about the camera: x and z within +-150, heights within +-300.
  static constexpr float kHalfWidth = 150.0f;
  static constexpr float kHalfHeight = 300.0f;
  // The motes' colour, (0.835, 0.682, 0.369, 1.0), and (0.45, 1.0, 0.35, 1.0)
  // through night-vision goggles, as A8R8G8B8.
  static constexpr std::uint32_t kColour = 0xFFD5AE5E;
  static constexpr std::uint32_t kNightVisionColour = 0xFF73FF59;

  struct Particle {
    float x = 0.0f, height = 0.0f, z = 0.0f;  // world position
    float angle = 0.0f;                       // drift heading, degrees
  };

  // Unplaced (the next step places them about the camera), full strength.
  void Reset();
  // The motes' sprite; null (the default) draws nothing.
  void SetSprite(CSpriteRender* sprites, int cell) {
    sprites_ = sprites;
    cell_ = cell;
  }

  // One frame of `seconds` for the view whose camera is `camera`: the
  // strength rises by the frame time up to 1, or falls by it to 0 while
  // `fading`; unplaced motes are placed about the camera (x and z uniformly
  // in +-150, mote i at height i / 15 x 600 - 300, heading uniform in
  // 0..360); then they drift and wrap into the box about the camera, and
  // their screen points are worked out (the camera must be current).
  void Update(float seconds, bool fading, const CCamera& camera);
  // Whether the active camera of `cameras` carries the mark that hides the
  // motes (false without a manager or an active record).
  static bool ActiveCameraHides(const CMovieCamera* cameras);

  // The motes seen at the last step, as sprites in their colour scaled by
  // the strength; nothing at strength 0 or without a sprite.
  void Draw(bool nightVision) const;

  float Intensity() const { return intensity_; }
  bool Placed() const { return placed_; }
  const Particle& Get(int i) const { return particles_[i]; }
  // Mote i's screen point and diameter at the last step (false when it was
  // not in front of the camera).
  bool ScreenPoint(int i, float* x, float* y, int* diameter) const;

 private:
  Particle particles_[kParticles];
  struct Seen {
    bool visible = false;
    float x = 0.0f, y = 0.0f;
    int diameter = 0;
  } seen_[kParticles];
  float intensity_ = 1.0f;
  bool placed_ = false;
  CSpriteRender* sprites_ = nullptr;
  int cell_ = -1;
};
