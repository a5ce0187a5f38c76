/*
 * Fills the units' service table with function pointers, so that units can ask for the current
 * screen or trigger menu, message, flash and sound services through it.
 */
#include "menus/units_menus_services.h"

#include "menus/effects/hud_message.h"
#include "menus/screen_2d.h"
#include "menus/screens/screen_manager.h"
#include "units/units_services.h"

namespace {

int CurrentScreen() { return ScreenId; }

void FlashPlayerView(int view, std::uint32_t ms, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // The range is checked before the array is indexed; a view without a 2D screen is passed over
  // silently.
  if (view < 0 || view >= kScreen2DViews) return;
  if (CScreen2D* screen = g_ViewScreens2D[view]) screen->Flash.Start(ms, red, green, blue);
}

}  // namespace

void FillUnitsMenusServices(UnitsServices* services) {
  services->CurrentScreen = CurrentScreen;
  services->SoldierMenuChanged = RefreshSoldierMenu;
  services->ShowHudMessage = ShowHudMessageText;
  services->FlashPlayerView = FlashPlayerView;
  services->InterfaceSounds = InterfaceSoundBank;
}
