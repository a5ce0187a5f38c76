// How well a soldier shoots and moves: the modifiers of its row of the
// experience table (raised by the skill it holds for the item in hand), the
// recoil that a shot kicks into the aim and that then settles, and the
// current speed of the legs with their animation rate.
#include <algorithm>
#include <cmath>

#include "foundation/maths/random_tables.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/unit_world.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"

namespace {

constexpr float kRecoilLimit = 50.0f;
constexpr float kRecoilSpread = 10.0f;
constexpr float kRecoilFollowRate = 100.0f;
constexpr std::uint32_t kRecoilHold = 150;
constexpr float kPi = 3.14159265358979f;
constexpr int kLastSkillRow = 14;

// The skill a weapon class calls for.
std::uint32_t SkillOfWeaponClass(std::uint32_t weaponClass) {
  switch (weaponClass) {
    case WEAPON_PISTOL: return SKILL_PISTOL;
    case WEAPON_ASSAULT_RIFLE: case WEAPON_SUB_MACHINE_GUN: case WEAPON_GRENADE_LAUNCH_RIFLE:
      return SKILL_SMG_ASSAULT_RIFLE;
    case WEAPON_SNIPER_RIFLE: return SKILL_SNIPER;
    case WEAPON_MACHINE_GUN: return SKILL_MACHINE_GUN;
    case WEAPON_ANTI_TANK: case WEAPON_GRENADE: case WEAPON_GRENADE_LAUNCHER: case WEAPON_SMOKE_GRENADE:
    case WEAPON_FLASH_GRENADE:
      return SKILL_AT_GRENADE;
    case WEAPON_SHOTGUN: return SKILL_SHOTGUN;
    case WEAPON_C4_CHARGE: return SKILL_COMBAT_ENG;
    case WEAPON_COMBAT_KNIFE: case WEAPON_FIST: return SKILL_STEALTH;
    default: return SKILL_INVALID;
  }
}

// The skill an item kind calls for (its own, where it has one).
std::uint32_t SkillOfItemKind(std::uint32_t kind) {
  switch (kind) {
    case STATS_MEDI_KIT: return SKILL_MEDIC;
    case STATS_C4_DETONATOR: case STATS_BOMB_DEFUSING_KIT: case STATS_WIRECUTTERS: return SKILL_COMBAT_ENG;
    case STATS_COMPUTER_HACKING_KIT: return SKILL_ELECTRICS_COMPUTER;
    case STATS_LASER_DESIGNATOR: case STATS_BINOCULARS: case STATS_RADIO: return SKILL_FORWARD_OBSERVER;
    default: return SKILL_INVALID;
  }
}

// Entry `index` of a row of the experience table (1.0 where the table has
// no such row, as a table that was never loaded changes nothing).
float Entry(int row, int index) {
  const ExperienceModifiers* m = GetExperienceModifiers(row);
  return m != nullptr ? m->Values[index] : 1.0f;
}

// v moved toward target by at most step.
float Toward(float v, float target, float step) {
  if (step < 0.0f) step = -step;
  if (v < target) return v + step > target ? target : v + step;
  return v - step < target ? target : v - step;
}

}  // namespace

std::uint32_t CHLOGrunt::GetItemSkill() {
  if (GetCurrentItem() == nullptr) return 0;
  const int kind = HandItemKind();
  if (kind < 0) return 0;
  const std::uint32_t skill = kind == STATS_WEAPON ? SkillOfWeaponClass(static_cast<std::uint32_t>(HandWeaponClass()))
                                                   : SkillOfItemKind(static_cast<std::uint32_t>(kind));
  return (skillMask & skill) != 0 ? skill : 0;
}

std::uint32_t CHLOGrunt::GetSkillForItem(const CInventoryItem* item) const {
  if (item == nullptr) return 0;
  const std::uint32_t kind = item->ItemType();
  const std::uint32_t skill = kind == STATS_WEAPON ? SkillOfWeaponClass(item->WeaponClassOf()) : SkillOfItemKind(kind);
  return (skillMask & skill) != 0 ? skill : 0;
}

float CHLOGrunt::GetSkillModifier(int index, float value) {
  // 1. The bonus rows of a skilled soldier: 1 plus its skill level (at most 4).
  int bonus = 0;
  if (const std::uint32_t skill = GetItemSkill()) {
    int level = GetSkillLevelByMask(skill);
    if (level > 4) level = 4;
    bonus = 1 + level;
  }
  const int level = std::clamp<int>(experienceLevel, 0, 9);
  // 2.-4.
  switch (index) {
    case 1: return value * Entry(level, 1);
    case 2: return value * Entry(level, 2) * statsSkillB;
    case 3: return value * Entry(level, 3);
    default:
      if (index >= 4 && index <= 16) return value * Entry(std::min(level + bonus, kLastSkillRow), index);
      return value;
  }
}

void CHLOGrunt::AddRecoil(float kick, float angleDegrees) {
  // 1.-2.
  const float strength = GetSkillModifier(5, kick);
  float a = angleDegrees;
  if (!UnitNetworkGame()) a += RandomFloatRange(-kRecoilSpread, kRecoilSpread);
  a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  // 3. The kick's direction, normalised.
  const float r = a * kPi / 180.0f;
  float dx = std::sin(r), dy = -std::cos(r);
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length > 0.0f) {
    dx /= length;
    dy /= length;
  } else {
    dx = dy = 0.0f;
  }
  recoil.x += dx * strength;
  recoil.y += dy * strength;
  // 4. A component thrown out of bounds lands somewhere on its own side.
  float* components[2] = {&recoil.x, &recoil.y};
  for (float* c : components) {
    if (*c > kRecoilLimit) *c = RandomFloatRange(25.0f, kRecoilLimit);
    else if (*c < -kRecoilLimit) *c = RandomFloatRange(-kRecoilLimit, -25.0f);
  }
  lastFiredTime = UnitGameTime();
}

void CHLOGrunt::SettleRecoil() {
  const float dt = UnitFrameTime();
  recoil.x = Toward(recoil.x, recoilTarget[0], kRecoilFollowRate * dt);
  recoil.y = Toward(recoil.y, recoilTarget[1], kRecoilFollowRate * dt);
  if (UnitGameTime() - lastFiredTime >= kRecoilHold) {
    const float rate = GetSkillModifier(9, 25.0f) * dt;
    recoilTarget[0] = Toward(recoilTarget[0], 0.0f, rate);
    recoilTarget[1] = Toward(recoilTarget[1], 0.0f, rate);
  }
}

bool CHLOGrunt::IsRecoilSettled() {
  const float length = std::sqrt(recoil.x * recoil.x + recoil.y * recoil.y + recoil.z * recoil.z);
  return length < GetSkillModifier(6, IsFriendly() ? 2.5f : 4.0f);
}

void CHLOGrunt::UpdateMoveSpeed(float acceleration) {
  UpdateMaxMoveSpeed();
  if (IsOnLadder()) {
    speed = MovementStateRowOf(movementState).Speed;
  } else {
    // The reverse states carry a negative rate; their legs gather speed
    // all the same (the heading, not the speed, walks them backwards).
    speed += std::fabs(acceleration) * UnitFrameTime();
    if (speed < 0.0f) speed = 0.0f;
    if (speed > maxSpeed) speed = maxSpeed;
  }
  // The legs of an enemy follow its speed.
  if (!IsEnemy() || maxSpeed <= 0.0f) return;
  float ratio = speed / maxSpeed;
  if ((Flags & HLOF_ACTIVE) == 0) {
    const CVector3& v = moveController.Velocity;
    ratio = std::sqrt(v.x * v.x + v.z * v.z) / maxSpeed;
  }
  if (ratio <= 0.0f) return;
  SetAnimSpeedScale(ratio < 0.2f ? 0.2f : ratio);
}
