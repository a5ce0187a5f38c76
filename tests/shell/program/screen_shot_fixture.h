// Menu screens of a whole-program run looked at by their pixels: the
// picture read back from the device with the screen id the program reports
// and where the current screen's standard menu drew its rows and title, and
// the checks a screen of standard rows passes (the title's ink above the
// rows, the selected row lit in the highlight colour, the other enabled rows
// in the row colour).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "test_support/png_picture.h"

// A half-open pixel rectangle.
struct PixelRegion {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool Empty() const { return x2 <= x1 || y2 <= y1; }
};
std::string ToString(const PixelRegion& r);

struct ScreenShot {
  std::string name;
  int expected = -1;
  int screen = -1;
  Picture picture;
  // The standard menu's rows as drawn: the selected one and the other
  // enabled ones; the band between the panel's top (or the screen's) and
  // the first row.
  bool hasMenu = false;
  std::uint16_t selectedId = 0;
  PixelRegion selectedRow;
  std::vector<PixelRegion> otherRows;
  PixelRegion titleBand;
  bool paused = false;
};

// The current screen as presented last.
ScreenShot LookAtScreen(const char* name, int expected);

// The selected row's text pulses (once a second): a screen of standard rows
// is kept when its selected row shows lit, or once a whole pulse has been
// waited for (`framesWaited`); answers whether the shot was kept.
bool KeepShotWhenLit(const char* name, int expected, int framesWaited, std::vector<ScreenShot>* shots);

// Text in the highlight colour (white) and in the row colour (yellow).
bool Whitish(std::uint32_t c);
bool Yellowish(std::uint32_t c);
int CountIn(const Picture& p, const std::function<bool(std::uint32_t)>& test, PixelRegion r);

// The screens drawn as a panel of standard rows under a title (the front
// screen has no title).
bool HasStandardRows(int id);
// The checks of a screen of standard rows: its id as expected, its title's
// ink, its selected row lit and the other rows in the row colour.
void ExpectStandardScreen(const ScreenShot& s);
// Pixels whose text ink (highlight or row colour) differs between two
// pictures of one size (-1 for pictures of different sizes).
int InkDifference(const Picture& a, const Picture& b);
// Pixels of the middle of the picture (a third across, a fifth down) whose
// colour differs between two pictures by more than a little.
int CentreDifference(const Picture& a, const Picture& b);
