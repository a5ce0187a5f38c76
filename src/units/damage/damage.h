// Damage application: the one road by which a bullet, a blade, a blast or a
// fall hurts a unit.  CUnit::ApplyDamage (declared with the unit) keeps the
// combat statistics, scales the amount by difficulty, damage kind, skill and
// armour, hands it to the unit's TakeDamage, throws blood, plays a soldier's
// hit reaction or death fall and turns the victim towards its attacker.
//
// Damage kinds are numbers 0-19 (where and how a blow struck); weapon
// classes are the weapon records' (WEAPON_ASSAULT_RIFLE ... WEAPON_FIST).
// Directions are headings in degrees.  Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "render/geometry/vector3.h"

class CHLO;
class CUnit;

inline constexpr int kDamageKindCount = 20;

enum DamageArmour : int { ARMOUR_NONE = 0, ARMOUR_A = 1, ARMOUR_B = 2 };
// What a hit of the kind counts for the attacking soldier.
enum DamageCount : int { COUNTS_NOTHING = 0, COUNTS_SOLDIER_HIT = 1, COUNTS_HEAVY_HIT = 2 };

struct DamageKindInfo {
  float SoldierMultiplier;  // what a soldier answers to slot 22 for the kind
  int BloodBursts;          // blood particles thrown: three times this
  bool Pushes;
  int Armour;               // DamageArmour
  int Counts;               // DamageCount
};

// The kind's row; null for a kind outside 0-19.
const DamageKindInfo* FindDamageKind(int kind);

// The kinds a projectile's hit location gives on a soldier: the head, the
// chest, the belly and the limbs (height of the struck point over the
// soldier's feet as a fraction of its standing height).
enum HitLocationKind : int {
  DAMAGE_HEAD = 18,
  DAMAGE_CHEST = 11,
  DAMAGE_BELLY = 13,
  DAMAGE_LIMB = 17,
  DAMAGE_MELEE = 15,
};
int DamageKindForHitHeight(float heightFraction);

// The quarter of the body a blow struck: 0 front, 1 one side, 2 back, 3 the
// other side, from the target's heading and the blow's direction.
int StruckQuarter(float targetHeading, float direction);

// The soldier reaction table: rows 0 (alive), 4 (death, other weapons or a
// ladder fall), 8 (death by shotgun), 12 (death by sub-machine or machine
// gun), 16 (death or hit of a soldier that stays put), 20 (kind 19); one
// movement event per struck quarter, -1 for none.
inline constexpr int kReactionRowAlive = 0;
inline constexpr int kReactionRowDeath = 4;
inline constexpr int kReactionRowShotgun = 8;
inline constexpr int kReactionRowAutomatic = 12;
inline constexpr int kReactionRowStaysPut = 16;
inline constexpr int kReactionRowKind19 = 20;
int SoldierReaction(int row, int quarter);
// The death row a weapon class gives on the ground (0 ASSAULT RIFLE ...).
int DeathReactionRow(int weaponClass);

// Throws three times the kind's blood bursts of blood particles from the
// struck joint, sprayed along the direction; nothing when no local camera
// drew the target lately.  Answers how many were thrown.
int ThrowBlood(CUnit* target, int kind, float direction);
// One drop of blood from `at`, thrown along the heading (degrees about the
// vertical) and the pitch (degrees above the level); false when the pool
// has no room or there is no pool.
bool ThrowBloodDrop(const CVector3& at, float heading, float pitch);
// A dying soldier's fall impulse along the blow (outside a vehicle, unless
// it stays put).
void ApplyDeathThrow(CUnit* target, float direction, int weaponClass);

// The script side's switch that holds soldiers back from answering attacks.
// No slot of the script table sets it, so in the game it stays 0; the setter
// is a test seam for the steps that read it.
void SetAIHoldSwitch(int value);
int AIHoldSwitch();
// The game-wide switch that makes soldiers ignore noise and sight cues.
void SetIgnoreCuesSwitch(int value);
int IgnoreCuesSwitch();

// What one ApplyDamage did, for tests: set a trace and each call fills it.
struct DamageTrace {
  int Calls = 0;
  int Kind = -1;
  float Taken = -1.0f;       // the amount handed to TakeDamage (-1: not called)
  int BloodParticles = 0;    // asked of ThrowBlood (visible or not)
  int Quarter = -1;
  int Row = -1;
  int Reaction = -1;         // the movement event requested (-1 none)
  bool Pushed = false;
  CVector3 Push{};
  bool ReactedToAttacker = false;
};
void SetDamageTrace(DamageTrace* trace);
