/*
 * Runs the set-up list: three choice rows for the session's settings and two buttons leading to
 * the options and the lobby. Populate copies the layer's settings into the rows; Update takes a
 * changed row back to the layer and sends the settings on, but only on the host. OnEnter records
 * in ReturnToRoundOver whether the visit began at the round-over menu, and Update reads that when
 * back is pressed. The order of the items made in Create is relied on by Populate.
 */
#include "menus/multiplayer/mp_setup_menu.h"

#include <cmath>
#include <cstdio>

#include "menus/multiplayer/lobby_menu.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/multiplayer/mp_text_ids.h"
#include "menus/screens/front_end_shared.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_manager_state.h"
#include "menus/screens/standard_items.h"
#include "menus/widgets/menu_choice_item.h"
#include "net/mp_layer.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/program/game_objects.h"

int ReturnToRoundOver = 0;

void DrawMPValueText(CMenuScreen* screen, CMenuItem* item, const ScreenRect& rect, CFont* font, int highlighted,
                     const char* text) {
  if (font == nullptr || text == nullptr) return;
  CMenu* menu = screen->Menu;
  const int width = font->GetStringWidth(text);
  // Left-aligned text starts 6 pixels inside the box. Centred text splits the spare room: a box
  // from 100 to 300 with text 80 wide starts at (400 - 80) / 2 = 160.
  float x = rect.x1 + 6.0f;
  if (item->Flags & MENU_ITEM_CENTRED)
    x = (rect.x1 + rect.x2 - static_cast<float>(width)) / 2.0f;
  else if (item->Flags & MENU_ITEM_RIGHT)
    x = rect.x2 - 6.0f - static_cast<float>(width);
  // The y passed on lies half a line height below the middle of the box: for 100 to 140 and a line
  // height of 20 it is 130.
  const float y = (rect.y1 + rect.y2 + static_cast<float>(font->GetLineHeight())) / 2.0f;
  std::uint32_t colour = menu->TextColour;
  if (item->IsDisabled()) {
    colour = menu->DisabledColour;
  } else if (highlighted != 0) {
    // The clock maps to 0 to 180 degrees every 1800 ms, so the sine stays between 0 and 1. Alpha
    // therefore runs from 127 up to 254 at 900 ms and back to 127, and the text never fades out
    // completely.
    const float degrees = static_cast<float>(RealNowMs() % 1800) * 180.0f / 1800.0f;
    const int alpha = static_cast<int>((std::sin(degrees * 3.14159265f / 180.0f) + 1.0f) * 127.0f);
    // Only the top byte is replaced, so the pulse keeps the highlight colour's other three bytes.
    colour = (menu->HighlightColour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha & 0xFF) << 24);
  }
  // The font keeps the colour it had before this text.
  const CKeptSpriteColour kept(font->Sprites);
  font->SetColour(colour);
  font->DrawString(text, static_cast<int>(x), static_cast<int>(y), 0);
}

bool CMPSetupMenu::Create() {
  Menu = new CScreenMenu(g_MainFont, g_InterfaceSprites, 1);
  if (!Menu->AllocateItems(5)) return false;
  for (int i = 0; i < 5; ++i) {
    // Items 0 to 2 must be choice items, since Populate casts them to that type without a check.
    CMenuItem* item = i < 3 ? static_cast<CMenuItem*>(new CMenuChoiceItem) : new CMenuItem;
    if (!Menu->AddItem(item)) {
      // An item the menu refused is still owned here, so it has to be deleted before giving up.
      delete item;
      return false;
    }
  }
  return true;
}

void CMPSetupMenu::OnEnter() {
  // Coming back from the options keeps where the set-up was opened from:
  // between rounds, a look at the options must not turn back into leaving
  // the session alone.
  if (PreviousScreenId == 58)
    ReturnToRoundOver = 1;
  else if (PreviousScreenId != 49)
    ReturnToRoundOver = 0;
  Populate();
}

void CMPSetupMenu::Populate() {
  StandardListSetUp(this, AcceptPressed, true);
  const MPPlayerRecord* local = MPGetPlayerRecord(MPGetLocalPlayerSlot());
  // A player without a team is put in team 0, but only while a session exists.
  if (local != nullptr && local->team == MPPlayerRecord::kNoTeam && MPCurrent()->session_ != nullptr)
    MPCurrent()->SetTeam(0);
  const MPSettings* s = MPGetPlayerSettings(-1);
  // Players who are not the host see the three settings with the disabled flags; the two buttons
  // below stay usable for everyone.
  const std::uint16_t flags = MPIsHost() ? kRowFlags : kRowFlagsDisabled;
  auto* players = static_cast<CMenuChoiceItem*>(Menu->Items[0]);
  auto* type = static_cast<CMenuChoiceItem*>(Menu->Items[1]);
  auto* level = static_cast<CMenuChoiceItem*>(Menu->Items[2]);
  players->Set(kPlayersRow, kMenuNoText, flags, 0, 0, ChoiceItemCallback, nullptr);
  players->SetCount(7);
  // Seven choices stand for 2 to 8 players, so the index is the count minus 2: 4 players select
  // index 2. Missing settings or a count below 2 select index 6, which is 8 players, and the next
  // line brings larger counts down to 6 as well.
  players->Current = static_cast<std::uint8_t>(s != nullptr && s->maxPlayers >= 2 ? s->maxPlayers - 2 : 6);
  if (players->Current > 6) players->Current = 6;
  type->Set(kTypeRow, kMenuNoText, flags, 0, 0, ChoiceItemCallback, nullptr);
  type->SetChoices(mptext::kMissionTypes[0], mptext::kMissionTypes[1], mptext::kMissionTypes[2],
                   mptext::kMissionTypes[3], mptext::kMissionTypes[4]);
  type->Current = static_cast<std::uint8_t>(s != nullptr && s->missionType < 5 ? s->missionType : 0);
  level->Set(kLevelRow, kMenuNoText, flags, 0, 0, ChoiceItemCallback, nullptr);
  level->SetChoices(mptext::kLevels[0], mptext::kLevels[1], mptext::kLevels[2], mptext::kLevels[3],
                    mptext::kLevels[4], mptext::kLevels[5]);
  // An unknown level falls back to the last choice, index 5, whereas an unknown mission type above
  // falls back to the first.
  level->Current = static_cast<std::uint8_t>(s != nullptr && s->levelIndex < 6 ? s->levelIndex : 5);
  for (int i = 0; i < 3; ++i) Menu->OnItemAdded(Menu->Items[i]);
  AddButtonRow(this, 3, kOptionsRow, mptext::kOptions, kRowFlags);
  AddButtonRow(this, 4, kLobbyRow, mptext::kToLobby, kRowFlags);
  PlaceMenu(mptext::kSetupTitle, 0, nullptr, 32767);
  SetStandardArrowBoxes(this);
  Menu->SelectFirstEnabled();
}

int CMPSetupMenu::Update() {
  const std::uint16_t id = Menu->Process();
  CMultiplayer* layer = MPCurrent();
  // Gives the chosen index of a row, or 0 when the row is absent or is not a choice item.
  auto value = [this](std::uint16_t row) {
    CMenuItem* item = Menu->FindItem(row);
    return item != nullptr && item->Kind == MENU_ITEM_CHOICE ? static_cast<CMenuChoiceItem*>(item)->Current : 0;
  };
  switch (id) {
    case kPlayersRow:
      // Host status is asked again at the moment of the change, because the row flags were fixed
      // when Populate ran.
      if (!MPIsHost()) break;
      layer->SetMaxPlayers(value(id) + 2);
      layer->SendPlayerSettings();
      break;
    case kTypeRow:
      if (!MPIsHost()) break;
      layer->SetMissionType(value(id));
      layer->SendPlayerSettings();
      break;
    case kLevelRow:
      if (!MPIsHost()) break;
      layer->SetLevel(value(id));
      layer->SendPlayerSettings();
      break;
    case kOptionsRow: SetScreen(49); break;
    case kLobbyRow:
      // The remembered session name is loaded only for the host, so a joined player does not
      // replace it with a local one. The texts are read before the lobby menu is built.
      LoadMultiplayerRegistry(MPIsHost() ? 1 : 0);
      BuildLobbyMenu();
      SetScreen(50);
      break;
    default:
      // Back is looked at only when Process returned none of the five rows, so a row's action wins
      // within one update.
      if (BackPressed(0) == 0) break;
      if (ReturnToRoundOver != 0) {
        ReturnToRoundOver = 0;
        // Between rounds only the session state is sent and no screen is set here. Otherwise the
        // session is left and screen 46 follows.
        MPSendSessionState(11, 3);
      } else {
        MPLeave();
        SetScreen(46);
      }
      break;
  }
  return 0;
}

void CMPSetupMenu::Draw() {
  DrawPanelFrame(6, 0);
  Menu->Draw();
  DrawTitle(mptext::kSetupTitle, 1);
}

std::uint32_t CMPSetupMenu::GetLeftHintTextId() {
  const std::uint16_t selected = Menu != nullptr ? Menu->SelectedId : 0;
  // The range test depends on the three setting rows having consecutive ids.
  if (selected >= kPlayersRow && selected <= kLevelRow) return mptext::kHintChange;
  return CMenuScreen::GetLeftHintTextId();
}

void CMPSetupMenu::DrawItemText(CMenuItem* item, const ScreenRect& rect, CFont* font, int highlighted) {
  // The players row was given only a count and no choice texts, so its value is composed here.
  // Index 2 is drawn as "4" followed by the players text; the other rows use the base drawing.
  if (item->Id != kPlayersRow || item->Kind != MENU_ITEM_CHOICE) {
    CMenuScreen::DrawItemText(item, rect, font, highlighted);
    return;
  }
  char text[64];
  const char* players = CMenu::TextOf(mptext::kPlayers);
  std::snprintf(text, sizeof text, "%d %s", static_cast<CMenuChoiceItem*>(item)->Current + 2,
                players != nullptr ? players : "");
  DrawMPValueText(this, item, rect, font, highlighted, text);
}
