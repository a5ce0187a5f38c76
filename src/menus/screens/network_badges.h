// The interface cells that mark a network round's soldiers: the badge of
// each side (the second team's its own), and the objects of game modes 4
// and 5 that a soldier carries.  The squad cards and the names over the
// other players' soldiers share them.
#pragma once

inline constexpr int kSideBadgeCell = 17;
inline constexpr int kTeamOneBadgeCell = 63;
inline constexpr int kModeFourObjectCell = 86;
inline constexpr int kModeFiveObjectCell = 47;

// The cell of the object a soldier carries in the game mode; -1 in the
// modes without one.
inline int ModeObjectCell(int gameMode) {
  return gameMode == 4 ? kModeFourObjectCell : gameMode == 5 ? kModeFiveObjectCell : -1;
}
