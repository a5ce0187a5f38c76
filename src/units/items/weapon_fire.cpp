// The weapon's trigger step, one shot, the projectile it launches, what the
// projectile does where it lands, and the grenade throw.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "units/damage/damage.h"
#include "foundation/maths/angles.h"
#include "foundation/maths/random_tables.h"
#include "foundation/system/command_switches.h"
#include "render/bsp/bsp_tree.h"
#include "render/textures/surfaces.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/effects/game_effects.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/vehicle_stats.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/unit.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/boid/boid.h"
#include "units/items/muzzle_point.h"
#include "units/items/weapon.h"
#include "units/items/weapon_blast.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_controls.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/units_services.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "world/effects/effect_pool.h"
#include "world/effects/effects_hooks.h"
#include "world/effects/effects_math.h"
#include "world/effects/sphere_events.h"
#include "world/effects/surface_impact.h"
#include "world/effects/trails.h"
#include "world/effects/explosions.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/glass/glazier.h"
#include "world/space/world_hit.h"
#include "world/space/world_queries.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr float kShotLength = 10000.0f;  // a shot's straight flight before it gives up
ShotTrace* g_shotTrace = nullptr;
// A scoped shot goes to what lies under the cross-hair when it is nearer
// than this.
constexpr float kCrossHairReach = 99900.0f;
constexpr std::uint32_t kShotNoiseMs = 750;
constexpr float kNoiseFactor = 1.0f;
constexpr int kActionFireIntoAir = 11;
// A bouncing projectile: bounces from this speed on, keeping this share of
// it; the impact bank's bounce sound and its reach; the call the soldiers
// around hear (how long and how far); how high a slow one lies above the
// surface, which surfaces count as a floor (the normal's height), and how
// far one that stops against a wall may drop to the floor.
constexpr float kBounceSpeed = 200.0f;
constexpr float kBounceFriction = 0.2f;
constexpr int kBounceSound = 7;
constexpr float kBounceSoundRange = 300.0f;
constexpr std::uint32_t kBounceCallMs = 500;
constexpr float kBounceCallRadius = 1000.0f;
constexpr float kRestHeight = 5.0f;
constexpr float kFloorNormal = 0.7f;
constexpr float kRestDrop = 100000.0f;

// A surface that swallows what lands on it (water, mud).  A grenade, shell
// or smoke canister that it swallows splashes: the splash is an event of the
// impact bank (the game loads no bank of its own for water), heard this far.
constexpr std::uint32_t kSurfaceAbsorbs = 0x4000;
constexpr int kSplashSound = 67;
constexpr float kSplashSoundRange = 500.0f;
// The round's mark: the surface's decal picture of the first column, and
// its impact sound: the impact bank's event that the surface's fourth
// context value names (0: none), heard as far as a bounce.
constexpr std::uint32_t kImpactDecalColumn = 0;
constexpr float kImpactDecalSize = 4.0f;
// The picture as it is: untinted.
constexpr float kImpactDecalColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr int kImpactSoundContext = 3;
// A smoke grenade's smoke: a screen of this size, standing this far above
// the ground under the grenade; the ground is looked for this far down.
constexpr float kSmokeSize = 700.0f;
constexpr float kSmokeAboveGround = 10.0f;
constexpr float kSmokeGroundReach = 100000.0f;
constexpr float kSmokeSoundRange = 1000.0f;
// Tracers: one round in this many, and the streak's colour and width.
constexpr std::uint32_t kRoundsPerTracer = 4;
constexpr float kTracerColour[4] = {1.0f, 0.694f, 0.208f, 0.5f};
constexpr float kTracerWidth = 25.0f;
constexpr std::uint32_t kTracerPoints = 8;

bool IsSoldier(const CUnit* user) { return user != nullptr && user->Kind == HLO_GRUNT; }

// The local player steering the soldier while his view is zoomed (seen
// through the soldier's eyes, as the sights show it), else null: his shot is
// a scoped shot.
const SoldierControls* ZoomedPlayer(CUnit* user) {
  if (!IsSoldier(user) || user->Can(1) == 0) return nullptr;
  CLocalPlayer* player = static_cast<CHLOGrunt*>(user)->player;
  if (player == nullptr || !UnitsCalls().PlayerViewThroughEyes(player)) return nullptr;
  return ControlsOf(player);
}

float ShotSpread(CWeapon* weapon, CUnit* user, bool scoped) {
  const WeaponStats* w = weapon->WeaponRecord();
  float spread = w != nullptr ? w->Float45 : 0.0f;
  if (user->currentTarget != nullptr && IsSoldier(user)) spread += 2.0f * (1.0f - user->GetSkillFactor(4));
  if (w != nullptr && w->WeaponClass == WEAPON_SNIPER_RIFLE && LevelRulesFlag()) spread = 0.0f;
  // The command-line switch z steadies the local side's aim tenfold.
  if (user->Side == g_HLOLocalSide && IsCommandSwitchSet('z') != 0) spread *= 0.1f;
  if (scoped) spread *= 0.75f;
  spread = user->GetSkillModifier(4, spread * user->GetSkillFactor(4));
  // A soldier on foot shoots as steadily as his stance lets him: lying or
  // kneeling still steadies the shot, moving spreads it.  (A soldier in a
  // vehicle fires from his seat.)
  if (IsSoldier(user) && static_cast<CHLOGrunt*>(user)->vehicle == nullptr)
    spread *= static_cast<CHLOGrunt*>(user)->GetStanceFactor();
  if (w != nullptr && w->WeaponClass == WEAPON_SNIPER_RIFLE && user->Can(1) == 0) spread *= 50.0f;
  return spread;
}

// What a round does to a vehicle: the record's damage; an anti-tank round
// by the shooter's skill; a soldier's sniper round a fifth of it and its
// pistol round nothing against a vehicle whose base record's class word is 0.
float VehicleRoundDamage(const WeaponStats* w, CHLO* shooter, CHLO* vehicle) {
  float amount = w != nullptr ? static_cast<float>(w->damage) : 0.0f;
  if (shooter == nullptr || !shooter->IsUnit() || w == nullptr) return amount;
  auto* unit = static_cast<CUnit*>(shooter);
  const std::uint32_t cls = w->WeaponClass;
  if (cls == WEAPON_ANTI_TANK) amount = unit->GetSkillModifier(11, amount);
  const auto* v = static_cast<const VehicleStats*>(vehicle->Stats);
  const bool soft = v != nullptr && v->Kind == STATS_MACHINE && v->Base != nullptr && v->Base->Value11 == 0;
  if (IsSoldier(unit) && soft) {
    if (cls == WEAPON_SNIPER_RIFLE) amount *= 0.2f;
    if (cls == WEAPON_PISTOL) amount = 0.0f;
  }
  return amount;
}

// What a round lands as: the record and sound bank of the ammunition set it
// left with.  A launcher's round (the effect's launcher mark) is the grenade
// launcher's; any other is the firing weapon's own.  Its owner may have
// switched sets while it flew, which swaps the weapon's records and banks
// (a rifle with a launcher holds the launcher's record while in mode 256),
// so the set in use at the landing does not decide.
struct LandingRound {
  const WeaponStats* record = nullptr;
  const CSoundBank* bank = nullptr;
};

LandingRound RoundOf(const CWeapon& weapon, const CEffectInstance& effect) {
  const WeaponStats* held = weapon.WeaponRecord();
  const WeaponStats* launcher = GetGrenadeLauncherStats();
  const WeaponStats* rifle = GetGrenadeLaunchRifleStats();
  const WeaponStats* record = held;
  if ((effect.Flags & EFF_LAUNCHED) != 0) {
    if (launcher != nullptr) record = launcher;
  } else if (weapon.fireMode == FM_LAUNCHER && held == launcher && rifle != nullptr) {
    record = rifle;
  }
  // The bank of the set not in use waits in the second bank.
  return {record, record == held ? weapon.soundBank : weapon.altSoundBank};
}

// A grenade that has landed: every living soldier within its blast's reach
// is asked to run from where it lies (whether it may, its orders decide at
// its next think).
void WarnSoldiersOfLandedGrenade(const CVector3& at, float reach) {
  if (g_HLOManager == nullptr || !(reach > 0.0f)) return;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
      auto* soldier = static_cast<CHLOGrunt*>(o);
      if (soldier->IsDead() || PointDistanceSquared(soldier->GetPosition(), at) > reach * reach) continue;
      soldier->RequestFlee(at);
    }
}

// A bouncing projectile meets a solid surface: from 200 units a second it
// bounces off (reflected, keeping a fifth of its speed), sounds on what is
// not a soldier and makes a call that the soldiers around hear; slower, an
// explosive one lies still 5 above the surface until its timer runs out
// (the soldiers within its blast radius are told to run from it) and any
// other one ends there.  True when the projectile's impact ends here.
bool BounceProjectile(CEffectInstance* effect, const WorldHit& hit, CHLO* struck, CHLO* owner, bool explosive,
                      float blastRadius) {
  const CVector3 at = effect->GetHitPoint(hit);
  const CVector3 normal = CEffectInstance::GetHitNormal(hit);
  const float speed = effects::Length(effect->GetVelocity());
  if (speed >= kBounceSpeed) {
    effect->Speed = speed;
    ++effect->Bounces;
    effect->Reflect(at, normal, kBounceFriction);
    if (struck == nullptr || struck->Kind != HLO_GRUNT) {
      if (g_SoundManager != nullptr) g_SoundManager->PlayEvent(GetImpactBank(), kBounceSound, &at, kBounceSoundRange, 0);
    }
    SphereEventDesc call;
    call.Centre = effect->Position;
    call.Duration = kBounceCallMs;
    call.MaxRadius = kBounceCallRadius;
    call.Source = owner;
    // The thrower makes the call (at most one a second or so); a bounce of
    // nobody's is put out as it is.
    if (owner != nullptr && owner->IsUnit()) static_cast<CUnit*>(owner)->EmitCall(call, 0);
    else SphereEventAdd(call);
    return true;
  }
  if (!explosive) return true;
  // Without a timer it would lie there for ever: it bursts where it lies.
  if ((effect->Flags & EFF_TIMED) == 0) return false;
  CVector3 rest = at;
  if (normal.y < kFloorNormal) {
    // Off a wall or an overhang it drops to the floor below.
    CVector3 from = effects::Add(at, effects::Mul(normal, kRestHeight));
    CVector3 below = from;
    below.y -= kRestDrop;
    WorldHit floor{};
    CVector3 point{};
    rest = EffectsLineOfSight(effect->Zone, from, below, 0, &floor, &point) ? from : point;
  }
  rest.y += kRestHeight;
  effect->Rest(rest);
  WarnSoldiersOfLandedGrenade(rest, blastRadius);
  return true;
}

// The surface record of the polygon a hit struck; null without one.
const CSurface* StruckSurface(const WorldHit& hit) {
  if (g_Surfaces == nullptr || hit.Polygon == nullptr) return nullptr;
  return g_Surfaces->GetSurface(hit.Polygon->SurfaceId);
}

// A round's mark where it struck: the surface's particles (when it has
// impact data), its decal picture and its impact sound.
void ImpactEffects(const CEffectInstance& effect, const WorldHit& hit, const CSurface& surface) {
  const CVector3 at = effect.GetHitPoint(hit);
  const CVector3 normal = CEffectInstance::GetHitNormal(hit);
  if ((surface.Flags & SURF_IMPACT_DATA) != 0) SpawnSurfaceImpact(surface, at, normal, &surface);
  const std::uint32_t index = hit.Polygon->SurfaceId & kSurfaceIndexMask;
  const SurfaceTextureEntry* picture = g_Surfaces->GetTextureEntry(index, kImpactDecalColumn);
  if (picture != nullptr && picture->Texture != nullptr)
    PlaceHitDecal(hit, at, normal, kImpactDecalSize, picture->Texture, kImpactDecalColour);
  const int sound = surface.ContextValues[kImpactSoundContext];
  if (sound > 0 && g_SoundManager != nullptr) g_SoundManager->PlayEvent(GetImpactBank(), sound, &at, kBounceSoundRange, 0);
}

// The smoke of a smoke grenade: a smoke screen standing 10 above the ground
// under `at` (at `at` itself when no ground lies under it), with the
// grenade's burst sound.
void StartSmoke(CWeapon* weapon, const CSoundBank* bank, const CVector3& at, CEnvInstance* zone, CHLO* owner) {
  // From just above where it came down: the surface it lies on is found.
  CVector3 from = at;
  from.y += kSmokeAboveGround;
  CVector3 below = at;
  below.y -= kSmokeGroundReach;
  WorldHit ground{};
  CVector3 point{};
  CVector3 centre = EffectsLineOfSight(zone, from, below, 0, &ground, &point) ? at : point;
  centre.y += kSmokeAboveGround;
  if (g_SoundManager != nullptr)
    g_SoundManager->PlayEvent(bank, WEAPON_EVENT_EXPLODE, &centre, kSmokeSoundRange, 0);
  if (g_Explosions != nullptr) g_Explosions->Create(centre, zone, kSmokeSize, 0.0f, owner, 0, BLAST_SMOKE_SCREEN, weapon);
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
  // 1. A zoomed player's shot is scoped.
  const bool scoped = ZoomedPlayer(user) != nullptr;
  // 2. The shot.
  TraceShot(user, target, scoped);
  lastUseTime = UnitGameTime();
  std::uint32_t block[2] = {static_cast<std::uint32_t>(Id), static_cast<std::uint32_t>(user->Id)};
  RaiseUnitEvent(MEV_SHOT_FIRED, block, 2);
  // 3. A soldier's shot is its last: the recoil settles from it, the sights
  // of a player's scope cloud over after it and, in a network game, its
  // state tells of it.
  if (IsSoldier(user)) static_cast<CHLOGrunt*>(user)->lastFiredTime = UnitGameTime();
  // 4. Ammunition.
  if (!LevelRulesFlag()) --quantity;
  const bool network = UnitNetworkGame();
  if (quantity == 0 && GetCheatWordA() != 0 && !network) {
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
  // 7. The pad of the player steering the soldier shakes with the pattern of
  // the weapon's class (the rumble table's first fifteen patterns are the
  // fifteen weapon classes', in the classes' order).
  if (IsSoldier(user) && user->Can(1) != 0) {
    CLocalPlayer* player = static_cast<CHLOGrunt*>(user)->player;
    const std::uint32_t weaponClass = WeaponClassOf();
    if (player != nullptr && weaponClass < WEAPON_CLASS_INVALID)
      UnitsCalls().PlayerRumble(player, static_cast<int>(weaponClass), 1.0f);
  }
  // 8. The noise others hear: from the raised muzzle point, as far as the
  // record's noise range, for 750 ms (not when firing into the air).
  if (!UnitNetworkGame() && IsSoldier(user) && user->action != kActionFireIntoAir && w != nullptr)
    user->EmitNoise(at, kShotNoiseMs, w->Distance18 * kNoiseFactor);
  // Every soldier in earshot of the muzzle is told of the shot.
  UnitsCalls().ShotFired(at);
  // 9. A soldier's emptied anti-tank tube is thrown aside (and at the host
  // every tube a remote player fires: his copy here never runs dry).
  if (WeaponClassOf() == WEAPON_ANTI_TANK && IsSoldier(user)) {
    auto* soldier = static_cast<CHLOGrunt*>(user);
    if (quantity == 0 || (network && UnitIsHost() && soldier->DrivenByRemoteInput()))
      soldier->RequestUpperBodyState(UE_ANTI_TANK_FIRE);
  }
  // 10. Shots fired: the level's count, and a soldier's own (a blade's
  // blow is no shot, as it is no hit).
  ++g_ItemStatistics.ShotsFired;
  const int weaponClass = WeaponClassOf();
  if (!network && IsSoldier(user) && weaponClass != WEAPON_COMBAT_KNIFE && weaponClass != WEAPON_FIST)
    ++static_cast<CHLOGrunt*>(user)->combatCounters[SOLDIER_COUNTER_SHOTS];
}

float CWeapon::RoundSpeed() const {
  const WeaponStats* w = WeaponRecord();
  return w != nullptr && w->ShotSpeed > 0.0f ? w->ShotSpeed : 70000.0f;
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
    desc.Speed = RoundSpeed();
    desc.Flags = EFF_COLLIDES | EFF_IGNORES_OWNER;
    desc.OnFinish = ProjectileImpact;
    g_EffectPool->Spawn(desc);
  }
  lastUseTime = UnitGameTime();
  std::uint32_t block[2] = {static_cast<std::uint32_t>(Id), static_cast<std::uint32_t>(Id)};
  RaiseUnitEvent(MEV_SHOT_FIRED, block, 2);
  // The round comes out of the weapon's own count (a weapon firing by
  // itself is never handed a magazine, save by the infinite-ammunition
  // cheat outside network games).
  if (!LevelRulesFlag() && quantity > 0) --quantity;
  if (quantity == 0 && GetCheatWordA() != 0 && !UnitNetworkGame()) quantity += MagazineSize();
  fired = 1;
  ++spent;
  if (g_SoundManager != nullptr) {
    const CVector3 at = GetPosition();
    g_SoundManager->PlayEvent(soundBank, WEAPON_EVENT_FIRE, &at, w != nullptr ? w->Distance18 : 1000.0f, 0);
  }
  ++g_ItemStatistics.ShotsFired;
}

void CWeapon::ShotPose(CUnit* user, CVector3* start, float* heading, float* pitch) {
  if (IsSoldier(user)) {
    CHLOVehicle* vehicle = static_cast<CHLOGrunt*>(user)->vehicle;
    CVector3 direction{};
    if (vehicle != nullptr && vehicle->GetMuzzlePose(vehicle->FindWeaponIndex(this), start, &direction)) {
      *heading = std::atan2(direction.x, direction.z) * 57.29578f;
      *pitch = std::atan2(direction.y, std::sqrt(direction.x * direction.x + direction.z * direction.z)) * 57.29578f;
      return;
    }
  }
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

CVector3 MuzzlePoint(CInventoryItem* item, CUnit* user) {
  CVector3 start = user->GetPosition();
  float heading = 0.0f, pitch = 0.0f;
  if (CWeapon* weapon = AsWeapon(item))
    weapon->ShotPose(user, &start, &heading, &pitch);
  else
    start.y += 100.0f;
  return start;
}

CEffectInstance* CWeapon::TraceShot(CUnit* user, CHLO* target, bool scoped) {
  if (user == nullptr || g_EffectPool == nullptr) return nullptr;
  EffectDesc desc;
  float heading = 0.0f, pitch = 0.0f;
  ShotPose(user, &desc.Start, &heading, &pitch);
  // A scoped shot leaves the muzzle for the point under the cross-hair (the
  // player's aim line), so that what the sight shows is what is hit.
  if (const SoldierControls* player = scoped ? ZoomedPlayer(user) : nullptr; player != nullptr &&
                                                                    player->aimDistance < kCrossHairReach) {
    const float dx = player->aimHitPoint.x - desc.Start.x, dy = player->aimHitPoint.y - desc.Start.y,
                dz = player->aimHitPoint.z - desc.Start.z;
    if (dx != 0.0f || dz != 0.0f) {
      heading = std::atan2(dx, dz) * 57.29578f;
      pitch = std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 57.29578f;
    }
  }
  const float spread = ShotSpread(this, user, scoped);
  if (!UnitNetworkGame() && spread > 0.0f) {
    heading += RandomFloatRange(-spread, spread);
    pitch += RandomFloatRange(-spread, spread);
  }
  desc.Zone = user->GroundInstance;
  desc.Owner = user;
  desc.User = static_cast<std::uint32_t>(Id);
  desc.Speed = RoundSpeed();
  desc.Flags = EFF_COLLIDES | EFF_IGNORES_OWNER;
  desc.OnFinish = ProjectileImpact;
  const std::uint32_t cls = WeaponClassOf();
  // A rocket leaves a trail.  Launched grenades burst where they strike:
  // only a thrown grenade, which carries its timer, bounces.
  if (cls == WEAPON_ANTI_TANK) desc.Flags |= EFF_TRAIL;
  // A round of the launcher (a rifle's launcher in mode 256 holds the
  // launcher's record) carries the launcher mark: it lands as the launcher's.
  if (cls == WEAPON_GRENADE_LAUNCHER || fireMode == FM_LAUNCHER) desc.Flags |= EFF_LAUNCHED;
  // Thrown and launched rounds fly to the target object's position; every
  // other round leaves along the user's aim (its spread included), so that
  // where the soldier aims (the target's body, not its feet) is where it
  // strikes.
  const bool launched = cls == WEAPON_GRENADE_LAUNCHER || fireMode == FM_LAUNCHER || cls == WEAPON_ANTI_TANK ||
                        IsGrenade();
  if (target != nullptr && launched) {
    desc.Kind = EFFECT_TO_TARGET;
    desc.Target = target->GetPosition();
    // A vehicle is aimed at 100 above its origin, as the soldiers' aim has
    // it: its origin lies on the ground under the hull.
    if (target->Kind == HLO_VEHICLE) desc.Target.y += 100.0f;
    desc.TargetObject = target;
  } else {
    desc.Kind = EFFECT_TO_TARGET;
    desc.Target = desc.Start;
    AddDirection(&desc.Target, -pitch, heading, kShotLength);
  }
  desc.Heading = heading;
  desc.Pitch = pitch;
  // Every fourth round is a tracer (every round under the level's rules):
  // a thin glowing streak behind the round.  A rocket keeps its smoke trail
  // and a launched or thrown round shows none.
  bool tracer = false;
  if (++tracerCount >= kRoundsPerTracer || LevelRulesFlag()) {
    tracerCount = 0;
    tracer = !launched && (desc.Flags & EFF_TRAIL) == 0;
  }
  if (g_shotTrace != nullptr) {
    ++g_shotTrace->Rounds;
    g_shotTrace->Start = desc.Start;
    g_shotTrace->Heading = heading;
    g_shotTrace->Pitch = pitch;
  }
  CEffectInstance* round = g_EffectPool->Spawn(desc);
  // The streak is the round's own trail, of a fixed short length (the
  // effects' smoke trails draw theirs from the random tables: a tracer
  // leaves the rounds' spread as it was).
  if (tracer && round != nullptr && round->Trail == nullptr) {
    round->Trail = TrailsAdd(TRAILF_ADDITIVE | TRAILF_FAR_PLANE, kTracerColour[0], kTracerColour[1], kTracerColour[2],
                             kTracerColour[3], &desc.Start);
    if (round->Trail != nullptr) {
      round->Trail->Width = kTracerWidth;
      round->Trail->RingLength = kTracerPoints;
      if (round->Trail->Count > round->Trail->RingLength) round->Trail->Count = round->Trail->RingLength;
    }
  }
  return round;
}

void SetShotTrace(ShotTrace* trace) { g_shotTrace = trace; }

void ProjectileImpact(CEffectInstance* effect, const WorldHit* hit) {
  if (effect == nullptr || g_HLOManager == nullptr) return;
  // A pane of the level's glass is the nearest thing the round met: it
  // shatters, its shards flying away from the side the round came from, and
  // the round flies on through the opening.  (What else the record names
  // lies behind the pane: it is not struck.)
  if (hit != nullptr && (hit->Flags & WHF_GLASS) != 0 && g_Glazier != nullptr) {
    const GlassPane* pane = g_Glazier->GetPane(hit->Pane);
    if (pane != nullptr && pane->State == GLASS_INTACT) {
      const int side = (hit->Flags & WHF_GLASS_FRONT) != 0 ? kGlassSideBack : kGlassSideFront;
      g_Glazier->Shatter(hit->Pane, side, &hit->GlassPoint);
      effect->State = EFFECT_FLYING;
      effect->LastHitInstance = nullptr;
      effect->LastHitObject = nullptr;
      return;
    }
  }
  // Ids, not pointers, cross the pool: a weapon deleted meanwhile is not found.
  CWeapon* weapon = AsWeapon(g_HLOManager->FindByIdSlow(static_cast<std::int32_t>(effect->User)));
  if (weapon == nullptr) return;
  const LandingRound round = RoundOf(*weapon, *effect);
  const WeaponStats* w = round.record;
  if (w == nullptr) return;
  CHLO* owner = effect->Owner;
  CHLO* struck = hit != nullptr && hit->Instance != nullptr ? g_HLOManager->FindByInstance(hit->Instance) : nullptr;
  const bool explosive = w->explosiveDamage != 0;
  // The shooter is the weapon's holder when it still holds it (a pointer the
  // pool kept is never followed: the shooter may be gone).
  // A strike's shell credits the soldier who called it (its planter).
  // A vehicle's mounted weapon credits the crew member who fired it.
  const CHLOVehicle* mount = AsVehicle(weapon->holder);
  const bool gunner = owner != nullptr && mount != nullptr && mount->FindCrewSlot(owner) >= 0;
  if (owner != nullptr && owner != weapon->holder && owner != weapon->planter && !gunner) owner = nullptr;
  // 1. A round marks the surface it strikes; a surface that swallows what
  // lands on it ends the projectile there (a splash for a grenade or shell).
  const bool smoke = w->WeaponClass == WEAPON_SMOKE_GRENADE;
  const bool smokeOrFlash = smoke || w->WeaponClass == WEAPON_FLASH_GRENADE;
  if (hit != nullptr) {
    if (const CSurface* surface = StruckSurface(*hit)) {
      const bool absorbs = (surface->Flags & kSurfaceAbsorbs) != 0;
      if (!explosive && !smokeOrFlash) {
        ImpactEffects(*effect, *hit, *surface);
        if (absorbs) return;
      } else if (absorbs) {
        const CVector3 at = effect->GetHitPoint(*hit);
        if (g_SoundManager != nullptr) g_SoundManager->PlayEvent(GetImpactBank(), kSplashSound, &at, kSplashSoundRange, 0);
        return;
      }
    }
  }
  // 2. A bouncing projectile (a thrown grenade) bounces off what it meets,
  // and a slow one ends or lies still until its timer runs out.  A smoke
  // grenade ends where it comes down and lets its smoke out there.
  if (hit != nullptr && (effect->Flags & EFF_BOUNCES)) {
    const bool smokeComesDown = smoke && effects::Length(effect->GetVelocity()) < kBounceSpeed;
    if (!smokeComesDown && BounceProjectile(effect, *hit, struck, owner, explosive, w->Distance22)) return;
  }
  // A soldier's rocket strikes as hard as its skill makes it.
  const bool soldierRocket = w->WeaponClass == WEAPON_ANTI_TANK && owner != nullptr && owner->Kind == HLO_GRUNT;
  const float damage = soldierRocket ? static_cast<CUnit*>(owner)->GetSkillModifier(11, static_cast<float>(w->damage))
                                     : static_cast<float>(w->damage);
  // 3. What it struck.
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
        soldier->ApplyDamage(travel.y, kind, static_cast<int>(damage), static_cast<int>(w->WeaponClass), owner, weapon);
      }
    } else if (struck->Kind == HLO_VEHICLE) {
      // From the side it came from: the sector's armour, the difficulty and
      // the vehicle's hit event (never its own shot).
      if (struck != owner) struck->Hit(effect->GetDirection(), VehicleRoundDamage(w, owner, struck), owner);
    } else if (struck->IsUnit() && static_cast<CUnit*>(struck) != owner) {
      static_cast<CUnit*>(struck)->TakeDamage(damage, owner);
    } else if (CHLOBoid* bird = AsBoid(struck)) {
      // A bird struck tumbles down for a moment.
      bird->Tumble();
    } else {
      struck->Hit(effect->GetDirection(), damage, owner);
    }
  } else {
    // Scenery takes the hit through its instance's hit callback: a
    // breakable one loses health and may break.
    if (hit != nullptr && hit->Instance != nullptr && hit->Instance->HitCallback != nullptr)
      hit->Instance->HitCallback(hit->Instance, damage, nullptr);
    if (hit != nullptr && !explosive) ++g_ItemStatistics.Misses;
  }
  // 4. Smoke, on the ground under where the grenade came down.
  if (smoke) StartSmoke(weapon, round.bank, hit != nullptr ? effect->GetHitPoint(*hit) : effect->Position, effect->Zone, owner);
  // 5. The blast, where the round struck (the effect itself stands where its
  // last frame began), else where it came down.  A rocket's blast grows with
  // its shooter's skill; an enemy's grenade bursts at half strength.
  if (explosive) {
    const CVector3 at = hit != nullptr && hit->Instance != nullptr ? hit->WorldPoint : effect->Position;
    float power = static_cast<float>(w->explosiveDamage);
    if (w->WeaponClass == WEAPON_ANTI_TANK && owner != nullptr && owner->IsUnit())
      power = static_cast<CUnit*>(owner)->GetSkillModifier(11, power);
    if (w->WeaponClass == WEAPON_GRENADE && owner != nullptr && owner->Kind == HLO_GRUNT && owner->IsEnemy())
      power *= 0.5f;
    StartWeaponBlast(weapon, w, round.bank, at, effect->Zone, power, owner, 1);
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
