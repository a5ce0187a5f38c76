/*
 * Keeps a running count and a float sum for each game event, in one shared record reached through
 * a global pointer. The two adding functions refuse in a network game, while the reading functions
 * and the reset still work there. Sums are addressed by entry numbers that start where the counter
 * numbers end.
 */
#include "units/damage/combat_statistics.h"

#include "units/base/unit_world.h"

CCombatStatistics* g_CombatStatistics = nullptr;

void CCombatStatistics::Clear() {
  for (GameStatistic& c : Counters) c = GameStatistic{};
}

void CountGameStatistic(int counter, float value) {
  // The pointer is tested first, since the record may not exist.
  if (g_CombatStatistics == nullptr || UnitNetworkGame()) return;
  if (counter < 0 || counter >= kGameStatisticCount) return;
  ++g_CombatStatistics->Counters[counter].Count;
  g_CombatStatistics->Counters[counter].Value += value;
}

std::uint32_t GameStatisticCount(int counter) {
  if (g_CombatStatistics == nullptr || counter < 0 || counter >= kGameStatisticCount) return 0;
  return g_CombatStatistics->Counters[counter].Count;
}

void AddGameStatisticSum(int entry, float value) {
  if (g_CombatStatistics == nullptr || UnitNetworkGame()) return;
  // Entry 18 gives 18 - 16 = 2, the float of counter 2; entry 5 gives -11 and is refused below.
  const int counter = entry - kGameStatisticCount;
  if (counter < 0 || counter >= kGameStatisticCount) return;
  // Count stays as it was, so this sum can grow without an event being counted.
  g_CombatStatistics->Counters[counter].Value += value;
}

float GameStatisticSum(int entry) {
  const int counter = entry - kGameStatisticCount;
  if (g_CombatStatistics == nullptr || counter < 0 || counter >= kGameStatisticCount) return 0.0f;
  return g_CombatStatistics->Counters[counter].Value;
}

namespace {
const char* const kStatisticNames[kGameStatisticCount] = {
    "Shots Fired", "Shots That Hit Scenery", "Enemy Grunt Shots By Own Side", "Enemy Grunts Killed",
    "Enemy Grunt Shots By Human Player", "Enemy Grunt Shots By AI Players", "Player Grunt Shots By Enemy Grunts",
    "Player Grunt Shots By Human Player", "Player Grunt Shots By AI Players", "Player Grunts Killed",
    "Grunts Created", "Vehicles Created", "Inventory Items Created", "Weapons Created", "Boids Created",
    "Buildings Created"};
}  // namespace

const char* GameStatisticName(int counter) {
  // An out-of-range counter gets an empty string, so the result is never null.
  return counter >= 0 && counter < kGameStatisticCount ? kStatisticNames[counter] : "";
}

void ResetGameStatistics() {
  if (g_CombatStatistics != nullptr) g_CombatStatistics->Clear();
}
