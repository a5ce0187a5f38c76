// The blast of a weapon: a charge going off, a grenade bursting, a rocket or
// shell striking.  It hurts soldiers, breaks scenery, buildings and vehicles
// and sets off armed charges within its reach.
#pragma once

#include <cstdint>

#include "world/effects/explosions.h"

class CEnvInstance;
class CHLO;
class CSoundBank;
class CWeapon;
struct WeaponStats;

// Damaging, affecting world objects, with a fireball, dust and grey smoke.
// Its sound is the weapon's own explosion event, so it calls no
// notification callback.
inline constexpr std::uint32_t kWeaponBlastKind =
    BLAST_DAMAGING | BLAST_FIREBALL | BLAST_DUST | BLAST_HITS_OBJECTS | BLAST_GREY_SMOKE;

// The weapon's explosion sound at `at` (heard to 1000) and a blast of its
// record's radius with `power`, owned by `owner`, that leaves the weapon
// itself out.  With `alert` 1 and an owner the blast is a noise the soldiers
// around hear.  No blast without a weapon record.
void StartWeaponBlast(CWeapon* weapon, const CVector3& at, CEnvInstance* zone, float power, CHLO* owner, int alert);
// The same for a round of one of the weapon's two ammunition sets: the
// sound of `bank` and the radius of `record` (a rifle's launcher round
// bursts as the launcher's whatever set the rifle holds by then).
void StartWeaponBlast(CWeapon* weapon, const WeaponStats* record, const CSoundBank* bank, const CVector3& at,
                      CEnvInstance* zone, float power, CHLO* owner, int alert);
