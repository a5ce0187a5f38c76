// Slots 277, 332-336, 389, 390, 427, 428, 457 and 463: what a mission
// script shows on the screen: the cinema bars, flashes and colour fades of
// the screen's overlay, HUD messages, the message text of the soldier
// screen, the key names of an action and the movie text lines.  Times that
// are not finite or negative, colours outside 0-255 and lines outside the
// four movie text lines change nothing.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "control/bindings/control_mapper.h"
#include "control/bindings/input_action.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/system/command_switches.h"
#include "foundation/system/debug_output.h"
#include "foundation/text/locale_table.h"
#include "menus/effects/hud_message.h"
#include "menus/screen_2d.h"
#include "menus/screens/screen_manager.h"
#include "net/mp_layer.h"
#include "platform/win32/clocks.h"
#include "shell/mission/mission.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "shell/script/script_screen_text.h"
#include "shell/script/script_state.h"
#include "world/text/text_box.h"

namespace {

// The cinema bars' height, a fraction of the screen's at the top and the bottom.
constexpr float kLetterboxFraction = 0.125f;
// Mission ids from which the soldier screen's message box is widened.
constexpr std::int32_t kWideMessageMission = 15;
constexpr std::size_t kKeyTextChars = 64;
constexpr int kKeyTexts = 4;
// Longest effect time a script may ask for (an hour).
constexpr float kLongestEffectMs = 3600000.0f;
constexpr std::int32_t kLongestMessageMs = 3600000;

bool EffectTime(float ms, std::uint32_t* out) {
  if (!ScriptFinite(ms) || ms < 0.0f || ms > kLongestEffectMs) return false;
  *out = static_cast<std::uint32_t>(ms);
  return true;
}

bool Colour(int32_t r, int32_t g, int32_t b) {
  return r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255;
}

char g_keyTexts[kKeyTexts][kKeyTextChars];
int g_nextKeyText = 0;

// Appends `part` to the text when the whole of it fits (with the joint
// before it when the text is not empty).
void Join(char* text, const char* part) {
  const char* joint = text[0] != '\0' ? " / " : "";
  const std::size_t used = std::strlen(text), need = std::strlen(joint) + std::strlen(part);
  if (used + need + 1 > kKeyTextChars) return;
  std::strcat(text, joint);
  std::strcat(text, part);
}

void ShowHudMessage(const char* text, int32_t timeMs) {
  if (timeMs <= 0 || timeMs > kLongestMessageMs) return;
  ShowHudMessageText(text, static_cast<std::uint32_t>(timeMs));
}

}  // namespace

namespace script_slot {

void ScreenRefresh(void) { RefreshSoldierMenu(); }

// The bars stay off while the developer letter U is set (it skips what
// holds a tester up).
void LetterboxShow(void) {
  if (IsCommandSwitchSet('u') != 0) return;
  g_ScriptState.letterbox = 1;
  if (g_Screen2D != nullptr) g_Screen2D->SetBarHeight(kLetterboxFraction);
}

void LetterboxHide(void) {
  g_ScriptState.letterbox = 0;
  if (g_Screen2D != nullptr) g_Screen2D->SetBarHeight(0.0f);
}

void ScreenFlash(float timeMs, int32_t red, int32_t green, int32_t blue) {
  std::uint32_t ms = 0;
  if (!EffectTime(timeMs, &ms) || !Colour(red, green, blue) || g_Screen2D == nullptr) return;
  DebugTrace("flashscreen called at %d\n", static_cast<int>(GetTickCount()));
  g_Screen2D->Flash.Start(ms, static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                          static_cast<std::uint8_t>(blue));
}

void ScreenFadeOut(float timeMs, int32_t r, int32_t g, int32_t b) {
  std::uint32_t ms = 0;
  if (!EffectTime(timeMs, &ms) || !Colour(r, g, b) || g_Screen2D == nullptr) return;
  g_Screen2D->FadeToColour(ms, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
}

void ScreenFadeIn(float timeMs, int32_t r, int32_t g, int32_t b) {
  std::uint32_t ms = 0;
  if (!EffectTime(timeMs, &ms) || !Colour(r, g, b) || g_Screen2D == nullptr) return;
  g_Screen2D->FadeFromColour(ms, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                             static_cast<std::uint8_t>(b));
}

// The localised text formatted with the plug-in's arguments into the
// soldier screen's message.  The format is the game's own string table
// text (never the plug-in's).  Outside a network game, missions from id 15
// on widen the message box to 0.1-0.9 of the screen.  Nothing is shown
// while the campaign branches.
void MessageShowText(uint32_t textId, ...) {
  if (g_CampaignBranchFlag != 0) return;
  const char* format = g_Locale != nullptr ? g_Locale->GetString(textId) : nullptr;
  if (format == nullptr) return;
  if (!MPIsNetworkGame() && CurrentMissionId() >= kWideMessageMission) {
    const float w = static_cast<float>(g_ScriptState.screenWidth);
    g_ScriptState.messageRects[1].left = static_cast<std::int32_t>(0.1f * w);
    g_ScriptState.messageRects[1].right = static_cast<std::int32_t>(0.9f * w);
  }
  char text[kScriptMessageChars];
  va_list args;
  va_start(args, textId);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SetScriptMessageText(text);
}

// The names of the keys (and, while the first player uses a joystick, the
// pad inputs) bound to the action for the first player, joined with " / "
// into the oldest of four 64-character texts: a name that does not fit
// whole is left out.  Null for an action outside the table.
const char* InputGetActionKeyText(int32_t action) {
  if (action < 0 || action >= kInputActionCount || g_ControlMapper == nullptr) return nullptr;
  char* text = g_keyTexts[g_nextKeyText];
  g_nextKeyText = (g_nextKeyText + 1) % kKeyTexts;
  text[0] = '\0';
  const CLocalPlayer* player = g_LocalPlayers.Get(0);
  const bool joystick = player != nullptr && (player->controllerFlags & CONTROLLER_JOYSTICK) != 0;
  for (int slot = 0; slot < g_ControlMapper->Slots(); ++slot) {
    const InputBindingCode code = g_ControlMapper->GetBinding(0, slot, action);
    if (code == kNoBinding) continue;
    const int device = BindingDevice(code);
    if ((device == BINDING_JOY_AXIS || device == BINDING_JOY_BUTTON) && !joystick) continue;
    const char* name = GetBindingDisplayName(code);
    if (name != nullptr && name[0] != '\0') Join(text, name);
  }
  return text;
}

void ScreenShowMessage(uint32_t textId, int32_t timeMs) {
  ShowHudMessage(g_Locale != nullptr ? g_Locale->GetString(textId) : nullptr, timeMs);
}

void ScreenShowMessageText(const char* text, int32_t timeMs) { ShowHudMessage(text, timeMs); }

void MovieTextShow(uint32_t textId, int32_t line) {
  CTextBox* box = ScriptMovieTextLine(line);
  if (box == nullptr) return;
  const char* text = g_Locale != nullptr ? g_Locale->GetString(textId) : nullptr;
  box->TextBoxSetText(text != nullptr ? text : "WARNING : MISSING MOVIE TEXT - FIXME!!!! ");
}

// x and y are fractions of the screen; z is not used by a flat line.
void MovieTextSetPosition(int32_t line, float x, float y, float z) {
  if (!ScriptFinite(x) || !ScriptFinite(y) || !ScriptFinite(z)) return;
  CTextBox* box = ScriptMovieTextLine(line);
  if (box != nullptr) box->SetPosition(x, y);
}

}  // namespace script_slot
