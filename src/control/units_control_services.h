// What player control answers the units: the split screen, the local
// players and their soldiers, the views that follow or watch a soldier, the
// lock table and the gunshot alert, with the local players' cameras'
// distance (nearest_camera.h).  The game's start-up and the units' tests put
// them into the units' table alike.
#pragma once

struct UnitsServices;

// Puts every member player control answers into the units' table.
void FillUnitsControlServices(UnitsServices* services);
