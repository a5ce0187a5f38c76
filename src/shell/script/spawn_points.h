// The level's spawn points: places a mission script declares where its
// reinforcements may appear, and the chooser the in-game frame runs, which
// picks for each local player a point near the player's soldier and tells
// the plug-in (event 16), asking it first about each candidate (event 73)
// when the script wants to be asked.  The table lives from the script's
// creation call until level shut-down.  Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "mission_abi.h"

inline constexpr std::uint32_t kSpawnUnlimitedUses = 0xFFFFFFFFu;
inline constexpr std::int32_t kSpawnDefaultCapacity = 9;
// Units a player's side may have when no group capacity applies.
inline constexpr std::int32_t kSpawnSideCapacity = 16;
// The chooser acts at most once in this many ms of game time.
inline constexpr std::uint32_t kSpawnChooserInterval = 500;
// A point this far or farther from the player's soldier raises nothing.
inline constexpr float kSpawnMaxDistance = 8000.0f;

enum SpawnPointState : std::uint32_t {
  SPAWN_DISABLED = 0,
  SPAWN_ENABLED = 1,
  SPAWN_DISABLED_FOR_GOOD = 2,
};

struct SpawnSettings {
  std::int32_t spawning = 0;
  std::int32_t capacity = kSpawnDefaultCapacity;
  std::int32_t spawnedCount = 0;
  std::int32_t groupMode = 0;
  std::int32_t askFlag = 0;
  std::uint32_t lastPassTime = 0;
  bool passed = false;  // a pass has run since the table was made
};

class CSpawnPoints {
 public:
  // A new table of count records (state 0, uses 0), the settings set for
  // spawning (capacity 9, spawned 0, group mode on); an old table is freed
  // first.  A count below 1 or above 4096 makes no table.
  bool Create(std::int32_t count, std::int32_t askFlag);
  void Free();

  int Count() const { return static_cast<int>(points_.size()); }
  // Null for an index outside the table.
  SpawnPointRecord* Get(std::int32_t n);
  SpawnSettings& Settings() { return settings_; }

  // The chooser's pass (see the source for its steps); the frame calls it
  // once a frame.
  void ChooserPass();
  // The free capacity the chooser found for a soldier's player, or below 1
  // when none (tests).
  std::int32_t FreeCapacityFor(const class CHLOGrunt* soldier, std::int32_t* group) const;

 private:
  std::vector<SpawnPointRecord> points_;
  SpawnSettings settings_;
};

extern CSpawnPoints g_SpawnPoints;

// The in-game frame's call.
void RunSpawnChooser();
