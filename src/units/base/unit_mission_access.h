// The units' answers to the mission record: what a squad soldier or vehicle
// carries from mission to mission (its squad slot's state), its awards,
// promotion words and statistics, and its level.  Installed by
// SetupHLOCallbacks with the units' other accesses.
//
// The slot's words as the units read and give them:
//   template id   the unit's object id plus 1 (a squad member keeps its id
//                 from level to level; 0 stays "free slot")
//   value a       the soldier's total experience points
//   value c       the soldier's medal bits
//   skin          the first word (name hash) of the soldier's skin record
//   skills        the soldier's eleven skill levels (which skills he holds
//                 is his kind's)
//   inventory     per item: its record's name hash, its quantity, its fire
//                 mode as the flags word, and for a weapon six words: the
//                 second set's rounds (a charge's timer), the rounds spent,
//                 the loose rounds, the second set's spent and loose rounds,
//                 the tracer count (all of the first ammunition set: a
//                 rifle in launcher mode is read as if the rifle were
//                 selected).  Applying replaces what the soldier carries.
//   award score   the experience points earned in this mission, not yet
//                 applied; the award bits are the seven medal bits
//   promotion     the same points; the second score is the kills
//   mission score added to the soldier's points, which are then applied
//                 with the rank step as their most (0: no most)
//   level         the soldier's experience level
// A vehicle answers its template id, health and visibility, keeps its
// health through a slot and has no soldier's words.  Main thread only.
#pragma once

#include <cstdint>

class CHLOGrunt;

// The soldier's eight statistics counters of this mission (the review's
// counters and the record's statistics read the same words).
void ReadSoldierMissionCounters(const CHLOGrunt* soldier, std::uint32_t out[8]);
// The seven medal bits held.
std::uint32_t SoldierMedalBits(const CHLOGrunt* soldier);

// The average experience level of the side's living soldiers, active and
// inactive (0 with none or for a side out of range).
std::int32_t SideAverageExperienceLevel(int side);

void InstallUnitMissionAccess();
