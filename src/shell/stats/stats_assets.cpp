/*
 * Connects stats records to the models, textures and animations of the running level, and dresses
 * the soldiers. A record holds asset names beside pointer slots; binding an object fills the empty
 * slots of its record, so later objects sharing that record reuse them. ClearResolvedAssets must
 * run before a level's objects are bound, since a filled slot is never looked up again until it is
 * cleared. Skins and render effects are a separate step that walks the soldiers already in the
 * object manager.
 */
#include "shell/stats/stats_assets.h"

#include <cstdio>

#include "foundation/files/file_locator.h"
#include "foundation/system/message_box.h"
#include "foundation/system/not_built_yet.h"
#include "net/mp_layer.h"
#include "render/textures/texture_manager.h"
#include "shell/mission/mission.h"
#include "shell/program/game_objects.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/vehicle_stats.h"
#include "shell/stats/weapon_stats.h"
#include "shell/stats/world_object_stats.h"
#include "units/soldier/grunt.h"
#include "world/animation/anim_set.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"

// Off by default; PreloadStatsAssets returns at once while it is false.
bool g_PreloadStatsAssets = false;

namespace {

// The head every named record starts with: its models and texture.
struct AssetHead {
  // The three names point into the record's own character arrays, so they last as long as the
  // record.
  const char* Model;
  const char* SecondModel;
  const char* Texture;
  // These are the addresses of the record's slots, so that an object resolved through the head is
  // stored in the record and shared by its users.
  void** ModelObject;
  void** SecondModelObject;
  void** TextureObject;
};

// Accepts any record type with these six members, which lets unrelated record layouts share one
// resolving path.
template <typename Record>
AssetHead HeadOf(Record* r) {
  return {r->ModelName, r->SecondModelName, r->TextureName, &r->Model, &r->SecondModel, &r->Texture};
}

// Chooses the record type from its first 32-bit word, so a record passed here must begin with its
// kind. False means null or a kind without such a head, and leaves *out unchanged.
bool HeadOfRecord(void* stats, AssetHead* out) {
  if (stats == nullptr) return false;
  const std::uint32_t kind = *static_cast<const std::uint32_t*>(stats);
  switch (kind) {
    case STATS_HUMAN: *out = HeadOf(static_cast<HumanStats*>(stats)); return true;
    case STATS_MACHINE: *out = HeadOf(static_cast<VehicleStats*>(stats)); return true;
    case STATS_WEAPON: *out = HeadOf(static_cast<WeaponStats*>(stats)); return true;
    // These four kinds are read through the common head their records start with; the full type is
    // not needed for the names and slots.
    case STATS_BUILDING:
    case STATS_FEATURE:
    case STATS_DOOR:
    case STATS_TARGET: *out = HeadOf(&static_cast<WorldObjectStatsHead*>(stats)[0]); return true;
    default:
      // All item kinds share one record type, so a single cast serves them.
      if (IsItemStatsKind(kind)) {
        *out = HeadOf(static_cast<InventoryStats*>(stats));
        return true;
      }
      return false;
  }
}

// An empty name means no model, and a filled slot is kept, which makes repeated binding cheap. A
// failed search leaves the slot null, so the next object with this record searches again and shows
// the box again.
void ResolveModel(const char* name, void** object) {
  if (name == nullptr || name[0] == 0 || *object != nullptr) return;
  *object = FindModel(name);
}

// Follows the same rules as ResolveModel but searches the level textures.
void ResolveTexture(const char* name, void** object) {
  if (name == nullptr || name[0] == 0 || *object != nullptr) return;
  *object = FindTexture(name);
}

void ResolveAsset(StatsAsset& asset) { ResolveModel(asset.Name, &asset.Object); }

// Forgets the pointers without releasing anything; the records do not own these objects.
template <typename Record>
void ClearHeads(const StatsTable<Record>& table) {
  for (Record& r : table) {
    r.Model = nullptr;
    r.SecondModel = nullptr;
    r.Texture = nullptr;
  }
}

// The soldier's set-up: the texture its level record names (kept by the
// world object as its visual's texture) dresses the skinned body.
void SoldierSetUp(CHLOGrunt* soldier) {
  // The level record's texture is an id, with 0 for none, and is looked up in the environment's
  // own textures rather than by name.
  CAnimObject* anim = soldier->GetAnimObject();
  if (anim == nullptr || soldier->Instance->OverrideTexture == 0 || g_Environment == nullptr ||
      g_Environment->Textures == nullptr)
    return;
  // An id that is not found leaves the body's texture as it was, without a message.
  if (CTexture* texture = g_Environment->Textures->FindById(soldier->Instance->OverrideTexture))
    anim->SetSkinTexture(texture);
}

}  // namespace

// No environment, a null name and a failed load all end in the same box and a null result, so
// callers need not tell them apart.
CEnvObject* FindModel(const char* name) {
  CEnvObject* model = g_Environment != nullptr && name != nullptr ? g_Environment->FindOrLoadObject(name, 0) : nullptr;
  if (model == nullptr) ErrorBox("Unable to find model %s", name != nullptr ? name : "");
  return model;
}

CTexture* FindTexture(const char* name) {
  CTexture* texture = g_LevelTextures != nullptr && name != nullptr ? g_LevelTextures->GetTexture(name, 0) : nullptr;
  if (texture == nullptr) ErrorBox("Unable to find texture %s", name != nullptr ? name : "");
  return texture;
}

// Sets slots to null and frees nothing. A slot left filled would make the Resolve functions skip
// it and keep an object of the previous level. A new asset slot in any record type has to be
// cleared here as well.
void ClearResolvedAssets() {
  for (StructureStats& r : StructureStatsTable()) {
    r.Head.Model = r.Head.SecondModel = r.Head.Texture = nullptr;
    r.FurtherModel.Object = nullptr;
  }
  for (FeatureStats& r : FeatureStatsTable()) {
    r.Head.Model = r.Head.SecondModel = r.Head.Texture = nullptr;
    r.FurtherModel.Object = nullptr;
  }
  for (DoorStats& r : DoorStatsTable()) r.Head.Model = r.Head.SecondModel = r.Head.Texture = nullptr;
  // A mover binds its target record's model as the others do: the model went
  // with the last level, and a pointer kept to it would stop this level's
  // binding from loading its own.
  for (TargetStats& r : TargetStatsTable()) r.Head.Model = r.Head.SecondModel = r.Head.Texture = nullptr;
  ClearHeads(HumanStatsTable());
  // Items resolve their models too (a held item on the hand, goggles on the
  // face): a level change frees them.
  ClearHeads(InventoryStatsTable());
  // Vehicles and weapons have slots beyond the common three, so they are cleared by hand instead
  // of through ClearHeads.
  for (VehicleStats& r : VehicleStatsTable()) {
    r.Model = r.SecondModel = r.Texture = nullptr;
    r.FurtherModel.Object = nullptr;
  }
  for (WeaponStats& r : WeaponStatsTable()) {
    r.Model = r.SecondModel = r.Texture = nullptr;
    for (StatsAsset& a : r.Assets) a.Object = nullptr;
    r.Shadow.Object = nullptr;
    for (StatsAsset& a : r.Animations) a.Object = nullptr;
  }
}

// The argument must be a weapon record, as its kind is not checked here. The weapon's model is not
// resolved here either: the shadow is attached just when the caller has already done that.
void BindWeaponAssets(void* weaponRecord) {
  auto* weapon = static_cast<WeaponStats*>(weaponRecord);
  if (weapon == nullptr) return;
  ResolveAsset(weapon->Shadow);
  // The shadow model of the weapon's class is the one its model casts.
  if (weapon->Model != nullptr && weapon->Shadow.Object != nullptr)
    static_cast<CEnvObject*>(weapon->Model)->ShadowTemplate = static_cast<CEnvObject*>(weapon->Shadow.Object);
  // Element 0 names a texture and elements 1 to 7 name models, hence the two different lookups.
  ResolveTexture(weapon->Assets[0].Name, &weapon->Assets[0].Object);
  for (int i = 1; i < 8; ++i) ResolveAsset(weapon->Assets[i]);
  for (StatsAsset& a : weapon->Animations) {
    // An unnamed or already loaded animation is skipped, and one that fails is reported while the
    // loop goes on with the rest.
    if (a.Name[0] == 0 || a.Object != nullptr) continue;
    a.Object = g_AnimSetManager.GetAnimSet(a.Name);
    if (a.Object == nullptr) ErrorBox("Unable to load animation %s", a.Name);
  }
}

// Resolves the common head first, then the extras that depend on the object's kind. The order
// matters for weapons, because BindWeaponAssets hangs the shadow on a model that must be there by
// then.
void BindObjectAssets(CHLO* object) {
  if (object == nullptr) return;
  // Objects see their stats as const, but the resolved pointers are written into the record
  // itself.
  void* stats = const_cast<void*>(object->Stats);
  AssetHead head{};
  if (!HeadOfRecord(stats, &head)) return;
  const std::uint32_t kind = *static_cast<const std::uint32_t*>(stats);
  ResolveModel(head.Model, head.ModelObject);
  ResolveModel(head.SecondModel, head.SecondModelObject);
  if (kind != STATS_UNIFORM) ResolveTexture(head.Texture, head.TextureObject);
  // The object's kind picks the case and the record's kind is tested again inside it, because the
  // casts are right just when both agree.
  switch (object->Kind) {
    case HLO_BUILDING:
      if (kind == STATS_BUILDING) ResolveAsset(static_cast<StructureStats*>(stats)->FurtherModel);
      break;
    case HLO_FEATURE:
      if (kind == STATS_FEATURE) ResolveAsset(static_cast<FeatureStats*>(stats)->FurtherModel);
      break;
    case HLO_VEHICLE:
      // The vehicle's own set-up ran as the factory built it.
      if (kind == STATS_MACHINE) ResolveAsset(static_cast<VehicleStats*>(stats)->FurtherModel);
      break;
    case HLO_GRUNT:
      if (kind == STATS_HUMAN) SoldierSetUp(static_cast<CHLOGrunt*>(object));
      break;
    case HLO_WEAPON:
      if (kind == STATS_WEAPON) {
        auto* weapon = static_cast<WeaponStats*>(stats);
        BindWeaponAssets(weapon);
        // A rifle of this class also needs the launcher's own weapon record, which would not be
        // bound through this object's Stats.
        if (weapon->WeaponClass == WEAPON_GRENADE_LAUNCH_RIFLE)
          BindWeaponAssets(const_cast<WeaponStats*>(GetGrenadeLauncherStats()));
      }
      break;
    default: break;
  }
}

// In a running session the local player's team decides: team 1 asks for army 1's slot, any other
// team or a missing player record for slot 0. An army of 5 comes back as 0. Outside a session the
// result is 0 or 1.
int SkinNationality() {
  if (MPLayerStarted() && MPIsSessionRunning()) {
    // The army the local player's team plays; an army past the four
    // nationalities counts as the first.
    const MPPlayerRecord* local = MPGetPlayerRecord(MPGetLocalPlayerSlot());
    const int army = MPCurrent()->GetTeamArmy(local != nullptr && local->team == 1 ? 1 : 0);
    return army >= 0 && army < 4 ? army : 0;
  }
  return PlayerNation == 1 ? 1 : 0;
}

// Goes through both soldier lists of every side, so inactive soldiers are dressed too. The objects
// must exist by now, and without an object manager the effect files are still read.
void ApplySkinsAndCharacterEffects() {
  const int nationality = SkinNationality();
  if (g_HLOManager != nullptr) {
    for (int side = 0; side < g_HLOManager->Sides(); ++side) {
      for (CHLO* list : {g_HLOManager->FirstActive(side, HLO_GRUNT), g_HLOManager->FirstInactive(side, HLO_GRUNT)}) {
        for (CHLO* o = list; o != nullptr; o = o->Next) {
          auto* soldier = static_cast<CHLOGrunt*>(o);
          const HumanStats* kind = soldier->GetHumanStats();
          // The limit keeps the role a valid choice of skin table and leaves out soldiers with no
          // role, whose value is 255.
          if (kind == nullptr || kind->SoldierRole > 3) continue;
          const StatsTable<CharSkinStats>& skins = CharSkinTable(nationality, kind->SoldierRole);
          // Where the role has no skins the soldier keeps its present one.
          if (skins.Count > 0) soldier->SetCharacterSkin(&skins.Records[0]);
        }
      }
    }
  }
  if (g_Environment == nullptr) return;
  // Mission 0 has character effect files of its own. Nationality 1 takes the US files and every
  // other value, 2 and 3 included, the UK ones.
  const bool firstMission = CurrentMissionId() == 0;
  const char* characters = nationality == 1 ? (firstMission ? "Characters_US_M1.rfx" : "Characters_US.rfx")
                                            : (firstMission ? "Characters_UK_M1.rfx" : "Characters_UK.rfx");
  g_Environment->LoadRenderEffects(characters, nullptr);
  g_Environment->LoadRenderEffects("Equipment.rfx", nullptr);
  g_Environment->LoadRenderEffects("Weapons.rfx", nullptr);
}

void PreloadStatsAssets() {
  if (!g_PreloadStatsAssets) return;
  NotBuiltYet("stats asset preload");
}

// The order of the extensions is the preference: with both "face.dds" and "face.png" present, the
// first is returned. On false *file is left unchanged.
bool FindSkinTextureFile(const char* name, std::string* file) {
  if (name == nullptr || name[0] == 0) return false;
  for (const char* extension : {".dds", ".png", ".bmp"}) {
    const std::string candidate = std::string(name) + extension;
    if (FileExists(candidate.c_str())) {
      *file = candidate;
      return true;
    }
  }
  return false;
}
