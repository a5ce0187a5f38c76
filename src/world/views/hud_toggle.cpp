/*
 * Keeps an on word and a colour for each view, and plays a sound event when one is switched.
 */
#include "world/views/hud_toggle.h"

#include "world/world_services.h"

CHudToggle g_HudToggles[kLocalViews];
int g_CurrentView = 0;

void CHudToggle::Set(int on, const CSoundBank* bank, int onEvent, int offEvent) {
  // Stays negative for an on value other than 0 or 1, so nothing plays.
  int event = -1;
  if (on == 1) {
    On = 1;
    Colour = 0xFF001900;
    event = onEvent;
  } else if (on == 0) {
    On = 0;
    event = offEvent;
  }
  if (event < 0 || bank == nullptr) return;
  if (const auto play = GetWorldServices().PlayInterfaceEvent) play(bank, event);
}

CHudToggle& CurrentHudToggle() {
  const int view = g_CurrentView >= 0 && g_CurrentView < kLocalViews ? g_CurrentView : 0;
  return g_HudToggles[view];
}
