// The re-layout of every local player's pop-up menus after a display mode
// or resolution change: the item menu at the right of the screen (in the
// lower part of a full-height view, in the upper part of each stacked
// view), the vehicle menu at its HUD element, both with the heights they
// get on opening; the give/take partner is forgotten.  Main thread only.
#pragma once

class CFont;
class CLocalPlayer;
class CSoundBank;
class CSpriteRender;

// Where the re-layout puts a player's item menu (`index` the player's place
// in the table) and its height; false for a player it does not place.
bool RelaidItemMenuRect(int index, int* x, int* y, int* width, int* height);
void RelayoutPlayerPopupMenus();

// Binds the font, sprite sheet and sound bank of every local player's pop-up
// menus (making those not made yet): the game's screen styles.
void RestylePlayerPopupMenus(CFont* font, CSpriteRender* sprites, const CSoundBank* bank);
