/*
 * Judges menu screens by counting coloured pixels in the picture read back from the device.
 * LookAtScreen joins that picture to the row and title rectangles of the current menu, and
 * KeepShotWhenLit repeats this over the frames until a shot is worth keeping. ExpectStandardScreen
 * then works on the kept shot alone, so it can run after the program has moved on. Whitish and
 * Yellowish serve the waiting, the checks and InkDifference alike, so a changed threshold moves
 * all of them.
 */
#include "shell/program/screen_shot_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "menus/screens/menu_screen.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "menus/widgets/screen_menu.h"
#include "shell/frame/frame_screenshot.h"
#include "world/effects/explosions.h"

namespace {

// The pulse of the selected row's text (one second) in frames of 33 ms,
// and the highlight pixels a lit row shows at least.
constexpr int kPulseFrames = 31;
// KeepShotWhenLit goes on waiting at this count or below and ExpectStandardScreen asks for more
// than it, so a shot kept for being lit also passes that check. The two comparisons have to stay
// complementary.
constexpr int kLitRow = 20;

// On failure the picture is left as it was. LookAtScreen does not look at the result, so its shot
// then carries a default Picture.
bool ReadPictureBack(Picture* picture) {
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  if (!ReadBackBuffer(&rgb, &w, &h) || w <= 0 || h <= 0) return false;
  picture->width = static_cast<unsigned>(w);
  picture->height = static_cast<unsigned>(h);
  picture->rgb.assign(rgb.begin(), rgb.end());
  return true;
}

PixelRegion RowRegion(const CScreenMenu* menu, int x, int y) {
  return {x, y, x + menu->ItemWidth, y + menu->ItemHeight};
}

// The shift binds tighter than the mask: for 0xFFD040 and shift 8 this gives 0xD0, or 208.
int Channel(std::uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

}  // namespace

std::string ToString(const PixelRegion& r) {
  return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + ")-(" + std::to_string(r.x2) + "," +
         std::to_string(r.y2) + ")";
}

ScreenShot LookAtScreen(const char* name, int expected) {
  ScreenShot shot;
  shot.name = name;
  shot.expected = expected;
  shot.screen = ScreenId;
  shot.paused = IsGamePaused();
  ReadPictureBack(&shot.picture);
  CMenuScreen* screen = ScreenFromId(ScreenId);
  CScreenMenu* menu = screen != nullptr ? screen->Menu : nullptr;
  // Without a menu the shot keeps hasMenu false and its regions empty, and ExpectStandardScreen
  // stops at the first of these.
  if (menu == nullptr || menu->Count <= 0) return shot;
  shot.hasMenu = true;
  shot.selectedId = menu->SelectedId;
  for (int r = 0; r < menu->RowsShown(); ++r) {
    int index = 0, x = 0, y = 0;
    if (!menu->RowPosition(r, &index, &x, &y)) continue;
    CMenuItem* item = menu->Items[index];
    // The selected item is tested first, so it gets its region even when disabled. If it is not
    // among the rows shown, selectedRow stays empty and ExpectStandardScreen fails on that.
    if (item == menu->SelectedItem())
      shot.selectedRow = RowRegion(menu, x, y);
    else if (!item->IsDisabled())
      shot.otherRows.push_back(RowRegion(menu, x, y));
  }
  // Screens that place their own boxes keep no panel rectangle: their band
  // runs across the menu's width from the top of the screen.
  if (screen->PanelRight > screen->PanelLeft)
    shot.titleBand = {static_cast<int>(screen->PanelLeft), static_cast<int>(screen->PanelTop),
                      static_cast<int>(screen->PanelRight), menu->Y - 1};
  else
    shot.titleBand = {menu->X, 0, menu->X + menu->Width, menu->Y - 1};
  return shot;
}

// False means nothing was stored and the caller has to try again on a later frame with a higher
// framesWaited. At 31 frames of 33 ms, 1023 ms have passed, a little over one pulse, and the shot
// is kept even if unlit, so that ExpectStandardScreen can report it. Screens without standard rows
// are kept at the first look.
bool KeepShotWhenLit(const char* name, int expected, int framesWaited, std::vector<ScreenShot>* shots) {
  ScreenShot shot = LookAtScreen(name, expected);
  if (HasStandardRows(expected) && CountIn(shot.picture, Whitish, shot.selectedRow) <= kLitRow &&
      framesWaited < kPulseFrames)
    return false;
  shots->push_back(std::move(shot));
  return true;
}

bool Whitish(std::uint32_t c) {
  const int r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
  return r > 170 && g > 170 && b > 170 && std::abs(r - b) < 40;
}

// No colour passes both tests: this one needs red more than 60 above blue, Whitish needs them less
// than 40 apart. 0xFFD040 passes here with a gap of 191.
bool Yellowish(std::uint32_t c) {
  const int r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
  return r > 120 && g > 120 && r - b > 60;
}

// The region is clipped to the picture, so one that lies partly outside counts only its visible
// part, and an empty one gives 0.
int CountIn(const Picture& p, const std::function<bool(std::uint32_t)>& test, PixelRegion r) {
  int n = 0;
  for (int y = std::max(0, r.y1); y < std::min(static_cast<int>(p.height), r.y2); ++y)
    for (int x = std::max(0, r.x1); x < std::min(static_cast<int>(p.width), r.x2); ++x) n += test(p.At(x, y));
  return n;
}

bool HasStandardRows(int id) {
  for (int standard : {SCREEN_FRONT_END, SCREEN_OPTIONS, SCREEN_CONTROLLER, SCREEN_MOUSE, SCREEN_SINGLE_PLAYER,
                       SCREEN_LOAD_GAME, SCREEN_DIFFICULTY, SCREEN_UNIFORM, SCREEN_PAUSE, SCREEN_FAILED,
                       SCREEN_SUCCESS, SCREEN_SUCCESS_2, SCREEN_CONFIRM_LAST, SCREEN_CONFIRM_QUIT})
    if (id == standard) return true;
  return false;
}

// A failed ASSERT leaves only this function, so the caller goes on to its next shot. The trace
// puts the shot's name into each failure message.
void ExpectStandardScreen(const ScreenShot& s) {
  SCOPED_TRACE(s.name);
  EXPECT_EQ(s.screen, s.expected);
  ASSERT_TRUE(s.hasMenu);
  // The selected row lit in the highlight colour, every other enabled row
  // in the row colour with far less of the highlight.
  ASSERT_FALSE(s.selectedRow.Empty());
  const int lit = CountIn(s.picture, Whitish, s.selectedRow);
  EXPECT_GT(lit, kLitRow) << "selected row " << ToString(s.selectedRow);
  for (const PixelRegion& row : s.otherRows) {
    EXPECT_GT(CountIn(s.picture, Yellowish, row), 20) << "row " << ToString(row);
    // The limit scales with the selected row: if that has 200 highlight pixels, another row may
    // have at most 49.
    EXPECT_LT(CountIn(s.picture, Whitish, row) * 4, lit) << "row " << ToString(row);
  }
  // The title's ink above the rows.
  if (s.expected != SCREEN_FRONT_END) {
    EXPECT_GT(CountIn(s.picture, Whitish, s.titleBand), 40) << "title band " << ToString(s.titleBand);
  }
}

int InkDifference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int differing = 0;
  for (unsigned y = 0; y < a.height; ++y)
    for (unsigned x = 0; x < a.width; ++x) {
      const std::uint32_t ca = a.At(static_cast<int>(x), static_cast<int>(y));
      const std::uint32_t cb = b.At(static_cast<int>(x), static_cast<int>(y));
      // A pixel counts once even when both tests change, as from white to yellow. A change of
      // shade within one class, such as 0xFFFFFF to 0xC8C8C8, does not count.
      differing += Whitish(ca) != Whitish(cb) || Yellowish(ca) != Yellowish(cb);
    }
  return differing;
}

int CentreDifference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int differing = 0;
  // The upper bounds are exclusive: a 640 by 480 picture is compared over rows 192 to 287 and
  // columns 213 to 425.
  for (unsigned y = a.height * 2 / 5; y < a.height * 3 / 5; ++y)
    for (unsigned x = a.width / 3; x < a.width * 2 / 3; ++x) {
      const std::uint32_t ca = a.At(static_cast<int>(x), static_cast<int>(y));
      const std::uint32_t cb = b.At(static_cast<int>(x), static_cast<int>(y));
      int d = 0;
      for (int s : {16, 8, 0}) d += std::abs(Channel(ca, s) - Channel(cb, s));
      // The three channel differences are summed first, so 8 in each channel, 24 together, is
      // still let through and 25 counts.
      if (d > 24) ++differing;
    }
  return differing;
}
