// The weapon's trigger step, one shot, the projectile it launches, what the
// projectile does where it lands, and the grenade throw.
#include <cmath>
#include <cstdint>

#include "units/damage/damage.h"
#include "foundation/maths/angles.h"
#include "foundation/maths/random_tables.h"
#include "foundation/system/not_built_yet.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/unit.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/items/weapon_blast.h"
#include "units/soldier/grunt.h"
#include "world/animation/anim_object.h"
#include "world/effects/effect_pool.h"
#include "world/effects/explosions.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr float kShotLength = 10000.0f;  // a shot's straight flight before it gives up
constexpr std::uint32_t kShotNoiseMs = 1000;
constexpr float kNoiseFactor = 1.0f;
constexpr int kActionFireIntoAir = 11;

bool IsSoldier(const CUnit* user) { return user != nullptr && user->Kind == HLO_GRUNT; }

// The point and direction a user shoots from: the hand (or the position
// raised by 100 without a visual) along its rotation plus the head offset.
void ShotPose(CUnit* user, CVector3* start, float* heading, float* pitch) {
  *start = user->GetPosition();
  CVector3 hand{};
  if (user->GetJointPoint(JOINT_R_HAND, &hand) != 0)
    *start = hand;
  else
    start->y += 100.0f;
  CVector3 rotation{};
  user->GetRotation(rotation);
  *heading = rotation.y + user->headRotationOffset.y;
  *pitch = -(rotation.x + user->headRotationOffset.x);
}

float ShotSpread(CWeapon* weapon, CUnit* user, bool scoped) {
  const WeaponStats* w = weapon->WeaponRecord();
  float spread = w != nullptr ? w->Float45 : 0.0f;
  if (user->currentTarget != nullptr && IsSoldier(user)) spread += 2.0f * (1.0f - user->GetSkillFactor(4));
  if (w != nullptr && w->WeaponClass == WEAPON_SNIPER_RIFLE && LevelRulesFlag()) spread = 0.0f;
  if (scoped) spread *= 0.75f;
  spread = user->GetSkillModifier(4, spread * user->GetSkillFactor(4));
  if (w != nullptr && w->WeaponClass == WEAPON_SNIPER_RIFLE && user->Can(1) == 0) spread *= 50.0f;
  return spread;
}

}  // namespace

int CWeapon::UpdateTrigger(CUnit* user, bool held, CHLO* target) {
  if (user == nullptr) return 0;
  if (!held) {
    if (spent > 0 && triggerPulled == 0) burstLeft = 0;
    return 0;
  }
  if (triggerPulled == 0 && !(spent > 0 && fireMode == FM_BURST && burstLeft >= 1)) return 0;
  if (fireMode != FM_SINGLE && fireMode != FM_BURST && fireMode != FM_AUTOMATIC && fireMode != FM_GUN_FOURTH &&
      fireMode != FM_LAUNCHER)
    return 0;
  if ((fireMode == FM_BURST || fireMode == FM_AUTOMATIC) && !IsReadyToUse(user)) return 0;
  if ((fireMode == FM_SINGLE || fireMode == FM_GUN_FOURTH || fireMode == FM_LAUNCHER) && fired != 0) return 0;
  if (quantity > 0 && !IsMagazineEmpty() && !IsBurstDone() && IsReadyToUse(user)) {
    // In a network game the shot is announced first: the host tells the
    // clients (event 1), a client's own soldier asks the host (event 2).  A
    // client's other soldiers fire when the host's word comes.
    if (UnitNetworkGame() && IsSoldier(user)) {
      auto* soldier = static_cast<CHLOGrunt*>(user);
      const auto seed = static_cast<std::uint32_t>(RandomFloatRange(0.0f, 255.0f));
      if (UnitIsHost()) soldier->SendEventToClients(GE_FIRE_ITEM, this, fireMode, seed);
      else if (user->Can(1) != 0) soldier->SendEventToHost(GE_ITEM_IN_HAND, this, fireMode, seed);
      else return 0;
    }
    Fire(user, target);
    return 1;
  }
  if (triggerPulled != 0 && fired == 0 && IsSoldier(user) && user->Can(1) != 0) {
    const CVector3 at = user->GetPosition();
    if (g_SoundManager != nullptr) g_SoundManager->PlayEvent(soundBank, WEAPON_EVENT_DRY_CLICK, &at, 1000.0f, 0);
    fired = 1;
    if (UnitNetworkGame()) {
      auto* soldier = static_cast<CHLOGrunt*>(user);
      if (UnitIsHost()) soldier->SendEventToClients(GE_WEAPON_OBJECT, this, 0, 0);
      else soldier->SendEventToHost(GE_WEAPON_OBJECT, this, 0, 0);
    }
  }
  return 0;
}

void CWeapon::Fire(CUnit* user, CHLO* target) {
  if (user == nullptr) return;
  const WeaponStats* w = WeaponRecord();
  // 1. A zoomed player's shot is scoped (the zoom comes with the player's view).
  const bool scoped = false;
  // 2. The shot.
  TraceShot(user, target, scoped);
  lastUseTime = UnitGameTime();
  std::uint32_t block[2] = {static_cast<std::uint32_t>(Id), static_cast<std::uint32_t>(user->Id)};
  RaiseUnitEvent(MEV_SHOT_FIRED, block, 2);
  // 4. Ammunition.
  if (!LevelRulesFlag()) --quantity;
  const bool network = UnitNetworkGame();
  if (quantity == 0 && g_InfiniteAmmo != 0 && !network) {
    quantity += MagazineSize();
  } else if (network) {
    if (user->Kind != HLO_WEAPON && user->Can(1) == 0) quantity += MagazineSize();
  } else if (user->IsEnemy() && quantity <= 0 && WeaponClassOf() != WEAPON_ANTI_TANK) {
    quantity += MagazineSize();
  }
  // 5. The pull has fired.
  fired = 1;
  ++spent;
  if (fireMode == FM_BURST && burstLeft > 0) --burstLeft;
  // 6. The sound, heard to the record's range, and the music's intensity.
  CVector3 at = user->GetPosition();
  at.y += 100.0f;
  const float range = w != nullptr ? w->Distance18 : 1000.0f;
  if (g_SoundManager != nullptr) {
    g_SoundManager->PlayEvent(soundBank, WEAPON_EVENT_FIRE, scoped ? nullptr : &at, range, 0);
    g_SoundManager->MusicIntensity().AddEvent(user->IsFriendly() ? 5 : 4);
  }
  // 8. The noise others hear: from the raised muzzle point, as far as the
  // record's noise range, for a second (not when firing into the air).
  if (!UnitNetworkGame() && IsSoldier(user) && user->action != kActionFireIntoAir && w != nullptr)
    user->EmitNoise(at, kShotNoiseMs, w->Distance18 * kNoiseFactor);
  // 10. Shots fired.
  ++g_ItemStatistics.ShotsFired;
}

void CWeapon::FireAtPoint(const CVector3& target, CEnvInstance* zone) {
  const WeaponStats* w = WeaponRecord();
  if (g_EffectPool != nullptr) {
    EffectDesc desc;
    desc.Zone = zone;
    desc.Start = GetPosition();
    desc.Target = target;
    desc.Kind = EFFECT_TO_TARGET;
    desc.Owner = planter;
    desc.User = static_cast<std::uint32_t>(Id);
    desc.Speed = w != nullptr && w->ShotSpeed > 0.0f ? w->ShotSpeed : 70000.0f;
    desc.Flags = EFF_COLLIDES | EFF_IGNORES_OWNER;
    desc.OnFinish = ProjectileImpact;
    g_EffectPool->Spawn(desc);
  }
  lastUseTime = UnitGameTime();
  std::uint32_t block[2] = {static_cast<std::uint32_t>(Id), static_cast<std::uint32_t>(Id)};
  RaiseUnitEvent(MEV_SHOT_FIRED, block, 2);
  fired = 1;
  ++spent;
  if (g_SoundManager != nullptr) {
    const CVector3 at = GetPosition();
    g_SoundManager->PlayEvent(soundBank, WEAPON_EVENT_FIRE, &at, w != nullptr ? w->Distance18 : 1000.0f, 0);
  }
  ++g_ItemStatistics.ShotsFired;
}

CEffectInstance* CWeapon::TraceShot(CUnit* user, CHLO* target, bool scoped) {
  if (user == nullptr || g_EffectPool == nullptr) return nullptr;
  const WeaponStats* w = WeaponRecord();
  EffectDesc desc;
  float heading = 0.0f, pitch = 0.0f;
  ShotPose(user, &desc.Start, &heading, &pitch);
  const float spread = ShotSpread(this, user, scoped);
  if (!UnitNetworkGame() && spread > 0.0f) {
    heading += RandomFloatRange(-spread, spread);
    pitch += RandomFloatRange(-spread, spread);
  }
  desc.Zone = user->GroundInstance;
  desc.Owner = user;
  desc.User = static_cast<std::uint32_t>(Id);
  desc.Speed = w != nullptr && w->ShotSpeed > 0.0f ? w->ShotSpeed : 70000.0f;
  desc.Flags = EFF_COLLIDES | EFF_IGNORES_OWNER;
  desc.OnFinish = ProjectileImpact;
  const std::uint32_t cls = WeaponClassOf();
  if (cls == WEAPON_GRENADE_LAUNCHER || fireMode == FM_LAUNCHER || cls == WEAPON_ANTI_TANK) {
    desc.Flags |= cls == WEAPON_ANTI_TANK ? EFF_TRAIL : EFF_BOUNCES;
  }
  // Thrown and launched rounds fly to the target object's position; every
  // other round leaves along the user's aim (its spread included), so that
  // where the soldier aims (the target's body, not its feet) is where it
  // strikes.
  const bool launched = cls == WEAPON_GRENADE_LAUNCHER || fireMode == FM_LAUNCHER || cls == WEAPON_ANTI_TANK ||
                        IsGrenade();
  if (target != nullptr && launched) {
    desc.Kind = EFFECT_TO_TARGET;
    desc.Target = target->GetPosition();
    desc.TargetObject = target;
  } else {
    desc.Kind = EFFECT_TO_TARGET;
    desc.Target = desc.Start;
    AddDirection(&desc.Target, -pitch, heading, kShotLength);
  }
  desc.Heading = heading;
  desc.Pitch = pitch;
  tracerCount = (tracerCount + 1) & 3;
  return g_EffectPool->Spawn(desc);
}

void ProjectileImpact(CEffectInstance* effect, const WorldHit* hit) {
  if (effect == nullptr || g_HLOManager == nullptr) return;
  // Ids, not pointers, cross the pool: a weapon deleted meanwhile is not found.
  CWeapon* weapon = AsWeapon(g_HLOManager->FindByIdSlow(static_cast<std::int32_t>(effect->User)));
  if (weapon == nullptr) return;
  const WeaponStats* w = weapon->WeaponRecord();
  if (w == nullptr) return;
  CHLO* owner = effect->Owner;
  CHLO* struck = hit != nullptr && hit->Instance != nullptr ? g_HLOManager->FindByInstance(hit->Instance) : nullptr;
  const bool explosive = w->explosiveDamage != 0;
  // The shooter is the weapon's holder when it still holds it (a pointer the
  // pool kept is never followed: the shooter may be gone).
  // A strike's shell credits the soldier who called it (its planter).
  if (owner != nullptr && owner != weapon->holder && owner != weapon->planter) owner = nullptr;
  // A soldier's rocket strikes as hard as its skill makes it.
  const bool soldierRocket = w->WeaponClass == WEAPON_ANTI_TANK && owner != nullptr && owner->Kind == HLO_GRUNT;
  const float damage = soldierRocket ? static_cast<CUnit*>(owner)->GetSkillModifier(11, static_cast<float>(w->damage))
                                     : static_cast<float>(w->damage);
  if (struck != nullptr) {
    if (struck->Kind == HLO_GRUNT && struck != owner) {
      auto* soldier = static_cast<CHLOGrunt*>(struck);
      // Where on the body: the struck point's height over the feet against
      // the head's (a standing soldier's 180 units without a skeleton).
      const CVector3 at = hit != nullptr ? hit->WorldPoint : effect->Position;
      const float feet = soldier->GetPosition().y;
      CVector3 head{};
      const float tall = soldier->GetJointPoint(JOINT_HEAD, &head) != 0 && head.y - feet > 10.0f ? head.y - feet + 15.0f
                                                                                                 : 180.0f;
      const int kind = DamageKindForHitHeight((at.y - feet) / tall);
      if (explosive && soldier->LethalHit(damage, 0, owner)) {
        // Burst by the blast.
      } else {
        soldier->NoteStrikePoint(at);
        CVector3 travel{};
        DirectionToAngles(effect->GetDirection(), &travel);
        soldier->ApplyDamage(travel.y, kind, static_cast<int>(damage), static_cast<int>(weapon->WeaponClassOf()),
                             owner, weapon);
      }
    } else if (struck->Kind == HLO_VEHICLE) {
      // From the side it came from: the sector's armour, the difficulty and
      // the vehicle's hit event (never its own shot).
      if (struck != owner) struck->Hit(effect->GetDirection(), damage, owner);
    } else if (struck->IsUnit() && static_cast<CUnit*>(struck) != owner) {
      static_cast<CUnit*>(struck)->TakeDamage(damage, owner);
    } else {
      struck->Hit(effect->GetDirection(), damage, owner);
    }
  } else if (hit != nullptr && !explosive) {
    ++g_ItemStatistics.Misses;
  }
  if (explosive) {
    // A rocket's blast grows with its shooter's skill; an enemy's grenade
    // bursts at half strength.
    float power = static_cast<float>(w->explosiveDamage);
    if (w->WeaponClass == WEAPON_ANTI_TANK && owner != nullptr && owner->IsUnit())
      power = static_cast<CUnit*>(owner)->GetSkillModifier(11, power);
    if (w->WeaponClass == WEAPON_GRENADE && owner != nullptr && owner->Kind == HLO_GRUNT && owner->IsEnemy())
      power *= 0.5f;
    StartWeaponBlast(weapon, effect->Position, effect->Zone, power, owner, 1);
  }
}

int CWeapon::Throw(CUnit* user) {
  if (user == nullptr || !IsGrenade() || UnitGameTime() < readyTime) return 0;
  const WeaponStats* w = WeaponRecord();
  lastUseTime = UnitGameTime();
  if (g_EffectPool != nullptr && w != nullptr) {
    CVector3 start = user->GetPosition();
    CVector3 hand{};
    if (user->GetJointPoint(JOINT_R_HAND, &hand) != 0) start = hand; else start.y += 100.0f;
    CVector3 rotation{};
    user->GetRotation(rotation);
    float spread = user->GetSkillModifier(4, w->Float45 * user->GetSkillFactor(4));
    if (user->IsEnemy()) spread *= 2.0f;
    const float heading = rotation.y + user->headRotationOffset.y + (spread > 0 ? RandomFloatRange(-spread, spread) : 0.0f);
    // Along the thrower's aim: its rotation plus its head's offset (a
    // positive first angle looks down, the flight's pitch climbs).
    const float pitch = -(rotation.x + user->headRotationOffset.x) + (spread > 0 ? RandomFloatRange(-spread, spread) : 0.0f);
    const float speed = user->IsDead() ? 250.0f : w->ShotSpeed;
    const std::uint32_t life = IsSmoke() ? 10000u : (user->Can(1) != 0 || user->IsEnemy() ? 3000u : 2250u);
    if (CEffectInstance* e = g_EffectPool->SpawnThrown(start, speed, heading, pitch, EFF_COLLIDES | EFF_BOUNCES, life)) {
      e->User = static_cast<std::uint32_t>(Id);
      e->Owner = user;
      e->OnFinish = ProjectileImpact;
    }
  }
  if (!LevelRulesFlag()) --quantity;
  return 1;
}
