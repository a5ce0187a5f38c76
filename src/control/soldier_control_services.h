// What the soldiers answer player control: the player camera's reading of
// the soldier or vehicle it follows, a soldier's view for the player input
// message and the host's steering by a received one, a door's update after
// an unlock and a soldier hearing a shot.  The game's start-up and the units'
// tests put them into player control's table alike.
#pragma once

struct ControlServices;

// Puts every member the soldiers answer into player control's table.
void FillSoldierControlServices(ControlServices* services);
