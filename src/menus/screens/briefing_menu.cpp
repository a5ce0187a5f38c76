/*
 * Shows the mission briefing as pages of text on a panel beside the map, with the game paused
 * outside network play. Drawing and input depend on each other: DrawBriefingText measures the
 * title and subtitle, stores where the paragraphs begin and where the arrows lie, and the next
 * Update tests clicks against those boxes. ObjectiveTextPage is the page both sides share. Leaving
 * undoes the pause and marks the briefing as seen.
 */
#include "menus/screens/briefing_menu.h"

#include "control/input/input.h"
#include "control/keymap/key_map.h"
#include "foundation/system/command_switches.h"
#include "render/2d/draw_quad_2d.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/panel_drawing.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_size.h"
#include "net/mp_layer.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/level/mission_plugin.h"
#include "shell/mission/mission.h"
#include "shell/program/game_objects.h"
#include "sound/sound_manager.h"
#include "world/effects/explosions.h"

std::uint32_t g_BriefingSeen = 0;

namespace {

// The mission event the end of the briefing raises.
constexpr std::uint32_t kEventBriefingDone = 59;
// The key code of Enter.
constexpr int kKeyEnter = 28;
// The mission text kinds: the title, the subtitle, and the extra texts
// (indices 3 .. 8 the briefing paragraphs).
constexpr std::int32_t kTextKindTitle = 0, kTextKindSubtitle = 1, kTextKindExtra = 3;
// The same number as kTextKindExtra but a text index, not a kind.
constexpr int kFirstParagraphIndex = 3;

// Drops the fraction and then keeps 16 bits, so sizes beyond 32767 would not survive.
int Int16(float v) { return static_cast<std::int16_t>(static_cast<int>(v)); }

void PlayPageSound() {
  if (g_SoundManager != nullptr) g_SoundManager->PlayEventSingle(InterfaceSoundBank(), kPageTurnSound);
}

}  // namespace

CMenuScreen* MakeBriefingMenu() { return new CBriefingMenu; }

bool CBriefingMenu::Create() {
  ResetMapView();
  Menu = new CScreenMenu(g_MainFont, g_InterfaceSprites, 1);
  // If either step fails the half-built menu is freed again, so a failed Create leaves none
  // behind.
  if (!Menu->AllocateItems(1) || !Menu->AddItem(new CMenuItem)) {
    FreeMenu();
    return false;
  }
  return true;
}

void CBriefingMenu::Populate() {
  const float w = static_cast<float>(ScreenWidth()), h = static_cast<float>(ScreenHeight());
  // The width is rounded, the height below cut off. At scale 1 on a 640 x 480 screen the panel is
  // 620 x 340, from (10, 70) to (630, 410).
  const float pw = static_cast<float>(Int16(static_cast<float>(static_cast<int>(620.0f * InterfaceScaleX() + 0.5f))));
  PanelLeft = (w - pw) * 0.5f;
  PanelRight = pw + PanelLeft;
  const float ph = static_cast<float>(Int16(static_cast<float>(static_cast<int>(340.0f * InterfaceScaleY()))));
  PanelTop = (h - ph) * 0.5f;
  PanelBottom = ph + PanelTop;
  // Provisional: the first draw replaces it with the line below the title and subtitle.
  ParagraphTop = static_cast<int>(PanelTop);
  LayoutPanel(false);
}

void CBriefingMenu::OnEnter() {
  ComputeMapScale();
  Populate();
  if (!MPIsNetworkGame()) SetGamePaused(1, 6);
  ObjectiveTextPage = 0;
}

void CBriefingMenu::OnLeave(int /*nextId*/) {
  // Must stay the same test as in OnEnter, or a pause set there would not be lifted here.
  if (!MPIsNetworkGame()) SetGamePaused(0, 0);
  EnableKeyMap(1);
  g_BriefingSeen = 1;
}

int CBriefingMenu::Update() {
  if (BackPressed(0) != 0 || (g_Input != nullptr && g_Input->WasKeyPressed(kKeyEnter))) SetScreen(SCREEN_IN_GAME);
  if (g_Input != nullptr && g_Input->WasMouseButtonPressed(0)) {
    const float mx = static_cast<float>(g_Input->GetCursorX()), my = static_cast<float>(g_Input->GetCursorY());
    // The page methods check their own limits, so a click that cannot turn the page changes
    // nothing and makes no sound.
    if (PreviousArrowBox.Contains(mx, my)) PreviousTextPage();
    if (NextArrowBox.Contains(mx, my)) NextTextPage();
  }
  if (IsCommandSwitchSet('u') != 0) SetScreen(SCREEN_IN_GAME);
  // A switch the screen lock refused leaves the briefing up and raises nothing.
  if (ScreenId == SCREEN_IN_GAME && MissionPluginBound()) RaiseMissionEvent(kEventBriefingDone, nullptr, 0);
  return SCREEN_RESULT_STAY;
}

bool CBriefingMenu::PreviousTextPage() {
  if (ObjectiveTextPage == 0) return false;
  --ObjectiveTextPage;
  PlayPageSound();
  return true;
}

bool CBriefingMenu::NextTextPage() {
  // Asks whether text follows the current page, with the same rectangle and page as the drawing
  // call but false at the end. Keep the two calls alike, or the arrow shown and the page turn will
  // disagree.
  if (!DrawTextPages(static_cast<int>(TextLeft), ParagraphTop, static_cast<int>(TextRight),
                     static_cast<int>(TextBottom), ObjectiveTextPage, false))
    return false;
  ++ObjectiveTextPage;
  PlayPageSound();
  return true;
}

const char* CBriefingMenu::GetParagraphText(int n) {
  // Paragraph 0 is text index 3. Only negative numbers are refused here; the upper end is left to
  // GetText.
  if (g_Mission == nullptr || n < 0) return nullptr;
  return g_Mission->GetText(kTextKindExtra, n + kFirstParagraphIndex);
}

void CBriefingMenu::Draw() {
  // The half-dark layer must come first, since it would otherwise dim the panel, map and text too.
  DrawQuad2D(0, 0, ScreenWidth(), ScreenHeight(), 0, 0, 0, 127, 1, 0);
  DrawPanelFrame(6, 0);
  DrawMap();
  DrawUnitMarkers();
  DrawBriefingText();
}

ArrowBox CBriefingMenu::ArrowBoxAt(float x, float y) {
  // The sprite's height sets the reach across and its width the reach down: one 32 wide and 16
  // high at (100, 200) gives x 92 to 108 and y 184 to 216. Without sprites the box shrinks to a
  // point.
  const float hh = g_PanelSprites != nullptr ? g_PanelSprites->GetScaledHeight(0) * 0.5f : 0.0f;
  const float hw = g_PanelSprites != nullptr ? g_PanelSprites->GetScaledWidth(0) * 0.5f : 0.0f;
  return ArrowBox{x - hh, x + hh, y - hw, y + hw};
}

void CBriefingMenu::DrawBriefingText() {
  DrawTextFrame();
  CFont* font = g_MainFont;
  if (font != nullptr) font->SetColour(0xFFFFFFFF);
  float y = TextTop;
  if (g_Mission != nullptr) {
    const std::int32_t titleId = g_Mission->GetTextId(kTextKindTitle);
    if (titleId != -1) y += DrawTextIdCentred(static_cast<std::uint32_t>(titleId), TextLeft, TextRight, TextTop, 1);
    const char* subtitle = g_Mission->GetText(kTextKindSubtitle, 0);
    if (subtitle != nullptr && font != nullptr) {
      const int w = static_cast<int>(TextRight - TextLeft);
      const int width = font->GetStringWidth(subtitle);
      // A subtitle too wide for the frame starts at the left edge, as centring would push it out
      // on both sides.
      const int x = w > width ? static_cast<int>(TextLeft) + (w - width) / 2 : static_cast<int>(TextLeft);
      // y is the top of the subtitle's line; the string is drawn on its baseline.
      font->DrawString(subtitle, x, static_cast<int>(y) + font->GetBaselineOffset(), 0);
      y += static_cast<float>(ParagraphGap() + font->GetMaxGlyphBottom() + font->GetBaselineOffset());
    }
  }
  ParagraphTop = static_cast<int>(y);
  // Cleared at each draw so that an arrow no longer shown does not keep its old click area.
  PreviousArrowBox = NextArrowBox = ArrowBox{};
  // The arrows sit at one and three quarters of the text width: for a frame from 20 to 420, at 120
  // and 320.
  const float q = static_cast<float>(static_cast<int>((TextRight - TextLeft) * 0.25f));
  const bool previous = ObjectiveTextPage > 0;
  if (previous) PreviousArrowBox = ArrowBoxAt(TextLeft + q, TextBottom);
  // Whether a next page exists is known only once this page is laid out, so the next arrow comes
  // after it.
  const bool more = DrawTextPages(static_cast<int>(TextLeft), ParagraphTop, static_cast<int>(TextRight),
                                  static_cast<int>(TextBottom), ObjectiveTextPage, true);
  if (more) NextArrowBox = ArrowBoxAt(TextLeft + 3.0f * q, TextBottom);
  DrawPageArrows(previous, more);
}
