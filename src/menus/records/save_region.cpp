#include "menus/records/save_region.h"

#include "shell/mission/mission.h"
#include "world/regions/region_list.h"

namespace {
constexpr std::uint8_t kNoObjective = 255;
}  // namespace

CSaveRegion::CSaveRegion(int regionIndex, std::uint8_t objectiveId) {
  region = g_Regions ? g_Regions->GetRegion(regionIndex) : nullptr;
  active = 0;
  objective = nullptr;
  state = 0;
  next = nullptr;
  if (!region) return;
  active = 1;
  if (objectiveId == kNoObjective) return;
  // No mission record (a level started without one): no objective.
  if (g_Mission != nullptr) objective = g_Mission->FindObjective(objectiveId);
}
