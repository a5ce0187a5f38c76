/*
 * Implements the node chain that makes up an object template: creating nodes, filling them,
 * sharing them and freeing them, plus the queries, effects and draw requests made on them. Nodes
 * come from an installed pool or the heap through NewEnvObjectNode and go back through
 * ReleaseNode, and a chain is followed by NextNode from whichever node a method is called on. Work
 * on vertex-animated and skinned meshes, and all drawing, is passed on through hooks, so a missing
 * hook means the request does nothing or answers false or 0. The file also holds global state: the
 * hooks, the view settings, the message handler and the record of the collision query in progress.
 */
#include "world/environment/env_object.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/text/hash.h"
#include "render/bsp/bsp_query.h"
#include "render/debug/debug_draw.h"
#include "render/device/render.h"
#include "render/geometry/geometry_ops.h"
#include "render/textures/texture.h"
#include "render/volumes/sphere.h"
#include "scene/mesh/mesh_pools.h"
#include "world/world_services.h"

// The position in this table is the region number that BuildHitRegions stores, so
// "#HR_WEAPONFRONT" gives region 8. Reordering the names renumbers the regions. The list has to
// fill all kHitRegionNames entries, because a missing one would be null and be passed to
// HashString.
const char* const kHitRegionNameTable[kHitRegionNames] = {
    "#HR_BODYFRONT",       "#HR_BODYBACK",       "#HR_BODYLEFT",       "#HR_BODYRIGHT",
    "#HR_PROPULSIONFRONT", "#HR_PROPULSIONBACK", "#HR_PROPULSIONLEFT", "#HR_PROPULSIONRIGHT",
    "#HR_WEAPONFRONT",     "#HR_WEAPONBACK",     "#HR_WEAPONLEFT",     "#HR_WEAPONRIGHT",
};

namespace {

EnvMeshFree g_MeshFree = nullptr;
EnvSkinBump g_SkinBump = nullptr;
EnvSkinReflection g_SkinReflection = nullptr;
EnvNodeAllocate g_NodeAllocate = nullptr;
EnvNodeRelease g_NodeRelease = nullptr;

// Offers the node to the pool first and deletes it when the pool refuses. Deleting runs the
// destructor and so FreeNode again, which is why callers empty the node and cut its NextNode
// beforehand.
void ReleaseNode(CEnvObject* node) {
  if (g_NodeRelease != nullptr && g_NodeRelease(node)) return;
  delete node;
}

// BaseScale keeps the value last given to EnvSetVisibilityScale while Scale may be changed on its
// own, so the base stays available to return to.
struct ViewSettings {
  float BaseScale = 1.0f;
  float Scale = 1.0f;
  float Distances[2] = {0.0f, 0.0f};
  std::uint32_t Word = 0;
} g_View;

EngineMessageHandler g_MessageHandler = nullptr;

}  // namespace

void SetEnvMeshFree(EnvMeshFree hook) { g_MeshFree = hook; }
void SetEnvSkinBump(EnvSkinBump hook) { g_SkinBump = hook; }
void SetEnvSkinReflection(EnvSkinReflection hook) { g_SkinReflection = hook; }

// The release hook is offered nodes from the heap too, those made before the pool was set or while
// it was full, so it must answer false for a node that is not its own. Clearing the hooks while
// pool nodes are still in use would send those nodes to delete.
void SetEnvObjectPool(EnvNodeAllocate allocate, EnvNodeRelease release) {
  g_NodeAllocate = allocate;
  g_NodeRelease = release;
}

// The contents of a pool node are not reset here; a caller runs Init before using it, as
// CopySharedChain does.
CEnvObject* NewEnvObjectNode() {
  if (g_NodeAllocate != nullptr) {
    if (CEnvObject* node = g_NodeAllocate()) return node;
  }
  return new CEnvObject;
}

void FreeEnvObjectTemplate(CEnvObject* root) {
  if (root == nullptr) return;
  root->FreeNode();
  ReleaseNode(root);
}

// Frees the rest of the chain as well as this node, so deleting a node from the middle takes its
// successors with it and leaves the node before it with a dangling NextNode.
CEnvObject::~CEnvObject() { FreeNode(); }

// Overwrites the pointers without releasing them, so calling this on a node that still owns a mesh
// or tree would lose them. FreeNode has to come first on a used node.
void CEnvObject::Init(const EnvLoadContext& context) {
  RecordSize = kEnvObjectRecordSize;
  TemplateKind = OTYPE_NONE;
  MeshKind = MESHKIND_PLAIN;
  Bounds = {};
  WholeBounds = {};
  Mesh = nullptr;
  OtherMesh = nullptr;
  Bsp = nullptr;
  CollisionBsp = nullptr;
  VertexAnimFrames = 0;
  Flags = EOF_INITIAL;
  ConnectorCount = 0;
  for (int i = 0; i < kConnectorSlots; ++i) {
    ConnectorPositions[i] = {};
    ConnectorSlots[i] = -1;
  }
  HitRegions.clear();
  NameHash = 0;
  NextNode = nullptr;
  ParentNode = nullptr;
  NodeIndex = -1;
  SkinData = nullptr;
  SkinBones = nullptr;
  SolidType = 0;
  Sphere = {};
  WholeSphere = {};
  DetailCounts[0] = DetailCounts[1] = 5;
  Shared = 0;
  ShadowTemplate = nullptr;
  ObjectNameHash = 0;
  NextTemplate = nullptr;
  ObjectName.clear();
  NodeName.clear();
  ParentName.clear();
  ShadowName.clear();
  std::memset(NodeWords, 0, sizeof NodeWords);
  NamedValues.clear();
  Transforms = nullptr;
  BspBytes = 0;
  VariantTexture = nullptr;
  m_Context = context;
}

// Works in two passes: all the copies are made first, then filled, because a parent link or hit
// region may point to a node later in the chain. With a chain A, B, C where B has parent A, the
// copy of B gets the copy of A as its parent. NextTemplate is not copied, so the copy is in no
// template list until it is put in one. The original must outlive the copy, which uses its meshes
// and trees.
void CEnvObject::CopySharedChain(const CEnvObject& from) {
  std::vector<const CEnvObject*> sources;
  for (const CEnvObject* n = &from; n != nullptr; n = n->NextNode) sources.push_back(n);
  std::vector<CEnvObject*> copies{this};
  for (std::size_t k = 1; k < sources.size(); ++k) {
    CEnvObject* node = NewEnvObjectNode();
    node->Init(from.m_Context);
    copies.push_back(node);
  }
  // The copy of a node of the original chain (itself for a pointer outside it).
  auto map = [&](const CEnvObject* n) -> CEnvObject* {
    for (std::size_t k = 0; k < sources.size(); ++k)
      if (sources[k] == n) return copies[k];
    // A null parent also ends here and stays null.
    return const_cast<CEnvObject*>(n);
  };
  for (std::size_t k = 0; k < sources.size(); ++k) {
    const CEnvObject& a = *sources[k];
    CEnvObject& b = *copies[k];
    b.RecordSize = a.RecordSize;
    b.TemplateKind = a.TemplateKind;
    b.MeshKind = a.MeshKind;
    b.Bounds = a.Bounds;
    b.Mesh = a.Mesh;
    b.OtherMesh = a.OtherMesh;
    b.Bsp = a.Bsp;
    b.CollisionBsp = a.CollisionBsp;
    b.VertexAnimFrames = a.VertexAnimFrames;
    b.Flags = a.Flags;
    b.ConnectorCount = a.ConnectorCount;
    for (int i = 0; i < kConnectorSlots; ++i) {
      b.ConnectorPositions[i] = a.ConnectorPositions[i];
      b.ConnectorSlots[i] = a.ConnectorSlots[i];
    }
    b.HitRegions = a.HitRegions;
    // The vector copy still refers to the nodes of the original, so each entry is redirected to
    // its counterpart in the copy.
    for (EnvHitRegion& r : b.HitRegions) r.Node = map(r.Node);
    b.NameHash = a.NameHash;
    b.NextNode = k + 1 < copies.size() ? copies[k + 1] : nullptr;
    b.ParentNode = map(a.ParentNode);
    b.NodeIndex = a.NodeIndex;
    b.SkinData = a.SkinData;
    b.SkinBones = a.SkinBones;
    b.WholeBounds = a.WholeBounds;
    b.SolidType = a.SolidType;
    b.Sphere = a.Sphere;
    b.WholeSphere = a.WholeSphere;
    b.DetailCounts[0] = a.DetailCounts[0];
    b.DetailCounts[1] = a.DetailCounts[1];
    // Set even when the source is itself a shared copy, so a copy of a copy does not free the
    // meshes either.
    b.Shared = 1;
    b.ShadowTemplate = a.ShadowTemplate;
    b.ObjectNameHash = a.ObjectNameHash;
    b.ObjectName = a.ObjectName;
    b.NodeName = a.NodeName;
    b.ParentName = a.ParentName;
    b.ShadowName = a.ShadowName;
    std::memcpy(b.NodeWords, a.NodeWords, sizeof b.NodeWords);
    b.NamedValues = a.NamedValues;
    b.Transforms = a.Transforms;
    b.BspBytes = a.BspBytes;
    b.VariantTexture = a.VariantTexture;
    b.m_Context = a.m_Context;
  }
}

// Walks the chain in a loop and reads NextNode before clearing it. The link must be null before
// the node is released, or a deleted node's destructor would free the rest of the chain a second
// time. A second call on the same node finds null pointers and no successors.
void CEnvObject::FreeNode() {
  for (CEnvObject* node = this; node != nullptr;) {
    CEnvObject* next = node->NextNode;
    if (node->Shared == 0) {
      ReleaseVBufferObject(node->Mesh);
      // The kind goes along because OtherMesh is an untyped pointer and the hook needs to know
      // what it is freeing. The hook must still be installed when such a node is freed, since the
      // pointer is cleared either way.
      if (node->OtherMesh != nullptr && g_MeshFree != nullptr) g_MeshFree(node->MeshKind, node->OtherMesh);
      FreeBspTree(node->Bsp);
      delete node->Transforms;
    }
    node->Mesh = nullptr;
    node->OtherMesh = nullptr;
    node->Bsp = nullptr;
    node->CollisionBsp = nullptr;
    node->Transforms = nullptr;
    node->SkinData = nullptr;
    node->SkinBones = nullptr;
    node->HitRegions.clear();
    node->NamedValues.clear();
    node->ConnectorCount = 0;
    node->NextNode = nullptr;
    // The head is left to its owner: it may be on its way through its own destructor, or
    // FreeEnvObjectTemplate releases it next.
    if (node != this) ReleaseNode(node);
    node = next;
  }
}

// Looks up in two steps: the slot gives an index, the index gives the position. With
// ConnectorCount 2 and ConnectorSlots[3] equal to 1, slot 3 answers ConnectorPositions[1]; an
// index of 2 would be refused. On false, *out is left as it was.
bool CEnvObject::GetConnectorPosition(int slot, CVector3* out) const {
  if (ConnectorCount <= 0 || slot < 0 || slot >= kConnectorSlots) return false;
  const std::int32_t index = ConnectorSlots[slot];
  if (index < 0 || index >= ConnectorCount) return false;
  *out = ConnectorPositions[index];
  return true;
}

const EnvBounds& CEnvObject::GetBounds() const {
  return TemplateKind == OTYPE_TRANSFORMANIM ? WholeBounds : Bounds;
}

int CEnvObject::CountConnectorNodes() const {
  int n = 0;
  for (const CEnvObject* node = this; node != nullptr; node = node->NextNode)
    if (node->Flags & EOF_CONNECTOR) ++n;
  return n;
}

void CEnvObject::MarkConnectorNode(const char* name) {
  std::string upper = name != nullptr ? name : "";
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find("CONNECTOR") != std::string::npos) {
    Flags |= EOF_CONNECTOR;
  } else {
    Flags &= ~EOF_CONNECTOR;
  }
}

void CEnvObject::SetNodeEnabled(int flag) {
  if (flag != 0) {
    Flags &= ~EOF_DISABLED;
  } else {
    Flags |= EOF_DISABLED;
  }
}

bool CEnvObject::HasAnimatedMesh() const {
  for (const CEnvObject* node = this; node != nullptr; node = node->NextNode)
    if (node->MeshKind == MESHKIND_SKINNED || node->MeshKind == MESHKIND_PLAIN_ALT) return true;
  return false;
}

// Matches by hash, and a flagged node whose name is not in the table gets no entry. Two nodes with
// the same name give two entries with the same region. The entries are plain node pointers, so the
// table has to be rebuilt when the chain changes.
void CEnvObject::BuildHitRegions() {
  HitRegions.clear();
  for (CEnvObject* node = this; node != nullptr; node = node->NextNode) {
    if ((node->Flags & EOF_HIT_REGION) == 0) continue;
    for (int r = 0; r < kHitRegionNames; ++r) {
      if (node->NameHash == HashString(kHitRegionNameTable[r])) {
        HitRegions.push_back({node, r});
        break;
      }
    }
  }
}

bool CEnvObject::NearestCorner(const CVector3& point, CVector3* corner, float* distanceSq) const {
  const CVector3& lo = Bounds.Min;
  const CVector3& hi = Bounds.Max;
  if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
  bool found = false;
  for (int k = 0; k < 8; ++k) {
    // The three bits of k pick the maximum or minimum on x, y and z: k = 5 is binary 101 and gives
    // (hi.x, lo.y, hi.z).
    const CVector3 c{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
    const float d = geom::LengthSq(geom::operator-(c, point));
    // Testing found first keeps *distanceSq from being read before it is set, so the caller need
    // not initialise it. On a tie the corner with the lower k stays.
    if (!found || d < *distanceSq) {
      *corner = c;
      *distanceSq = d;
      found = true;
    }
  }
  return found;
}

namespace {

// State of one QueryBsp walk: the polygon callback of the sphere query has
// no user argument, so the query keeps its state here (main thread only).
struct BspQueryState {
  std::uint32_t Kind = 0;
  std::uint32_t Hit = 0;
  std::uint32_t Blocked = 0;
} g_Query;

// The first surface kind a query matched, remembered across queries
// (999999 until one is met).
std::uint32_t g_FirstMatchedKind = 999999;

// Called by the tree walk for a polygon; the sphere is tested again against the polygon itself, so
// one that it does not touch counts neither as a hit nor as blocking.
void CountPolygon(const BspPolygon* polygon, float a, float b, float c, float d, float x, float y, float z,
                  float radius) {
  const float plane[4] = {a, b, c, d};
  CSphere sphere;
  sphere.Set({x, y, z}, radius);
  if (!sphere.TouchesPolygon(plane, polygon)) return;
  // The kind is the low ten bits, 0 to 1023: a SurfaceId of 0x1405 gives kind 5. A query for a
  // kind above 1023 can therefore never hit.
  const std::uint32_t kind = polygon->SurfaceId & 0x3FF;
  if (kind == g_Query.Kind) {
    g_Query.Hit = 1;
    if (g_FirstMatchedKind == 999999) g_FirstMatchedKind = kind;
  } else {
    g_Query.Blocked = 1;
  }
}

}  // namespace

// The sphere is taken into node space by the inverse of the world matrix
// (p_node = p_world x W^-1, row vectors); the radius is kept, node matrices
// carry no scale that collision relies on.
bool CEnvObject::QueryBsp(const float* sphere, const CMatrix& world, std::uint32_t surfaceKind,
                          std::uint32_t* blocked) const {
  if ((Flags & EOF_CONNECTOR) != 0 || Bsp == nullptr || MeshKind != MESHKIND_PLAIN) return false;
  CMatrix inverse;
  CVector3 centre{sphere[0], sphere[1], sphere[2]};
  if (world.TypeFlags != MATF_IDENTITY) {
    if (!world.Invert(&inverse, nullptr)) return false;
    CVector3 local;
    inverse.TransformPoint(centre, &local);
    centre = local;
  }
  const float local[4] = {centre.x, centre.y, centre.z, sphere[3]};
  // Must be reset before the walk, since the callback only ever sets Hit and Blocked. One walk can
  // set both, when the sphere touches polygons of different kinds.
  g_Query = {surfaceKind, 0, 0};
  SetBspPolygonCallback(CountPolygon);
  std::uint32_t touched = 0;
  BspSphereQuery(Bsp, local, &touched, 0);
  // Removed at once so that a later sphere query by other code does not count into g_Query.
  SetBspPolygonCallback(nullptr);
  // Written only when something blocks and never cleared, so the caller sets it to 0 first and can
  // collect the answer over several nodes.
  if (blocked != nullptr && g_Query.Blocked) *blocked = 1;
  return g_Query.Hit != 0;
}

void CEnvObject::DrawBox(std::uint32_t colour) const {
  DrawDebugBox(Bounds.Min, Bounds.Max, colour, 0);
}

void CEnvObject::DrawSphere(std::uint32_t colour) const {
  DrawDebugSphereRings(Sphere.Centre, Sphere.Radius, 16, 16, colour, 0);
}


namespace {
// Whether the node's render device has every bit of the option mask.
bool DeviceHas(const EnvLoadContext& context, std::uint32_t options) {
  return context.Render != nullptr && (context.Render->GetRenderOptions() & options) == options;
}
}  // namespace

// The device is checked before the mesh kind, so a skinned node needs the same capabilities as a
// plain one. MESHKIND_PLAIN_ALT is refused even though it uses Mesh.
bool CEnvObject::SetBumpEffect(CTexture* bumpTexture, const char* name) {
  if (!DeviceHas(m_Context, RENDER_OPTION_2) || !m_Context.Render->SupportsVertexShader(1, 0, 12) ||
      !m_Context.Render->SupportsPixelShader(1, 0))
    return false;
  if (MeshKind == MESHKIND_SKINNED)
    return OtherMesh != nullptr && g_SkinBump != nullptr && g_SkinBump(this, bumpTexture, name);
  return MeshKind == MESHKIND_PLAIN && Mesh != nullptr && Mesh->SetBumpByTexture(bumpTexture, name);
}

bool CEnvObject::SetReflectionEffect(CTexture* texture, float strength, const char* name) {
  if (!DeviceHas(m_Context, RENDER_OPTION_1)) return false;
  if (MeshKind == MESHKIND_SKINNED)
    return OtherMesh != nullptr && g_SkinReflection != nullptr && g_SkinReflection(this, texture, strength, name);
  return MeshKind == MESHKIND_PLAIN && Mesh != nullptr && Mesh->SetReflectionByTexture(texture, strength, name);
}

// Unlike bump and reflection, detail has no hook for skinned meshes, so a skinned node answers
// false.
bool CEnvObject::SetDetailEffect(CTexture* texture, std::uint32_t blendMode, float strength, float scaleU,
                                 float scaleV, const char* name) {
  if (!DeviceHas(m_Context, RENDER_OPTION_0)) return false;
  return MeshKind == MESHKIND_PLAIN && Mesh != nullptr &&
         Mesh->SetDetailByTexture(texture, blendMode, strength, scaleU, scaleV, name);
}

int CEnvObject::SubmitMesh(const void* lights, std::uint32_t textureOverride, void* drawData) {
  // On this path textureOverride and drawData are not used.
  if (TemplateKind == OTYPE_VERTEXANIM) return SubmitFrame(0.0f, lights);
  if (Mesh == nullptr || GetWorldServices().Draw.DrawMesh == nullptr) return 0;
  // A character copy wears its own texture unless the instance gives one.
  if (textureOverride == 0 && VariantTexture != nullptr) textureOverride = VariantTexture->Id;
  return GetWorldServices().Draw.DrawMesh(Mesh, lights, textureOverride, drawData);
}

int CEnvObject::SubmitFrame(float frame, const void* lights) {
  if (TemplateKind != OTYPE_VERTEXANIM || GetWorldServices().Draw.DrawVertexAnimFrame == nullptr) return 0;
  return GetWorldServices().Draw.DrawVertexAnimFrame(this, frame, lights);
}

void CEnvObject::QueueShadow() {
  // Follow the shadow templates to the top; a chain longer than any real one
  // (a loop) queues nothing.
  CEnvObject* top = nullptr;
  int steps = 0;
  for (CEnvObject* t = ShadowTemplate; t != nullptr && steps < 64; t = t->ShadowTemplate, ++steps) {
    if (t->TemplateKind == OTYPE_VERTEXANIM) return;
    top = t;
  }
  // The limit counts templates: a chain of 63 still queues its top one, a chain of 64 does not.
  // Without a shadow template top stays null and nothing is queued, as this node's own shadow is
  // left to QueueOwnShadow.
  if (top == nullptr || steps >= 64 || GetWorldServices().Draw.QueueShadow == nullptr) return;
  GetWorldServices().Draw.QueueShadow(top);
}

void CEnvObject::QueueOwnShadow() {
  if (TemplateKind == OTYPE_VERTEXANIM || GetWorldServices().Draw.QueueShadow == nullptr) return;
  GetWorldServices().Draw.QueueShadow(this);
}

// The longest text is "#0x" with eight digits and the terminator, 12 bytes of the 16. The next
// call, on any object, overwrites it, so copy the text to keep it.
const char* CEnvObject::GetIdString() const {
  static char text[16];
  std::snprintf(text, sizeof text, "#0x%X", ObjectNameHash);
  return text;
}

void EnvSetVisibilityScale(float scale) { g_View.BaseScale = g_View.Scale = scale; }
// A scale of -2 becomes 0.1, while a small positive one such as 0.05 is kept.
// EnvSetVisibilityScale does not apply this limit.
void EnvSetCurrentVisibilityScale(float scale) { g_View.Scale = scale <= 0.0f ? 0.1f : scale; }
float EnvGetVisibilityScale() { return g_View.Scale; }
float EnvGetBaseVisibilityScale() { return g_View.BaseScale; }
void EnvSetViewDistances(float a, float b) {
  g_View.Distances[0] = a;
  g_View.Distances[1] = b;
}
void EnvGetViewDistances(float* a, float* b) {
  *a = g_View.Distances[0];
  *b = g_View.Distances[1];
}
void EnvSetViewWord(std::uint32_t word) { g_View.Word = word; }
std::uint32_t EnvGetViewWord() { return g_View.Word; }

void SetEngineMessageHandler(EngineMessageHandler handler) { g_MessageHandler = handler; }

// Returns before formatting when there is no handler. Longer texts are cut to 1023 characters, and
// the buffer is on the stack, so a handler that keeps the text must copy it.
void EngineMessage(const char* format, ...) {
  if (g_MessageHandler == nullptr) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_MessageHandler(text);
}
