#include "units/factory/hlo_factory.h"

#include <cstdio>

#include "foundation/memory/memory_manager.h"
#include "foundation/system/message_box.h"
#include "foundation/system/not_built_yet.h"
#include "foundation/text/hash.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/stats/stats_assets.h"
#include "shell/stats/stats_kind.h"
#include "units/base/hlo_scheduler.h"
#include "units/soldier/grunt_end_of_level.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/world_object_stats.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_names.h"
#include "units/base/unit_awareness.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_mission_access.h"
#include "units/boid/boid.h"
#include "units/corpse/corpse.h"
#include "units/door/door.h"
#include "units/feature/building.h"
#include "units/feature/feature.h"
#include "units/items/weapon.h"
#include "units/mover/mover.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/vehicle/vehicle.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

// Draw flag of a soldier's visual that carries hung instances.
constexpr std::uint32_t kDrawAttachments = 0x800;
constexpr std::uint32_t kInstanceNetworkCreated = 0x20000;

// What each kind is made as until its class exists.
const char* const kLaterClasses[10] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr};

const void* StatsLookup(const char* name, int kind) {
  return name != nullptr && kind > 0 ? FindStats(name, static_cast<std::uint32_t>(kind)) : nullptr;
}

CHLO* MakePlain(HLOSpawnRecord& record, const void* stats) {
  MEM_OWNER();
  return MEM_NEW(MEMCAT_WORLD_OBJECT) CHLO(record, stats, record.statsName);
}

// Hangs the record's environment instances on the soldier's connectors.  A
// record listing more than the 256 attachments a spawn record holds is
// refused with a message (nothing is hung).
void HangAttachments(CHLOGrunt* soldier, const HLOSpawnRecord& record) {
  const int count = static_cast<int>(record.attachments.size());
  if (count > kMaxSpawnAttachments) {
    WarningBox("NewHLO_callback : %s lists %d attachments; at most %d can be hung, none is.", record.objectName,
               count, kMaxSpawnAttachments);
    return;
  }
  CAnimObject* anim = soldier->GetAnimObject();
  if (anim == nullptr || g_Environment == nullptr) return;
  for (int i = 0; i < count; ++i) {
    const HLOAttachment& a = record.attachments[static_cast<std::size_t>(i)];
    const int connector = anim->FindConnector(HashString(a.connector));
    // The level load has loaded the named object for this; an instance of
    // that name lends its object.
    CEnvObject* hung = g_Environment->FindObjectByName(a.objectName);
    if (hung == nullptr)
      if (const CEnvInstance* named = g_Environment->FindInstanceByName(a.objectName)) hung = named->Template;
    if (connector < 0 || hung == nullptr) continue;
    anim->AttachToConnector(connector, hung);
    anim->SetDrawFlags(anim->GetDrawFlags() | kDrawAttachments);
  }
}

// The character record a soldier is made with: the one the game code hands
// over (a multiplayer character's), else, for a squad member, his own kind:
// the squad's kinds are the soldier kinds that carry a role, one per role,
// and hold what a character record holds (experience level, skin word,
// items, the role that sizes him).  Other soldiers have none.
const void* CharacterRecordOf(const HLOSpawnRecord& record, const void* stats) {
  if (record.character != nullptr) return record.character;
  const HumanStats* kind = AsHumanStats(stats);
  return kind != nullptr && kind->SoldierRole <= ROLE_COMBAT_ENGINEER ? kind : nullptr;
}

}  // namespace

const char* HLOClassName(int kind) {
  switch (kind) {
    case HLO_GRUNT: return "CHLOGrunt";
    case HLO_ITEM: return "CInventoryItem";
    case HLO_WEAPON: return "CWeapon";
    case HLO_CORPSE: return "CHLOCorpse";
    case HLO_VEHICLE: return "CHLOVehicle";
    case HLO_FEATURE: return "CHLOFeature";
    case HLO_BUILDING: return "CHLOBuilding";
    case HLO_BOID: return "CHLOBoid";
    case HLO_DOOR: return "CHLODoor";
    case HLO_MOVER: return "CHLOMover";
    default: return "CHLO";
  }
}

void StatTypeToHLOKind(HLOSpawnRecord& record, const void* stats) {
  const std::uint32_t kind = stats != nullptr ? *static_cast<const std::uint32_t*>(stats) : 0u;
  switch (kind) {
    case STATS_HUMAN: record.kind = HLO_GRUNT; break;
    case STATS_MACHINE: record.kind = HLO_VEHICLE; break;
    case STATS_BUILDING: record.kind = HLO_BUILDING; break;
    case STATS_FEATURE:
      record.kind = static_cast<const FeatureStats*>(stats)->FeatureType == FEATURE_BIRD ? HLO_BOID : HLO_FEATURE;
      break;
    case STATS_WEAPON: record.kind = HLO_WEAPON; break;
    case STATS_DOOR: record.kind = HLO_DOOR; break;
    case STATS_TARGET: record.kind = HLO_MOVER; break;
    default: record.kind = IsItemStatsKind(kind) ? HLO_ITEM : HLO_FEATURE; break;
  }
}

CHLO* NewHLO_callback(HLOSpawnRecord& record) {
  const void* stats = nullptr;
  if (record.statsName[0] != 0) {
    stats = StatsLookup(record.statsName, record.statsTable);
    if (stats == nullptr) {
      ErrorBox("NewHLO_callback : unable to find Stat %s", record.statsName);
      return nullptr;
    }
    StatTypeToHLOKind(record, stats);
  }
  CHLO* object = nullptr;
  if (record.kind == HLO_GRUNT) {
    MEM_OWNER();
    object = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLOGrunt(record, stats, CharacterRecordOf(record, stats));
  } else if (record.kind == HLO_VEHICLE && stats != nullptr) {
    MEM_OWNER();
    object = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLOVehicle(record, stats);
  } else if (record.kind == HLO_ITEM && stats != nullptr) {
    MEM_OWNER();
    object = MEM_NEW(MEMCAT_WORLD_OBJECT) CInventoryItem(record, stats);
  } else if (record.kind == HLO_WEAPON && stats != nullptr) {
    MEM_OWNER();
    object = MEM_NEW(MEMCAT_WORLD_OBJECT) CWeapon(record, stats);
  } else if (record.kind == HLO_FEATURE) {
    MEM_OWNER();
    object = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLOFeature(record, stats);
  } else if (record.kind == HLO_BUILDING) {
    MEM_OWNER();
    object = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLOBuilding(record, stats);
  } else if (record.kind == HLO_BOID) {
    MEM_OWNER();
    object = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLOBoid(record, stats);
  } else if (record.kind == HLO_DOOR) {
    MEM_OWNER();
    object = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLODoor(record, stats);
  } else if (record.kind == HLO_MOVER) {
    MEM_OWNER();
    object = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLOMover(record, stats);
  } else if (record.kind == HLO_CORPSE) {
    MEM_OWNER();
    object = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLOCorpse(record, stats);
  } else {
    if (record.kind >= 0 && record.kind < 10 && kLaterClasses[record.kind] != nullptr) {
      char what[96];
      std::snprintf(what, sizeof what, "%s (a plain world object stands in)", kLaterClasses[record.kind]);
      NotBuiltYet(what);
    }
    object = MakePlain(record, stats);
  }
  if (object == nullptr) return nullptr;
  if (stats != nullptr && record.kind == HLO_GRUNT) {
    auto* soldier = static_cast<CHLOGrunt*>(object);
    // A friendly soldier the level makes joins the squad of one local
    // player's view (all squad 0 unless the screen is split).
    if (soldier->IsFriendly() && (soldier->Instance == nullptr || (soldier->Instance->Flags & kInstanceNetworkCreated) == 0))
      soldier->AssignSquadId();
    if (static_cast<std::int8_t>(soldier->statsNumber) < 0 && !record.attachments.empty())
      HangAttachments(soldier, record);
  }
  BindObjectAssets(object);
  return object;
}

void DeleteHLO_callback(CHLO* object) {
  if (object == nullptr) return;
  // Units that know of the object drop it before it goes, and the update
  // scheduler's cursors leave it.
  ForgetObjectInAllUnits(object);
  if (g_HLOScheduler != nullptr) g_HLOScheduler->Forget(object);
  MEM_DELETE object;
}

void SetupHLOCallbacks() {
  if (g_HLOManager == nullptr) return;
  g_HLOManager->SetFactory(NewHLO_callback);
  g_HLOManager->SetDeleteCallback(DeleteHLO_callback);
  g_HLOManager->SetStatsLookup(StatsLookup);
  // The save walker comes with saved games.
  g_HLOManager->SetSaveWalker(nullptr);
  // The soldier's frame reaches the items through its links.
  InstallGruntItemLinks();
  // The mission record carries the squad's state from mission to mission.
  InstallUnitMissionAccess();
}

void ShowHLOInstanceCallback(CHLO* object) {
  if (object == nullptr || object->Instance == nullptr) return;
  // A soldier sitting in a seat that shuts him inside the hull stays hidden.
  if (object->Kind == HLO_GRUNT) {
    const auto* soldier = static_cast<const CHLOGrunt*>(object);
    if (soldier->vehicle != nullptr && !soldier->vehicle->SeatExposesRider(soldier)) return;
  }
  object->Instance->SetVisible(true, false);
}

void HideHLOInstanceCallback(CHLO* object) {
  if (object != nullptr && object->Instance != nullptr) object->Instance->SetVisible(false, false);
}

void ShowHLOInstanceAlwaysCallback(CHLO* object) {
  if (object != nullptr && object->Instance != nullptr) object->Instance->SetVisible(true, false);
}
