/*
 * Carries destructible scenery from its record to its destruction and back. The visual's callback
 * only notes a collision, and Think later turns it into damage, while Hit and OnBlast go to
 * TakeDamage at once. TakeDamage takes off the armour and ends there on a network client;
 * ApplyDamage lowers health and does the whole destruction. Health is the state they share: at 0
 * or below both damage methods return at once, and only Restore raises it again. The feature owns
 * its body, which must leave the dynamics world before it is deleted.
 */
#include "units/feature/feature.h"

#include <cmath>

#include "foundation/system/message_box.h"
#include "shell/stats/world_object_stats.h"
#include "sound/sound_manager.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/unit_events.h"
#include "units/base/unit_network.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "net/mp_layer.h"
#include "units/feature/feature_destroyed_msg.h"
#include "world/dynamics/dynamic_data.h"
#include "world/dynamics/dynamic_records.h"
#include "world/dynamics/dynamics_world.h"
#include "world/dynamics/simple_dynamics.h"
#include "world/effects/explosions.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

constexpr std::uint32_t kFeatureStatsKind = 4;
// Pieces thrown by every destruction, and the debris a blast spreads.
constexpr int kDebrisPieces = 6;
constexpr float kDebrisRadiusFactor = 0.4f;
constexpr float kDebrisDensity = 0.5f;
constexpr float kBlastHeight = 75.0f;

CVector3 Normalised(const CVector3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length <= 0.0f) return CVector3{0, 0, 0};
  return CVector3{v.x / length, v.y / length, v.z / length};
}

}  // namespace

// Without a record the defaults stand: health 0, so TakeDamage ignores every hit, and strength -1
// with size 0, so nothing explodes. A record whose Damage is null keeps these but still gives
// experience, debris kind and model.
FeatureRecordValues ReadFeatureRecord(const FeatureStats* record) {
  FeatureRecordValues v;
  if (record == nullptr) return v;
  if (const ObjectStats* damage = record->Damage) {
    v.Health = static_cast<float>(damage->Value2);
    v.Armour = static_cast<float>(damage->Value3);
    v.ExplosionStrength = damage->Distance4;
    v.ExplosionSize = damage->Value5;
  }
  v.Experience = record->Value7;
  v.DebrisKind = record->Byte9;
  v.DamagedModel = record->FurtherModel.Name;
  return v;
}

CHLOFeature::CHLOFeature(const HLOSpawnRecord& record, const void* stats) : CHLO(record, stats, record.statsName) {
  // The first word of a record names its kind, so it is tested before the cast; a record of
  // another kind counts as none.
  const FeatureStats* feature = stats != nullptr && *static_cast<const std::uint32_t*>(stats) == kFeatureStatsKind
                                    ? static_cast<const FeatureStats*>(stats)
                                    : nullptr;
  values = ReadFeatureRecord(feature);
  health = values.Health;
  if (values.DamagedModel != nullptr && values.DamagedModel[0] != 0 && g_Environment != nullptr)
    damagedModel.Load(g_Environment, values.DamagedModel);
  const bool dynamicVisual = Instance != nullptr && (Instance->Flags & kInstanceDynamicFlag) != 0;
  if (UnitNetworkGame()) {
    // A loose body would move differently on every machine.
    if (dynamicVisual)
      ErrorBox("HLO FEATURE (%s) HAS DYNAMICS IN MULTIPLAY MODE!!! NOT ALLOWED... BAD PERSON!!!",
               feature != nullptr ? feature->Head.Name : record.statsName);
    SetActive(1);
  } else if (dynamicVisual && g_DynamicsWorld != nullptr && feature != nullptr) {
    if (const DynSimpleData* body = TheDynamicData().GetSimple(feature->Head.Name)) {
      auto* made = new CSimpleDynamics;
      const CVector3 at = GetPosition();
      CVector3 angles;
      Instance->GetRotation(&angles);
      const float position[3] = {at.x, at.y, at.z};
      const float turn[3] = {angles.x, angles.y, angles.z};
      // The world gets the body only if Init succeeds. When either call fails the body is deleted
      // and the feature goes on without one, which the null tests on dynamics allow for.
      if (made->Init(position, turn, Instance, *body) && g_DynamicsWorld->AddObject(made)) {
        dynamics = made;
        dynamicFlag = 1;
      } else {
        delete made;
      }
    }
  }
  // A feature without a body keeps its visual where the level hung it: it
  // is not hung anew under its parent, which would change the order of the
  // instances the level's stored octree numbers.
  if (Instance != nullptr) Instance->HitCallback = &CHLOFeature::CollisionCallback;
  collisionAmount = 0.0f;
  collider = nullptr;
}

CHLOFeature::~CHLOFeature() {
  if (dynamics != nullptr) {
    if (g_DynamicsWorld != nullptr) g_DynamicsWorld->RemoveObject(dynamics);
    delete dynamics;
  }
  if (Instance != nullptr && Instance->HitCallback == &CHLOFeature::CollisionCallback)
    Instance->HitCallback = &CEnvInstance::DefaultHitCallback;
}

// Being static, it finds its feature through the object manager. Strengths 12, 30 and 20 before
// one Think leave 30 and the collider of that hit; an equal strength does not replace the first.
int CHLOFeature::CollisionCallback(CEnvInstance* instance, float strength, CEnvInstance* other) {
  if (g_HLOManager == nullptr) return 1;
  CHLOFeature* self = AsFeature(g_HLOManager->FindByInstance(instance));
  if (self == nullptr) return 1;
  if (strength > self->collisionAmount) {
    self->collisionAmount = strength;
    self->collider = other != nullptr ? g_HLOManager->FindByInstance(other) : nullptr;
  }
  return 1;
}

void CHLOFeature::SetActive(int flag) {
  // Both sides are compared as yes or no, so a flag of 5 on an active feature changes nothing and
  // the scheduler is not told.
  const bool change = ((Flags & HLOF_ACTIVE) != 0) != (flag != 0);
  if (!change) return;
  if (g_HLOScheduler != nullptr) g_HLOScheduler->OnActivation(this);
  CHLO::SetActive(flag);
  if (dynamics != nullptr) dynamics->SetEnabled(flag != 0 ? 1 : 0);
}

void CHLOFeature::Push(const CVector3& direction, float strength) {
  if (dynamics == nullptr || strength == 0.0f) return;
  const CVector3 d = Normalised(direction);
  const float force[3] = {d.x, d.y, d.z};
  dynamics->AddForce(force, strength, nullptr);
}

void CHLOFeature::Hit(const CVector3& direction, float amount, CHLO* source) {
  // An amount of 90 pushes with 30 and damages with 90. The push comes first because TakeDamage
  // may destroy the feature and delete its body.
  Push(direction, amount / 3.0f);
  TakeDamage(amount, source, 1);
}

void CHLOFeature::OnBlast(float amount, CHLO* attacker, const CVector3& centre) {
  if (dynamics != nullptr) {
    const CVector3 at = GetPosition();
    // Push normalises the vector, so the distance from the centre does not change the strength; a
    // feature exactly at the centre gets a zero direction.
    Push(CVector3{at.x - centre.x, at.y - centre.y, at.z - centre.z}, amount * 0.1f);
  }
  TakeDamage(amount, attacker, 0);
}

void CHLOFeature::TakeDamage(float amount, CHLO* attacker, int exploded) {
  if (health <= 0.0f) return;
  // With armour 20 an amount of 50 leaves 30 and one of 15 leaves 0. The negated test also turns a
  // NaN into 0, which would otherwise spoil health.
  float left = amount - values.Armour;
  if (!(left > 0.0f)) left = 0.0f;
  // In a network game the host alone decides destruction.
  if (UnitNetworkGame() && !UnitIsHost()) return;
  ApplyDamage(left, attacker, exploded, 0);
}

void CHLOFeature::ApplyDamage(float amount, CHLO* attacker, int exploded, int silent) {
  if (health <= 0.0f) return;
  health -= amount;
  if (health > 0.0f) return;
  // A strength of 0 still counts as an explosion when the size is not 0.
  const bool explodes = silent == 0 && values.ExplosionStrength >= 0.0f && values.ExplosionSize != 0;
  // A client that replays the message comes through here too, but is not the host and so sends
  // nothing on.
  if (UnitNetworkGame() && UnitIsHost()) {
    FeatureDestroyedMsg message;
    message.featureIndex = MPGetObjectIndex(this, kFeatureReplicationList);
    message.exploded = explodes ? 1u : 0u;
    if (message.featureIndex >= 0) SendUnitMessage(message);
  }
  // Health of 10 hit by 35 stands at -25 here and is set to 0. A blast that comes back to this
  // feature during the steps below finds no health left and ends at the first test.
  health = 0.0f;
  if (g_SoundManager != nullptr && SoundEmitterId != 0) g_SoundManager->StopSample(SoundEmitterId);
  if (dynamics != nullptr) {
    dynamics->SetEnabled(0);
    if (g_DynamicsWorld != nullptr) g_DynamicsWorld->RemoveObject(dynamics);
    delete dynamics;
    dynamics = nullptr;
    dynamicFlag = 0;
  }
  // A friendly soldier who brought it down gains its experience points.
  if (auto* soldier = dynamic_cast<CHLOGrunt*>(attacker); soldier != nullptr && soldier->IsFriendly())
    soldier->AddExperiencePoints(static_cast<int>(values.Experience));
  if (silent == 0) {
    const CVector3 at = GetPosition();
    // A strength of 500 spreads debris over 500 * 0.4 = 200, and the blast is centred 75 above the
    // feature's position.
    if (explodes) {
      ::SpawnDebris(at, values.ExplosionStrength * kDebrisRadiusFactor, kDebrisDensity);
      if (g_Explosions != nullptr)
        g_Explosions->Create(CVector3{at.x, at.y + kBlastHeight, at.z}, GroundInstance,
                             static_cast<float>(values.ExplosionSize), values.ExplosionStrength, attacker, 1,
                             kFeatureBlastKind, this);
    }
    // The pieces burn after an explosion, or when an exploding hit made it.
    CHLO::SpawnDebris(kDebrisPieces, nullptr, explodes || exploded != 0);
    // The visual's bounds are taken again for the changed model.
    if (Instance != nullptr) Instance->UpdateBoundingSphere();
  }
  if (damagedModel.Template != nullptr && Instance != nullptr)
    Instance->SwapObject(&damagedModel);
  else
    SetActive(0);
  NotifyWorldChanged();
  // A silent destruction restores a saved state: the plug-in heard of it
  // when it happened (a silent building raises nothing either).
  if (silent != 0) return;
  // The ways through the level changed with it: every route in progress is
  // asked again (a restored state changes no way that was walked).
  CHLOGrunt::RequestRerouteAll();
  // Without an attacker the second word is -1 as unsigned, 0xFFFFFFFF.
  std::uint32_t block[2] = {static_cast<std::uint32_t>(Id),
                            static_cast<std::uint32_t>(attacker != nullptr ? attacker->Id : -1)};
  RaiseUnitEvent(kFeatureDestroyedEvent, block, 2);
}

void CHLOFeature::Restore() {
  if (!IsDestroyed()) return;
  // The swap that showed the damaged model shows the intact one again.
  if (damagedModel.Template != nullptr && Instance != nullptr)
    Instance->SwapObject(&damagedModel);
  else
    SetActive(1);
  if (Instance != nullptr) Instance->UpdateBoundingSphere();
  health = values.Health;
  // A collision noted before the restore would otherwise damage the restored feature at its next
  // Think.
  collisionAmount = 0.0f;
  collider = nullptr;
  NotifyWorldChanged();
}

void CHLOFeature::Think() {
  if (collisionAmount > 0.0f) {
    // The collision is copied and cleared before the damage is applied, so one reported during
    // TakeDamage is kept for the next Think.
    const float amount = collisionAmount;
    CHLO* by = collider;
    collisionAmount = 0.0f;
    collider = nullptr;
    TakeDamage(amount, by, 0);
  }
  if (g_Explosions != nullptr) g_Explosions->GetBlastEffect(this, nullptr);
  if (IsOutsideWorld()) SetActive(0);
}

void CHLOFeature::OnWorldChanged() {
  if (dynamics != nullptr) dynamics->Wake();
}

CHLOFeature* AsFeature(CHLO* object) {
  return object != nullptr && object->Kind == HLO_FEATURE ? static_cast<CHLOFeature*>(object) : nullptr;
}
