// The selection label: the HUD label of a local player's soldier, shown over
// the top of that player's view on the play screen, blinking once a second.
#include <cstdint>

#include "control/control_services.h"
#include "control/current_screen.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/text/locale_table.h"
#include "foundation/time/timer.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "render/device/render.h"
#include "world/engine.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"

namespace {

constexpr std::uint32_t kNoLabel = 0xFFFF;
constexpr std::uint32_t kBlinkCycleMs = 1000, kBlinkShownMs = 500;
constexpr int kDimAlpha = 127, kFullAlpha = 255;

}  // namespace

void CLocalPlayer::DrawSelectionLabel() {
  if (ScreenId != kScreenInGame || Soldier == nullptr || Soldier->labelTextId >= kNoLabel) return;
  CFont* font = ControlCalls().LargeFont();
  const char* text = g_Locale != nullptr ? g_Locale->GetString(Soldier->labelTextId) : nullptr;
  const D3DVIEWPORT8* view = g_Render != nullptr ? g_Render->GetViewportRecord(static_cast<DWORD>(hudSlot)) : nullptr;
  if (font == nullptr || font->Sprites == nullptr || text == nullptr || view == nullptr || view->Width == 0) return;
  // Centred across the view and in the height of its upper quarter.
  const int x = static_cast<int>(view->X + view->Width / 2) - font->GetStringWidth(text) / 2;
  const int y = static_cast<int>(view->Y + view->Height / 8) - font->GetStringHeight(text) / 2;
  const CKeptSpriteColour kept(font->Sprites);
  font->SetColour(0xFFFFFFFF);
  // Dim always, and full over it in the first half of each second.
  font->SetAlpha(kDimAlpha);
  font->DrawString(text, x, y, 0);
  const std::uint32_t now = g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0;
  if (now % kBlinkCycleMs < kBlinkShownMs) {
    font->SetAlpha(kFullAlpha);
    font->DrawString(text, x, y, 0);
  }
}
