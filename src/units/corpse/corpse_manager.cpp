#include "units/corpse/corpse_manager.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>

#include "foundation/maths/random_tables.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/not_built_yet.h"
#include "foundation/text/hash.h"
#include "units/base/unit_world.h"
#include "units/corpse/corpse.h"
#include "units/soldier/grunt.h"
#include "render/device/render.h"
#include "render/geometry/camera.h"
#include "render/geometry/frustum.h"
#include "render/volumes/sphere.h"
#include "render/textures/texture_manager.h"
#include "scene/decals/decals.h"
#include "scene/lights/light_table.h"
#include "scene/lights/pixel_light_selection.h"
#include "scene/mesh/light_colour_override.h"
#include "scene/skin/skin.h"
#include "scene/skin/skin_pose.h"
#include "world/animation/anim_object.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/space/world_hit.h"
#include "world/space/world_queries.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_world.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/regions/region.h"

CorpseManager* g_CorpseManager = nullptr;

namespace {

constexpr char kHolderName[] = "CORPSEHOLDER";
constexpr char kBloodPoolTexture[] = "BloodPool";
// The blood pool's decal: from 50 above the point straight down (reaching
// 100 below it), spreading from its start size, fading 30 s on over 5 s.
constexpr float kPoolLift = 50.0f;
constexpr float kPoolDepth = 150.0f;
constexpr float kPoolGrowth = 0.9f;
constexpr float kPoolFadeDelay = 30.0f;
constexpr float kPoolFadeTime = 5.0f;
// A lying body fits a sphere of this radius about its feet' point: the
// draw pass culls a corpse by it.
constexpr float kBodyRadius = 200.0f;
// Texture alpha times vertex alpha: the corpse's fade rides on its colour.
constexpr int kFadingBlendMode = 3;

// The level instance a blood pool lies on: whatever the line straight down
// from the pool's point meets first.
CEnvInstance* GroundBelow(const CVector3& at) {
  if (g_Environment == nullptr) return nullptr;
  CVector3 point{};
  WorldHit* hit = nullptr;
  if (g_Environment->LineOfSight(nullptr, at, {at.x, at.y - kPoolDepth, at.z}, &point, &hit, 0, nullptr) != 0)
    return nullptr;
  return hit != nullptr ? hit->Instance : nullptr;
}

}  // namespace

// --- The corpse -------------------------------------------------------------------------

CHLOCorpse::CHLOCorpse(const HLOSpawnRecord& record, const void* stats) : CHLO(record, stats) {
  OrderKey = 1;  // the update group
  alpha = 1.0f;
  bodyWorld.SetIdentity();
}

void CHLOCorpse::SetAlpha(float a) { alpha = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a; }

std::uint32_t CHLOCorpse::Colour() const {
  // Alpha x 255 in the top byte, the other 24 bits all ones.
  return (static_cast<std::uint32_t>(alpha * 255.0f + 0.5f) << 24) | 0x00FFFFFFu;
}

CHLOCorpse* AsCorpse(CHLO* object) {
  return object != nullptr && object->Kind == HLO_CORPSE ? static_cast<CHLOCorpse*>(object) : nullptr;
}

int CorpseHolderForState(int s) {
  switch (s) {
    case 25: case 27: case 42: case 46: case 103: return 0;
    case 28: case 44: case 45: case 47: case 93: case 104: return 1;
    case 30: case 43: case 48: case 49: case 94: case 95: case 96: case 105: return 2;
    case 29: case 55: case 106: return 3;
    case 31: case 32: case 33: case 34: return 4;
    case 85: return 5;
    default: return -1;
  }
}

// --- The manager ------------------------------------------------------------------------

bool CorpseManager::Create(int count) {
  Destroy();
  if (g_HLOManager == nullptr || count <= 0) return false;
  // The holders: the environment's instances of that name, in list order.
  int found = 0;
  if (g_Environment != nullptr) {
    const std::uint32_t hash = HashStringNoCase(kHolderName);
    for (CEnvInstance* i = g_Environment->InstanceList; i != nullptr && found < kCorpseHolders; i = i->EnvLink)
      if (i->NameHash == hash) holders_[found++] = i;
  }
  // The blood pools' picture, from the level's textures.
  bloodTexture_ = g_LevelTextures != nullptr ? g_LevelTextures->FindByName(kBloodPoolTexture) : nullptr;
  for (int i = 0; i < count; ++i) {
    HLOSpawnRecord record;
    record.id = -1;
    record.kind = HLO_CORPSE;
    record.side = 0;
    // The corpse's own visual is the holder's template; without holders it
    // has none and keeps its frozen body only.
    record.templ = holders_[0] != nullptr ? holders_[0]->Template : nullptr;
    std::snprintf(record.templateName, sizeof record.templateName, "%s", kHolderName);
    CHLO* made = record.templ != nullptr ? g_HLOManager->CreateObject(record) : nullptr;
    if (made == nullptr) {
      // Without a holder's template the corpse has no visual of its own:
      // it is made with no world, so that nothing is loaded by name.
      HLOWorld* world = GetHLOWorld();
      SetHLOWorld(nullptr);
      MEM_OWNER();
      made = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLOCorpse(record, nullptr);
      SetHLOWorld(world);
      g_HLOManager->InsertObject(made);
    }
    CHLOCorpse* corpse = AsCorpse(made);
    if (corpse == nullptr) continue;
    if (corpse->Id < 0) corpse->Id = g_HLOManager->NextFreeId();
    if (corpse->Flags & HLOF_ACTIVE) corpse->SetActive(0);
    corpses_.push_back(corpse);
  }
  next_ = 0;
  return true;
}

void CorpseManager::Destroy() {
  if (g_HLOManager != nullptr)
    for (CHLOCorpse* c : corpses_) g_HLOManager->DeleteObject(c);
  corpses_.clear();
  pools_.clear();
  for (CEnvInstance*& h : holders_) h = nullptr;
  next_ = 0;
}

CHLOCorpse* CorpseManager::MakeCorpse(CHLOGrunt* soldier, int deathState, int statsKind, CHLOCorpse* corpse) {
  if (soldier == nullptr || corpses_.empty()) return nullptr;
  // 1.
  const int holder = CorpseHolderForState(deathState);
  if (corpse == nullptr) {
    corpse = corpses_[next_];
    next_ = (next_ + 1) % static_cast<int>(corpses_.size());
  }
  // 2.
  corpse->deathState = deathState;
  corpse->statsKind = statsKind;
  corpse->soldierId = soldier->Id;
  corpse->side = soldier->Side;
  corpse->killerId = soldier->lastDamageSource != nullptr ? soldier->lastDamageSource->Id : -1;
  corpse->foundTime = 0;
  corpse->creationTime = UnitGameTime();
  corpse->fadeStart = 0;
  corpse->holdTime = 0;
  corpse->SetAlpha(1.0f);
  corpse->holder = holder;
  corpse->hasBloodPool = 0;
  // 3. Place and freeze the body.
  CVector3 rotation{};
  soldier->GetRotation(rotation);
  rotation.y += 180.0f;
  corpse->bodyPosition = soldier->GetPosition();
  corpse->bodyRotation = rotation;
  corpse->body = soldier->Instance != nullptr ? soldier->Instance->Template : nullptr;
  corpse->poseCount = 0;
  corpse->nodeMatrices.clear();
  corpse->bodyTexture = nullptr;
  if (soldier->Instance != nullptr) corpse->bodyWorld = soldier->Instance->GetWorldMatrix();
  if (const CAnimObject* anim = soldier->GetAnimObject()) {
    // The uniform the soldier wore (its own, or its character copy's).
    corpse->bodyTexture = anim->SkinTexture != nullptr ? anim->SkinTexture
                          : corpse->body != nullptr   ? corpse->body->VariantTexture
                                                      : nullptr;
    corpse->nodeMatrices = anim->ModelMatrices;
    for (const CEnvObject* node = corpse->body; node != nullptr && corpse->poseCount < kCorpsePoseRecords;
         node = node->NextNode) {
      if (node->MeshKind != MESHKIND_SKINNED) continue;
      CorpsePose& p = corpse->poses[corpse->poseCount++];
      p.Node = node->NodeIndex;
      if (node->NodeIndex >= 0 && node->NodeIndex < static_cast<int>(anim->ModelMatrices.size()))
        std::memcpy(p.Matrix, anim->ModelMatrices[node->NodeIndex].m, sizeof p.Matrix);
    }
  }
  if (corpse->Instance != nullptr) {
    corpse->Instance->SetPosition(corpse->bodyPosition, false);
    corpse->Instance->SetRotation(rotation, false);
    // The soldier's lighting goes with its body.
    if (soldier->Instance != nullptr) corpse->Instance->CopyActiveLights(*soldier->Instance);
  }
  if ((corpse->Flags & HLOF_ACTIVE) == 0) corpse->SetActive(1);
  // 4. Onto its holder, frozen.
  if (corpse->Instance != nullptr) {
    CEnvInstance* parent = corpse->Instance->Parent;
    if (holder >= 0 && holders_[holder] != nullptr) {
      holders_[holder]->AttachChild(corpse->Instance);
    } else if (parent != nullptr && std::find(std::begin(holders_), std::end(holders_), parent) != std::end(holders_)) {
      // A reused corpse without a holder leaves the one its last body had:
      // it hangs under the top of its ground, as a fresh one does.
      CEnvInstance* ground = corpse->GroundRoot != nullptr ? corpse->GroundRoot : parent->GetRoot();
      if (ground != corpse->Instance) ground->AttachChild(corpse->Instance);
    }
    corpse->Instance->Flags |= INSTF_FROZEN_SKIN;
    corpse->Instance->UpdateBoundingSphere();
  }
  // A small pool of blood under the body.
  for (int i = 0; i < Count(); ++i)
    if (corpses_[i] == corpse) AddBloodPool(i, corpse->bodyPosition, rotation, false);
  return corpse;
}

void CorpseManager::Update() {
  const std::uint32_t now = UnitGameTime();
  for (CHLOCorpse* c : corpses_) {
    if ((c->Flags & HLOF_ACTIVE) == 0) continue;
    if (c->holdTime != 0) {
      if (now - c->holdTime > kCorpseFadeAfter && c->fadeStart == 0) c->fadeStart = now;
    } else if (now - c->creationTime >= kCorpseFadeAfter + 1 && c->fadeStart == 0) {
      c->fadeStart = now;
    }
    if (c->fadeStart == 0) continue;
    const std::uint32_t elapsed = now - c->fadeStart;
    if (elapsed > kCorpseFadeTime) {
      c->SetActive(0);
      c->fadeStart = 0;
    } else {
      c->SetAlpha(1.0f - static_cast<float>(elapsed) * 0.0002f);
    }
  }
}

void CorpseManager::Draw() {
  drawn_ = 0;
  CRender* render = g_EnvInstanceGlobals.Render;
  const CCamera* camera = CCamera::GetCurrentCamera();
  const CFrustum* frustum = camera != nullptr ? camera->GetFrustum() : nullptr;
  bool begun = false;
  DWORD zWrite = 0, blend = 0;
  float tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const bool tinted = GetMeshLightColourOverride(tint);
  for (CHLOCorpse* c : corpses_) {
    if ((c->Flags & HLOF_ACTIVE) == 0 || c->body == nullptr || c->Instance == nullptr) continue;
    if ((c->Instance->Flags & INSTF_DISABLED) != 0 || c->nodeMatrices.empty()) continue;
    CSphere bounds;
    bounds.Set(c->bodyPosition, kBodyRadius);
    if (frustum != nullptr && !frustum->TestSphere(bounds, nullptr)) continue;
    ++drawn_;
    if (render == nullptr) continue;
    if (!begun) {
      // The pass writes depth and blends by alpha; both are put back after it.
      zWrite = render->GetRenderStateCached(D3DRS_ZWRITEENABLE);
      blend = render->GetRenderStateCached(D3DRS_ALPHABLENDENABLE);
      render->SetZWrite(1);
      render->SetRenderStateCached(D3DRS_ALPHABLENDENABLE, 1);
      begun = true;
    }
    // The corpse's own lights.
    CLightTable::ClearActive();
    for (int i = 0; i < c->Instance->GetActiveLightCount(); ++i) CLightTable::AddActive(c->Instance->GetActiveLight(i));
    // Of those, the strongest at the body light a bump-mapped skin per pixel.
    SelectPixelLights(bounds.Centre, bounds.Radius);
    if (tinted) SetMeshLightColourOverride(tint[0], tint[1], tint[2], tint[3] * c->alpha);
    const int count = static_cast<int>(c->nodeMatrices.size());
    for (CEnvObject* node = c->body; node != nullptr; node = node->NextNode) {
      if (node->MeshKind != MESHKIND_SKINNED) continue;
      CSkin* skin = SkinOfNode(node);
      if (skin == nullptr) continue;
      // The skin is posed from the frozen matrices (the template's skin is
      // shared: each draw deforms it afresh) and wears the corpse's colour.
      SkinRenderNode(node, c->nodeMatrices.data(), count, nullptr, 0);
      skin->SetColour(c->Colour());
      render->SetWorldMatrix(c->bodyWorld);
      skin->Draw(c->bodyTexture, kFadingBlendMode);
    }
  }
  if (tinted) SetMeshLightColourOverride(tint[0], tint[1], tint[2], tint[3]);
  if (begun) {
    render->SetZWrite(zWrite);
    render->SetRenderStateCached(D3DRS_ALPHABLENDENABLE, blend);
    CLightTable::ClearActive();
    ClearPixelLights();
  }
}

CHLOCorpse* CorpseManager::PickRandom(int statsKind, bool needsBlood) {
  std::vector<CHLOCorpse*> fit;
  for (CHLOCorpse* c : corpses_)
    if ((c->Flags & HLOF_ACTIVE) && c->statsKind == statsKind && (!needsBlood || c->hasBloodPool)) fit.push_back(c);
  if (fit.empty()) return nullptr;
  return fit[static_cast<std::size_t>(RandomIntBelow(static_cast<int>(fit.size())))];
}

void CorpseManager::AddBloodPool(int corpseIndex, const CVector3& position, const CVector3& direction, bool large) {
  BloodPool pool;
  pool.Corpse = corpseIndex;
  pool.Position = position;
  pool.Position.y += kPoolLift;
  pool.Heading = direction.y;
  pool.Large = large;
  pool.Radius = large ? RandomFloatRange(100.0f, 150.0f) : RandomFloatRange(50.0f, 75.0f);
  pool.Fade[0] = large ? 20.0f : 10.0f;
  pool.Fade[1] = kPoolGrowth;
  pool.Fade[2] = kPoolFadeDelay;
  pool.Fade[3] = kPoolFadeTime;
  // The decal: projected straight down onto whatever lies below, spreading
  // from its start size to the radius, fading after its delay.
  if (bloodTexture_ != nullptr) {
    if (CEnvInstance* ground = GroundBelow(pool.Position)) {
      DecalRequest request;
      request.Target = ground;
      request.Texture = bloodTexture_;
      request.Position = pool.Position;
      request.Normal = {0.0f, 1.0f, 0.0f};
      request.Roll = pool.Heading;
      request.Size = pool.Radius;
      request.Depth = kPoolDepth;
      request.StartSize = pool.Fade[0];
      request.Growth = pool.Fade[1];
      request.Fade = true;
      request.FadeDelay = pool.Fade[2];
      request.FadeTime = pool.Fade[3];
      request.UpOnly = true;
      for (int i = 0; i < 4; ++i)
        request.Colour[i] = static_cast<float>((pool.Colour >> (i == 3 ? 24 : 16 - 8 * i)) & 0xFFu) / 255.0f;
      pool.Made = g_Environment->PlaceDecal(request);
    }
  }
  // The pools live as decals in the decals' ring, the oldest giving way:
  // the manager keeps the newest records only.
  if (pools_.size() >= kBloodPoolRecords) pools_.erase(pools_.begin());
  pools_.push_back(pool);
  if (CHLOCorpse* c = Corpse(corpseIndex)) c->hasBloodPool = 1;
}

void CorpseManager::DeactivateAll() {
  for (CHLOCorpse* c : corpses_)
    if (c->Flags & HLOF_ACTIVE) c->SetActive(0);
}

std::vector<CHLOCorpse*> CorpseManager::FindInRegion(const CRegion* region) {
  std::vector<CHLOCorpse*> in;
  if (region == nullptr) return in;
  for (CHLOCorpse* c : corpses_)
    if ((c->Flags & HLOF_ACTIVE) && region->ContainsPoint(c->bodyPosition)) in.push_back(c);
  return in;
}
