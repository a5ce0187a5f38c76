/*
 * Holds the cheat settings as globals with accessors. Most accessors pass the value straight
 * through, but those for player damage and CheatWordA answer differently in network play without
 * changing what is stored. SetPlayerDamage also pushes its setting out to the existing units
 * through a replaceable operation.
 */
#include "shell/cheats/cheat_settings.h"

#include "net/mp_layer.h"
#include "units/base/unit.h"
#include "units/base/unit_world.h"
#include "world/effects/explosions.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

std::uint32_t PlayerDamage = 1;
std::uint32_t EnemyAI = 1;
std::uint32_t EnemySkillZero = 0;
std::uint16_t PlayerSkillBonus = 0;
std::uint32_t CheatWordA = 0;
std::uint32_t CheatWordB = 1;

namespace {
void SetUnitNoDamageFlag(CHLO* object, bool noDamage) {
  auto* unit = dynamic_cast<CUnit*>(object);
  if (unit == nullptr) return;
  if (noDamage)
    unit->unitFlags |= UNITF_INVULNERABLE;
  else
    unit->unitFlags &= ~UNITF_INVULNERABLE;
}

UnitNoDamageOperation gNoDamage = SetUnitNoDamageFlag;
SingleViewQuery gSingleView = nullptr;
}  // namespace

// Repeats the initial values above, so the two must stay in step. Units keep their current
// no-damage flags, since SetPlayerDamage is not called, and the installed operation and query stay
// too.
void ResetCheatSettings() {
  PlayerDamage = 1;
  EnemyAI = 1;
  EnemySkillZero = 0;
  PlayerSkillBonus = 0;
  CheatWordA = 0;
  CheatWordB = 1;
}

std::uint32_t GetPlayerDamage() {
  if (!MPIsSessionRunning()) return PlayerDamage;
  // With PlayerDamage 0 in a running session, the answer is 1 unless a query is installed and
  // returns true.
  return gSingleView != nullptr && gSingleView() ? PlayerDamage : 1;
}

void SetPlayerDamage(std::uint32_t value) {
  PlayerDamage = value;
  if (g_HLOManager == nullptr) return;
  g_HLOManager->ForEachObject(
      -1,
      [](CHLO* object) -> std::uint32_t {
        // Friendly units, and units of sides the hostility table does not
        // set against the local side.
        if (!object->IsUnit()) return 0;
        // Both sides are range-checked before they index the table. A side outside it counts as
        // not hostile, so its units are still handled below.
        const bool hostile = object->Side < kSides && g_HLOLocalSide < kSides &&
                             g_SideHostility[object->Side][g_HLOLocalSide] != 0;
        if (!object->IsFriendly() && hostile) return 0;
        // The switch as the units read it: a network game keeps damage on
        // unless the level's rules say otherwise.
        gNoDamage(object, PlayerDamageSwitch() == 0);
        return 0;
      },
      1);
}

// The stored word survives a network game and takes effect again afterwards.
std::uint32_t GetCheatWordA() { return MPIsNetworkGame() ? 0 : CheatWordA; }
void SetCheatWordA(std::uint32_t value) { CheatWordA = value; }
std::uint32_t GetCheatWordB() { return CheatWordB; }
void SetCheatWordB(std::uint32_t value) { CheatWordB = value; }
std::uint32_t GetEnemyAI() { return EnemyAI; }
void SetEnemyAI(std::uint32_t value) { EnemyAI = value; }
std::uint32_t GetEnemySkillZero() { return EnemySkillZero; }
void SetEnemySkillZero(std::uint32_t value) { EnemySkillZero = value; }
std::uint16_t GetPlayerSkillBonus() { return PlayerSkillBonus; }
void SetPlayerSkillBonus(std::uint16_t value) { PlayerSkillBonus = value; }

void SetUnitNoDamageOperation(UnitNoDamageOperation operation) {
  // Null falls back to the default, so gNoDamage can be called without a check.
  gNoDamage = operation != nullptr ? operation : SetUnitNoDamageFlag;
}
void SetSingleViewQuery(SingleViewQuery query) { gSingleView = query; }
