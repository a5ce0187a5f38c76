/*
 * Stores the position of a shot and passes it to the soldiers near enough to hear it. Sides 0 to 3
 * are walked in turn, and the distance is measured from each soldier's Instance. A null position
 * changes nothing, and a soldier without an Instance is passed over.
 */
#include "control/gunshot_alert.h"

#include "control/control_services.h"
#include "foundation/system/not_built_yet.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

CVector3 GunshotNoisePoint{0.0f, 0.0f, 0.0f};

namespace {
constexpr float kEarshot = 800.0f;
}  // namespace

void AlertSoldiersToGunshot(const CVector3* position) {
  if (!position) return;
  // Stored ahead of the manager check, so the point is kept even with no lists to walk.
  GunshotNoisePoint = *position;
  if (!g_HLOManager) return;
  for (int side = 0; side < 4; ++side) {
    for (CHLO* soldier = g_HLOManager->FirstActive(side, HLO_GRUNT); soldier;) {
      CHLO* next = soldier->Next;  // the hearer may leave the list
      if (soldier->Instance) {
        CVector3 at;
        soldier->Instance->GetPosition(&at);
        // Strictly within earshot: compared squared, in world units.
        const float dx = at.x - GunshotNoisePoint.x, dy = at.y - GunshotNoisePoint.y,
                    dz = at.z - GunshotNoisePoint.z;
        if (dx * dx + dy * dy + dz * dz < kEarshot * kEarshot) {
          if (const HearNoiseOperation hear = GetControlServices().HearNoise)
            hear(soldier, GunshotNoisePoint);
          else
            NotBuiltYet("soldier hearing a noise");
        }
      }
      soldier = next;
    }
  }
}
