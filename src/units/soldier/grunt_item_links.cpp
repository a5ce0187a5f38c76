// The items' and weapons' own operations behind the soldier frame's item
// links, and the corpse, far distance and near-miss links the object
// factory's set-up fills.
#include <cmath>

#include "render/geometry/camera.h"
#include "units/corpse/corpse.h"
#include "units/corpse/corpse_manager.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_frame_links.h"
#include "render/volumes/sphere.h"
#include "world/effects/effect_pool.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"

namespace grunt_items {

int ItemKind(const CInventoryItem* item) { return item != nullptr ? static_cast<int>(item->ItemType()) : -1; }
int WeaponClass(const CInventoryItem* item) {
  return item != nullptr && item->IsWeapon() ? static_cast<int>(item->WeaponClassOf()) : -1;
}
bool IsTriggerPulled(const CInventoryItem* item) { return item != nullptr && item->triggerPulled != 0; }
void PullTrigger(CInventoryItem* item, CHLOGrunt* user) {
  if (item != nullptr) item->PullTrigger(user);
}
void ReleaseTrigger(CInventoryItem* item) {
  if (item != nullptr) item->ReleaseTrigger();
}
int GetQuantity(const CInventoryItem* item) { return item != nullptr ? item->GetQuantity() : 0; }
void UseItem(CInventoryItem* item, CHLOGrunt* user, CHLOGrunt* target, int positioned, int fromNetwork) {
  if (item != nullptr) item->UseItem(user, target, positioned, fromNetwork);
}
CInventoryItem* AsItem(CHLO* object) { return ::AsItem(object); }
void Defuse(CInventoryItem* charge, CHLOGrunt* by, int notify) {
  if (CWeapon* w = AsWeapon(charge)) w->Defuse(by, notify != 0);
}

}  // namespace grunt_items

namespace {

// The far distance the main camera starts with, for a world without one.
constexpr float kStartFarDistance = 10000.0f;

float EnvironmentFarDistance() { return g_MainCamera != nullptr ? g_MainCamera->GetFarClip() : kStartFarDistance; }

// A shot passing the head: the sphere of this radius around the head joint
// against the last path segment of each flying projectile of the frame.
constexpr float kNearMissRadius = 200.0f;
constexpr int kHeadJoint = 19;

CHLO* NearMissOfFramesShots(CHLOGrunt* soldier, bool* hit) {
  *hit = false;
  if (g_EffectPool == nullptr || soldier == nullptr) return nullptr;
  CVector3 head = soldier->GetPosition();
  head.y += 160.0f;
  soldier->GetJointPoint(kHeadJoint, &head);
  CSphere sphere;
  sphere.Set(head, kNearMissRadius);
  // The soldier's own shots never pass him by.
  CEffectInstance* shot = g_EffectPool->TestHits(sphere, soldier);
  if (shot == nullptr) return nullptr;
  *hit = true;
  return shot->Owner;
}

}  // namespace

void InstallGruntItemLinks() {
  GruntFrameLinks& l = GruntLinks();
  // Dormancy measures the far distance the world is drawn to.
  l.FarDistance = EnvironmentFarDistance;
  // The near-miss test reads the effect pool's flying projectiles.
  l.NearMissTest = NearMissOfFramesShots;
  // A random body of the kind with blood, its side and its killer (found by
  // id: a killer that went away is none).
  l.PickCorpse = [](int statsKind, CHLO** corpse, int* side, CHLO** killer) {
    CHLOCorpse* c = g_CorpseManager != nullptr ? g_CorpseManager->PickRandom(statsKind, true) : nullptr;
    if (c == nullptr) return false;
    *corpse = c;
    *side = c->side;
    *killer = c->killerId >= 0 && g_HLOManager != nullptr ? g_HLOManager->FindByIdSlow(c->killerId) : nullptr;
    return true;
  };
  // The body found: it forgets its killer (nobody else goes after him for
  // it) and keeps the time.
  l.CorpseFound = [](CHLO* corpse, std::uint32_t time) {
    if (CHLOCorpse* c = AsCorpse(corpse)) {
      c->killerId = -1;
      c->foundTime = time;
    }
  };
}
