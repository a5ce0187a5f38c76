// The level's combat statistics: sixteen game-wide counters, each a count
// with a float beside it, raised outside network games by the damage code,
// weapons, vehicles, boids and buildings and read by the mission statistics
// screen.  Game initialise makes the one record, shut-down deletes it, and
// each level start clears it.  Main thread only.
#pragma once

#include <cstdint>

inline constexpr int kGameStatisticCount = 16;

// The counters the damage code raises.
enum GameStatisticId : int {
  STAT_ENEMY_HIT_BY_ENEMY_AI = 2,     // a non-friendly soldier hit by a soldier neither friendly nor a player's
  STAT_ENEMY_HIT_BY_PLAYER = 3,       // a non-friendly soldier hit by a player-controlled soldier
  STAT_ENEMY_HIT_BY_FRIENDLY_AI = 4,  // a non-friendly soldier hit by a friendly soldier no player controls
  STAT_ENEMY_DIED = 5,
  STAT_FRIEND_HIT_BY_ENEMY = 6,
  STAT_FRIEND_HIT_BY_PLAYER = 7,
  STAT_FRIEND_HIT_BY_FRIENDLY_AI = 8,
  STAT_FRIEND_DIED = 9,
  STAT_BOIDS_CREATED = 14,
  STAT_BUILDINGS_CREATED = 15,
};

struct GameStatistic {
  std::uint32_t Count = 0;
  float Value = 0.0f;
};

class CCombatStatistics {
 public:
  void Clear();
  GameStatistic Counters[kGameStatisticCount];
};

extern CCombatStatistics* g_CombatStatistics;

// Adds 1 to the counter's count and `value` to its float; nothing without
// the record, in a network game or for a counter outside 0-15.
void CountGameStatistic(int counter, float value = 0.0f);
// The counter's count (0 without the record or outside 0-15).
std::uint32_t GameStatisticCount(int counter);
// The table's entries from 16 on are sums of floats, entry 16 + n the float
// beside counter n: adds `value` to entry `entry` (16-31); nothing without
// the record, in a network game or outside 16-31.
void AddGameStatisticSum(int entry, float value);
// The sum of entry 16-31 (0 without the record or outside 16-31).
float GameStatisticSum(int entry);
// The counter's name ("Shots Fired" ...; "" outside 0-15).
const char* GameStatisticName(int counter);
// Every counter back to 0 (nothing without the record).
void ResetGameStatistics();
