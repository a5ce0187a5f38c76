/*
 * Turns one blow on a unit into lost health, counters, blood, a reaction and a change of
 * attention. ApplyDamage looks the kind up in a table, scales the amount, takes off armour and
 * hands the rest to TakeDamage; the health left then decides between a death and a survivor's
 * answer. The blow's direction and the target's heading give a quarter, which together with a row
 * picks the state to request. Kinds that push do so only when no state is requested. Network games
 * skip the counters, the state requests and the attention step.
 */
#include <cmath>
#include <cstdint>

#include "foundation/maths/angles.h"
#include "foundation/maths/random_tables.h"
#include "foundation/system/not_built_yet.h"
#include "shell/stats/stats_names.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/unit.h"
#include "units/base/unit_world.h"
#include "units/damage/awareness_links.h"
#include "units/damage/combat_statistics.h"
#include "units/damage/damage.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_controls.h"
#include "units/units_services.h"
#include "units/vehicle/vehicle.h"
#include "world/effects/particle_pool.h"
#include "world/sky/difficulty.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kDeathCry = 3417;
constexpr int kStateNoDeathThrow = 118;
constexpr int kEventStartled = 78;
constexpr int kBloodParticleKind = 7;
constexpr int kMusicFriendHitInNetwork = 2;
constexpr int kMusicEnemyDied = 6;
constexpr int kMusicFriendDied = 7;

// The twenty kinds: multiplier, blood bursts, pushes, armour, what it counts.
constexpr DamageKindInfo kKinds[kDamageKindCount] = {
    {1.0f, 0, false, ARMOUR_NONE, COUNTS_SOLDIER_HIT},  // 0
    {1.0f, 0, false, ARMOUR_NONE, COUNTS_NOTHING},      // 1
    {1.0f, 0, false, ARMOUR_NONE, COUNTS_NOTHING},      // 2
    {1.0f, 2, false, ARMOUR_NONE, COUNTS_NOTHING},      // 3
    {1.0f, 2, false, ARMOUR_NONE, COUNTS_NOTHING},      // 4
    {1.0f, 3, false, ARMOUR_NONE, COUNTS_NOTHING},      // 5
    {1.0f, 3, false, ARMOUR_NONE, COUNTS_NOTHING},      // 6
    {1.0f, 3, false, ARMOUR_NONE, COUNTS_NOTHING},      // 7
    {1.0f, 3, false, ARMOUR_NONE, COUNTS_NOTHING},      // 8
    {1.0f, 3, false, ARMOUR_NONE, COUNTS_NOTHING},      // 9
    {1.0f, 3, false, ARMOUR_NONE, COUNTS_NOTHING},      // 10
    {4.0f, 4, true, ARMOUR_A, COUNTS_SOLDIER_HIT},      // 11
    {4.0f, 4, true, ARMOUR_A, COUNTS_SOLDIER_HIT},      // 12
    {2.0f, 5, false, ARMOUR_A, COUNTS_SOLDIER_HIT},     // 13
    {2.0f, 4, false, ARMOUR_A, COUNTS_SOLDIER_HIT},     // 14
    {2.0f, 4, true, ARMOUR_A, COUNTS_SOLDIER_HIT},      // 15
    {2.0f, 4, true, ARMOUR_A, COUNTS_SOLDIER_HIT},      // 16
    {2.0f, 4, true, ARMOUR_NONE, COUNTS_SOLDIER_HIT},   // 17
    {4.0f, 5, true, ARMOUR_B, COUNTS_HEAVY_HIT},        // 18
    {4.0f, 6, true, ARMOUR_B, COUNTS_HEAVY_HIT},        // 19
};

// Four states to a row, in the quarter order StruckQuarter returns. A row value is the index of
// its first entry, so rows go up in fours; -1 means no state to request.
constexpr int kReactions[24] = {
    -1, -1, -1, -1,  // alive
    9,  12, 10, 11,  // death, other weapons, or a ladder fall
    17, 20, 18, 19,  // death by shotgun
    21, 24, 22, 23,  // death by sub-machine gun or machine gun
    13, 16, 14, 15,  // a soldier that stays put
    87, 90, 88, 89,  // kind 19
};

DamageTrace* g_trace = nullptr;
int g_aiHold = 0;
int g_ignoreCues = 0;

bool IsSoldier(const CHLO* o) { return o != nullptr && o->Kind == HLO_GRUNT; }

// The struck joint of a kind: the head for the heavy kinds, the chest for
// the armoured body kinds, a thigh for the limbs, the pelvis otherwise.
int StruckJoint(int kind) {
  if (kind >= 18) return JOINT_HEAD;
  if (kind >= 11 && kind <= 16) return JOINT_SPINE2;
  if (kind == 17) return JOINT_R_THIGH;
  return JOINT_PELVIS;
}

void AddMusicEvent(int kind) {
  if (g_SoundManager != nullptr) g_SoundManager->MusicIntensity().AddEvent(kind);
}

// Level counters of a hit (outside network games; the attacker a soldier).
void CountHit(CUnit* target, CHLOGrunt* attacker) {
  if (UnitNetworkGame() || attacker == nullptr || !IsSoldier(target)) return;
  // The player is tested before the side, so a friendly player's hit is not counted as friendly
  // AI.
  const bool byPlayer = attacker->Can(1) != 0;
  const bool byFriend = attacker->IsFriendly();
  if (!target->IsFriendly()) {
    if (byPlayer) CountGameStatistic(STAT_ENEMY_HIT_BY_PLAYER);
    else if (byFriend) CountGameStatistic(STAT_ENEMY_HIT_BY_FRIENDLY_AI);
    else CountGameStatistic(STAT_ENEMY_HIT_BY_ENEMY_AI);
  } else {
    if (byPlayer) CountGameStatistic(STAT_FRIEND_HIT_BY_PLAYER);
    else if (byFriend) CountGameStatistic(STAT_FRIEND_HIT_BY_FRIENDLY_AI);
    else CountGameStatistic(STAT_FRIEND_HIT_BY_ENEMY);
  }
}

}  // namespace

// Null for a kind outside the table, which ThrowBlood and ApplyDamage rely on to drop bad kinds.
// The entry is static data, so callers must not free it.
const DamageKindInfo* FindDamageKind(int kind) {
  return kind >= 0 && kind < kDamageKindCount ? &kKinds[kind] : nullptr;
}

// Takes the height of the hit as a fraction, tested from the top down with each bound inclusive:
// 0.85 is the head, 0.7 the chest, 0.5 the belly, 0.3 a limb.
int DamageKindForHitHeight(float f) {
  if (f >= 0.85f) return DAMAGE_HEAD;
  if (f >= 0.65f) return DAMAGE_CHEST;
  if (f >= 0.45f) return DAMAGE_BELLY;
  return DAMAGE_LIMB;
}

int StruckQuarter(float targetHeading, float direction) {
  // The direction is turned round to point back where the blow came from, so a difference of 0 is
  // a blow from straight ahead.
  const float d = AngleDifference(targetHeading, AddAngles(direction, 180.0f));
  // Adding 45 centres each quarter on its axis, and 360 keeps the sum positive so the cast rounds
  // down. A difference of 0 gives 4.5, then 4, then quarter 0; 90 gives 1, 180 gives 2 and -90
  // gives 3.
  return static_cast<int>((d + 405.0f) / 90.0f) & 3;
}

// A row that is no multiple of four, or a row or quarter out of range, gives -1. Row 8 with
// quarter 1 reads entry 9, state 20.
int SoldierReaction(int row, int quarter) {
  if (row < 0 || row > kReactionRowKind19 || (row & 3) != 0 || quarter < 0 || quarter > 3) return -1;
  return kReactions[row + quarter];
}

int DeathReactionRow(int weaponClass) {
  if (weaponClass == WEAPON_SUB_MACHINE_GUN || weaponClass == WEAPON_MACHINE_GUN) return kReactionRowAutomatic;
  if (weaponClass == WEAPON_SHOTGUN) return kReactionRowShotgun;
  return kReactionRowDeath;
}

// Keeps the pointer itself, so the trace must live until another, or null to stop tracing, is set.
void SetDamageTrace(DamageTrace* trace) { g_trace = trace; }

// Any nonzero value keeps a struck enemy from hunting its attacker in the last step of
// ApplyDamage.
void SetAIHoldSwitch(int value) { g_aiHold = value; }
int AIHoldSwitch() { return g_aiHold; }

void SetIgnoreCuesSwitch(int value) { g_ignoreCues = value; }
int IgnoreCuesSwitch() { return g_ignoreCues; }

// Adds the push to the target the move controller already has; ApplyDeathThrow replaces that
// target instead.
void CUnit::PushUnit(const CVector3& push) {
  CVector3 t = moveController.Target;
  t.x += push.x;
  t.y += push.y;
  t.z += push.z;
  moveController.SetTarget(t);
}

// Returns the drops really spawned, 0 when the target was not drawn recently. Each burst is three
// drops: kind 13 has five bursts, so up to 15.
int ThrowBlood(CUnit* target, int kind, float direction) {
  const DamageKindInfo* k = FindDamageKind(kind);
  if (target == nullptr || k == nullptr || k->BloodBursts == 0) return 0;
  // Counted before the pool and drawing tests, so the trace holds the drops the kind calls for,
  // not those spawned.
  if (g_trace != nullptr) g_trace->BloodParticles += 3 * k->BloodBursts;
  if (g_ParticlePool == nullptr || !target->WasDrawnRecently()) return 0;
  CVector3 joint = target->GetPosition();
  if (target->GetJointPoint(StruckJoint(kind), &joint) == 0) joint.y += 100.0f;
  // One random turn is shared by all the drops of a call, then wrapped: 350 plus 20 gives 370,
  // which becomes 10.
  float heading = direction + RandomFloatRange(-30.0f, 30.0f);
  if (heading < 0.0f) heading += 360.0f;
  if (heading >= 360.0f) heading -= 360.0f;
  int thrown = 0;
  for (int i = 0; i < 3 * k->BloodBursts; ++i) {
    CVector3 at = joint;
    at.x += RandomFloatRange(-0.1f, 0.1f) * 100.0f;
    at.y += RandomFloatRange(-0.1f, 0.1f) * 100.0f;
    at.z += RandomFloatRange(-0.1f, 0.1f) * 100.0f;
    if (!ThrowBloodDrop(at, heading, 0.0f)) break;
    ++thrown;
  }
  return thrown;
}

bool ThrowBloodDrop(const CVector3& at, float heading, float pitch) {
  CParticle* p = g_ParticlePool != nullptr ? g_ParticlePool->Spawn(at, kBloodParticleKind, nullptr) : nullptr;
  if (p == nullptr) return false;
  const float yaw = heading * kPi / 180.0f;
  const float rise = pitch * kPi / 180.0f;
  const float speed = RandomFloatRange(1.5f, 2.5f) * 100.0f;
  const float fade = RandomFloatRange(0.25f, 0.4f);
  const float level = std::cos(rise) * speed;
  // Heading 0 sends the drop along +z and 90 along +x. The extra 25 upwards is added whatever the
  // pitch, so a level drop still starts by rising.
  p->Velocity = {std::sin(yaw) * level, 25.0f + std::sin(rise) * speed, std::cos(yaw) * level};
  p->Flags |= PF_DECELERATES | PF_GROWING | PF_MOVING | (fade != 0.0f ? PF_TIMED : 0u);
  p->SetTimeToLive(static_cast<std::uint32_t>(RandomFloatRange(150.0f, 200.0f)));
  p->AlphaScale = fade;
  return true;
}

void ApplyDeathThrow(CUnit* target, float direction, int weaponClass) {
  (void)weaponClass;
  if (!IsSoldier(target)) return;
  auto* s = static_cast<CHLOGrunt*>(target);
  if (s->vehicle != nullptr || (s->unitFlags & UNITF_STAYS_PUT) != 0) return;
  const float speed = RandomFloatRange(10.0f, 30.0f);
  const float radians = direction * kPi / 180.0f;
  // The target is 500 along the blow and 10 to 30 upwards: direction 90 gives x 500 and z about 0.
  s->moveController.SetTarget({std::sin(radians) * 500.0f, speed, std::cos(radians) * 500.0f});
}

void CUnit::ApplyDamage(float direction, int kind, int rawAmount, int weaponClass, CHLO* attacker, CHLO* weapon) {
  const DamageKindInfo* info = FindDamageKind(kind);
  // Bad input changes nothing: an unknown kind, a negative amount.
  if (info == nullptr || rawAmount < 0) return;
  // A weapon object that is no weapon or item, an attacker that is no unit,
  // count as none.
  if (weapon != nullptr && weapon->Kind != HLO_WEAPON && weapon->Kind != HLO_ITEM) weapon = nullptr;
  if (attacker != nullptr && !attacker->IsUnit()) attacker = nullptr;
  // Starts the trace afresh, keeping only the running count of calls. This must come before
  // ThrowBlood, which adds to it.
  if (g_trace != nullptr) {
    *g_trace = DamageTrace{g_trace->Calls + 1, kind};
  }
  const bool network = UnitNetworkGame();
  const bool blade = weaponClass == WEAPON_COMBAT_KNIFE || weaponClass == WEAPON_FIST;
  CHLOGrunt* soldier = IsSoldier(this) ? static_cast<CHLOGrunt*>(this) : nullptr;
  CHLOGrunt* shooter = IsSoldier(attacker) ? static_cast<CHLOGrunt*>(attacker) : nullptr;
  const std::uint32_t now = UnitGameTime();

  // 1. The attacker's statistics.
  if (shooter != nullptr && !network && !blade) {
    ++shooter->combatCounters[SOLDIER_COUNTER_HITS];
    if (soldier != nullptr) {
      if (info->Counts == COUNTS_SOLDIER_HIT) ++shooter->combatCounters[SOLDIER_COUNTER_SOLDIER_HITS];
      else if (info->Counts == COUNTS_HEAVY_HIT) ++shooter->combatCounters[SOLDIER_COUNTER_HEAVY_HITS];
      if (soldier != shooter && soldier->Side == shooter->Side) ++shooter->combatCounters[SOLDIER_COUNTER_FRIENDLY_HITS];
    }
  }
  // 2. The target soldier's count and its wound display.
  bool inVehicle = false;
  bool noPush = false;
  if (soldier != nullptr) {
    if (!network && !blade) ++soldier->combatCounters[SOLDIER_COUNTER_HITS_TAKEN];
    inVehicle = soldier->vehicle != nullptr;
    // A mark needs a weapon object and a pending strike. Outside network games a friendly soldier
    // gets none from a friendly attacker.
    if (weapon != nullptr && soldier->strikePending != 0 &&
        (IsEnemy() || (IsFriendly() && (attacker == nullptr || !attacker->IsFriendly())) || network))
      soldier->AddWoundMark(soldier->strikePoint);
    // Cleared whether or not a mark was made, so an old strike point cannot mark a later blow.
    soldier->strikePending = 0;
    // 3. The player's hit indicator.
    if (const SoldierControls* controls = soldier->Controls()) {
      noPush = controls->ControlMode == 1;
      if (attacker != nullptr && attacker->Side != Side)
        UnitsCalls().PlayerHitMarker(soldier->player, attacker->GetPosition());
    }
  }
  // 4. Level counters (a knife or fist blow counts nowhere).
  if (!blade) CountHit(this, shooter);
  // 5.
  if (soldier != nullptr) soldier->lastHitTime = now;
  lastDamageTime = now;
  // 6. A dead target only bleeds.
  if (health <= 0.0f) {
    // The hit counters and times above have already taken this blow; leaving here keeps a death
    // from being counted twice.
    ThrowBlood(this, kind, direction);
    return;
  }
  // 7. Scaling.
  float amount = static_cast<float>(rawAmount & 0xFFFF);
  if (IsFriendly() && !network) amount *= g_Difficulty.GetDamageFactor(kDifficultyCurrent);
  // A vehicle's slot 22 is its skill factor, not a damage multiplier: its
  // damage is taken whole here (its own damage path scales it).
  amount *= Kind == HLO_VEHICLE ? 1.0f : GetSkillFactor(kind);
  if (!network && kind == 19 && IsFriendly()) amount *= 0.5f;
  if (info->BloodBursts != 0) ThrowBlood(this, kind, direction);
  if (!network && (IsFriendly() || SideHostility(Side, g_HLOLocalSide) == 0)) amount = GetSkillModifier(1, amount);
  // 8. Armour, never below 15 % of the amount; nothing to the invulnerable.
  const float floor = 0.15f * amount;
  // With an amount of 40 the floor is 6: armour of 10 leaves 30, while armour of 50 would give
  // -10, which is raised to 6. Units other than soldiers have no armour here.
  float armour = 0.0f;
  if (soldier != nullptr && info->Armour == ARMOUR_A) armour = soldier->bodyArmour;
  else if (soldier != nullptr && info->Armour == ARMOUR_B) armour = soldier->headArmour;
  amount -= armour;
  if (amount < floor) amount = floor;
  // Comes after the floor, which would otherwise still let 15 % through.
  if (!IsDamageable()) amount = 0.0f;
  // 9. The network's lethal kinds.
  if (network && (kind == 11 || kind == 12 || kind == 18 || kind == 19)) amount = health + 1.0f;
  // 10. The quarter struck.
  CVector3 rotation{};
  GetRotation(rotation);
  const int quarter = StruckQuarter(rotation.y, direction);
  if (g_trace != nullptr) g_trace->Quarter = quarter;
  // 11. The unit takes it (a client leaves it to the host); a friend hit in
  // a network game stirs the music on every machine, the client's too.
  if (!network || !UnitIsClient()) {
    if (g_trace != nullptr) g_trace->Taken = amount;
    TakeDamage(amount, attacker);
  }
  if (IsFriendly() && network) AddMusicEvent(kMusicFriendHitInNetwork);
  // 12. The reaction.
  int row = kReactionRowAlive;
  const bool staysPut = (unitFlags & UNITF_STAYS_PUT) != 0;
  // Targets already dead left at step 6, so no health here means that this blow was the fatal one.
  if (health <= 0.0f) {
    if (soldier != nullptr) {
      // The throw and the clearing of the hand weapon go together, and both need a weapon object:
      // a death without one leaves the soldier where he is.
      if (weapon != nullptr && !staysPut && soldier->GetMovementClass() != 0 &&
          soldier->movementState != kStateNoDeathThrow && !inVehicle) {
        ApplyDeathThrow(this, direction, weaponClass);
        soldier->handWeapon = nullptr;
      }
      soldier->Speak(kDeathCry, kDeathCry, 0, 0, 1, 0);
    }
    if (!network) {
      if (IsFriendly()) {
        CountGameStatistic(STAT_FRIEND_DIED);
        AddMusicEvent(kMusicFriendDied);
      } else {
        CountGameStatistic(STAT_ENEMY_DIED);
        AddMusicEvent(kMusicEnemyDied);
      }
    }
    // The first match wins: staying put, then kind 19, then a ladder, then the weapon class.
    if (staysPut) {
      row = kReactionRowStaysPut;
    } else if (kind == 19) {
      row = kReactionRowKind19;
    } else if (soldier != nullptr && IsOnLadder() != 0 && soldier->ladderIndex != -1) {
      soldier->LeaveLadder();
      row = kReactionRowDeath;
    } else {
      row = DeathReactionRow(weaponClass);
    }
  } else {
    if (soldier != nullptr && weapon != nullptr && !blade) soldier->StartFlinch();
    // The low bit of the game time serves as a coin toss, so a living target gets the kind 19 row
    // only at odd times. Otherwise the row stays at alive, unless the unit stays put.
    if (kind == 19 && (now & 1u) == 1u && !inVehicle && Can(1) == 0) row = kReactionRowKind19;
    else if (staysPut) row = kReactionRowStaysPut;
  }
  // Only soldiers have reaction states. For other units, and for the alive row, -1 leads on to the
  // push.
  const int state = soldier != nullptr ? SoldierReaction(row, quarter) : -1;
  if (g_trace != nullptr) {
    g_trace->Row = row;
    g_trace->Reaction = state;
  }
  if (!network && state != -1) {
    RequestState(state);
    if (staysPut) {
      turnTarget = baseRotation.y;
      unitFlags |= UNITF_TURNING;
    }
  } else if (info->Pushes && !noPush) {
    // a = AngleDifference (direction, heading), the heading less the blow's
    // direction in -180..180, in radians; the push (3 cos a, 0, 3 sin a).
    const float a = AngleDifference(direction, rotation.y) / 360.0f * 2.0f * kPi;
    const CVector3 push{3.0f * std::cos(a), 0.0f, 3.0f * std::sin(a)};
    PushUnit(push);
    if (g_trace != nullptr) {
      g_trace->Pushed = true;
      g_trace->Push = push;
    }
  }
  // 13. Attention.
  if (network || health <= 0.0f) return;
  if (alertness < ALERT) alertness = ALERT;
  // Units that are not enemies answer through ReactToAttacker and stop here; what follows is the
  // enemy's response. An attacker already targeted needs no new answer.
  if (!IsEnemy()) {
    if (currentTarget != attacker && attacker != nullptr) {
      if (g_trace != nullptr) g_trace->ReactedToAttacker = true;
      DamageReactToAttacker(this, attacker);
    }
    return;
  }
  // (Pending orders come with the orders code: none is ever pending yet.)
  if (currentTarget == nullptr) RequestState(kEventStartled);
  if (attacker == nullptr || (unitFlags & UNITF_IGNORE_DISTRACTIONS) != 0 || AIHoldSwitch() != 0 ||
      action == ACTION_FIRE_GUN_INTO_AIR || currentTarget != nullptr)
    return;
  // A gunner behind a fixed gun leaves it to answer the attacker on foot.
  if (soldier != nullptr && soldier->vehicle != nullptr && soldier->vehicle->Propulsion() == PROPULSION_NONE)
    soldier->ExitVehicle(false, false);
  // Reached only without a current target. The attacker is put into awareness and targeted before
  // the hunt order is given.
  if (huntTarget != attacker && DamageCanSee(this, attacker)) {
    if (g_trace != nullptr) g_trace->ReactedToAttacker = true;
    DamageTakeTarget(this, attacker);
    SetOrder(HUNT_ENEMY);
  }
}
