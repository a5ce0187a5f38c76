/*
 * Copies the state of the world's objects into one file-wide list and later writes it back, and
 * resets objects and units in place. The take and both resets walk the live objects through
 * ForEveryObject. The restore walks the list instead and looks each id up again, so objects
 * created since the take are left untouched. It does not empty the list, so the same snapshot can
 * be restored repeatedly until the next take or free.
 */
#include "shell/script/script_level_snapshot.h"

#include <vector>

#include "units/corpse/corpse.h"
#include "units/corpse/corpse_manager.h"
#include "units/feature/building.h"
#include "units/feature/feature.h"
#include "units/items/inventory_item.h"
#include "units/items/strike_list.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

struct SnapshotRecord {
  std::int32_t id;
  CVector3 position;
  CVector3 rotation;
  CEnvInstance* groundRoot;
  CEnvInstance* groundInstance;
  bool active;
};

std::vector<SnapshotRecord> g_snapshot;

// The instance when the environment still holds it, else null.
CEnvInstance* StillThere(CEnvInstance* instance) {
  return instance != nullptr && g_Environment != nullptr && g_Environment->ContainsInstance(instance) ? instance
                                                                                                        : nullptr;
}

template <typename F>
void ForEveryObject(F each) {
  if (g_HLOManager == nullptr) return;
  std::vector<CHLO*> all;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int kind = 0; kind < g_HLOManager->Kinds(); ++kind)
      for (CHLO* list : {g_HLOManager->FirstActive(side, kind), g_HLOManager->FirstInactive(side, kind)})
        for (CHLO* o = list; o != nullptr; o = o->Next) all.push_back(o);
  // Set-active moves an object between lists: walk a copy.
  for (CHLO* o : all) each(o);
}

}  // namespace

void TakeLevelSnapshot() {
  g_snapshot.clear();
  ForEveryObject([](CHLO* o) {
    // Objects with a negative id are left out, since the restore finds objects by id alone.
    if (o->Id < 0) return;
    CVector3 r{};
    o->GetRotation(r);
    g_snapshot.push_back({o->Id, o->GetPosition(), r, o->GroundRoot, o->GroundInstance, (o->Flags & HLOF_ACTIVE) != 0});
  });
}

int RestoreLevelSnapshot() {
  if (g_HLOManager == nullptr) return 0;
  int restored = 0;
  for (const SnapshotRecord& r : g_snapshot) {
    CHLO* o = g_HLOManager->GetObjectById(r.id);
    if (o == nullptr) continue;
    if (o->Instance != nullptr) {
      o->Instance->SetPosition(r.position, true);
      o->SetRotation(r.rotation);
    }
    CEnvInstance* root = StillThere(r.groundRoot);
    CEnvInstance* instance = StillThere(r.groundInstance);
    // Ground equal to the object's own instance is skipped, so the restore never makes an object
    // its own ground. Ground the environment has dropped arrives as null and is still set on an
    // object that has an instance.
    if (root != o->Instance) o->SetGroundRoot(root);
    if (instance != o->Instance) o->SetGroundInstance(instance);
    if (((o->Flags & HLOF_ACTIVE) != 0) != r.active) o->SetActive(r.active ? 1 : 0);
    // Counts each object found, even one with no instance to move: ten records with two ids gone
    // answer 8.
    ++restored;
  }
  return restored;
}

void FreeLevelSnapshot() {
  g_snapshot.clear();
  // Clearing alone keeps the vector's capacity; this asks for the memory back too.
  g_snapshot.shrink_to_fit();
}

int LevelSnapshotSize() { return static_cast<int>(g_snapshot.size()); }

void ResetLevelObjects() {
  ForEveryObject([](CHLO* o) {
    if (CHLOVehicle* v = o->Kind == HLO_VEHICLE ? AsVehicle(o) : nullptr) {
      if (v->health <= 0.0f || v->IsDying()) return;  // a wreck stays a wreck
      v->Reset();
    } else if (CHLOBuilding* b = AsBuilding(o)) {
      b->Reset();
    } else if (CInventoryItem* item = (o->Kind == HLO_ITEM || o->Kind == HLO_WEAPON) ? AsItem(o) : nullptr) {
      item->ReleaseTrigger();
    }
  });
}

void ResetLevelUnits() {
  ForEveryObject([](CHLO* o) {
    if (o->Kind != HLO_GRUNT) return;
    auto* s = static_cast<CHLOGrunt*>(o);
    // Comes before the health test, so a dead soldier's item has its trigger released as well.
    if (s->itemInHand != nullptr) s->itemInHand->ReleaseTrigger();
    if (s->health <= 0.0f) return;  // the dead stay dead
    s->ResetToSpawn();
  });
}

void ClearCorpsesInRegion(const CRegion* region) {
  if (region == nullptr || g_CorpseManager == nullptr) return;
  for (CHLOCorpse* c : g_CorpseManager->FindInRegion(region))
    if (c != nullptr && (c->Flags & HLOF_ACTIVE) != 0) c->SetActive(0);
}

void PushFeature(CHLO* feature, const CVector3& from, float strength) {
  CHLOFeature* f = AsFeature(feature);
  if (f == nullptr) return;
  const CVector3 at = f->GetPosition();
  // The direction runs from the point to the feature and is not normalised here: a feature at x 10
  // pushed from x 4 gets 6.
  f->Push(CVector3{at.x - from.x, at.y - from.y, at.z - from.z}, strength);
}

bool ScriptStrikesRunning() { return g_StrikeList != nullptr && g_StrikeList->AnyActive(); }
