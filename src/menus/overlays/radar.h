// The radar of each local player: a disc centred on the player's soldier,
// turned with its heading, with dots for the nearby units someone has
// spotted this frame (their radar mark), and pointers to the nearest shown
// objective marker and, for a second after a hit, to where it came from.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "render/geometry/vector3.h"
#include "world/objects/chlo.h"

class CHLO;
class CHLOGrunt;

// The on-screen radius of the disc (before the interface scale).
inline constexpr float kRadarRadius = 40.0f;
// Object flag: the unit may appear on the radar.
inline constexpr std::uint32_t kShownOnRadarFlag = HLOF_SHOWN_ON_RADAR;

// Where a unit's dot lies from the radar's centre, in pixels (screen x
// right, y down), for a unit `delta` away from the player's soldier whose
// heading is `headingDegrees`, with world range `range` and on-screen radius
// `radius`.  False when the unit is at or beyond the range (or the range is
// not positive).
bool RadarDotOffset(const CVector3& delta, float headingDegrees, float range, float radius, float* dx, float* dy);

// The world range of the radar: the level's far fog start (0 without a sky).
float RadarRange();

// A dot of the radar in a network game: its offset from the centre (as
// RadarDotOffset), its colour and alpha.
struct NetworkRadarDot {
  const CHLO* soldier = nullptr;
  float dx = 0.0f, dy = 0.0f;
  std::uint8_t r = 0, g = 0, b = 0, alpha = 255;
};
// The dots of a network game's radar for the player whose soldier is `own`:
// every other living soldier within the range that the player may see.  A
// team mate always shows (white), but in game mode 1, where every player
// fights alone; any other soldier (red) only while it is spotted this frame
// (its radar mark) and has not left its range of its reference point.  For
// 5000 ms after a soldier was hit its dot pulses over a 3000 ms cycle of the
// game clock (`cyclePhase`: that cycle's phase scaled to 200).
std::vector<NetworkRadarDot> NetworkRadarDots(const CHLOGrunt* own, float headingDegrees, float range, float radius,
                                              std::uint32_t now, std::uint32_t cyclePhase);

// Draws local player `player`'s radar at its HUD element 5.
void DrawRadar(int player);
// Clears the radar mark of every active soldier and vehicle (once a frame,
// before anyone marks what it sees).
void ClearRadarMarks();
// Marks a unit as seen this frame (what the units' sight does for the
// units it spots).
void MarkOnRadar(CHLO* unit);
