// The bar at the foot of a player's view while his soldier sets a charge:
// how much of the setting is still to come.  Main thread only.
#pragma once

class CHLOGrunt;
class CLocalPlayer;

// While the soldier the player steers holds a charge whose trigger is held
// and kneels to set it (unit flag 0x40): a white frame a quarter of the
// player's view wide and 2% of it high, centred across it with its top 0.9
// of the way down, filled in yellow from its left edge as wide as the frame
// times the part of the setting still to come (1 - the soldier's planting
// progress) less two pixels.  Nothing otherwise, or when the player has no view.
void DrawPlantingBar(const CLocalPlayer* player, CHLOGrunt* soldier);
