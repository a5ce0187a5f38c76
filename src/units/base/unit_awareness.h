// The game-wide words of the units' awareness (the operations are CUnit's,
// unit.h), and the registry through which a deleted object is dropped from
// every unit that knows of it, so that no awareness slot, target or lock
// outlives the object it names.  Main thread only.
#pragma once

#include <cstdint>

class CHLO;
class CUnit;

// The largest view range of any unit (7000 x 0.99, world units).
inline constexpr float kMaxViewRange = 7000.0f * 0.99f;
// Awareness growth per second of frame time for a looker friendly to the
// local side and for any other looker.
inline constexpr float kFriendlyAwarenessRate = 2.0f;
inline constexpr float kOtherAwarenessRate = 0.5f;
// Within these distances an object in range is seen without the
// sight-blocking spheres (a looker friendly to the local side, others).
inline constexpr float kFriendlyCloseSight = 500.0f;
inline constexpr float kOtherCloseSight = 400.0f;
// The sight-blocking spheres are taken at this share of their radius.
inline constexpr float kSightBlockerShare = 0.7f;
// A unit alert this long with awareness becomes ALARMED; one quiet this
// long (no awareness, no alert stamp) returns to its base alertness.
inline constexpr std::uint32_t kAlarmDelay = 7000;
inline constexpr std::uint32_t kCalmDownDelay = 300000;

// The game-wide awareness multiplier word of the game record (16 bits; 1
// at start): hostile lookers' growth below full awareness is multiplied by it.
void SetAwarenessMultiplier(std::uint16_t value);
std::uint16_t AwarenessMultiplier();
// The game-wide retarget switch (on at start): while off, a unit with a
// target does not turn on a new attacker.
void SetRetargetSwitch(int on);
int RetargetSwitch();
// The global view factor (1.0) that scales calm units' range in clear weather.
void SetGlobalViewFactor(float factor);
float GlobalViewFactor();
// Whether a local player looks through night-vision goggles: any local
// view's night-vision word at 1 (the look the goggles give).  While so,
// units friendly to the local side see in the dark.
bool LocalNightVisionOn();

// Whether the looker's side and the other's are enemies: in a network game
// every other side, else the side hostility table.
bool UnitSidesHostile(int lookerSide, int otherSide);
// Friendly to the local side: the local side itself or a side it is not
// hostile to.
bool FriendlyToLocalSide(int side);

// Every unit alive registers itself (construction) and leaves (destruction).
void RegisterUnit(CUnit* unit);
void UnregisterUnit(CUnit* unit);
int RegisteredUnitCount();
// Every registered unit but the object itself forgets it (slots, targets,
// locks, links).  The factory's delete callback and a unit's destructor
// call it; null does nothing.
void ForgetObjectInAllUnits(const CHLO* object);

// Every soldier of the other sides drops the unit from its awareness (a
// dead unit); null does nothing.
void RemoveFromOtherSidesAwareness(CUnit* gone);

// Line casts made by sight checks since the program started (benchmarks and
// tests read it).
std::uint64_t SightLineCasts();
void CountSightLineCast();
