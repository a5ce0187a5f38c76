// The controls screen (ScreenId 31): the key bindings row, the mouse row and
// the device local player 0 plays with (keyboard and mouse, or a game
// controller; offered while a game controller is attached); back to the
// options.  Laid out when the front end's screens are populated; entering
// keeps that layout (a screen never laid out, as in a level started
// without the front end, is laid out then) and shows the device as it
// stands.
#pragma once

#include <cstdint>

#include "menus/screens/menu_screen.h"

class CControllerMenu : public CMenuScreen {
 public:
  enum : std::uint16_t { kKeyBindingsRow = 2071, kMouseRow = 2072, kDeviceRow = 2073 };
  // The device row's choices.
  enum : int { kKeyboardAndMouse = 0, kGameController = 1 };

  bool Create() override;
  void Populate() override;
  void OnEnter() override;
  int Update() override;
  void Draw() override;

 private:
  // The device row from local player 0's controller flags and the attached
  // game controllers.
  void ShowDevice();
  bool laidOut_ = false;
};
