/*
 * Keeps the in-game screen's soldier cards and runs the pop-up menus drawn over them. Populate
 * picks soldiers of the local side, orders them and gives each a menu item whose id is a code from
 * 1201 up and whose value is the soldier's object id. Drawing, selecting and stepping go from code
 * to soldier through SoldierOfCode, and they count on the codes running without gaps up to the
 * menu's count. Draw places each local player's own cards, and Update hands the pop-up menus'
 * results to their handlers.
 */
#include "menus/screens/soldier_menu.h"

#include <vector>

#include "control/layout/hud_layout.h"
#include "control/viewport_config.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/inventory_popup.h"
#include "control/popups/order_popup.h"
#include "control/popups/vehicle_popup.h"
#include "control/keymap/key_map.h"
#include "foundation/system/not_built_yet.h"
#include "menus/drawing/sprite_digits.h"
#include "menus/screen_2d.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_size.h"
#include "net/mp_layer.h"
#include "render/2d/sprite_render.h"
#include "shell/program/cursor_control.h"
#include "shell/program/game_objects.h"
#include "units/base/unit_stats.h"
#include "units/soldier/grunt.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::uint32_t kLeftOutOfSquadList = 0x20000;
constexpr int kCardFrameCell = 61;
// The order pop-up's selection marker right of a card.
constexpr int kCardMarkerCell = 15;
constexpr float kMenuWidth = 100.0f, kMenuHeight = 400.0f, kCardHeight = 80.0f;

// The squad position byte; negative (no position) sorts after the placed.
int SquadPosition(const CHLOGrunt* s) { return s->OrderKey; }

// In a network game capability 1 alone decides and the kind is not looked at. Otherwise the kind
// must fit, and a soldier without an instance is taken because there is no flag to leave him out.
bool TakenForTheSquad(CHLOGrunt* s) {
  if (MPIsNetworkGame()) return s->Can(1) != 0;
  if (!IsSquadCardKind(s)) return false;
  return s->Instance == nullptr || (s->Instance->Flags & kLeftOutOfSquadList) == 0;
}

// Being steered by any player counts, not just by the one who asks, so stepping and cycling cannot
// hand over a soldier who is already taken.
bool Controlled(const CHLOGrunt* s) { return s->player != nullptr; }

}  // namespace

bool IsSquadCardKind(const CHLOGrunt* soldier) {
  if (soldier == nullptr) return false;
  const std::int32_t kind = StatsCharacterType(soldier->Stats);
  return kind == 0 || kind == 3 || kind == 4;
}

bool IsOwnedBy(const CHLOGrunt* soldier, const CLocalPlayer* player) {
  return soldier != nullptr && player != nullptr && player->OwnsSoldier(soldier);
}

// The cast gives null when the screen is absent or of another type, which is why each SoldierMenu
// function tests the result.
CSoldierMenu* GetSoldierMenu() { return dynamic_cast<CSoldierMenu*>(ScreenFromId(SCREEN_IN_GAME)); }

void SoldierMenuSelectSoldier(const CHLOGrunt* soldier) {
  if (CSoldierMenu* menu = GetSoldierMenu()) menu->SelectSoldier(soldier);
}
CHLOGrunt* SoldierMenuGetSoldierAt(int n) {
  CSoldierMenu* menu = GetSoldierMenu();
  return menu != nullptr ? menu->GetSoldierAt(n) : nullptr;
}
CHLOGrunt* SoldierMenuStepSoldier(const CLocalPlayer* player, bool backwards, bool allowDying) {
  CSoldierMenu* menu = GetSoldierMenu();
  return menu != nullptr ? menu->StepSoldier(player, backwards, allowDying) : nullptr;
}
CHLOGrunt* SoldierMenuFindLastLivingSoldier(const CLocalPlayer* player) {
  CSoldierMenu* menu = GetSoldierMenu();
  return menu != nullptr ? menu->FindLastLivingSoldier(player) : nullptr;
}
CHLOGrunt* SoldierMenuCycleSoldier(const CLocalPlayer* player, bool backwards) {
  CSoldierMenu* menu = GetSoldierMenu();
  return menu != nullptr ? menu->CycleSoldier(player, backwards) : nullptr;
}

CSoldierMenu::CSoldierMenu() { TitleTextId = 0; }

// The items are made once here and reused by each Populate, which therefore never allocates one.
bool CSoldierMenu::Create() {
  Menu = new CScreenMenu(g_MainFont, g_InterfaceSprites, 1);
  if (!Menu->AllocateItems(kSoldierCardCount)) return false;
  for (int i = 0; i < kSoldierCardCount; ++i)
    if (!Menu->AddItem(new CMenuItem)) return false;
  return true;
}

void CSoldierMenu::Populate() {
  if (Menu == nullptr) return;
  const int height = ScreenHeight();
  // The margins grow with the screen width but are never less than those of an 800-pixel screen:
  // at 1600 the left margin is 80 before the interface scale, at 640 it is still 40.
  const int wide = ScreenWidth() > 800 ? ScreenWidth() : 800;
  Menu->Reset();
  Menu->SetLayout(MENU_VERTICAL_UP, 1);
  Menu->SetItemSprites(kCardFrameCell, -1);
  const float sx = InterfaceScaleX(), sy = InterfaceScaleY();
  Menu->SetRect(static_cast<int>(wide * 40.0f / 800.0f * sx),
                static_cast<int>(height - kMenuHeight * sy - wide * 30.0f / 800.0f * sy),
                static_cast<int>(kMenuWidth * sx), static_cast<int>(kMenuHeight * sy));
  Menu->SetKeepActive(1);
  Menu->SetState(MENU_STATE_ACTIVE);
  Menu->SetItemHeight(static_cast<int>(kCardHeight * sy));
  Menu->Owner = this;
  // Items past the old count are cleared too, before the count goes to 0 and the slots are filled
  // again from the first.
  for (int i = 0; i < Menu->Allocated; ++i) Menu->Items[i]->Reset();
  Menu->Count = 0;

  // The first four of the local side's active soldiers, then ordered by
  // squad position 0..3, the rest behind in list order.
  std::vector<CHLOGrunt*> kept;
  if (g_HLOManager != nullptr)
    for (CHLO* o = g_HLOManager->FirstActive(g_HLOLocalSide, HLO_GRUNT);
         o != nullptr && static_cast<int>(kept.size()) < kSoldierCardCount; o = o->Next) {
      // The list is cut at the card count before it is ordered, so a soldier found later gets no
      // card even if his squad position is 0.
      auto* s = static_cast<CHLOGrunt*>(o);
      if (TakenForTheSquad(s)) kept.push_back(s);
    }
  std::vector<CHLOGrunt*> ordered;
  std::vector<bool> placed(kept.size(), false);
  // Soldiers who share a position are both placed, in list order, and the marks keep them from
  // being added again by the last loop.
  for (int position = 0; position < kSoldierCardCount; ++position)
    for (std::size_t i = 0; i < kept.size(); ++i)
      if (!placed[i] && SquadPosition(kept[i]) == position) {
        ordered.push_back(kept[i]);
        placed[i] = true;
      }
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (!placed[i]) ordered.push_back(kept[i]);

  // The last of the order gets 1201 (the lowest card).
  std::uint16_t code = kSoldierCardFirstCode;
  // Squad positions 2, -1 and 0 in list order give the order third, first, second, so the third
  // soldier gets 1203, the first 1202 and the second 1201.
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    // The next free slot is found from the count, so OnItemAdded has to run for one soldier before
    // the next is set.
    CMenuItem* item = Menu->Items[Menu->Count];
    item->Set(code++, kMenuNoText, 0, 0, static_cast<std::uint32_t>((*it)->Id), DrawSoldierCard, nullptr);
    Menu->OnItemAdded(item);
  }
  // The selection follows the first local player's soldier; without one SelectSoldier returns at
  // once.
  if (CLocalPlayer* p = g_LocalPlayers.Get(0)) SelectSoldier(p->Soldier);
}

void CSoldierMenu::OnEnter() {
  EnableKeyMap(1);
  SetMenuMode(0);
  Populate();
}

// Each flag is read just before its own menu is processed, so a pop-up closed by an earlier choice
// in the same pass is not processed. The menu's result goes to the handler whatever it is.
int CSoldierMenu::Update() {
  for (int i = 0; i < g_LocalPlayers.Count(); ++i) {
    CLocalPlayer* p = g_LocalPlayers.Get(i);
    if (p == nullptr) continue;
    if (p->InventoryPopup)
      if (CScreenMenu* menu = PlayerItemMenu(p)) InventoryChoice(p, menu->Process());
    if (p->GiveTakePopup)
      if (CScreenMenu* menu = PlayerItemMenu(p)) GiveTakeChoice(p, menu->Process());
    if (p->OrderPopup)
      if (CScreenMenu* menu = PlayerOrderMenu(p)) OrderChoice(p, menu->Process());
    if (p->VehiclePopup)
      if (CScreenMenu* menu = PlayerVehicleMenu(p)) VehicleChoice(p, menu->Process());
    UpdatePopupReadout(p);
  }
  return 0;
}

// Writes x and y only when it returns true, so a caller must skip the card on false: a code that
// is not one of this player's soldiers, or a HUD slot without a position.
bool CSoldierMenu::CardPosition(const CLocalPlayer* player, std::uint16_t code, int* x, int* y) const {
  if (Menu == nullptr || player == nullptr || x == nullptr || y == nullptr) return false;
  // The player's own cards in code order from 1201, packed: the k-th stands
  // in slot k whatever cards of other players' soldiers lie between.
  int k = -1;
  bool found = false;
  for (int c = kSoldierCardFirstCode; c < kSoldierCardFirstCode + Menu->Count && !found; ++c) {
    const CHLOGrunt* s = SoldierOfCode(static_cast<std::uint16_t>(c));
    if (s == nullptr || !IsOwnedBy(s, player)) continue;
    ++k;
    found = c == code;
  }
  float ax = 0.0f, ay = 0.0f;
  if (!found || !GetHudPosition(player->hudSlot, 0, &ax, &ay)) return false;
  const float sx = InterfaceScaleX(), sy = InterfaceScaleY();
  const int itemHeight = static_cast<int>(kCardHeight * sy);
  // At scale 1 the item height is 80 and the pitch 87, so a full-height view puts card 0 at 7
  // above the anchor and card 1 at 94 above it.
  const int pitch = static_cast<int>(sy * 7.0f + static_cast<float>(itemHeight));
  if (g_ViewportConfig.HasFullHeightViewports()) {
    // A column rising from the anchor: the menu's rows, upwards from its
    // bottom edge one item height below the anchor.
    *x = static_cast<int>(ax);
    *y = static_cast<int>(ay) + itemHeight - pitch - k * pitch;
    return true;
  }
  // A view of half the screen's height holds two cards a column, a card's
  // height apart, the lower where a full view's lowest card stands; the
  // columns go rightwards (a card, its order marker and a gap apart), so
  // that four stand below the radar and inside the view.
  CSpriteRender* sprites = Menu->Sprites;
  const int cardWidth = sprites != nullptr ? 2 * sprites->GetWidth(kCardFrameCell) : static_cast<int>(kMenuWidth * sx);
  const int marker = sprites != nullptr ? sprites->GetWidth(kCardMarkerCell) : 0;
  // At scale 1, cards 0 and 1 stand 7 and 87 above the anchor; card 2 is back at 7 above it, one
  // column to the right.
  const int column = cardWidth + marker + static_cast<int>(7.0f * sx);
  *x = static_cast<int>(ax) + (k / 2) * column;
  *y = static_cast<int>(ay) + itemHeight - pitch - (k % 2) * itemHeight;
  return true;
}

void CSoldierMenu::Draw() {
  if (Menu == nullptr) return;
  // The whole-screen effects' hide word keeps the screen off the picture.
  if (g_Screen2D != nullptr && g_Screen2D->HideOverlays != 0) return;
  // A network game's session clock, above the cards.
  DrawNetworkClock();
  const float sx = InterfaceScaleX(), sy = InterfaceScaleY();
  for (int i = 0; i < g_LocalPlayers.Count(); ++i) {
    CLocalPlayer* p = g_LocalPlayers.Get(i);
    if (p == nullptr) continue;
    float x = 0.0f, y = 0.0f;
    if (!GetHudPosition(p->hudSlot, 0, &x, &y)) continue;
    // The menu's rectangle: the anchor is where the lowest card (1201)
    // stands, the others above it (the mouse reads the rows there).
    const int height = static_cast<int>(kMenuHeight * sy), card = static_cast<int>(kCardHeight * sy);
    // At scale 1 the rectangle runs from 320 above the anchor to 80 below it. The menu has only
    // one, so after the loop it is that of the last player with a HUD position.
    Menu->SetRect(static_cast<int>(x), static_cast<int>(y) + card - height, static_cast<int>(kMenuWidth * sx), height);
    // DrawSoldierCard asks the screen for this player and draws nothing for a soldier he does not
    // own, so it must be set before the callbacks run.
    drawingPlayer_ = p;
    // Each of the player's own soldiers' cards in its place.
    for (int c = kSoldierCardFirstCode; c < kSoldierCardFirstCode + Menu->Count; ++c) {
      const std::uint16_t code = static_cast<std::uint16_t>(c);
      int cx = 0, cy = 0;
      if (!CardPosition(p, code, &cx, &cy)) continue;
      CMenuItem* item = Menu->FindItem(code);
      if (item != nullptr && item->DrawCallback != nullptr)
        item->DrawCallback(code, cx, cy, Menu->Width, Menu->Height, item->Flags, this);
    }
  }
  drawingPlayer_ = nullptr;
  // The pop-ups get a pass of their own so that they lie over the cards of all players, not just
  // those drawn before them.
  for (int i = 0; i < g_LocalPlayers.Count(); ++i)
    if (CLocalPlayer* p = g_LocalPlayers.Get(i); p != nullptr) {
      if (p->InventoryPopup || p->GiveTakePopup)
        if (CScreenMenu* menu = PlayerItemMenu(p)) menu->Draw();
      if (p->OrderPopup)
        if (CScreenMenu* menu = PlayerOrderMenu(p)) menu->Draw();
      if (p->VehiclePopup)
        if (CScreenMenu* menu = PlayerVehicleMenu(p)) menu->Draw();
    }
}

// The item holds an id rather than a pointer, so the soldier is looked up afresh on each call and
// callers must expect null. The kind is checked before the cast because the id alone does not
// prove a soldier.
CHLOGrunt* CSoldierMenu::SoldierOfCode(std::uint16_t code) const {
  if (Menu == nullptr || g_HLOManager == nullptr) return nullptr;
  CMenuItem* item = Menu->FindItem(code);
  if (item == nullptr || code < kSoldierCardFirstCode || code >= kSoldierCardFirstCode + Menu->Count) return nullptr;
  CHLO* o = g_HLOManager->GetObjectById(static_cast<std::int32_t>(item->Value));
  return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
}

// A soldier without a card leaves the selection as it was.
void CSoldierMenu::SelectSoldier(const CHLOGrunt* soldier) {
  if (Menu == nullptr || soldier == nullptr) return;
  for (int i = 0; i < Menu->Count; ++i)
    if (SoldierOfCode(Menu->Items[i]->Id) == soldier) {
      Menu->SelectIndex(i);
      return;
    }
}

// Counts from 1 in squad order, the reverse of the codes: with three cards, 1 gives code 1203 and
// 3 gives 1201.
CHLOGrunt* CSoldierMenu::GetSoldierAt(int n) const {
  if (Menu == nullptr || n < 1 || n > Menu->Count) return nullptr;
  return SoldierOfCode(static_cast<std::uint16_t>(Menu->Count - n + kSoldierCardFirstCode));
}

// Starts from the menu's selected card, not from the player's soldier, and only answers: moving
// the selection is left to the caller. When nobody else fits, the player's present soldier is
// returned.
CHLOGrunt* CSoldierMenu::StepSoldier(const CLocalPlayer* player, bool backwards, bool allowDying) const {
  CHLOGrunt* current = player != nullptr ? player->Soldier : nullptr;
  if (Menu == nullptr || Menu->Count == 0) return current;
  const int count = Menu->Count;
  const CMenuItem* selected = Menu->SelectedItem();
  const int start = selected != nullptr ? selected->Id - kSoldierCardFirstCode : 0;
  for (int k = 1; k <= count; ++k) {
    // The count is added before the second remainder because a backward step can go negative: from
    // 0 among three cards, -1 becomes 2.
    const int at = ((start + (backwards ? -k : k)) % count + count) % count;
    if (at == start) break;
    CHLOGrunt* s = SoldierOfCode(static_cast<std::uint16_t>(kSoldierCardFirstCode + at));
    if (s == nullptr || s->IsDeadAndExpired()) continue;
    // The recently dead pass only when the caller allows them, while the expired were already
    // dropped above.
    if (s->health <= 0.0f && s->IsRecentlyDead() && !allowDying) continue;
    if (!IsSquadCardKind(s) || Controlled(s) || !IsOwnedBy(s, player)) continue;
    return s;
  }
  return current;
}

// Searches from the highest code down, so the living, unsteered soldier nearest the front of the
// squad order wins.
CHLOGrunt* CSoldierMenu::FindLastLivingSoldier(const CLocalPlayer* player) const {
  if (Menu == nullptr) return nullptr;
  for (int at = Menu->Count - 1; at >= 0; --at) {
    CHLOGrunt* s = SoldierOfCode(static_cast<std::uint16_t>(kSoldierCardFirstCode + at));
    if (s != nullptr && s->health > 0.0f && IsSquadCardKind(s) && !Controlled(s) && IsOwnedBy(s, player)) return s;
  }
  return nullptr;
}

// Starts from the soldier chosen in the order pop-up instead of the menu's selection, and gives
// null when nobody fits.
CHLOGrunt* CSoldierMenu::CycleSoldier(const CLocalPlayer* player, bool backwards) const {
  if (Menu == nullptr || Menu->Count == 0 || player == nullptr) return nullptr;
  const int count = Menu->Count;
  int start = -1;
  for (int i = 0; i < count; ++i)
    if (player->orderMenuSelection != nullptr &&
        SoldierOfCode(static_cast<std::uint16_t>(kSoldierCardFirstCode + i)) == player->orderMenuSelection)
      start = i;
  // Without a choice the start is set so that the first step lands on an end: among four cards,
  // forwards goes from 3 to 0 and backwards from 0 to 3.
  if (start < 0) start = backwards ? 0 : count - 1;
  // The last step comes back to the start itself, so a sole fitting soldier is returned again.
  for (int k = 1; k <= count; ++k) {
    const int at = ((start + (backwards ? -k : k)) % count + count) % count;
    CHLOGrunt* s = SoldierOfCode(static_cast<std::uint16_t>(kSoldierCardFirstCode + at));
    if (s != nullptr && s->health > 0.0f && IsSquadCardKind(s) && !Controlled(s) && IsOwnedBy(s, player)) return s;
  }
  return nullptr;
}
