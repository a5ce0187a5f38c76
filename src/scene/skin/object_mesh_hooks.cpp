/*
 * Connects the skinned and vertex-animated mesh classes to the object-file reader through function
 * hooks. Installation registers the callbacks; a reader then makes a mesh with the node's engine
 * modules and hangs it on the node as an untyped pointer, which the free hook later deletes by
 * mesh kind.
 */
#include "scene/skin/object_mesh_hooks.h"

#include "scene/skin/skin.h"
#include "scene/skin/skin_pose.h"
#include "scene/vertex_anim/vertex_anim.h"
#include "world/environment/env_object.h"
#include "world/environment/evo_file.h"

bool ReadSkinnedMesh(CEnvObject* node, ByteReader& in, int /*meshParam1*/, int /*meshParam2*/) {
  const EnvLoadContext& c = node->Context();
  auto* skin = new CSkin(c.Render, c.Textures, c.Materials, c.QueueAllocator, c.Queue);
  node->OtherMesh = skin;  // freed with the node, whatever happens next
  // The bone check runs only after a successful read. With 20 named values, bone 19 passes and
  // bone 20 fails the load.
  return skin->Read(in) && skin->BonesWithin(node->NamedValues.size());
}

bool ReadVertexAnimMesh(CEnvObject* node, ByteReader& in, int /*meshParam1*/, int /*meshParam2*/) {
  const EnvLoadContext& c = node->Context();
  auto* anim = new CVertexAnim(c.Render, c.Textures, c.Materials, c.QueueAllocator, c.Queue);
  node->OtherMesh = anim;
  if (!anim->Read(in)) return false;
  node->VertexAnimFrames = static_cast<std::uint32_t>(anim->FrameCount);
  return true;
}

// The kind must match the class the reader stored, since the cast alone picks the destructor;
// other kinds free nothing.
void FreeObjectMesh(int meshKind, void* mesh) {
  if (meshKind == MESHKIND_SKINNED)
    delete static_cast<CSkin*>(mesh);
  else if (meshKind == MESHKIND_VERTEXANIM)
    delete static_cast<CVertexAnim*>(mesh);
}

void InstallObjectMeshHooks() {
  SetEvoMeshReader(MESHKIND_SKINNED, ReadSkinnedMesh);
  SetEvoMeshReader(MESHKIND_VERTEXANIM, ReadVertexAnimMesh);
  SetEnvMeshFree(FreeObjectMesh);
  SetEvoSkinPoser(SkinPoseTemplateAtRest);
  SetEnvSkinBump(SkinApplyBump);
  SetEnvSkinReflection(SkinApplyReflection);
}
