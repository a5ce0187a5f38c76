/*
 * Keeps the menu layer's visible word as 0 or 1 and passes the splash step on.
 */
#include "menus/screens/menu_driver.h"

#include "menus/screens/exit_splash.h"

namespace {

int g_menuVisible = 0;

}  // namespace

void SetMenuLayerVisible(int visible) { g_menuVisible = visible != 0; }
int IsMenuLayerVisible() { return g_menuVisible; }

int RunSplashStep() {
  UpdateSplash();
  return 0;
}
