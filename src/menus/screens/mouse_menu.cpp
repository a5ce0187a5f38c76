/*
 * Shows four settings rows over local player 0's mouse fields and writes a changed row straight
 * back to the player, with no separate apply step. Populate reads the player's values into the
 * rows; Update then matches the item id from the menu to a row and stores that row's value. Going
 * back leads to screen 31.
 */
#include "menus/screens/mouse_menu.h"

#include <cmath>

#include "control/players/local_player_table.h"
#include "menus/screens/front_end_shared.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/options_text_ids.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/settings_rows.h"

namespace {

constexpr int kSliderMax = 100;
constexpr float kDefaultDivisor = 200.0f;

}  // namespace

// Rounded, so that a divisor set from a position shows that position again.
int MouseDivisorToSlider(float divisor) {
  // The range 100 to 300 maps to 100 to 0: a divisor of 150 gives (1 - 50 * 0.005) * 100 = 75, and
  // SliderToMouseDivisor(75) gives 0.25 * 200 + 100 = 150 again.
  return static_cast<int>(std::lround((1.0 - (divisor - 100.0) * 0.005) * 100.0));
}

float SliderToMouseDivisor(int value) { return (1.0f - static_cast<float>(value) / 100.0f) * 200.0f + 100.0f; }

bool CMouseMenu::Create() {
  const SettingsRowKind kinds[] = {SETTINGS_SLIDER, SETTINGS_SLIDER, SETTINGS_CHOICE, SETTINGS_CHOICE};
  return MakeSettingsItems(this, kinds, 4);
}

void CMouseMenu::Populate() {
  StandardListSetUp(this, AcceptPressed, true);
  const CLocalPlayer* player = g_LocalPlayers.Get(0);
  // Without a player the rows show stand-by values; the divisor 200 puts a slider at 50.
  const float xDivisor = player != nullptr ? player->mouseXDivisor : kDefaultDivisor;
  const float yDivisor = player != nullptr ? player->mouseYDivisor : kDefaultDivisor;
  AddSliderRow(this, 0, kSpeedXRow, kTextMouseSpeedX, kSliderMax, MouseDivisorToSlider(xDivisor));
  AddSliderRow(this, 1, kSpeedYRow, kTextMouseSpeedY, kSliderMax, MouseDivisorToSlider(yDivisor));
  AddOffOnRow(this, 2, kInvertRow, kMenuNoText, kTextInvertMouse, player != nullptr ? player->invertMouse : 0);
  AddOffOnRow(this, 3, kSquaredRow, kMenuNoText, kTextSquaredMouse,
              player != nullptr ? player->mouseSquaredResponse : 1);
  PlaceMenu(kTextMouseRow, 0, nullptr, 32767);
  Menu->SelectFirstEnabled();
  SetStandardArrowBoxes(this);
  // From here on OnEnter leaves the rows alone, so a setting changed elsewhere shows only after
  // another Populate.
  laidOut_ = true;
}

int CMouseMenu::Update() {
  const std::uint16_t id = Menu->Process();
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  if (player != nullptr) {
    switch (id) {
      case kSpeedXRow: player->mouseXDivisor = SliderToMouseDivisor(RowValue(this, id)); break;
      case kSpeedYRow: player->mouseYDivisor = SliderToMouseDivisor(RowValue(this, id)); break;
      case kInvertRow: player->invertMouse = RowValue(this, id) > 0 ? 1 : 0; break;
      case kSquaredRow: player->mouseSquaredResponse = RowValue(this, id) > 0 ? 1 : 0; break;
      default: break;
    }
  }
  if (BackPressed(0) != 0) SetScreen(31);
  return 0;
}

void CMouseMenu::Draw() { DrawSettingsScreen(this, kTextMouseRow); }
