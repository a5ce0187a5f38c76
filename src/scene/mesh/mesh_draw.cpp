// The fixed-function mesh draw paths: choosing between drawing now and the
// transparent queue, the direct draw with its optional second stage
// (reflection or detail), shadow queueing, and the environment hooks.
#include "scene/mesh/mesh_draw.h"

#include <cstdio>

#include "render/device/render.h"
#include "render/textures/material_list.h"
#include "render/textures/texture.h"
#include "render/textures/texture_manager.h"
#include "scene/lights/light_table.h"
#include "scene/mesh/light_colour_override.h"
#include "scene/mesh/mesh_draw_params.h"
#include "scene/mesh/vbuffer_object.h"
#include "scene/mesh/vertex_buffer.h"
#include "scene/transparent/depth_sort_queue.h"
#include "scene/vertex_anim/vertex_anim.h"
#include "world/environment/env_object.h"
#include "world/world_services.h"

bool g_MeshDetailSwitch = true;
bool g_MeshReflectionSwitch = true;
bool g_MeshBumpSwitch = true;
PixelLightSelection* g_PixelLightSelection = nullptr;
CVector3 g_ShadowLightPosition{};
const CMatrix* g_MeshReflectionMatrices[2] = {nullptr, nullptr};

// Each call replaces all three switches: flags 0x5 turn detail and bump on and reflection off.
void SetMeshEffectSwitches(std::uint32_t effectFlags) {
  g_MeshDetailSwitch = (effectFlags & 0x1) != 0;
  g_MeshReflectionSwitch = (effectFlags & 0x2) != 0;
  g_MeshBumpSwitch = (effectFlags & 0x4) != 0;
}

namespace {

// A texture is opaque unless its alpha flags say it has alpha.
bool HasAlpha(const CTexture* texture) { return texture != nullptr && texture->HasAlpha != 0; }

// Compares texture pointers, not contents; a null or empty list contains nothing.
bool InList(const MeshTextureList* list, const CTexture* texture) {
  if (list == nullptr || list->Textures == nullptr) return false;
  for (std::int32_t k = 0; k < list->Count; ++k)
    if (list->Textures[k] == texture) return true;
  return false;
}

// Goes straight to the device, so whoever sets a transform here must also put the identity back,
// as the end of DrawDirect does.
void SetTextureTransform1(CRender* render, const CMatrix& m) {
  if (render->GetDevice() == nullptr) return;
  D3DMATRIX d;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) d.m[r][c] = m.m[r][c];
  render->GetDevice()->SetTransform(D3DTS_TEXTURE1, &d);
}

void SetStage1(CRender* render, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  render->SetTextureStage(1, type, value);
}

// The inverse of the view rotation: the view matrix with its translation
// zeroed, transposed (a rotation's inverse).
CMatrix InverseViewRotation(const CRender* render) {
  // Works on a copy. With row vectors the translation sits in row 3, and the transpose equals the
  // inverse only while the view holds no scale.
  CMatrix m = render->GetViewMatrix();
  m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
  m.Transpose3x3();
  return m;
}

// Packs a strength into the alpha of a white texture factor, clamped at both ends: 0.5 gives
// 127.5, cut to 127, so 0x7FFFFFFF; 1.0 and above give 0xFFFFFFFF.
DWORD FactorAlpha(float strength) {
  const float a = strength * 255.0f;
  const DWORD alpha = a <= 0.0f ? 0u : a >= 255.0f ? 255u : static_cast<DWORD>(a);
  return (alpha << 24) | 0x00FFFFFFu;
}

}  // namespace

// ---- Choosing the way ----------------------------------------------------------------

void CVertexBuffer::Draw(CTexture* textureOverride, const MeshDrawParams* params) {
  // Colour 0x80FFFFFF of the blend kind has alpha 128 and is queued; 0xFFFFFFFF has 255 and falls
  // through to the test below. The additive kind is queued at any alpha.
  if (params != nullptr && ((params->Kind == kMeshDrawTintBlend && (params->Colour >> 24) < 255) ||
                            params->Kind == kMeshDrawTintAdditive)) {
    QueueTransparent(textureOverride, params);
    return;
  }
  // The part's own texture decides here, not the override.
  if (!(Flags & MESHPART_ALWAYS_QUEUED) && !HasAlpha(Texture)) {
    DrawDirect(textureOverride, params);
    return;
  }
  QueueTransparent(textureOverride, params);
}

// Records all that the later draw needs, because the world matrix, active lights and light
// selection may have changed by then. The parameters are copied, but what their pointers refer to
// must live until the queue is drawn.
void CVertexBuffer::QueueTransparent(CTexture* textureOverride, const MeshDrawParams* params) {
  // A part refused here is skipped altogether; Draw does not fall back to the direct way.
  if ((Flags & MESHPART_NEVER_QUEUED) || CountOnly) return;
  const MeshEngine& engine = Engine();
  DepthSortQueue* queue = engine.Queue != nullptr ? engine.Queue : g_DepthSortQueue;
  if (queue == nullptr || engine.Render == nullptr) return;
  const CMatrix& world = engine.Render->GetWorldMatrix();
  // The distance is taken from the world matrix's translation, so all parts of one mesh get the
  // same bucket.
  std::int64_t bucket = queue->BucketOf(CVector3{world.m[3][0], world.m[3][1], world.m[3][2]});
  // The sum is signed so that a negative bias can be caught: bucket 3 with bias -5 gives -2 and
  // becomes 0. Without the clamp the cast at the insert would turn it into a huge index.
  if (params != nullptr && params->QueueBias != 0) {
    bucket += params->QueueBias;
    if (bucket < 0) bucket = 0;
  }
  if (bucket >= queue->BucketCount) bucket = queue->BucketCount - 1;
  auto* item = queue->AllocItem<MeshPartItem>(DSK_MESH);
  if (item == nullptr) return;
  item->World = world;
  item->Part = this;
  item->TextureOverride = textureOverride;
  item->Flags = kMeshItemQueued | (params != nullptr ? kMeshItemHasParams : 0u);
  // The flag above tells real parameters from this zeroed filler, whose colour is 0 and not the
  // usual white.
  item->Params = params != nullptr ? *params : MeshDrawParams{0, 0, nullptr, nullptr, nullptr, 0, 0};
  item->Lights.Count = static_cast<std::uint8_t>(CLightTable::ActiveCount);
  // Only table indices are stored, so the lights themselves are looked up in whatever state the
  // table has when the item is drawn.
  for (int k = 0; k < CLightTable::ActiveCount; ++k) item->Lights.Index[k] = CLightTable::Active[k];
  item->PixelLight = nullptr;
  if (g_MeshBumpSwitch && BumpOn && g_PixelLightSelection != nullptr) {
    // The light selection of this moment goes with the item; without room
    // for it the item is dropped too.
    auto* selection = static_cast<PixelLightSelection*>(queue->Alloc(sizeof(PixelLightSelection)));
    if (selection == nullptr) return;
    *selection = *g_PixelLightSelection;
    item->PixelLight = selection;
  }
  // Inserted last, so the queue never holds a half-filled item.
  queue->Insert(static_cast<std::uint32_t>(bucket), item);
}

// ---- The direct draw ------------------------------------------------------------------

void CVertexBuffer::DrawDirect(CTexture* textureOverride, const MeshDrawParams* params) {
  CRender* render = Engine().Render;
  if (render == nullptr) return;
  // While the queue is drawing, this method is working on sorted parts; step 5 treats cut-out
  // parts differently then.
  const DepthSortQueue* queue = Engine().Queue != nullptr ? Engine().Queue : g_DepthSortQueue;
  const bool queueDrawing = queue != nullptr && queue->Drawing != 0;

  // 1. The shader paths, on hardware buffers.
  if (VertexBuffer != nullptr) {
    // Without a light to bump with (or a tangent buffer) the part is drawn
    // the plain way rather than not at all.
    if (g_MeshBumpSwitch && BumpOn && DrawBumped(textureOverride, params)) return;
    // Reached also when the bump path declined. Once a reflection path is chosen the
    // fixed-function draw is not tried, even if that path returns without drawing.
    if (params != nullptr && params->Reflection != nullptr && render->SupportsVertexShader(1, 0, 10)) {
      if (params->Kind == kMeshDrawTintBlend)
        DrawReflectiveTinted(textureOverride, params);
      else
        DrawReflective(textureOverride, params);
      return;
    }
  }
  // 2. Nothing to draw without a texture.
  CTexture* texture = textureOverride != nullptr ? textureOverride : Texture;
  // Leaves before any render state is touched, so there is nothing to put back.
  if (texture == nullptr) return;
  // 3, 4. Filtering; blend mode and factor.
  render->SetMipmapping(1);
  render->SetBilinearFilter(1);
  // The tint kind is itself the blend mode number. Other draws set white explicitly, or they would
  // inherit the tint of an earlier part.
  if (params != nullptr && params->IsTint()) {
    render->SetBlendMode(static_cast<int>(params->Kind));
    render->SetTextureFactor(params->Colour);
  } else {
    render->SetBlendMode(1);
    render->SetTextureFactor(0xFFFFFFFF);
  }
  // 5. Alpha test: cut-out parts drawn by the queue test at 1 and write no depth.
  bool restoreZWrite = false;
  DWORD zWrite = 0;
  if ((Flags & MESHPART_CUT_OUT) && queueDrawing) {
    render->SetAlphaTest(1, kMeshCutOutAlphaRef);
    // SetZWrite hands back the former value, which the clean-up restores instead of assuming that
    // depth writes were on.
    zWrite = render->SetZWrite(0);
    restoreZWrite = true;
  } else {
    render->SetAlphaTest(1, kMeshAlphaRef);
  }
  // 6. Material; specular only with a power.
  render->SetSpecular(Material != nullptr && Material->Power > 0.0f ? 1 : 0);
  // Called even without a material, since it also switches the lit colour's source back to the
  // vertices after an overridden draw.
  ApplyMeshMaterial(render, Material != nullptr ? Material->DeviceMaterial : nullptr);
  // 7. Stage 0 texture.
  if (texture->Palette >= 0) render->SetTexturePalette(static_cast<DWORD>(texture->Palette));
  render->SetTexture(0, texture->DeviceTexture);
  // 8. Depth bias; parts whose texture is listed get no detail pass.
  bool detailAllowed = true;
  const bool zBias = params != nullptr && params->ZBias != 0;
  if (params != nullptr) {
    if (zBias) render->SetZBias(params->ZBias);
    // Matched against the part's own texture, so an override neither adds nor lifts an exclusion.
    if (InList(params->Exclusions, Texture)) detailAllowed = false;
  }
  // 9. Stage 0 addressing.
  render->SetStageClampU(0, ClampU);
  render->SetStageClampV(0, ClampV);
  // 10. At most one second stage: reflection, else detail.
  bool secondStage = false;
  // Reflection wins when both are possible. A part whose own texture has alpha skips it but may
  // still get the detail stage.
  if (!HasAlpha(Texture) && ReflectTexture != nullptr && g_MeshReflectionSwitch) {
    const bool cube = (ReflectTexture->Flags & TEXF_CUBE) != 0;
    CMatrix transform;
    if (cube) {
      // The device generates the reflection vector in camera space; undoing the view rotation
      // turns it to world space, so the reflection stays fixed to the world as the camera turns.
      transform = g_MeshReflectionMatrices[0] != nullptr ? *g_MeshReflectionMatrices[0] : InverseViewRotation(render);
    } else if (g_MeshReflectionMatrices[1] != nullptr) {
      transform = *g_MeshReflectionMatrices[1];
    } else {
      // Sphere map: the reflection vector turned back to world space and mirrored.
      CMatrix flip;
      flip.SetIdentity();
      flip.Scale(-1.0f, -1.0f, -1.0f);
      MatrixMultiply(&transform, flip, InverseViewRotation(render));
    }
    SetTextureTransform1(render, transform);
    SetStage1(render, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    // A cube map is looked up by a three-part direction, a flat sphere map by two coordinates.
    SetStage1(render, D3DTSS_TEXTURETRANSFORMFLAGS, cube ? D3DTTFF_COUNT3 : D3DTTFF_COUNT2);
    render->SetStageClampU(1, cube ? 1 : 0);
    render->SetStageClampV(1, cube ? 1 : 0);
    // Replaces the factor and blend mode of step 4: the factor's alpha now carries the reflection
    // strength, so a tint colour set there no longer applies.
    render->SetTextureFactor(FactorAlpha(ReflectStrength));
    render->SetBlendMode(18);
    render->SetTexture(1, ReflectTexture->DeviceTexture);
    secondStage = true;
  } else if (DetailTexture != nullptr && g_MeshDetailSwitch && detailAllowed) {
    CMatrix transform;
    transform.SetIdentity();
    // Scales the part's first coordinate set: with DetailScaleU 4, u = 0.5 becomes 2.0. Clamping
    // is turned off below so that the texture repeats beyond 1.
    transform.Scale(DetailScaleU, DetailScaleV, 1.0f);
    SetTextureTransform1(render, transform);
    SetStage1(render, D3DTSS_TEXCOORDINDEX, 0);
    SetStage1(render, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    render->SetStageClampU(1, 0);
    render->SetStageClampV(1, 0);
    render->SetTextureFactor(FactorAlpha(DetailStrength));
    render->SetBlendMode(static_cast<int>(DetailBlendMode));
    render->SetTexture(1, DetailTexture->DeviceTexture);
    secondStage = true;
  }
  // 11. Geometry: replacement buffers, the part's device buffers, or system memory.
  if (params != nullptr && params->Geometry != nullptr) {
    const MeshReplacementGeometry& g = *params->Geometry;
    // Replacement geometry without vertices draws nothing; the part's own buffers are not used
    // instead.
    if (g.VertexCount != 0) {
      render->SetVertexFormat(kMeshVertexFormat);
      render->SetStreamSource(g.VertexBuffer, kMeshVertexStride);
      render->SetIndices(g.IndexBuffer);
      if (g.IsStrip) {
        // A strip of 10 indices makes 8 triangles, a list of 10 makes 3 with one index left over.
        // The counts are unsigned, so without the check a strip of 1 would wrap to a huge number.
        if (g.IndexCount >= 3) render->DrawIndexedStrip(g.IndexCount - 2, g.VertexCount);
      } else if (g.IndexCount >= 3) {
        render->DrawIndexedList(g.IndexCount / 3, g.VertexCount);
      }
    }
  } else if (VertexBuffer != nullptr && IndexBuffer != nullptr) {
    render->SetVertexFormat(kMeshVertexFormat);
    render->SetStreamSource(VertexBuffer, kMeshVertexStride);
    render->SetIndices(IndexBuffer);
    if (IsStrip) {
      if (StripIndexCount >= 3) render->DrawIndexedStrip(StripIndexCount - 2, VertexCount);
    } else if (ListIndexCount >= 3) {
      render->DrawIndexedList(ListIndexCount / 3, VertexCount);
    }
  } else if (Vertices != nullptr) {
    render->SetVertexFormat(kMeshVertexFormat);
    // Here a strip part without usable strip indices falls back to its list; the device-buffer
    // branch above draws nothing in that case.
    if (IsStrip && StripIndices != nullptr && StripIndexCount >= 3)
      render->DrawIndexedStripUP(StripIndexCount - 2, VertexCount, Vertices, StripIndices, kMeshVertexStride);
    else if (ListIndices != nullptr && ListIndexCount >= 3)
      render->DrawIndexedListUP(ListIndexCount / 3, VertexCount, Vertices, ListIndices, kMeshVertexStride);
  }
  // 12. Clean-up of what this draw changed.
  if (secondStage) {
    // Stage 1 goes back to plain untransformed coordinates, or later draws would inherit the
    // generated ones. Blend mode, texture factor and alpha test stay as they are, because this
    // path sets them anew for each draw.
    SetStage1(render, D3DTSS_TEXCOORDINDEX, 0);
    SetStage1(render, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    CMatrix identity;
    identity.SetIdentity();
    SetTextureTransform1(render, identity);
    render->SetTexture(1, nullptr);
  }
  render->SetStageClampU(0, 0);
  render->SetStageClampV(0, 0);
  render->SetSpecular(0);
  if (zBias) render->SetZBias(0);
  if (restoreZWrite) render->SetZWrite(zWrite);
}

// ---- Whole meshes ---------------------------------------------------------------------

void CVBufferObject::Draw(CTexture* textureOverride, const MeshDrawParams* params) {
  // Each part chooses its own way, so one mesh may be drawn partly now and partly from the queue.
  for (CVertexBuffer* part = FirstPart; part != nullptr; part = part->Next) part->Draw(textureOverride, params);
}

// Draws nothing itself: it queues one shadow item per suitable part, with copies of the current
// world matrix and shadow light position. Both must therefore be set before the call.
void CVBufferObject::QueueShadows() {
  const MeshEngine& engine = CVertexBuffer::Engine();
  DepthSortQueue* queue = engine.Queue != nullptr ? engine.Queue : g_DepthSortQueue;
  if (queue == nullptr || engine.Render == nullptr) return;
  for (CVertexBuffer* part = FirstPart; part != nullptr; part = part->Next) {
    if (part->Faces == nullptr) continue;
    // 300 indices, or 100 triangles, still pass; a larger part loses only its own shadow, and the
    // loop goes on.
    if (part->ListIndexCount > kMeshShadowMaxIndices) {
      std::printf("SHADOW IS TOO BIG !!!!\n");
      continue;
    }
    auto* item = queue->AllocItem<ShadowVolumeItem>(DSK_SHADOW_VOLUME);
    // No room for one item ends the whole mesh; shadows queued before it stay.
    if (item == nullptr) return;
    item->World = engine.Render->GetWorldMatrix();
    item->Part = part;
    item->LightPosition = g_ShadowLightPosition;
    // A fixed bucket, so shadows are not sorted by distance as mesh parts are.
    queue->Insert(kMeshShadowBucket, item);
  }
}

// ---- Environment hooks ----------------------------------------------------------------

namespace {

// drawData is cast unchecked and must be null or point to a MeshDrawParams. The result says only
// that there was a mesh to hand on, not that anything was drawn.
int DrawEnvMesh(CVBufferObject* mesh, const void*, std::uint32_t textureOverride, void* drawData) {
  if (mesh == nullptr) return 0;
  CTexture* override = nullptr;
  // Id 0 means no override, which leaves each part its own texture.
  if (textureOverride != 0 && CVertexBuffer::Engine().Textures != nullptr)
    override = CVertexBuffer::Engine().Textures->FindById(textureOverride);
  mesh->Draw(override, static_cast<const MeshDrawParams*>(drawData));
  return 1;
}

void QueueEnvShadow(CEnvObject* shadowTemplate) {
  if (shadowTemplate != nullptr && shadowTemplate->Mesh != nullptr) shadowTemplate->Mesh->QueueShadows();
}

}  // namespace

// Overwrites three entries of the table and leaves the rest alone; services must not be null. The
// two hooks above are local to this file, so the table is how other code reaches them.
void FillMeshDrawServices(WorldServices* services) {
  services->Draw.DrawMesh = DrawEnvMesh;
  services->Draw.DrawVertexAnimFrame = VertexAnimDrawFrame;
  services->Draw.QueueShadow = QueueEnvShadow;
}
