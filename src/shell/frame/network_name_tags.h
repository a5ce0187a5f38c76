// The names of the other players of a network round over their soldiers:
// where each name stands is worked out while a view's camera is current,
// and the names are drawn with that view's overlays.
#pragma once

#include <cstdint>
#include <string>

// No view has names placed (at the start of a frame's views).
void ForgetNetworkNameTags();
// For the view just drawn: each other player's soldier that stands in front
// of the view gets his player's name above his head (nothing outside a
// network round).
void PlaceNetworkNameTags(int view);
// Draws the names placed for the view: white, red (0xFFE10000) for a
// player of the other team in a game mode with teams, 0xC00000FF for one
// carrying the mode's object, with the object's cell in game modes 4 and 5.
void DrawNetworkNameTags(int view);
// What the last frame drew, a line a name: "nametag <slot> view <v> name
// "<name>" colour <ARGB> box <x> <y> <w> <h>".
std::string NetworkNameTagsReportText();
