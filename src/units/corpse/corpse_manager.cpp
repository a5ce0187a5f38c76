#include "units/corpse/corpse_manager.h"

#include <cstdio>
#include <cstring>

#include "foundation/maths/random_tables.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/not_built_yet.h"
#include "foundation/text/hash.h"
#include "units/base/unit_world.h"
#include "units/corpse/corpse.h"
#include "units/soldier/grunt.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_world.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/regions/region.h"

CorpseManager* g_CorpseManager = nullptr;

namespace {

constexpr char kHolderName[] = "CORPSEHOLDER";
constexpr std::uint32_t kInstanceFrozenSkin = 0x100000;

}  // namespace

// --- The corpse -------------------------------------------------------------------------

CHLOCorpse::CHLOCorpse(const HLOSpawnRecord& record, const void* stats) : CHLO(record, stats) {
  OrderKey = 1;  // the update group
  alpha = 1.0f;
}

void CHLOCorpse::SetAlpha(float a) { alpha = a; }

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
  if (const CAnimObject* anim = soldier->GetAnimObject()) {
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
  }
  if ((corpse->Flags & HLOF_ACTIVE) == 0) corpse->SetActive(1);
  // 4. Onto its holder, frozen.
  if (corpse->Instance != nullptr) {
    if (holder >= 0 && holders_[holder] != nullptr) holders_[holder]->AttachChild(corpse->Instance);
    corpse->Instance->Flags |= kInstanceFrozenSkin;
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
  for (CHLOCorpse* c : corpses_) {
    if ((c->Flags & HLOF_ACTIVE) == 0 || c->body == nullptr) continue;
    if (c->Instance != nullptr && (c->Instance->Flags & INSTF_DISABLED) != 0) continue;
    ++drawn_;
  }
  if (drawn_ != 0) NotBuiltYet("corpses: the frozen skins' draw pass");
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
  pool.Position.y += 50.0f;
  pool.Heading = direction.y;
  pool.Large = large;
  pool.Radius = large ? RandomFloatRange(100.0f, 150.0f) : RandomFloatRange(50.0f, 75.0f);
  pool.Fade[0] = large ? 20.0f : 10.0f;
  pool.Fade[1] = 0.9f;
  pool.Fade[2] = 30.0f;
  pool.Fade[3] = 5.0f;
  // The pools live as decals in the decals' ring, the oldest giving way:
  // the manager keeps the newest records only.
  if (pools_.size() >= kBloodPoolRecords) pools_.erase(pools_.begin());
  pools_.push_back(pool);
  if (CHLOCorpse* c = Corpse(corpseIndex)) c->hasBloodPool = 1;
  NotBuiltYet("decals: the blood pool projected on the ground");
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
