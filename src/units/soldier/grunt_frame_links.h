// The soldier's frame reaches other parts of the units and the world below
// them through these links: the items and weapons (their kinds, triggers,
// quantities and use), the corpse list, the drawn world's far distance and
// the effect pool's projectiles; and two steps a test may replace by its
// fakes (left empty, the corpse list's and the soldier's own code runs).  The object factory's set-up fills them (InstallGruntItemLinks); a
// link left empty, as in the units' tests that run without it, reports
// "<what>: not built yet" (counted) where it is reached and gives a neutral
// answer.  What the frame asks of the game above the units is no link here:
// it is the units' services (units/units_services.h).
//
// The frame also keeps an optional step trace: while a test has set one,
// every step of the per-frame update, the scheduled think, the think and
// move step and the action step appends its name in the order run.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/geometry/vector3.h"

class CHLO;
class CHLOGrunt;
class CInventoryItem;

// Stats kinds of the items the frame tells apart.
inline constexpr int kItemKindWeapon = 5;
inline constexpr int kItemKindMediKit = 8;
inline constexpr int kItemKindDetonator = 9;
inline constexpr int kItemKindRadio = 10;
inline constexpr int kItemKindBinoculars = 16;
inline constexpr int kItemKindNightVision = 17;
inline constexpr int kItemKindLaserDesignator = 18;
// Weapon classes the frame tells apart.
inline constexpr int kWeaponClassC4Charge = 6;
inline constexpr int kWeaponClassGrenadeLauncher = 8;
inline constexpr int kWeaponClassAntiTank = 5;

// The items' and weapons' own operations: the item links hold them unless a
// test puts its fakes in their place.
namespace grunt_items {
int ItemKind(const CInventoryItem* item);
int WeaponClass(const CInventoryItem* item);
bool IsTriggerPulled(const CInventoryItem* item);
void PullTrigger(CInventoryItem* item, CHLOGrunt* user);
void ReleaseTrigger(CInventoryItem* item);
int GetQuantity(const CInventoryItem* item);
void UseItem(CInventoryItem* item, CHLOGrunt* user, CHLOGrunt* target, int positioned, int fromNetwork);
CInventoryItem* AsItem(CHLO* object);
void Defuse(CInventoryItem* charge, CHLOGrunt* by, int notify);
}  // namespace grunt_items

struct GruntFrameLinks {
  // --- Items and weapons (never null) ------------------------------------------------
  // The item's stats kind (5 weapon, 8 medi-kit ...); -1 unknown.
  int (*ItemKind)(const CInventoryItem* item) = grunt_items::ItemKind;
  // A weapon's class; -1 for an item that is not a weapon.
  int (*WeaponClass)(const CInventoryItem* item) = grunt_items::WeaponClass;
  // The weapon record's carry field (2: a heavy weapon); no record gives
  // one, so it stays unfilled (0).
  int (*WeaponCarry)(const CInventoryItem* item) = nullptr;
  bool (*IsTriggerPulled)(const CInventoryItem* item) = grunt_items::IsTriggerPulled;
  void (*PullTrigger)(CInventoryItem* item, CHLOGrunt* user) = grunt_items::PullTrigger;
  void (*ReleaseTrigger)(CInventoryItem* item) = grunt_items::ReleaseTrigger;
  int (*GetQuantity)(const CInventoryItem* item) = grunt_items::GetQuantity;
  void (*UseItem)(CInventoryItem* item, CHLOGrunt* user, CHLOGrunt* target, int positioned,
                  int fromNetwork) = grunt_items::UseItem;
  // The world object a soldier interacts with, as an item (null when it is
  // not one).
  CInventoryItem* (*AsItem)(CHLO* object) = grunt_items::AsItem;
  void (*Defuse)(CInventoryItem* charge, CHLOGrunt* by, int notify) = grunt_items::Defuse;

  // --- Later steps -------------------------------------------------------------------
  // Turns a dead soldier into a corpse (empty: the corpse list's own).
  void (*MakeCorpse)(CHLOGrunt* soldier, int movementState) = nullptr;
  // The escape-point search: 1 found; *point gets the point (none on 0 when
  // `*havePoint` stays false).  Empty: the soldier's own search.
  int (*FindEscapePoint)(CHLOGrunt* soldier, const CVector3& danger, CVector3* point, bool* havePoint) = nullptr;
  // The projectile near miss test around the head: the owner of a projectile
  // that passed within 200 units this frame, or null; *hit set on a hit.
  CHLO* (*NearMissTest)(CHLOGrunt* soldier, bool* hit) = nullptr;
  // The environment's far distance (dormancy).
  float (*FarDistance)() = nullptr;

  // --- The senses step's later steps ---------------------------------------------------
  // A random corpse of the stats kind with a blood pool (the corpse list):
  // the corpse object, the side of the soldier it was and its killer (null
  // when none or forgotten); false when the list has none.
  bool (*PickCorpse)(int statsKind, CHLO** corpse, int* side, CHLO** killer) = nullptr;
  // The corpse forgets its killer and is stamped with the time it was found.
  void (*CorpseFound)(CHLO* corpse, std::uint32_t time) = nullptr;
};

// The one table; tests and the owners of each operation fill its entries.
GruntFrameLinks& GruntLinks();
// Every entry back to its default: the items' own operations, the others
// unfilled (tests).
void ResetGruntLinks();
// Fills the corpse entries with the corpse list's own operations, the far
// distance with the drawn world's, and the near-miss test with the effect
// pool's projectiles (the object factory's set-up runs it).
void InstallGruntItemLinks();

// The step trace: while `trace` is set every step appends its name.
void SetGruntStepTrace(std::vector<std::string>* trace);
void GruntTraceStep(const char* name);
// Appends "<prefix><number>" (movement events asked: "event 29").
void GruntTraceNumber(const char* prefix, int number);
