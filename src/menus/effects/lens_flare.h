// The sun's lens flare over one view: while the sun lies in the view and
// nothing stands between the view's camera and it, the flare brightens (up
// to what the sky allows for the way the camera faces) and a row of glows
// is drawn along the line from the sun through the view's centre, tinted by
// the sky's flare colour; hidden, it fades.  Main thread only.
#pragma once

#include <cstdint>

class CSpriteRender;

class CLensFlare {
 public:
  // How far along the sun's direction the visibility is checked.
  static constexpr float kCheckDistance = 1500.0f;
  // Brightness a second: rising twice this, falling once.
  static constexpr float kRate = 1.0f;
  static constexpr int kGlows = 5;

  void SetEnabled(int on);
  bool Enabled() const { return enabled_; }
  // Back to dark with the sun unseen (level load).
  void Reset();
  // Run while this view's camera is current (right after its world is
  // drawn): the sun's screen point, its visibility and the brightness step
  // of `seconds` of frame time.
  void Update(float seconds);
  // The glows, over the view (x, y, width, height in pixels).
  void Draw(int x, int y, int width, int height) const;

  float Brightness() const { return brightness_; }
  bool SunSeen() const { return sunSeen_; }
  // The sun's point on the screen at the last update.
  float SunX() const { return sunX_; }
  float SunY() const { return sunY_; }
  // Where glow i lies on the line from the sun to the view's centre (0 the
  // sun, 1 the centre) and its diameter for a view of that height.
  static float GlowPlace(int i);
  static int GlowDiameter(int i, int viewHeight);

  // The sprite of the glows (a round disc); null draws nothing.
  void SetSprites(CSpriteRender* sprites, int cell) {
    sprites_ = sprites;
    cell_ = cell;
  }

 private:
  bool enabled_ = false;
  bool sunSeen_ = false;
  float brightness_ = 0.0f;
  float sunX_ = 0.0f, sunY_ = 0.0f;
  float tint_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  CSpriteRender* sprites_ = nullptr;
  int cell_ = -1;
};
