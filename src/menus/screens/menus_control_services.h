// The screens' part of player control's services: showing a screen and
// whether one is changing, the world running under the current one, the
// interface sound bank, the inventory pop-up's up and down checks, the
// objective view, the squad steps of the in-game screen and the team change
// notice.  Main thread only.
#pragma once

struct ControlServices;

// Puts the screens' members into `services` (the others are left as they are).
void FillMenusControlServices(ControlServices* services);
