/*
 * Keeps the movie text boxes and one message buffer between frames. A box is made the first time
 * its line is asked for and lives until FreeScriptMovieText. The message lasts for one draw call,
 * so it must be set again for each frame it should show.
 */
#include "shell/script/script_screen_text.h"

#include <cmath>
#include <cstring>

#include "foundation/time/timer.h"
#include "render/2d/draw_quad_2d.h"
#include "menus/drawing/text_boxes.h"
#include "menus/screens/screen_manager.h"
#include "render/device/render.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_state.h"
#include "world/engine.h"
#include "world/text/screen_text.h"
#include "world/text/text_box.h"

namespace {

constexpr int kSoldierScreen = 14;
constexpr float kPulseMs = 1000.0f;
// The subtitle's box begins three quarters down the screen.
constexpr int kSubtitleTop = 3;

CTextBox* g_lines[kMovieTextLines] = {};
char g_message[kScriptMessageChars] = {};

}  // namespace

CTextBox* ScriptMovieTextLine(int line) {
  if (line < 0 || line >= kMovieTextLines || g_ScreenText == nullptr) return nullptr;
  if (g_lines[line] == nullptr) {
    // The lines stand one above the other from the lower part of the
    // screen; cut-scenes stop the game clock, so they type on the real one.
    g_lines[line] = new CTextBox(g_ScreenText, 1);
    g_lines[line]->SetPosition(0.08f, 0.9f - 0.05f * static_cast<float>(line));
    g_lines[line]->SetClock(g_RealClock);
  }
  return g_lines[line];
}

void UpdateScriptMovieText() {
  for (CTextBox* box : g_lines)
    if (box != nullptr) box->TextBoxDraw();
}

void FreeScriptMovieText() {
  // By reference, so the null lands in the table and the next request makes a new box.
  for (CTextBox*& box : g_lines) {
    delete box;
    box = nullptr;
  }
  g_message[0] = '\0';
}

void ClearScriptMovieText() {
  for (CTextBox* box : g_lines)
    if (box != nullptr) box->TextBoxClear();
}

const char* ScriptMessageText() { return g_message; }

void SetScriptMessageText(const char* text) {
  if (text == nullptr) {
    g_message[0] = '\0';
    return;
  }
  std::strncpy(g_message, text, sizeof g_message - 1);
  g_message[sizeof g_message - 1] = '\0';
}

void DrawScriptMessageText() {
  if (g_message[0] == '\0') return;
  if (ScreenId == kSoldierScreen) {
    const ScriptMessageRect& r = g_ScriptState.messageRects[1];
    const std::uint32_t now = g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0;
    // Alpha swings between 0 and 192 once a second: about 192 at 250 ms, near 0 at 750 ms.
    const float phase = static_cast<float>(now % 1000u) / kPulseMs;
    const auto alpha = static_cast<std::uint8_t>(96.0f + 96.0f * std::sin(phase * 6.2831853f));
    const int width = r.right - r.left;
    if (width > 0) {
      DrawQuad2D(r.left, r.top, width, 60, 0, 0, 0, alpha, 1, 0);
      DrawTextBox(g_message, r.left, r.top, width, 0);
    }
  }
  // Emptied on every screen, so a message set while another screen is up is dropped, not held
  // back.
  g_message[0] = '\0';
}

void DrawScriptSubtitle() {
  const char* text = CurrentSubtitle();
  if (text == nullptr || g_Render == nullptr) return;
  const int width = static_cast<int>(g_Render->GetModeWidth());
  const int height = static_cast<int>(g_Render->GetModeHeight());
  // Multiplying first matters, as 3 / 4 alone is 0 in integers; 640 by 480 gives x 64, y 360,
  // width 512.
  DrawTextBox(text, width / 10, height * kSubtitleTop / 4, width * 8 / 10, 0);
}
