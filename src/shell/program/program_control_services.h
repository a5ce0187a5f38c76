// The program's part of player control's services: the mission plug-in's
// binding and events, the two fonts and the interface sprite set.  Main
// thread only.
#pragma once

struct ControlServices;

// Puts the program's members into `services` (the others are left as they are).
void FillProgramControlServices(ControlServices* services);
