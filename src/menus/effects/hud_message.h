// The timed message bar of a view: a text shown for a duration from now,
// its bar sliding down from above the view over the first second.
#pragma once

#include <cstdint>

class CScreen2D;

class CHudMessage {
 public:
  explicit CHudMessage(const CScreen2D* owner) : owner_(owner) {}
  // Shows `text` (copied, at most 255 characters) for `durationMs` from now.
  void Set(const char* text, std::uint32_t durationMs);
  void Clear() { On = false; }
  // Ends the message once its time has passed.
  void Update();
  // Draws the bar and the text over the view (x, top, width).
  void Draw(int viewX, int viewTop, int viewWidth) const;
  // Where the bar's baseline lies e ms after the start (from 20 above the
  // view's top to 76 below it over the first second).
  static int BarBaseline(int viewTop, std::uint32_t elapsedMs);
  // The bar's alpha at the fraction f of the duration (sin(f pi) x 255).
  static int BarAlpha(float fraction);

  bool On = false;
  std::uint32_t Start = 0;
  std::uint32_t Duration = 0;
  char Text[256] = {};

 private:
  const CScreen2D* owner_;
};

// Shows `text` as the screen overlay's timed message (nothing without the
// overlay or a text).
void ShowHudMessageText(const char* text, std::uint32_t durationMs);
