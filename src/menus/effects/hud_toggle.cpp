/*
 * Holds an on/off state for each local view and plays the matching sound when one is set. Set
 * ignores values other than 0 and 1, and CurrentHudToggle falls back to view 0 when the current
 * index is out of range.
 */
#include "menus/effects/hud_toggle.h"

#include "sound/sound_manager.h"

CHudToggle g_HudToggles[kLocalViews];
int g_CurrentView = 0;

void CHudToggle::Set(int on, const CSoundBank* bank, int onEvent, int offEvent) {
  int event = -1;
  if (on == 1) {
    On = 1;
    Colour = 0xFF001900;
    event = onEvent;
  } else if (on == 0) {
    On = 0;
    event = offEvent;
  }
  if (event >= 0 && bank != nullptr && g_SoundManager != nullptr) g_SoundManager->PlayEventSingle(bank, event);
}

CHudToggle& CurrentHudToggle() {
  const int view = g_CurrentView >= 0 && g_CurrentView < kLocalViews ? g_CurrentView : 0;
  return g_HudToggles[view];
}
