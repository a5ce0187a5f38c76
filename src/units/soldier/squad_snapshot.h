// What the squad was at the start of a mission: for each of the four squad
// slots the soldier's id, rank (12: none), medals, effective experience
// level and skill levels.  The end-of-mission results compare a soldier with
// its slot.  One record for the program; the mission start takes it.
// Main thread only.
#pragma once

#include <cstdint>

class CHLOGrunt;

inline constexpr int kSquadSnapshotSlots = 4;
inline constexpr std::uint32_t kNoRank = 12;

struct SquadStartSlot {
  std::int32_t SoldierId = -1;
  std::uint32_t Rank = kNoRank;
  std::uint32_t Medals = 0;
  std::int32_t ExperienceLevel = 0;
  std::uint8_t SkillLevels[11] = {};
};

extern SquadStartSlot g_SquadStart[kSquadSnapshotSlots];

// Every slot empty.
void ClearSquadStartSnapshot();
// Slot i takes soldier i as it is now (null: the slot is emptied).
void TakeSquadStartSnapshot(CHLOGrunt* const soldiers[kSquadSnapshotSlots]);
// The slot that holds the soldier, or null.
const SquadStartSlot* FindSquadStartSlot(const CHLOGrunt* soldier);
