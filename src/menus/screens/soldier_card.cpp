// One soldier card of the in-game screen: frame, portrait, state icons,
// health bar and name, drawn for the player whose cards are being drawn.
#include <algorithm>
#include <cstdio>

#include "control/players/local_player.h"
#include "foundation/time/timer.h"
#include "render/2d/draw_quad_2d.h"
#include "menus/drawing/soldier_portrait.h"
#include "menus/screens/network_badges.h"
#include "menus/screens/panel_drawing.h"
#include "menus/screens/screen_size.h"
#include "menus/screens/soldier_card_health.h"
#include "menus/screens/soldier_equipment.h"
#include "menus/screens/soldier_menu.h"
#include "net/mp_layer.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "render/textures/texture_manager.h"
#include "shell/program/game_objects.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/soldier_stats.h"
#include "units/base/unit_stats.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"

namespace {

enum : int {
  kFrameCell = 61,
  kFootCell = 53,
  kBarBackCell = 36,
  kSelectionMarkerCell = 15,
  kDeadCell = 24,
  kFireAtWillCell = 38,
  kFollowingCell = 12,
  kAdvanceCell = 31,
  kHoldCell = 37,
  kControlledCell = 58,
};
constexpr std::uint32_t kFireAtWillFlag = 0x1000;
constexpr std::int32_t kOrderFollow = 3, kOrderFollowOther = 4;

std::uint32_t Now() { return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0; }

int Sx(float v) { return static_cast<int>(v * InterfaceScaleX()); }
int Sy(float v) { return static_cast<int>(v * InterfaceScaleY()); }

void DrawCell(CSpriteRender* sprites, int cell, int x, int y, int alpha) {
  sprites->SetColour(0xFFFFFFFFu, 1);
  sprites->SetAlpha(alpha);
  sprites->Draw(cell, x, y);
  sprites->PopColour();
}

void Quad(int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, int alpha) {
  if (w > 0 && h > 0) DrawQuad2D(x, y, w, h, r, g, b, static_cast<std::uint8_t>(alpha), 1, 0);
}

}  // namespace

void SoldierCardName(const CHLOGrunt* s, char* out, std::size_t size) {
  // In a network round the card names the soldier's player (blank for a
  // soldier that is no player's).
  if (MPIsNetworkGame() && MPGetSessionState() == MPS_PLAYING) {
    const MPPlayerRecord* player = MPGetPlayerRecord(MPSlotOfSoldier(s));
    std::snprintf(out, size, "%.*s", static_cast<int>(sizeof player->name),
                  player != nullptr ? player->name : "");
    return;
  }
  if (s->HasGivenName()) {
    std::snprintf(out, size, "%s%s%s", s->nameField, s->nameField[0] != 0 && s->secondNameField[0] != 0 ? " " : "",
                  s->secondNameField);
    return;
  }
  const StatsNameEntry* first = nullptr;
  const StatsNameEntry* last = nullptr;
  if (s->characterSkin != nullptr) {
    first = s->characterSkin->FirstName;
    last = s->characterSkin->Surname;
  } else if (const HumanStats* stats = AsHumanStats(s->Stats)) {
    first = stats->FirstName;
    last = stats->Surname;
  }
  std::snprintf(out, size, "%s%s%s", first != nullptr ? first->Name : "", first != nullptr && last != nullptr ? " " : "",
                last != nullptr ? last->Name : "");
}

namespace {

// The face the soldier's skin names, from the level's texture library
// (the soldier's skin fetched it there); none without one.
CTexture* FaceOf(const CHLOGrunt* s) {
  const CharSkinStats* skin = s->characterSkin;
  if (skin == nullptr || skin->Texture2[0] == 0 || g_LevelTextures == nullptr) return nullptr;
  return g_LevelTextures->FindByName(skin->Texture2);
}

}  // namespace

SoldierLook SoldierCardLook(const CHLOGrunt* s) {
  SoldierLook look;
  if (s == nullptr) return look;
  look.faceTexture = FaceOf(s);
  look.portraitCell = s->interfaceImageId != 0xFFFF ? static_cast<int>(s->interfaceImageId) : -1;
  return look;
}

void DrawSoldierCard(std::uint16_t code, int x, int y, int, int, std::uint16_t, void* owner) {
  auto* screen = static_cast<CSoldierMenu*>(owner);
  if (screen == nullptr || screen->Menu == nullptr) return;
  CSpriteRender* sprites = screen->Menu->Sprites;
  const CLocalPlayer* player = screen->DrawingPlayer();
  CHLOGrunt* s = screen->SoldierOfCode(code);
  if (sprites == nullptr || s == nullptr || !IsOwnedBy(s, player)) return;
  const std::uint32_t now = Now();
  const bool network = MPIsNetworkGame();
  const bool expired = s->IsDeadAndExpired();
  const bool dying = !expired && s->health <= 0.0f && s->IsRecentlyDead();
  const bool controlled = s->player != nullptr && s->player == player;
  const std::uint32_t sinceDeath = now - s->deathTime;

  // The frame blinks while the soldier speaks (for a while after his last
  // line); the content dims with the soldier dead; the portrait fades out
  // over the dying time.
  const int talkBlink = s->GetTalkBlinkAlpha();
  const int frameAlpha = talkBlink != 0 ? talkBlink : 255;
  const int contentAlpha = s->health > 0.0f ? 255 : 127;
  int portraitAlpha = 255;
  if (expired) portraitAlpha = 0;
  else if (dying) portraitAlpha = static_cast<int>((1.0f - std::min(1.0f, sinceDeath / kDyingMs)) * 255.0f);

  const int w = sprites->GetWidth(kFrameCell), h = sprites->GetHeight(kFrameCell);
  if (controlled && !network) DrawFrameE(x, y, x + 2 * w, y + Sy(61) + sprites->GetHeight(kFootCell));
  if (network) {
    // Frames above the card: the badge of the soldier's side over its left
    // half and, in game modes 4 and 5, the mode's object he carries over its
    // right half, each centred in its frame.
    auto framed = [&](int cell, int fx) {
      DrawCell(sprites, kFrameCell, fx, y - h, 255);
      DrawCell(sprites, cell, fx + (w - sprites->GetWidth(cell)) / 2, y - h + (h - sprites->GetHeight(cell)) / 2, 255);
    };
    const int objectCell = ModeObjectCell(MPGetGameMode());
    if (objectCell >= 0 && s->stateMessage.mark != 0) framed(objectCell, x + w);
    framed(MPSoldierTeam(s) == 1 ? kTeamOneBadgeCell : kSideBadgeCell, x);
  }
  DrawCell(sprites, kFrameCell, x, y, frameAlpha);
  DrawCell(sprites, kFrameCell, x + w, y, frameAlpha);
  if (!network) DrawCell(sprites, kFootCell, x, y + Sy(61), frameAlpha);
  DrawCell(sprites, kBarBackCell, x, y + Sy(48), frameAlpha);
  if (player != nullptr && player->OrderPopup != 0 && player->orderMenuSelection == s)
    DrawCell(sprites, kSelectionMarkerCell, x + 2 * w, y + (h - sprites->GetHeight(kSelectionMarkerCell)) / 2, 255);

  // The portrait: the face of the soldier's skin, else the interface
  // picture the soldier's kind names, when it names one.
  if (portraitAlpha > 0) DrawSoldierPortrait(SoldierCardLook(s), x, y, portraitAlpha);

  // State icons in the right half, centred down the frame.
  auto icon = [&](int cell, int alpha) {
    DrawCell(sprites, cell, x + w + (w - sprites->GetWidth(cell)) / 2, y + (h - sprites->GetHeight(cell)) / 2, alpha);
  };
  const bool blinkOff = (now / 500) % 2 == 1;
  if (dying) {
    if (sinceDeath < kDyingBlinkMs || !blinkOff) icon(kDeadCell, sinceDeath < kDyingBlinkMs ? portraitAlpha : portraitAlpha / 2);
  } else if (s->health > 0.0f) {
    if ((s->unitFlags & kFireAtWillFlag) != 0)
      sprites->DrawStretched(kFireAtWillCell, x + w + (w - Sx(60)) / 2, y + (h - Sy(60)) / 2, x + w + (w + Sx(60)) / 2,
                             y + (h + Sy(60)) / 2);
    if (s->player == nullptr) {
      int cell = kHoldCell;
      if (s->order == kOrderFollow) cell = s->leader != nullptr && s->leader->player == nullptr ? kFollowingCell : kAdvanceCell;
      else if (s->order == kOrderFollowOther) cell = kFollowingCell;
      icon(cell, contentAlpha);
    } else if (!(player != nullptr && player->OrderPopup != 0 && blinkOff)) {
      icon(kControlledCell, contentAlpha);
    }
  }

  // The equipment of the soldier the player steers, beside the player's HUD.
  if (controlled) DrawSoldierEquipment(player, s, sprites);

  // The health bar.
  const int bx = x + Sx(4), by = y + Sy(48), bw = Sx(kHealthBarWidth), bh = Sy(4);
  // In a network round a soldier carrying the mark of his state messages
  // (the mission's carrier, whose name tag is blue too) has a blue bar.
  const bool marked = network && s->stateMessage.mark != 0;
  const HealthBarParts bar = ComputeHealthBar(expired, marked, dying && s->pendingDamage == 0.0f, sinceDeath,
                                              s->health, s->pendingDamage, s->GetMaxHealth());
  int barAlpha = contentAlpha;
  if (bar.blinking && blinkOff) barAlpha /= 2;
  if (bar.background) Quad(bx, by, bw, bh, 1, 1, 1, 127);
  Quad(bx, by, Sx(bar.yellow), bh, 255, 255, 0, barAlpha);
  Quad(bx + Sx(bar.yellow), by, Sx(bar.darkRed), bh, 128, 0, 0, barAlpha);
  if (bar.line) Quad(bx + Sx(bar.filled), by, 1, bh, 1, 1, 1, 127);
  Quad(bx + Sx(bar.redStart), by, Sx(bar.red), bh, 255, 0, 0, barAlpha);
  Quad(bx + Sx(bar.greyStart), by, Sx(bar.grey), bh, 1, 1, 1, barAlpha);
  Quad(bx, by, Sx(bar.blue), bh, 0, 0, 255, barAlpha);

  // The name.
  CFont* font = screen->Menu->Font;
  if (font != nullptr && font->Sprites != nullptr) {
    char name[96];
    SoldierCardName(s, name, sizeof name);
    CSpriteRender* glyphs = font->Sprites;
    const std::uint32_t colour = glyphs->Colour, drawColour = glyphs->DrawColour;
    font->SetColour(expired ? screen->Menu->DisabledColour : screen->Menu->HighlightColour);
    font->DrawString(name, x + Sx(4), y + Sy(74), 0);
    glyphs->Colour = colour;
    glyphs->DrawColour = drawColour;
  }
}
