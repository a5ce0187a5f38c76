// The score table (53 from the lobby, 54 at a round's end, the overlay of
// 55 during play), the in-game multiplayer menu (55) and the plain wait
// screen (37).  Rows stand in slot order 0-7.  Main thread only.
#pragma once

#include <cstdint>

// Lays out the score table for a screen (55 in-game, 54 round over, else the
// lobby's) and adds its eight rows.
void LayoutScoreTable(int screen);
void BuildScoreMenu();
void DrawScoreScreen();
void DrawScoreRow(std::uint16_t itemId, int x, int y, int menuWidth, int menuHeight, std::uint16_t flags,
                  void* owner);
void UpdateScoreScreen(std::uint16_t itemId);

// The in-game menu's rectangle and its two items.
void LayoutInGameMPMenu();
void UpdateInGameMPMenu(std::uint16_t itemId);
// Back in play from the in-game multiplayer menu: when the team or the
// character was changed there, the timed message says it takes effect at the
// next spawn (5 s).
void ShowTeamChangeNotice();
void DrawInGameMPMenuItem(std::uint16_t itemId, int x, int y, int menuWidth, int menuHeight, std::uint16_t flags,
                          void* owner);

void UpdateWaitScreen();
void DrawWaitScreen();

// What a score row shows (for the draw and the tests): nothing for an empty
// slot; whether it is the leader (a ready player whose score is the highest
// of the eight slots, above 0); whether, in game modes 4 and 5, the slot's
// soldier carries the mode's object (his mode marker word: the mission
// plug-in's mark his state messages carry, event 56's answer on the machine
// that plays him and the received word on the others); such a row is drawn
// in 0xC0FFF261.
inline constexpr std::uint32_t kModeObjectRowColour = 0xC0FFF261;
struct ScoreRowFacts {
  bool shown;
  bool leader;
  bool ready;
  bool carriesModeObject = false;
};
ScoreRowFacts ScoreRowFactsOf(int slot);

// The texts of a shown score row: the player's name (clipped), side and
// character (null when it has none), score and deaths.  False for an
// empty slot.
struct ScoreRowTexts {
  char name[21];
  const char* side;
  const char* character;
  char score[16];
  char deaths[16];
};
bool ScoreRowTextsOf(int slot, ScoreRowTexts* out);
