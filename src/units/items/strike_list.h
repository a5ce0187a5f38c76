// Timed strikes: a weapon placed in the level (a mortar, an artillery piece)
// fires a series of shots from high above at a point, one shot at a time,
// walking the impacts across it.  The list keeps ten strikes; each runs on
// an entry of the game's timed callback list (callback code 111), which
// carries the record's index and the strike's number of shots.  Game
// initialise makes the one list; it lives until shut-down.  Main thread only.
#pragma once

#include <cstdint>

#include "render/geometry/matrix.h"

class ByteReader;
class ByteWriter;
class CHLO;
class CWeapon;
struct TimedCallbackEntry;

// One strike (24 bytes in a saved game: shots fired, weapon id or -1,
// active word, aim point).
struct StrikeRecord {
  std::uint32_t shotsFired = 0;
  // The weapon that fires, by object id (-1 none): the record outlives
  // neither the level nor its weapon, and an id that no longer names a
  // weapon fires nothing.
  std::int32_t weapon = -1;
  std::uint32_t active = 0;  // 1 while the strike runs; 0 = free record
  CVector3 aimPoint{};       // where the next shot aims
};

class StrikeList {
 public:
  static constexpr int kRecords = 10;
  static constexpr std::uint32_t kRecordBytes = 24;
  // What the script function passes.
  static constexpr int kScriptShots = 8;
  static constexpr std::uint32_t kScriptStartDelay = 8000;  // ms
  static constexpr std::uint32_t kScriptInterval = 449;     // ms
  // Each shot walks the aim this far forward in z.
  static constexpr float kShotStep = 300.0f;
  // The sound of a falling shot, played at its target.
  static constexpr int kImpactSoundEvent = 2119;
  static constexpr float kImpactSoundRange = 3000.0f;

  // All records free.
  StrikeList() = default;

  // Takes the first free record and posts its timed entry (code 111): first
  // shot after startDelay ms, then one every interval ms.  The aim starts
  // back from the target in z by a random 0 to 150 plus 150 per shot.  An
  // owner soldier becomes the weapon's planter (credit for the kills).
  // Answers the record's index, or -1 when all ten run (dropped silently),
  // when the weapon is null, shots < 1 or the list has no timed entry free.
  int AddStrike(const CVector3& target, CWeapon* weapon, int shots, std::uint32_t startDelay, std::uint32_t interval,
                CHLO* owner);
  // One shot of the strike the timed entry names (params[0] the record,
  // params[1] the number of shots).
  void StrikeShot(TimedCallbackEntry* entry);
  // 1 when any record is active.
  bool AnyActive() const;

  const StrikeRecord& Record(int i) const { return records_[Clamp(i)]; }
  // Every record free (a new level: the timed entries went with the old one).
  void Reset();

  // The ten records as a saved game keeps them (24 bytes each).
  void Save(ByteWriter& out) const;
  // Reads count records into the list (at most ten are kept, the rest read
  // past); false when the input ends before the last record (what was whole
  // is kept).  A record whose active word is not 1, without a weapon or
  // with an aim that is not a number is read as free.
  bool Load(ByteReader& in, std::uint32_t count);

 private:
  static int Clamp(int i) { return i < 0 ? 0 : (i >= kRecords ? kRecords - 1 : i); }
  StrikeRecord records_[kRecords];
};

// The timed callback of code 111: StrikeShot on the program's list.
void StrikeShotCallback(TimedCallbackEntry* entry);

// The program's strike list (game initialise makes it); null outside the
// game's life.
extern StrikeList* g_StrikeList;
