/*
 * Connects a skinned node to the nodes that serve as its bones and poses the skin with their
 * matrices. SkinBindBones looks up the bones by name hash and stores their node indices in the
 * skin's BoneNodes; SkinBuildPose and SkinRenderNode rely on that table, so binding comes first.
 * Rest poses come from walking the NextNode list from the root and chaining each node's matrix to
 * its parent's. SkinPoseTemplateAtRest and SkinApplyBump run the whole sequence of rest matrices,
 * binding and rendering.
 */
#include "scene/skin/skin_pose.h"

#include <unordered_map>

#include "scene/mesh/vbuffer_object.h"
#include "scene/skin/skin.h"
#include "world/environment/env_object.h"

namespace {

CMatrix Identity() {
  CMatrix m;
  m.SetIdentity();
  return m;
}

}  // namespace

// The cast relies on MeshKind alone to tell what OtherMesh points to. Callers must expect null,
// which stands for any node without a skin.
CSkin* SkinOfNode(const CEnvObject* node) {
  if (node == nullptr || node->MeshKind != MESHKIND_SKINNED) return nullptr;
  return static_cast<CSkin*>(node->OtherMesh);
}

void SkinBindBones(const CEnvObject* root, CEnvObject* skinNode) {
  CSkin* skin = SkinOfNode(skinNode);
  if (skin == nullptr) return;
  // Bones stay at -1 when no node has their hash. If several nodes share one, the first in list
  // order wins.
  skin->BoneNodes.assign(skinNode->NamedValues.size(), -1);
  for (std::size_t i = 0; i < skinNode->NamedValues.size(); ++i) {
    const std::uint32_t hash = skinNode->NamedValues[i].Hash;
    for (const CEnvObject* node = root; node != nullptr; node = node->NextNode) {
      if (node->NameHash == hash) {
        skin->BoneNodes[i] = node->NodeIndex;
        break;
      }
    }
  }
}

// The caller provides boneMatrices with room for one matrix per entry of BoneNodes. Unbound bones
// and indices outside nodeCount get the identity, so no entry is left unset.
void SkinBuildPose(const CEnvObject* skinNode, const CMatrix* nodeMatrices, int nodeCount, CMatrix* boneMatrices) {
  const CSkin* skin = SkinOfNode(skinNode);
  if (skin == nullptr) return;
  for (std::size_t i = 0; i < skin->BoneNodes.size(); ++i) {
    const std::int32_t node = skin->BoneNodes[i];
    boneMatrices[i] = node >= 0 && node < nodeCount ? nodeMatrices[node] : Identity();
  }
}

// Looks first in the root's matrix table at the node's index, then at the node's own first matrix,
// and falls back to the identity.
CMatrix TemplateRestMatrix(const CEnvObject* root, const CEnvObject* node) {
  if (root != nullptr && root->Transforms != nullptr && node->NodeIndex >= 0 &&
      static_cast<std::size_t>(node->NodeIndex) < root->Transforms->Matrices.size())
    return root->Transforms->Matrices[static_cast<std::size_t>(node->NodeIndex)];
  if (node != root && node->Transforms != nullptr && !node->Transforms->Matrices.empty())
    return node->Transforms->Matrices[0];
  return Identity();
}

std::vector<CMatrix> TemplateRestModelMatrices(const CEnvObject* root) {
  // Nodes come parents first; each model matrix = rest (row vectors: applied
  // first) x the parent's model matrix.
  std::unordered_map<const CEnvObject*, CMatrix> model;
  std::int32_t highest = -1;
  for (const CEnvObject* node = root; node != nullptr; node = node->NextNode) {
    CMatrix m = TemplateRestMatrix(root, node);
    // A parent not met earlier in the walk counts as none, and the node's rest matrix is then used
    // as its model matrix.
    auto parent = node->ParentNode != nullptr ? model.find(node->ParentNode) : model.end();
    if (parent != model.end()) {
      CMatrix product;
      MatrixMultiply(&product, m, parent->second);
      // The product carries the type flags of both factors, since either one's kind of transform
      // is present in the result.
      product.TypeFlags = m.TypeFlags | parent->second.TypeFlags;
      m = product;
    }
    model[node] = m;
    if (node->NodeIndex > highest) highest = node->NodeIndex;
  }
  // Indexed by NodeIndex: a highest index of 4 gives 5 matrices, and gaps stay identity. An empty
  // list leaves highest at -1 and the result empty.
  std::vector<CMatrix> out(static_cast<std::size_t>(highest + 1), Identity());
  for (const CEnvObject* node = root; node != nullptr; node = node->NextNode)
    if (node->NodeIndex >= 0) out[static_cast<std::size_t>(node->NodeIndex)] = model[node];
  return out;
}

void SkinRenderNode(CEnvObject* skinNode, const CMatrix* modelMatrices, int modelCount, const CVector3* lightPosition,
                    int shadow) {
  CSkin* skin = SkinOfNode(skinNode);
  if (skin != nullptr) skin->Render(modelMatrices, modelCount, skin->BoneNodes, lightPosition, shadow);
}

void SkinPoseTemplateAtRest(CEnvObject* root) {
  std::vector<CMatrix> rest;
  bool made = false;
  for (CEnvObject* node = root; node != nullptr; node = node->NextNode) {
    if (SkinOfNode(node) == nullptr) continue;
    // The rest matrices are computed at the first skinned node and shared by the others, so a
    // template without skins costs only the walk.
    if (!made) {
      rest = TemplateRestModelMatrices(root);
      made = true;
    }
    SkinBindBones(root, node);
    SkinRenderNode(node, rest.data(), static_cast<int>(rest.size()), nullptr, 0);
  }
}

bool SkinApplyBump(CEnvObject* skinNode, CTexture* bumpTexture, const char* name) {
  CSkin* skin = SkinOfNode(skinNode);
  if (skin == nullptr || bumpTexture == nullptr || skin->ShaderForm != 0) return false;
  if (!TextureNameMatches(skin->Data.Texture, name)) return false;
  // The frames are taken from the rest pose, whatever pose the skin was
  // last drawn in.
  CEnvObject* root = skinNode;
  while (root->ParentNode != nullptr) root = root->ParentNode;
  const std::vector<CMatrix> rest = TemplateRestModelMatrices(root);
  SkinBindBones(root, skinNode);
  // This render fills the current buffer, which BuildTangentSpace then reads, so the two calls
  // cannot be swapped.
  SkinRenderNode(skinNode, rest.data(), static_cast<int>(rest.size()), nullptr, 0);
  return skin->BuildTangentSpace(bumpTexture) == 1;
}

bool SkinApplyReflection(CEnvObject* skinNode, CTexture* texture, float strength, const char* name) {
  CSkin* skin = SkinOfNode(skinNode);
  if (skin == nullptr || texture == nullptr || !TextureNameMatches(skin->Data.Texture, name)) return false;
  skin->SetEnvironmentMap(1, texture, strength);
  return true;
}
