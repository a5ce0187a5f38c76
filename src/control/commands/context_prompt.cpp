/*
 * Turns the player's context action code into a text id, looks the text up in the locale table and
 * draws it on the HUD, blinking with game time. The per-player entry checks screen and soldier,
 * then lends the player's first-draw word to the drawing routine and stores it back. That word
 * carries the blink from frame to frame, so the exchange sound is not repeated on each frame.
 */
#include "control/commands/context_prompt.h"

#include "control/control_services.h"
#include "control/current_screen.h"
#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "foundation/time/timer.h"
#include "shell/stats/stats_kind.h"
#include "sound/sound_manager.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "foundation/text/locale_table.h"
#include "render/2d/font.h"

namespace {

// Codes 0 .. 24.
constexpr std::uint32_t kPromptIds[25] = {
    0,          0,          0x14D74E2B, 0x43C36EAC, 0x38C30DC3, 0x0205AF3C, 0x935F10D6, 0x725DC0BB, 0x9A21D90F,
    0x1DEA6EED, 0xA009940C, 0x7E276392, 0xDAF2188F, 0x1DDF138C, 0x2F942AB6, 0x00E58B36, 0x88DEF646, 0x6A00298D,
    0x0153D382, 0,          0x207F169C, 0x94CE0B19, 0x43C36EAC, 0x6E35CC74, 0x0153D382,
};
constexpr std::uint32_t kUnlockWithKind25 = 0x1AE20DAA;
constexpr int kExchangeCode = 17;

}  // namespace

std::uint32_t ContextPromptTextId(int code, bool currentItemKind25) {
  // The mission can put its own number into the context action, so the range is checked before the
  // table is indexed.
  if (code < 0 || code > 24) return 0;
  if (code == 14 && currentItemKind25) return kUnlockWithKind25;
  return kPromptIds[code];
}

bool DrawContextPrompt(int player, int code, bool currentItemKind25, std::uint32_t gameTime,
                       ContextPromptBlink* blink, void (*sound)(int event)) {
  const std::uint32_t id = ContextPromptTextId(code, currentItemKind25);
  if (id == 0 || blink == nullptr) return false;
  // At game time 1200 the remainder is 200, so the prompt is blank and the sound is rearmed; at
  // 1300 it is 300 and the text shows.
  if (gameTime % kContextPromptCycleMs < kContextPromptBlankMs) {
    blink->FirstDraw = 1;
    return false;
  }
  if (code == kExchangeCode && blink->FirstDraw != 0) {
    if (sound != nullptr) sound(kExchangePromptSound);
    blink->FirstDraw = 0;
  }
  const char* text = g_Locale != nullptr ? g_Locale->GetString(id) : nullptr;
  float x = 0.0f, y = 0.0f;
  if (text == nullptr || ControlCalls().MainFont() == nullptr || !GetHudPosition(player, HUD_ACTION_HINT, &x, &y)) return false;
  ControlCalls().MainFont()->SetColour(0xFFFFFFFF);
  // The anchor is the text's right edge: with x at 600 and a width of 120, drawing starts at 480.
  ControlCalls().MainFont()->DrawString(text, static_cast<int>(x) - ControlCalls().MainFont()->GetStringWidth(text), static_cast<int>(y), 0);
  return true;
}

namespace {

void PlayPromptSound(int event) {
  if (g_SoundManager != nullptr && ControlCalls().InterfaceSounds() != nullptr) g_SoundManager->PlayEventSingle(ControlCalls().InterfaceSounds(), event);
}

}  // namespace

void DrawPlayerContextPrompt(CLocalPlayer* player) {
  // A prompt of play: not over the pause screen or any other.
  if (ScreenId != kScreenInGame) return;
  if (player == nullptr || player->Soldier == nullptr || player->Soldier->Can(5) == 0) return;
  const CInventoryItem* current = player->Soldier->itemInHand;
  const bool kind25 = current != nullptr && current->ItemType() == STATS_WIRECUTTERS;
  ContextPromptBlink blink;
  blink.FirstDraw = player->firstDraw;
  // Without a clock the time is 0, which falls in the blank phase, so nothing is drawn.
  DrawContextPrompt(player->hudSlot, player->contextAction, kind25, g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0,
                    &blink, PlayPromptSound);
  player->firstDraw = blink.FirstDraw;
}
