/*
 * Plays a weapon's explosion sound and creates its blast: the shorter overload fills in the record
 * and bank the weapon holds now, and the longer one does the work.
 */
#include "units/items/weapon_blast.h"

#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/items/weapon.h"

void StartWeaponBlast(CWeapon* weapon, const CVector3& at, CEnvInstance* zone, float power, CHLO* owner, int alert) {
  if (weapon == nullptr) return;
  StartWeaponBlast(weapon, weapon->WeaponRecord(), weapon->soundBank, at, zone, power, owner, alert);
}

void StartWeaponBlast(CWeapon* weapon, const WeaponStats* record, const CSoundBank* bank, const CVector3& at,
                      CEnvInstance* zone, float power, CHLO* owner, int alert) {
  if (weapon == nullptr) return;
  if (g_SoundManager != nullptr) g_SoundManager->PlayEvent(bank, WEAPON_EVENT_EXPLODE, &at, 1000.0f, 0);
  // Checked only after the sound: a null record still lets the explosion be heard, but gives no
  // radius for a blast.
  if (record == nullptr) return;
  if (g_Explosions != nullptr)
    g_Explosions->Create(at, zone, record->Distance22, power, owner, alert, kWeaponBlastKind, weapon);
}
