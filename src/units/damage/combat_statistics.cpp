#include "units/damage/combat_statistics.h"

#include "units/base/unit_world.h"

CCombatStatistics* g_CombatStatistics = nullptr;

void CCombatStatistics::Clear() {
  for (GameStatistic& c : Counters) c = GameStatistic{};
}

void CountGameStatistic(int counter, float value) {
  if (g_CombatStatistics == nullptr || UnitNetworkGame()) return;
  if (counter < 0 || counter >= kGameStatisticCount) return;
  ++g_CombatStatistics->Counters[counter].Count;
  g_CombatStatistics->Counters[counter].Value += value;
}

std::uint32_t GameStatisticCount(int counter) {
  if (g_CombatStatistics == nullptr || counter < 0 || counter >= kGameStatisticCount) return 0;
  return g_CombatStatistics->Counters[counter].Count;
}
