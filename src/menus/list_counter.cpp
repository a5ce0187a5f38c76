/*
 * Draws stacked progress bars from one shared record, g_bar. SetUpListCounter fills that record,
 * and each DrawListCounter call draws at the stored Y and then moves Y by the row step, so the
 * order of calls decides which row a bar gets. The stack returns to its first row only through
 * another set-up. DrawFractionBar takes its whole placement from its arguments and leaves the
 * record alone.
 */
#include "menus/list_counter.h"

#include <algorithm>
#include <cstdio>

#include "render/2d/draw_quad_2d.h"
#include "menus/screen_2d.h"
#include "render/2d/font.h"
#include "render/device/render.h"

namespace {

ListCounterRecord g_bar{0, 0, 0, 0, 0, nullptr};

// Space between the bar's right end and its caption.
constexpr int kCaptionGap = 6;

}  // namespace

void SetUpListCounter(int x, int y, int rowStep, int width, int height, CFont* font) {
  g_bar = {x, y, rowStep, width, height, font};
}

const ListCounterRecord& GetListCounter() { return g_bar; }

void DrawListCounter(int total, int current, const char* caption) {
  // The clamp works from above only: 7 of 5 becomes 5, while a negative count draws no fill yet
  // still shows in the caption.
  const int k = std::min(current, total);
  // The test on total comes first, so the division never sees zero. With 3 of 8 and a width of
  // 100, 37.5 is cut to 37 pixels.
  const int filled = total > 0 && k > 0 ? static_cast<int>(static_cast<float>(k) / static_cast<float>(total) *
                                                            static_cast<float>(g_bar.Width))
                                        : 0;
  // The filled part green with a lighter rim, then the whole bar's white outline.
  DrawQuadPair(g_bar.X, g_bar.Y, filled, g_bar.Height, 40, 160, 40, 255, 120, 220, 120, 255, 0);
  DrawQuad2D(g_bar.X, g_bar.Y, g_bar.Width, g_bar.Height, 255, 255, 255, 255, 0, 0);
  if (caption != nullptr && g_bar.Font != nullptr) {
    char text[256];
    std::snprintf(text, sizeof text, "%s [%d/%d]", caption, k, total);
    // The value returned here is handed back after the text is drawn, so the filter change does
    // not reach later drawing.
    const DWORD bilinear = g_Render != nullptr ? g_Render->SetBilinearFilter(1) : 0;
    const int textY = g_bar.Y + (g_bar.Height - g_bar.Font->GetStringHeight(text)) / 2;
    g_bar.Font->DrawString(text, g_bar.X + g_bar.Width + kCaptionGap, textY, 0);
    if (g_Render != nullptr) g_Render->SetBilinearFilter(bilinear);
  }
  // The step is taken with or without a caption, so a bar without one still uses up its row.
  g_bar.Y += g_bar.RowStep;
}

void DrawFractionBar(int x, int y, int width, int height, float fraction) {
  const float f = std::clamp(fraction, 0.0f, 1.0f);
  const int filled = static_cast<int>(f * static_cast<float>(width));
  DrawQuad2D(x, y, filled, height, 255, 255, 255, 255, 1, 0);
  // The marker starts one pixel before the fill's end and so straddles it: for a width of 200 and
  // a fraction of 0.25 it covers x + 49 to x + 51.
  DrawQuad2D(x + filled - 1, y - 2, 3, height + 4, 255, 255, 255, 192, 1, 0);
}
