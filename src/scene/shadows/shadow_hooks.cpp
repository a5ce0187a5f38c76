/*
 * Connects the shadow code to its callers by handing them function pointers, with small adapters
 * where the signatures differ. The adapters lock a skin's vertices around a volume build, or bring
 * a light into an instance's own space through its inverse world matrix. The light they set is
 * shared state in the shadow module, so it holds until the next one is set.
 */
#include "scene/shadows/shadow_hooks.h"

#include "render/device/render.h"
#include "render/volumes/sphere.h"
#include "scene/lights/light_table.h"
#include "scene/mesh/vbuffer_object.h"
#include "scene/shadows/shadow_faces.h"
#include "scene/shadows/shadows.h"
#include "scene/skin/skin.h"
#include "scene/skin/skin_pose.h"
#include "scene/transparent/depth_sort_queue.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/evo_file.h"
#include "world/world_services.h"

namespace {

// A weaker shadow light at an instance casts no shadow (as for animated objects).
constexpr float kInstanceMinLightStrength = 0.1f;

void BuildNodeShadow(CEnvObject* node) { CShadowMesh::Build(node, 1); }

// A failed lock is still passed on: the build then claims the shared quads for this skin with a
// count of 0, so a later draw shows nothing instead of an older volume.
void BuildSkinVolume(CSkin* skin, const CVector3& lightVector) {
  if (skin == nullptr || !ShadowsSupported(g_Render)) return;
  const RenderVertex* vertices = skin->LockCurrent();
  ShadowsBuildSkinVolume(skin, lightVector, vertices);
  if (vertices != nullptr) skin->UnlockCurrent();
}

bool InstanceLightDirection(const CEnvInstance* instance, int light, CVector3* out) {
  return instance != nullptr && ShadowsLocalLightDirection(light, out, instance->GetInverseWorldMatrix()) == 1;
}

// The strength of the instance's shadow light at its sphere (0 without one).
float InstanceLightStrength(const CEnvInstance* instance) {
  const CLightTable* table = CLightTable::Current();
  if (instance == nullptr || table == nullptr || instance->ShadowIndex < 0) return 0.0f;
  const CSphere& sphere = instance->GetWorldSphere();
  return table->LightStrength(instance->ShadowIndex, sphere.Centre, sphere.Radius);
}

void DrawSkinShadow(CEnvObject* skinNode) { ShadowsDrawSkinVolume(SkinOfNode(skinNode)); }

// A plain instance casts as an animated one does: its shadow light strong
// enough at its sphere, and the light's direction in its own space.
int SetInstanceShadowLight(const CEnvInstance* instance) {
  CVector3 light{};
  // The strength test comes first because it yields 0 for a null instance, so ShadowIndex is not
  // read through one. A strength of exactly 0.1 also fails.
  if (InstanceLightStrength(instance) <= kInstanceMinLightStrength ||
      !InstanceLightDirection(instance, instance->ShadowIndex, &light))
    return 0;
  ShadowsSetLightPosition(light);
  return 1;
}

}  // namespace

void InstallShadowHooks() {
  SetEvoShadowBuilder(BuildNodeShadow);
  SetMeshShadowFree(CShadowMesh::Free);
  SetSkinShadowBuilder(BuildSkinVolume);
}

// Writes just these five entries and leaves the rest of the table alone; services must not be
// null.
void FillShadowServices(WorldServices* services) {
  services->Shadows.LocalLightDirection = InstanceLightDirection;
  services->Shadows.SetLightPosition = ShadowsSetLightPosition;
  services->Shadows.LightStrength = InstanceLightStrength;
  services->Shadows.DrawSkinShadow = DrawSkinShadow;
  services->Draw.SetInstanceShadowLight = SetInstanceShadowLight;
}

void InstallShadowQueueHook(DepthSortQueue* queue) {
  if (queue == nullptr) return;
  // The hooks are fetched, changed in one field and written back, which keeps the fields set by
  // others.
  DepthSortDrawHooks hooks = queue->GetDrawHooks();
  hooks.DrawShadowVolume = ShadowsDrawVolumes;
  queue->SetDrawHooks(hooks);
}
void RemoveShadowQueueHook(DepthSortQueue* queue) {
  if (queue == nullptr) return;
  DepthSortDrawHooks hooks = queue->GetDrawHooks();
  // Cleared only while it is still this module's function, so a draw installed later by another
  // owner survives.
  if (hooks.DrawShadowVolume == ShadowsDrawVolumes) hooks.DrawShadowVolume = nullptr;
  queue->SetDrawHooks(hooks);
}

void ShadowsFreeSkinFaces(CSkin* skin) {
  // With no faces left, the next volume build for this skin makes no quads.
  if (skin != nullptr) skin->Data.ShadowFaces.clear();
}
