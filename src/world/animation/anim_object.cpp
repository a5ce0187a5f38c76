/*
 * Poses, advances and draws instances whose template is a list of moving nodes. Update steps two
 * animation channels and fires the events of channel 0, or lets a joint spinner turn joints
 * instead, and each change marks the pose stale. EvaluatePose then turns keys, joint overrides and
 * parent matrices into a model and a world matrix per node, which the joint and connector queries
 * and the draw passes read. Most of those queries return what the last evaluation left, so the
 * caller evaluates first. The skin hooks and the joint map are shared by all objects.
 */
#include "world/animation/anim_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>

#include "foundation/files/buffered_file.h"
#include "foundation/text/hash.h"
#include "render/device/render.h"
#include "foundation/time/timer.h"
#include "render/colour/colour.h"
#include "scene/skin/skin.h"
#include "scene/skin/skin_chunk.h"
#include "scene/skin/skin_marks.h"
#include "scene/skin/skin_pose.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/environment/env_object.h"
#include "world/world_services.h"

AnimObjectGlobals g_AnimObjectGlobals;
// One map serves every object. It stores positions among the bone nodes instead of node indexes,
// so it fits any template that lists its bones in the same order as the one it was built from.
AnimJointMapTable AnimJointMap;

// Indexed by node index. A 1 lets the node follow channel 1 while that channel has a set; nodes
// marked 0, and indexes past the table, stay with channel 0.
const std::int32_t UpperBodyNodeTable[kUpperBodyTableSize] = {
    0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// The position in this list is the joint number, so the order has to match the JOINT_ constants.
const char* const kGruntJointNames[JOINT_COUNT] = {
    "BIP01",          "BIP01 L TOE0",     "BIP01 R TOE0",     "BIP01 L HAND", "BIP01 R HAND",
    "BIP01 L CALF",   "BIP01 R CALF",     "BIP01 L FOREARM",  "BIP01 R FOREARM", "BIP01 L THIGH",
    "BIP01 R THIGH",  "BIP01 L CLAVICLE", "BIP01 R CLAVICLE", "BIP01 PELVIS", "BIP01 SPINE",
    "BIP01 SPINE1",   "BIP01 SPINE2",     "BIP01 SPINE3",     "BIP01 NECK",   "BIP01 HEAD",
};

namespace {

// The skin module's posing, drawing and marking, used unless other hooks are set.
void SkinRender(CEnvObject* node, const CMatrix* models, int count, const CVector3* light, int shadow) {
  SkinRenderNode(node, models, count, light, shadow);
}
void SkinDraw(CEnvObject* node, CTexture* texture, SkinMarkList* marks) {
  // The skin hangs on the template node and not on the object, so the object's own marks are put
  // on it just before it draws.
  CSkin* skin = SkinOfNode(node);
  if (skin == nullptr) return;
  if (marks != nullptr) skin->ApplySkinMarks(*marks);
  skin->Draw(texture);
}
bool SkinMark(CEnvObject* node, SkinMarkList* marks, std::uint32_t argb, const CVector3* point, float radius) {
  // The arguments pick one of three ways: no point marks a random vertex and ignores the list, a
  // point with a list goes through AddSkinMark, and a point alone marks the skin around it. The
  // result says that the node has a skin, not that a vertex was reached.
  CSkin* skin = SkinOfNode(node);
  if (skin == nullptr) return false;
  CColour colour;
  colour.FromARGB(argb);
  if (point == nullptr)
    skin->MarkRandomVertex(colour, radius);
  else if (marks != nullptr)
    skin->AddSkinMark(colour, *point, radius, marks);
  else
    skin->MarkAroundPoint(colour, *point, radius);
  return true;
}
CTexture* SkinTextureOf(CEnvObject* node) {
  CSkin* skin = SkinOfNode(node);
  return skin != nullptr ? skin->Data.Texture : nullptr;
}
void SkinClearTexture(CEnvObject* node) {
  // Drops the pointer and frees nothing.
  if (CSkin* skin = SkinOfNode(node)) skin->Data.Texture = nullptr;
}

AnimSkinHooks DefaultSkinHooks() {
  AnimSkinHooks h;
  h.Render = &SkinRender;
  h.Draw = &SkinDraw;
  h.AddMark = &SkinMark;
  h.TextureOf = &SkinTextureOf;
  h.ClearTexture = &SkinClearTexture;
  return h;
}

// Entries may be null after SetAnimSkinHooks, so each caller tests the hook it needs before
// calling it.
AnimSkinHooks g_SkinHooks = DefaultSkinHooks();

// The scene's shadow services, as the world's table holds them.
const AnimShadowHooks& Shadows() { return GetWorldServices().Shadows; }

// Showing or attaching goes together with evaluating: a connector that EvaluatePose skips would
// keep an old matrix and whatever hangs on it would lag behind.
constexpr std::uint32_t kBitsShownEvaluated = ACF_EVALUATED | ACF_SHOWN;
constexpr std::uint32_t kBitsAttachedEvaluated = ACF_EVALUATED | ACF_ATTACHED;
// What ResetConnector takes away. ACF_LOCKED and ACF_BONE are left out, so they survive a reset.
constexpr std::uint32_t kBitsResettable = ACF_EVALUATED | ACF_SHOWN | ACF_ATTACHED;
constexpr const char* kRibcageNodeName = "BIP01 RIBCAGE CONNECTOR";

// Connectors are numbered by counting the connector nodes that pass this test in list order. Init,
// EvaluatePose and the draw passes must count alike, or a node would be paired with another
// connector's flags.
bool IsRigidOrBone(const CEnvObject* node) {
  return node->MeshKind == MESHKIND_PLAIN || node->MeshKind == MESHKIND_PLAIN_ALT;
}

// Whether some skinned node of the template other than this one lists the
// node's name among its bones.
bool IsBoneOfSkin(const CEnvObject* root, const CEnvObject* node) {
  for (const CEnvObject* n = root; n != nullptr; n = n->NextNode) {
    if (n == node || n->MeshKind != MESHKIND_SKINNED) continue;
    for (const EnvNamedValue& bone : n->NamedValues)
      if (bone.Hash == node->NameHash) return true;
  }
  return false;
}

bool HasChildNode(const CEnvObject* root, const CEnvObject* node) {
  // Children are found through their ParentNode links, so the whole list is searched.
  for (const CEnvObject* n = root; n != nullptr; n = n->NextNode)
    if (n != node && n->ParentNode == node) return true;
  return false;
}

// The product's type flags are those of its factors together.
void Multiply(CMatrix* out, const CMatrix& a, const CMatrix& b) {
  // The product is built in a local because the output may also be a factor, as when EvaluatePose
  // multiplies an override into model.
  CMatrix r;
  MatrixMultiply(&r, a, b);
  r.TypeFlags = a.TypeFlags | b.TypeFlags;
  *out = r;
}

// The inverse of a node's world matrix.  A matrix without a projective
// column (every world matrix a pose makes) is inverted as a 3x3 part and a
// translation, a third of the work of the general inverse; any other goes
// through it.  A singular matrix inverts to the identity.
void InvertWorld(const CMatrix& a, CMatrix* out) {
  const auto& m = a.m;
  if (m[0][3] != 0.0f || m[1][3] != 0.0f || m[2][3] != 0.0f || m[3][3] != 1.0f) {
    if (!a.Invert(out, nullptr)) out->SetIdentity();
    return;
  }
  // The cofactors are worked out in double, since differences of float products lose digits when
  // the matrix is nearly singular.
  const double c00 = double(m[1][1]) * m[2][2] - double(m[1][2]) * m[2][1];
  const double c01 = double(m[1][2]) * m[2][0] - double(m[1][0]) * m[2][2];
  const double c02 = double(m[1][0]) * m[2][1] - double(m[1][1]) * m[2][0];
  const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  if (det == 0.0 || !std::isfinite(det)) {
    out->SetIdentity();
    return;
  }
  // For a uniform scale of 2 the determinant is 8, k is 0.125 and c00 is 4, so r[0][0] is 0.5; a
  // translation of 10 along x then becomes -5.
  const double k = 1.0 / det;
  double r[3][3];
  r[0][0] = c00 * k;
  r[1][0] = c01 * k;
  r[2][0] = c02 * k;
  r[0][1] = (double(m[0][2]) * m[2][1] - double(m[0][1]) * m[2][2]) * k;
  r[1][1] = (double(m[0][0]) * m[2][2] - double(m[0][2]) * m[2][0]) * k;
  r[2][1] = (double(m[0][1]) * m[2][0] - double(m[0][0]) * m[2][1]) * k;
  r[0][2] = (double(m[0][1]) * m[1][2] - double(m[0][2]) * m[1][1]) * k;
  r[1][2] = (double(m[0][2]) * m[1][0] - double(m[0][0]) * m[1][2]) * k;
  r[2][2] = (double(m[0][0]) * m[1][1] - double(m[0][1]) * m[1][0]) * k;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out->m[i][j] = static_cast<float>(r[i][j]);
    out->m[i][3] = 0.0f;
  }
  // Row vectors: p = q x A + t, so q = (p - t) x A^-1.
  for (int j = 0; j < 3; ++j)
    out->m[3][j] = static_cast<float>(-(m[3][0] * r[0][j] + m[3][1] * r[1][j] + m[3][2] * r[2][j]));
  out->m[3][3] = 1.0f;
  out->TypeFlags = a.TypeFlags | MATF_GENERAL;
}

// The game clock's frame time (seconds, scaled), unless a source is set.
// The whole frame of a frame number; 0 for one that is not a finite number
// of sensible size (a frame set from outside).
std::int64_t WholeFrame(float frame) {
  // Casting NaN or a value too large for the integer is undefined, hence the test before the cast.
  // The cast drops the fraction towards zero, 2.9 to 2 and -0.5 to 0; callers wrap the result into
  // their key range.
  if (!std::isfinite(frame) || std::fabs(frame) > 1e9f) return 0;
  return static_cast<std::int64_t>(frame);
}

float FrameTime() {
  // The source set from outside goes first. With neither source nor clock the time is 0 and
  // animations stand still.
  if (g_AnimObjectGlobals.FrameTime != nullptr) return g_AnimObjectGlobals.FrameTime();
  return g_GameClock != nullptr ? g_GameClock->GetFrameTime() : 0.0f;
}

}  // namespace

void SetAnimSkinHooks(const AnimSkinHooks& hooks) { g_SkinHooks = hooks; }
void ResetAnimSkinHooks() { g_SkinHooks = DefaultSkinHooks(); }

// --- Joint spinner -----------------------------------------------------------------

void CJointSpinner::Reset() {
  // Also clears the joint names and active marks, so SetJoint has to follow before a slot turns
  // again. The identity matrix keeps a newly activated slot from turning its joint until Update
  // has built the angles.
  for (int i = 0; i < kJointOverrideCount; ++i) {
    Rates[i] = Angles[i] = CVector3{};
    Overrides[i] = JointOverride{};
    Overrides[i].Matrix.SetIdentity();
  }
}

void CJointSpinner::SetRate(int slot, const CVector3& degreesPerSecond) {
  // A rate alone turns nothing: Update passes over a slot until SetJoint has made it active.
  if (slot >= 0 && slot < kJointOverrideCount) Rates[slot] = degreesPerSecond;
}

void CJointSpinner::SetJoint(int slot, std::uint32_t nameHash) {
  if (slot < 0 || slot >= kJointOverrideCount) return;
  Overrides[slot].JointHash = nameHash;
  Overrides[slot].Active = 1;
}

void CJointSpinner::SetAngles(int slot, const CVector3& degrees) {
  // Replaces the angle the slot has reached; the matrix follows at the next Update.
  if (slot >= 0 && slot < kJointOverrideCount) Angles[slot] = degrees;
}

void CJointSpinner::Update(CAnimObject* object, float dt) {
  // The object borrows this array and does not copy it, so the spinner has to live as long as the
  // object points at it.
  object->JointOverrides = Overrides;
  bool any = false;
  for (int i = 0; i < kJointOverrideCount; ++i) {
    if (!Overrides[i].Active) continue;
    Angles[i].x += dt * Rates[i].x;
    Angles[i].y += dt * Rates[i].y;
    Angles[i].z += dt * Rates[i].z;
    // The matrix is rebuilt from the summed angles each time instead of being turned a little
    // further, so rounding does not skew it. At 90 degrees per second a step of 0.5 s adds 45
    // degrees.
    CMatrix& m = Overrides[i].Matrix;
    m.SetIdentity();
    m.RotateX(Angles[i].x);
    m.RotateY(Angles[i].y);
    m.RotateZ(Angles[i].z);
    any = true;
  }
  if (any) object->InvalidatePose();
}

// --- Life --------------------------------------------------------------------------------

CAnimObject::CAnimObject() {
  Flags |= INSTF_ANIMATED;
  for (AnimChannel& c : Channels) c = AnimChannel{};
}

CAnimObject::~CAnimObject() {
  // The slot goes to the free list for a later object; the mark list belongs to this object and
  // goes with it.
  ReleasePoseSlot(PoseSlot);
  if (SkinMarks != nullptr) delete SkinMarks;
}

// --- Whether a pose call would change anything ----------------------------------------------

namespace {
// Slots of destroyed objects, reused last in, first out. TakePoseSlot creates it together with the
// flags, so one exists exactly when the other does.
std::vector<std::uint32_t>* g_FreePoseSlots = nullptr;
}  // namespace

std::uint32_t CAnimObject::TakePoseSlot() {
  // Each object holds an index into the shared flags and not a pointer, because the vector may
  // move its storage as it grows. A flag of 1 means that EvaluatePose may have work to do, and a
  // new owner starts with 1.
  if (g_PoseCallFlags == nullptr) {
    g_PoseCallFlags = new std::vector<std::uint8_t>;
    g_FreePoseSlots = new std::vector<std::uint32_t>;
  }
  if (!g_FreePoseSlots->empty()) {
    const std::uint32_t slot = g_FreePoseSlots->back();
    g_FreePoseSlots->pop_back();
    (*g_PoseCallFlags)[slot] = 1;
    return slot;
  }
  g_PoseCallFlags->push_back(1);
  return static_cast<std::uint32_t>(g_PoseCallFlags->size() - 1);
}

// The slot must come from TakePoseSlot and be released once; releasing it twice would give two
// later objects the same flag.
void CAnimObject::ReleasePoseSlot(std::uint32_t slot) {
  (*g_PoseCallFlags)[slot] = 1;
  g_FreePoseSlots->push_back(slot);
}


void CAnimObject::SetPoseCallFlag(bool mayChange) { (*g_PoseCallFlags)[PoseSlot] = mayChange ? 1 : 0; }

// Both marks have to change together: PoseValid makes EvaluatePose do the full walk, and the flag
// says that calling it is worthwhile.
void CAnimObject::MarkPoseStale() {
  PoseValid = 0;
  (*g_PoseCallFlags)[PoseSlot] = 1;
}

int CAnimObject::Init(CRender* render, const EnvInstanceModules& modules, std::uint32_t flags, int kindCode,
                      CEnvObject* object, const CVector3* scale, const CVector3& rotation, const CVector3& position,
                      std::uint32_t nameHash, AnimSet* initial) {
  Construct(render, modules, flags | INSTF_ANIMATED);
  Setup(kindCode, object, scale, rotation, position, nameHash);
  for (AnimChannel& c : Channels) c = AnimChannel{};
  // With a null set the nodes stand at their rest matrices until StartAnim gives the channel one.
  Channels[0].Set = initial;
  DrawFlags = ANIMDRAW_RIGID;
  MarkPoseStale();

  NodeByIndex.clear();
  NodeCount = 0;
  for (CEnvObject* n = object; n != nullptr; n = n->NextNode) ++NodeCount;
  // Sized by the number of nodes, so a node whose index lies outside that range gets no entry here
  // and is skipped by EvaluatePose.
  NodeByIndex.assign(static_cast<std::size_t>(NodeCount), nullptr);
  for (CEnvObject* n = object; n != nullptr; n = n->NextNode)
    if (n->NodeIndex >= 0 && n->NodeIndex < NodeCount) NodeByIndex[static_cast<std::size_t>(n->NodeIndex)] = n;
  CMatrix identity;
  identity.SetIdentity();
  const auto count = static_cast<std::size_t>(NodeCount);
  // Identity gives a defined matrix to connectors that EvaluatePose skips.
  ModelMatrices.assign(count, identity);
  WorldMatrices.assign(count, identity);
  InverseWorldMatrices.assign(count, identity);
  // Marked valid because the inverse of the identity is the identity already stored.
  InverseValid.assign(count, 1);
  SampledKeys.assign(count, Pose{});
  CurrentKeys.assign(count, Pose{});
  // No node has a key yet, so a first animation started with a blend takes its own key at once
  // instead of mixing with an empty pose.
  SampledValid.assign(count, 0);
  CurrentValid.assign(count, 0);

  // Connectors and skin bones.
  Connectors.clear();
  BoneCount = 0;
  for (CEnvObject* n = object; n != nullptr; n = n->NextNode) {
    if (!IsRigidOrBone(n)) continue;
    const bool bone = IsBoneOfSkin(object, n);
    if (n->Flags & EOF_CONNECTOR) {
      AnimConnector c;
      c.Node = n;
      c.NodeIndex = n->NodeIndex;
      // A connector with children must be evaluated because their matrices multiply by its own,
      // and a bone because the skin needs it; the lock keeps ResetConnector from switching them
      // off. A loose end starts unevaluated until something is shown, attached or asked for there.
      c.Flags = HasChildNode(object, n) ? (ACF_EVALUATED | ACF_LOCKED) : bone ? (ACF_BONE | ACF_LOCKED) : 0u;
      Connectors.push_back(c);
    }
    if (bone) {
      // A node that a skin lists as a bone proves that the template has a skin, which turns the
      // skinned pass on.
      DrawFlags |= ANIMDRAW_SKINNED;
      ++BoneCount;
    }
  }
  ConnectorCount = static_cast<std::int32_t>(Connectors.size());
  return 1;
}

bool CAnimObject::SetPosition(const CVector3& position, bool moveChildren) {
  const bool changed = CEnvInstance::SetPosition(position, moveChildren);
  // The world matrices contain the object's placement, so a real move makes them stale, while
  // setting the same position again costs no new pose.
  if (changed) MarkPoseStale();
  return changed;
}

bool CAnimObject::SetRotation(const CVector3& degrees, bool moveChildren) {
  const bool changed = CEnvInstance::SetRotation(degrees, moveChildren);
  if (changed) MarkPoseStale();
  return changed;
}

void CAnimObject::SetRotationDirect(const CVector3& degrees) {
  // The base call reports no change here, so the pose counts as stale each time.
  CEnvInstance::SetRotationDirect(degrees);
  MarkPoseStale();
}

// --- Channels ------------------------------------------------------------------------------

void CAnimObject::SnapshotCurrentPose() {
  // During a blend EvaluatePose writes the mixed pose to CurrentKeys alone and leaves the source
  // in SampledKeys. Copying it over makes the next blend start from the pose now shown instead of
  // jumping back to the old source. A node without a current key keeps its sampled one.
  for (int i = 0; i < NodeCount; ++i) {
    const auto n = static_cast<std::size_t>(i);
    if (!CurrentValid[n]) continue;
    SampledKeys[n] = CurrentKeys[n];
    SampledValid[n] = 1;
  }
}

void CAnimObject::ClearKeyValidity() {
  // Without valid sampled keys a node cannot mix with the animation it has just left.
  std::fill(SampledValid.begin(), SampledValid.end(), 0);
  std::fill(CurrentValid.begin(), CurrentValid.end(), 0);
}

int CAnimObject::StartAnim(int channel, AnimSet* set, std::int32_t repeat, int mode, float speed) {
  // A set starts the channel and a null set stops it. Mode 1 blends from the present pose and mode
  // 0 cuts; speed is the blend weight gained per second, so 4 makes a blend of a quarter second.
  AnimChannel& ch = Channels[Clamp(channel)];
  if (set != nullptr) {
    ch.Ended = 0;
    // Tracks are matched to nodes by index, so a set made for another node count is refused and
    // the running animation goes on.
    if (set->TrackCount != NodeCount) return 0;
    // Outside a blend the shown keys already lie in SampledKeys, so the copy is needed only when
    // one blend interrupts another.
    if (ch.Blending && NodeCount >= 1) SnapshotCurrentPose();
    ch.Set = set;
    ch.BlendSpeed = speed;
    ch.StartFrame = 0.0f;
    ch.RepeatCount = repeat;
    // While Blending is set this field holds the blend weight from 0 to 1 and not a frame, so it
    // starts at 0 either way.
    ch.CurrentFrame = 0.0f;
    ch.Blending = mode;
    ch.BlendOut = 0;
    ch.Active = 1;
    // -1 means that no event is waiting.
    ch.NextEvent = set->Events.empty() ? -1 : 0;
    ch.PreviousEventTime = 0.0f;
    if (mode == 0) ClearKeyValidity();
    MarkPoseStale();
    return 1;
  }
  // Stop.  Blending out needs a channel that runs; an idle one stops at once.
  if (mode == 1 && ch.Active) {
    // CurrentFrame becomes the weight of the blend-out. The channel stays active with a null set,
    // which is how AdvanceChannel knows that it has to stop when the weight reaches 1.
    ch.StartFrame = 0.0f;
    ch.CurrentFrame = 0.0f;
    if (ch.Blending) SnapshotCurrentPose();
    ch.Blending = 1;
    ch.BlendOut = 1;
  } else {
    ch.Active = 0;
    ch.Blending = 0;
    ch.BlendOut = 0;
    ClearKeyValidity();
  }
  ch.Set = nullptr;
  ch.RepeatCount = repeat;
  ch.BlendSpeed = speed;
  ch.NextEvent = -1;
  MarkPoseStale();
  return 1;
}

int CAnimObject::StartAnimAtFrame(int channel, AnimSet* set, std::int32_t repeat, float offset, int mode,
                                  float speed) {
  // Read before StartAnim, which sets the frame to 0.
  const float current = Channels[Clamp(channel)].CurrentFrame;
  if (!StartAnim(channel, set, repeat, mode, speed)) return 0;
  if (set != nullptr) {
    // The offset counts from the frame the channel was at: at 12.6 with an offset of 2 this gives
    // 14, which a set of 10 keys limits to 9. A blend heads for this key and AdvanceChannel
    // continues from it.
    float start = std::floor(offset + current);
    const auto last = static_cast<float>(set->KeyCount - 1);
    // The upper limit comes first: for a set without keys last is -1, and the second test brings
    // the start back to 0.
    if (start > last) start = last;
    if (start < 0.0f) start = 0.0f;
    Channels[Clamp(channel)].StartFrame = start;
  }
  return 1;
}

void CAnimObject::SetChannelFrame(int channel, float frame) {
  // The frame is not limited here; the readers of it wrap the whole frame into their key range.
  Channels[Clamp(channel)].CurrentFrame = frame;
  MarkPoseStale();
}

float CAnimObject::GetChannelFrameRate(int channel) const {
  const AnimSet* s = Channels[Clamp(channel)].Set;
  return s != nullptr ? s->FrameRate : 0.0f;
}

std::int32_t CAnimObject::GetChannelKeyCount(int channel) const {
  const AnimSet* s = Channels[Clamp(channel)].Set;
  return s != nullptr ? s->KeyCount : 0;
}

int CAnimObject::GetChannelKeyCount(int channel, std::int32_t* out) const {
  // The result tells a channel without a set from a set without keys, which both write 0.
  const AnimSet* s = Channels[Clamp(channel)].Set;
  *out = s != nullptr ? s->KeyCount : 0;
  return s != nullptr ? 1 : 0;
}

int CAnimObject::AdvanceChannel(int channel, float dt) {
  AnimChannel& ch = Channels[Clamp(channel)];
  // Stays 0 for a step that blends, is frozen or does not run, so it holds just the frames really
  // played.
  ch.FrameDelta = 0.0f;
  if (!ch.Active) return 0;
  const float before = ch.CurrentFrame;

  if (ch.Blending) {
    // The weight grows here: at a speed of 5 and steps of 0.1 s it goes 0, 0.5, 1. On reaching 1
    // the field turns back into a frame, the start frame, and the excess is dropped.
    ch.CurrentFrame += dt * ch.BlendSpeed;
    if (ch.CurrentFrame >= 1.0f) {
      ch.CurrentFrame = ch.StartFrame;
      ch.Blending = 0;
      ch.BlendOut = 0;
      // A blend-out has no set to go on with, so the channel ends here.
      if (ch.Set == nullptr) {
        ch.Active = 0;
        MarkPoseStale();
        return 0;
      }
    }
  } else if (ch.RepeatCount != kAnimRepeatFreeze) {
    // Fewer than two keys leave nothing to play. A looping channel stays active and reports the
    // end at each step; a counted one stops.
    if (ch.Set == nullptr || ch.Set->KeyCount < 2) {
      ch.CurrentFrame = 0.0f;
      MarkPoseStale();
      if (ch.RepeatCount == kAnimRepeatLoop) {
        ch.Ended = 1;
        return 1;
      }
      ch.Active = 0;
      return 0;
    }
    // Seconds times keys per second times the channel's rate: 0.1 s at 30 with a rate of 0.5 moves
    // 1.5 frames.
    const float delta = dt * ch.Set->FrameRate * ch.Rate;
    ch.FrameDelta = delta;
    ch.CurrentFrame += delta;
  }

  // The end: looping sets wrap, counted ones count their plays.  A play is
  // counted once, when the frame arrives at the last key, however many
  // steps it then takes between the last key and the wrap.
  if (ch.RepeatCount != kAnimRepeatFreeze && !ch.Blending && ch.Set != nullptr) {
    // With 10 keys the last key is frame 9. A count of 0 falls to -1 on arrival there and the
    // channel stops at 9; a count of 1 falls to 0, runs on and wraps, and stops at the second
    // arrival. A count of n thus gives n + 1 plays.
    const auto keys = static_cast<float>(ch.Set->KeyCount);
    if (ch.CurrentFrame >= keys - 1.0f) {
      if (ch.RepeatCount != kAnimRepeatLoop && before < keys - 1.0f) {
        --ch.RepeatCount;
        if (ch.RepeatCount < 0) {
          ch.CurrentFrame = keys - 1.0f;
          MarkPoseStale();
          ch.Active = 0;
          ch.RepeatCount = 0;
          return 0;
        }
      }
      if (ch.Set->KeyCount > 1) {
        // Set on reaching the last key, for looping sets too, and it stays set until StartAnim is
        // given another set.
        ch.Ended = 1;
        // Between the last key and the key count the pose runs from the last key back to the
        // first, so the wrap comes at 10 for 10 keys: 10.3 becomes 0.3.
        if (ch.CurrentFrame >= keys) ch.CurrentFrame = std::fmod(ch.CurrentFrame, keys);
      }
    }
  }
  // A frozen channel or a step of no time leaves the pose valid, and EvaluatePose stays cheap.
  if (ch.CurrentFrame != before) MarkPoseStale();
  return 1;
}

void CAnimObject::DispatchEvents() {
  AnimChannel& ch = Channels[0];
  AnimSet* set = ch.Set;
  if (!ch.Active || set == nullptr) return;
  const std::int32_t count = set->EventCount();
  // Event times are in seconds or in frames, as the set says: frame 15 at 30 frames per second
  // compares as 0.5.
  const float t = set->EventTimeUnit != 0 && set->FrameRate > 0.0f ? ch.CurrentFrame / set->FrameRate
                                                                    : ch.CurrentFrame;
  auto fire = [&](float until) {
    // The loop stops at the first event not yet reached, so the set's events have to be sorted by
    // time. NextEvent moves on after the callback, which therefore still sees its own event there.
    while (ch.NextEvent >= 0 && ch.NextEvent < count &&
           until >= set->Events[static_cast<std::size_t>(ch.NextEvent)].Time) {
      AnimEvent& e = set->Events[static_cast<std::size_t>(ch.NextEvent)];
      if (e.Callback != nullptr) e.Callback(&e, this);
      if (++ch.NextEvent >= count) ch.NextEvent = -1;
    }
  };
  // Going from 0.9 to 0.1 means the animation wrapped: an event at 0.95 still fires, then the
  // index returns to the first event and one at 0.05 fires in the same step.
  if (t < ch.PreviousEventTime && count > 0) {
    // Wrapped: the events the last cycle did not reach fire first, then the
    // new cycle starts from the first event.
    if (ch.NextEvent >= 0) fire(set->Events[static_cast<std::size_t>(count - 1)].Time);
    ch.NextEvent = 0;
  }
  fire(t);
  ch.PreviousEventTime = t;
}

void CAnimObject::Update() { Update(FrameTime()); }

void CAnimObject::Update(float dt) {
  // A spinner replaces the channels entirely: neither animation nor events advance while one is
  // set.
  if (Spinner != nullptr) {
    Spinner->Update(this, dt);
    return;
  }
  // Both channels move before the events fire, so a callback sees the frames of this step.
  AdvanceChannel(0, dt);
  AdvanceChannel(1, dt);
  DispatchEvents();
}

// --- Pose ------------------------------------------------------------------------------------

CMatrix CAnimObject::RestMatrix(const CEnvObject* node) const { return TemplateRestMatrix(Template, node); }

void CAnimObject::EvaluatePose() {
  // AdvanceRibcage moves the offset without making the pose stale, so a valid pose still needs the
  // ribcage written again. The offset goes onto a copy, so it cannot add up in the base matrix.
  if (PoseValid) {
    if (Ribcage != nullptr && Ribcage->NodeIndex >= 0 && Ribcage->NodeIndex < NodeCount) {
      CMatrix m = Ribcage->Matrix;
      m.m[3][0] += Ribcage->Offset.x;
      m.m[3][1] += Ribcage->Offset.y;
      m.m[3][2] += Ribcage->Offset.z;
      ModelMatrices[static_cast<std::size_t>(Ribcage->NodeIndex)] = m;
    }
    // A second call would write the same matrix again.
    SetPoseCallFlag(false);
    return;
  }
  const AnimChannel& upper = Channels[1];
  int connector = 0;
  // The list has to name parents before their children, since a child multiplies by the model
  // matrix its parent got earlier in this same walk.
  for (CEnvObject* node = Template; node != nullptr; node = node->NextNode) {
    if ((node->Flags & EOF_CONNECTOR) && IsRigidOrBone(node)) {
      const AnimConnector* c = connector < ConnectorCount ? &Connectors[static_cast<std::size_t>(connector)] : nullptr;
      ++connector;
      // A connector nobody uses is passed over and keeps its previous matrices.
      if (c == nullptr || !(c->Flags & (ACF_EVALUATED | ACF_BONE))) continue;
    }
    const int i = node->NodeIndex;
    if (i < 0 || i >= NodeCount) continue;
    const auto n = static_cast<std::size_t>(i);
    ++g_AnimStatistics.NodesEvaluated;

    // Channel, frame and weight.
    const bool upperNode = i < kUpperBodyTableSize && UpperBodyNodeTable[i] == 1;
    const AnimChannel& ch = upperNode && upper.Set != nullptr ? upper : Channels[0];
    // In a blend the key to reach is the start frame, and the weight towards it lies in
    // CurrentFrame.
    float frame = ch.Blending ? ch.StartFrame : ch.CurrentFrame;
    float t = ch.CurrentFrame;
    bool blending = ch.Blending != 0;
    // When channel 1 fades out its set is already null, so ch is channel 0 here. The weight comes
    // from channel 1 and the key from channel 0: at weight 0.25 with channel 0 at frame 7.4, the
    // node stands a quarter of the way to key 7.
    if (upperNode && upper.BlendOut == 1) {
      blending = true;
      t = upper.CurrentFrame;
      frame = ch.CurrentFrame;
    }

    CMatrix local;
    const AnimTrack* track = ch.Set != nullptr ? ch.Set->GetTrack(i) : nullptr;
    if (track != nullptr && track->KeyCount() > 0) {
      const std::int32_t keys = track->KeyCount();
      const std::int64_t whole = WholeFrame(frame);
      // The second step brings negative remainders back into range: frame -1 of 10 keys gives key
      // 9.
      std::int32_t k = static_cast<std::int32_t>(((whole % keys) + keys) % keys);
      // The fraction is the way to the next key, 0.25 at frame 7.25; in a blend t is below 1 and
      // so is the weight itself.
      float w = std::isfinite(t) ? t - std::trunc(t) : 0.0f;
      const std::vector<Pose>& key = track->Keys;
      if (blending && SampledValid[n]) {
        // The result goes to CurrentKeys alone, so the blend's source stays fixed while the weight
        // grows.
        InterpolatePose(SampledKeys[n], key[static_cast<std::size_t>(k)], w, &local, &CurrentKeys[n]);
        CurrentValid[n] = 1;
      } else if (w == 0.0f || keys == 1) {
        // Exactly on a key no interpolation is needed. Both key lists get the pose, so a blend
        // started next has its source ready.
        SampledKeys[n] = CurrentKeys[n] = key[static_cast<std::size_t>(k)];
        SampledValid[n] = CurrentValid[n] = 1;
        PoseToMatrix(key[static_cast<std::size_t>(k)], &local);
      } else {
        // The key after the last one is the first, which makes a looping set run smoothly across
        // its end.
        std::int32_t next = (k + 1) % keys;
        if (ch.RepeatCount == 0 && next == 0) {
          // A play-once animation holds its last key.
          k = next = keys - 1;
          w = 0.0f;
        }
        InterpolatePose(key[static_cast<std::size_t>(k)], key[static_cast<std::size_t>(next)], w, &local,
                        &SampledKeys[n]);
        CurrentKeys[n] = SampledKeys[n];
        SampledValid[n] = CurrentValid[n] = 1;
      }
    } else {
      // A node without keys stands as the template places it and ignores a blend.
      local = RestMatrix(node);
    }

    // Row vectors: the node's own matrix comes first and the parent's after it.
    CMatrix model = local;
    if (node->ParentNode != nullptr && node->ParentNode->NodeIndex >= 0 && node->ParentNode->NodeIndex < NodeCount)
      Multiply(&model, local, ModelMatrices[static_cast<std::size_t>(node->ParentNode->NodeIndex)]);
    if (JointOverrides != nullptr) {
      // The override goes in front of the node's matrix, so it turns the joint about its own
      // origin and axes, and the children follow because they multiply by the result. Several
      // slots naming one joint all apply.
      for (int o = 0; o < kJointOverrideCount; ++o) {
        const JointOverride& jo = JointOverrides[o];
        if (jo.Active && jo.JointHash == node->NameHash) Multiply(&model, jo.Matrix, model);
      }
    }
    ModelMatrices[n] = model;
    if (Ribcage != nullptr && Ribcage->NodeIndex == i) {
      // Keeps the matrix before any offset as the base; the offset starts at zero again until
      // AdvanceRibcage sets it.
      Ribcage->Matrix = model;
      Ribcage->Offset = CVector3{};
    }
    Multiply(&WorldMatrices[n], model, WorldMatrix);
    // Inverses are made on demand, as few nodes need one.
    InverseValid[n] = 0;
  }
  PoseValid = 1;
  // The next call puts the ribcage's matrix and offset on its node, which
  // need not be what the evaluation left there.
  SetPoseCallFlag(Ribcage != nullptr && Ribcage->NodeIndex >= 0 && Ribcage->NodeIndex < NodeCount);
}

const CMatrix* CAnimObject::GetNodeWorldMatrix(int node) const {
  // Points into the object's own array and does not evaluate: the matrix is that of the last
  // EvaluatePose.
  return node >= 0 && node < NodeCount ? &WorldMatrices[static_cast<std::size_t>(node)] : nullptr;
}

const CMatrix* CAnimObject::GetNodeModelMatrix(int node) const {
  return node >= 0 && node < NodeCount ? &ModelMatrices[static_cast<std::size_t>(node)] : nullptr;
}

const CMatrix* CAnimObject::GetNodeInverseWorldMatrix(int node) const {
  if (node < 0 || node >= NodeCount) return nullptr;
  const auto n = static_cast<std::size_t>(node);
  // Computed at the first request after an evaluation and kept until the next one.
  if (!InverseValid[n]) {
    InvertWorld(WorldMatrices[n], &InverseWorldMatrices[n]);
    InverseValid[n] = 1;
  }
  return &InverseWorldMatrices[n];
}

const CMatrix* CAnimObject::GetConnectorTransform(int connector) const {
  // Does not evaluate, so a connector that is switched off gives an old matrix;
  // GetConnectorWorldMatrix brings such a one up to date.
  const AnimConnector* c = GetConnector(connector);
  return c != nullptr ? GetNodeWorldMatrix(c->NodeIndex) : nullptr;
}

// --- Frame bounds and root ----------------------------------------------------------------------

const EnvBounds* CAnimObject::GetFrameTransform() const {
  // Returns a box, not a matrix: the one channel 0's set stores for the present whole frame, else
  // the template's. The pointer is null without a template and otherwise points into shared data.
  const AnimSet* set = Channels[0].Set;
  if (set != nullptr && set->BoundsCount() > 0) {
    const std::int64_t frame = WholeFrame(Channels[0].CurrentFrame);
    const std::int64_t count = set->BoundsCount();
    return &set->Bounds[static_cast<std::size_t>(((frame % count) + count) % count)].Box;
  }
  return Template != nullptr ? &Template->GetBounds() : nullptr;
}

void CAnimObject::GetRootDisplacement(CVector3* out, int relative) const {
  *out = CVector3{};
  const AnimSet* set = Channels[0].Set;
  const AnimTrack* track = set != nullptr ? set->GetTrack(0) : nullptr;
  if (track == nullptr || track->KeyCount() == 0) return;
  const std::int64_t keys = track->KeyCount();
  const std::int64_t frame = WholeFrame(Channels[0].CurrentFrame);
  // Takes the whole frame's key without interpolating, so the displacement moves in steps from key
  // to key.
  const Pose& key = track->Keys[static_cast<std::size_t>(((frame % keys) + keys) % keys)];
  *out = key.translation;
  // Relative to the first key: 12 at the present key and 2 at key 0 give 10.
  if (relative) {
    out->x -= track->Keys[0].translation.x;
    out->y -= track->Keys[0].translation.y;
    out->z -= track->Keys[0].translation.z;
  }
}

EnvBounds CAnimObject::GetShiftedFrameBounds() const {
  const EnvBounds* source = GetFrameTransform();
  if (source == nullptr) return EnvBounds{};
  CVector3 d;
  GetRootDisplacement(&d, 0);
  EnvBounds b;
  // The box is built anew from the moved corners, so whatever else it stores is derived from them
  // again.
  AnimMakeBounds(CVector3{source->Min.x + d.x, source->Min.y + d.y, source->Min.z + d.z},
                 CVector3{source->Max.x + d.x, source->Max.y + d.y, source->Max.z + d.z}, &b);
  return b;
}

// --- Joints -----------------------------------------------------------------------------------------

void CAnimObject::BuildJointMap(const CEnvObject* object) {
  for (int j = 0; j < JOINT_COUNT; ++j) {
    const std::uint32_t hash = HashString(kGruntJointNames[j]);
    AnimJointMap.Ordinals[j] = -1;
    // Counts bone nodes only, as GetJointNode does when it turns the number back into a node. A
    // joint the template lacks keeps -1.
    int ordinal = 0;
    for (const CEnvObject* n = object; n != nullptr; n = n->NextNode) {
      if (n->MeshKind != MESHKIND_PLAIN_ALT) continue;
      if (n->NameHash == hash) {
        AnimJointMap.Ordinals[j] = ordinal;
        break;
      }
      ++ordinal;
    }
  }
  AnimJointMap.Built = true;
}

// The ordinals stay but are not read while Built is false; the next animated object the loader
// makes builds them again.
void CAnimObject::ClearJointMap() { AnimJointMap.Built = false; }

CEnvObject* CAnimObject::GetJointNode(int joint) const {
  if (joint < 0 || joint >= JOINT_COUNT || !AnimJointMap.Built) return nullptr;
  const std::int32_t ordinal = AnimJointMap.Ordinals[joint];
  if (ordinal < 0) return nullptr;
  // Finds the joint by its place among the bones and does not compare the name again.
  int k = 0;
  for (CEnvObject* n = Template; n != nullptr; n = n->NextNode) {
    if (n->MeshKind != MESHKIND_PLAIN_ALT) continue;
    if (k++ == ordinal) return n;
  }
  return nullptr;
}

const CMatrix* CAnimObject::GetJointMatrix(int joint) const {
  const CEnvObject* node = GetJointNode(joint);
  return node != nullptr ? GetNodeWorldMatrix(node->NodeIndex) : nullptr;
}

bool CAnimObject::GetJointPosition(int joint, CVector3* out) const {
  const CMatrix* m = GetJointMatrix(joint);
  if (m == nullptr) return false;
  *out = CVector3{m->m[3][0], m->m[3][1], m->m[3][2]};
  return true;
}

bool CAnimObject::TransformJointPoint(int joint, CVector3* out) const {
  const CEnvObject* node = GetJointNode(joint);
  const CMatrix* m = node != nullptr ? GetNodeWorldMatrix(node->NodeIndex) : nullptr;
  if (m == nullptr) return false;
  // Gives the centre of the node's sphere in the world, where GetJointPosition gives the joint's
  // origin.
  m->TransformPoint(node->Sphere.Centre, out);
  return true;
}

// --- Connectors ---------------------------------------------------------------------------------------

const AnimConnector* CAnimObject::GetConnector(int i) const {
  return i >= 0 && i < ConnectorCount ? &Connectors[static_cast<std::size_t>(i)] : nullptr;
}

void CAnimObject::ShowConnector(int i, int show) {
  if (i < 0 || i >= ConnectorCount) return;
  AnimConnector& c = Connectors[static_cast<std::size_t>(i)];
  // Any value other than 1 hides the connector.
  if (show == 1)
    c.Flags |= kBitsShownEvaluated;
  else
    c.Flags &= ~kBitsShownEvaluated;
  MarkPoseStale();
}

void CAnimObject::AttachToConnector(int i, CEnvInstance* child) {
  // The child itself is not stored; the connector is just kept evaluated so that its matrix
  // follows the pose for whoever places the child.
  if (child != nullptr)
    ForceConnector(i);
  else
    ResetConnector(i);
}

void CAnimObject::AttachToConnector(int i, CEnvObject* object) {
  if (i < 0 || i >= ConnectorCount) return;
  AnimConnector& c = Connectors[static_cast<std::size_t>(i)];
  // The attached template is borrowed, and DrawRigidPass draws it in place of the connector's own
  // mesh.
  c.Attached = object;
  if (object != nullptr)
    c.Flags |= kBitsAttachedEvaluated;
  else
    c.Flags &= ~kBitsAttachedEvaluated;
  MarkPoseStale();
}

CEnvObject* CAnimObject::GetConnectorAttachment(int i) const {
  const AnimConnector* c = GetConnector(i);
  return c != nullptr ? c->Attached : nullptr;
}

int CAnimObject::FindConnector(std::uint32_t nameHash) const {
  for (int i = 0; i < ConnectorCount; ++i)
    if (Connectors[static_cast<std::size_t>(i)].Node->NameHash == nameHash) return i;
  return -1;
}

CEnvObject* CAnimObject::GetConnectorObject(int i) const {
  const AnimConnector* c = GetConnector(i);
  return c != nullptr ? c->Node : nullptr;
}

const CMatrix* CAnimObject::GetConnectorWorldMatrix(int i) {
  if (i < 0 || i >= ConnectorCount) return nullptr;
  AnimConnector& c = Connectors[static_cast<std::size_t>(i)];
  // A connector that is switched off is turned on for one full evaluation and then reset, so each
  // request costs a whole pose; ForceConnector avoids that for repeated use. One already evaluated
  // is returned as it stands, even when the pose is stale.
  if (!(c.Flags & ACF_EVALUATED)) {
    c.Flags |= ACF_EVALUATED;
    MarkPoseStale();
    EvaluatePose();
    ResetConnector(i);
  }
  return GetNodeWorldMatrix(c.NodeIndex);
}

bool CAnimObject::GetConnectorPosition(int i, CVector3* out) const {
  const CMatrix* m = GetConnectorTransform(i);
  if (m == nullptr) return false;
  *out = CVector3{m->m[3][0], m->m[3][1], m->m[3][2]};
  return true;
}

bool CAnimObject::GetConnectorWorldPosition(int i, CVector3* out) {
  const CMatrix* m = GetConnectorWorldMatrix(i);
  if (m == nullptr) return false;
  *out = CVector3{m->m[3][0], m->m[3][1], m->m[3][2]};
  return true;
}

void CAnimObject::ResetConnector(int i) {
  if (i < 0 || i >= ConnectorCount) return;
  AnimConnector& c = Connectors[static_cast<std::size_t>(i)];
  // Locked connectors stay as they are. For others the Attached pointer remains, but without
  // ACF_EVALUATED the draw passes ignore it. The last matrices stay readable, so the pose need not
  // become stale.
  if (!(c.Flags & ACF_LOCKED)) c.Flags &= ~kBitsResettable;
}

void CAnimObject::ForceConnector(int i) {
  if (i < 0 || i >= ConnectorCount) return;
  // Evaluated without being shown or attached: the combination ResetForcedConnectors looks for.
  Connectors[static_cast<std::size_t>(i)].Flags |= ACF_EVALUATED;
  MarkPoseStale();
}

void CAnimObject::LockConnector(int i, bool lock) {
  if (i < 0 || i >= ConnectorCount) return;
  AnimConnector& c = Connectors[static_cast<std::size_t>(i)];
  if (lock)
    c.Flags |= ACF_LOCKED;
  else
    c.Flags &= ~ACF_LOCKED;
}

void CAnimObject::DetachAll() {
  // The cast picks the overload for template objects; a bare nullptr would fit both.
  for (int i = 0; i < ConnectorCount; ++i) AttachToConnector(i, static_cast<CEnvObject*>(nullptr));
}

void CAnimObject::ResetForcedConnectors() {
  for (int i = 0; i < ConnectorCount; ++i) {
    const std::uint32_t f = Connectors[static_cast<std::size_t>(i)].Flags;
    if ((f & ACF_EVALUATED) && !(f & (ACF_SHOWN | ACF_ATTACHED))) ResetConnector(i);
  }
}

int CAnimObject::CountAttachedConnectors() const {
  int n = 0;
  for (const AnimConnector& c : Connectors) n += c.Attached != nullptr ? 1 : 0;
  return n;
}

// --- Skin texture and marks -------------------------------------------------------------------------

CTexture* CAnimObject::GetSkinTextureRecord() const {
  // Asks the first skinned node and no further one.
  for (CEnvObject* n = Template; n != nullptr; n = n->NextNode)
    if (n->MeshKind == MESHKIND_SKINNED) return g_SkinHooks.TextureOf != nullptr ? g_SkinHooks.TextureOf(n) : nullptr;
  return nullptr;
}

void CAnimObject::ClearSkinTextureRecords() {
  // The records belong to the template's skins, so other objects using the same template lose them
  // too.
  for (CEnvObject* n = Template; n != nullptr; n = n->NextNode)
    if (n->MeshKind == MESHKIND_SKINNED && g_SkinHooks.ClearTexture != nullptr) g_SkinHooks.ClearTexture(n);
}

void CAnimObject::CreateSkinMarks(std::int32_t capacity) {
  // Marks collected so far are lost with the old list.
  delete SkinMarks;
  SkinMarks = new SkinMarkList(capacity);
}

void CAnimObject::ClearSkinMarks() {
  if (SkinMarks == nullptr) return;
  // Keeps the list and its capacity and starts filling from the front again.
  SkinMarks->Count = 0;
  SkinMarks->Next = 0;
}

bool CAnimObject::AddSkinMark(std::uint32_t colour, const CVector3& point, float radius) {
  for (CEnvObject* n = Template; n != nullptr; n = n->NextNode)
    if (n->MeshKind == MESHKIND_SKINNED)
      return g_SkinHooks.AddMark != nullptr && g_SkinHooks.AddMark(n, SkinMarks, colour, &point, radius);
  return false;
}

bool CAnimObject::AddRandomSkinMark(std::uint32_t colour, float radius) {
  for (CEnvObject* n = Template; n != nullptr; n = n->NextNode)
    if (n->MeshKind == MESHKIND_SKINNED)
      return g_SkinHooks.AddMark != nullptr && g_SkinHooks.AddMark(n, SkinMarks, colour, nullptr, radius);
  return false;
}

// --- Spinner and ribcage ------------------------------------------------------------------------------

void CAnimObject::SetJointSpinner(CJointSpinner* spinner) {
  // The object takes ownership and the former spinner is deleted. JointOverrides pointed into that
  // spinner, so it is cleared with it; a new spinner sets it in its first Update.
  Spinner.reset(spinner);
  if (spinner == nullptr) JointOverrides = nullptr;
}

bool CAnimObject::CreateRibcageOscillator() {
  const std::uint32_t hash = HashString(kRibcageNodeName);
  for (CEnvObject* n = Template; n != nullptr; n = n->NextNode) {
    if (n->NameHash != hash) continue;
    Ribcage = std::make_unique<RibcageOscillator>();
    Ribcage->Node = n;
    Ribcage->NodeIndex = n->NodeIndex;
    // Starts from the last evaluated matrix, so the ribcage has a base even while the pose stays
    // valid.
    if (const CMatrix* m = GetNodeModelMatrix(n->NodeIndex)) Ribcage->Matrix = *m;
    // A valid pose may have been marked as needing no call; now the ribcage has to be written.
    SetPoseCallFlag(true);
    return true;
  }
  return false;
}

void CAnimObject::SetRibcageParams(float rate, float amplitude, float periodExtra) {
  // Settings made before CreateRibcageOscillator has found its node are dropped.
  if (Ribcage == nullptr) return;
  Ribcage->Rate = rate;
  Ribcage->Amplitude = amplitude;
  Ribcage->PeriodExtra = periodExtra;
}

void CAnimObject::SetRibcageCallback(RibcageCallback callback, void* argument) {
  if (Ribcage == nullptr) return;
  Ribcage->Callback = callback;
  Ribcage->CallbackArgument = argument;
}

void CAnimObject::AdvanceRibcage(float dt) {
  RibcageOscillator* r = Ribcage.get();
  if (r == nullptr) return;
  r->Phase += dt * r->Rate;
  // The phase is in degrees. The sine pushes outwards from 0 to 180 and the extra part of the
  // period is a rest: with 60 extra and an amplitude of 2, phase 90 gives 2, while phase 210 gives
  // -1, which is cut to 0.
  const float period = r->PeriodExtra + 180.0f;
  if (period > 0.0f && r->Phase >= period) r->Phase -= period;
  float value = std::sin(r->Phase / 360.0f * 2.0f * 3.14159265358979f) * r->Amplitude;
  if (value < 0.0f) value = 0.0f;
  CVector3 direction;
  CMatrix rotation = r->Matrix;
  // Set on a copy, so the stored base matrix keeps its own flags.
  rotation.TypeFlags |= MATF_ROTATION;
  rotation.RotateVector(CVector3{1.0f, 0.0f, 1.0f}, &direction);
  r->Offset = CVector3{direction.x * value, direction.y * value, direction.z * value};
  if (r->NodeIndex >= 0 && r->NodeIndex < NodeCount) {
    // Written straight into the model matrices, which the skin reads; the node's world matrix and
    // its children do not move.
    CMatrix& m = ModelMatrices[static_cast<std::size_t>(r->NodeIndex)];
    m = r->Matrix;
    m.m[3][0] += r->Offset.x;
    m.m[3][1] += r->Offset.y;
    m.m[3][2] += r->Offset.z;
  }
  if (r->Callback != nullptr) r->Callback(r->CallbackArgument, r->Phase);
}

// --- Draw ------------------------------------------------------------------------------------------------

void CAnimObject::DrawHierarchy() {
  EvaluatePose();
  CRender* render = g_EnvInstanceGlobals.Render;

  // Shadows: a strong enough light and a large enough projection.
  bool shadow = false;
  CVector3 lightVector{};
  // Each shadow service may be missing, and then no shadow is cast. The last call also fills in
  // the light direction, so it has to succeed before the direction is used.
  if ((Flags & INSTF_QUEUED_SHADOW) && Shadows().LightStrength != nullptr &&
      Shadows().LightStrength(this) > 0.1f && ProjectedSize > 0.05f && Shadows().LocalLightDirection != nullptr &&
      Shadows().LocalLightDirection(this, ShadowIndex, &lightVector)) {
    if (Shadows().SetLightPosition != nullptr) Shadows().SetLightPosition(lightVector);
    shadow = true;
  }

  if ((DrawFlags & ANIMDRAW_SKINNED) && g_AnimObjectGlobals.SkinnedDraw) {
    const bool wire = render != nullptr && (DrawFlags & ANIMDRAW_SKINNED_WIRE) && g_AnimObjectGlobals.Wireframe;
    if (wire) render->SetSolidFill(0);
    // Has to come after EvaluatePose, which resets the offset, and before the skin is posed from
    // the model matrices.
    AdvanceRibcage(FrameTime());
    for (CEnvObject* n = Template; n != nullptr; n = n->NextNode) {
      if (n->MeshKind != MESHKIND_SKINNED) continue;
      if (g_SkinHooks.Render != nullptr)
        g_SkinHooks.Render(n, ModelMatrices.data(), NodeCount, shadow ? &lightVector : nullptr, shadow ? 1 : 0);
      // The skin is posed in the object's own space, so the object's matrix places it and not a
      // node's.
      if (render != nullptr) render->SetWorldMatrix(WorldMatrix);
      if (shadow && g_AnimObjectGlobals.SkinShadows && Shadows().DrawSkinShadow != nullptr)
        Shadows().DrawSkinShadow(n);
      // A character copy's own texture stands in when the object sets none.
      CTexture* skinTexture = SkinTexture != nullptr ? SkinTexture : (Template != nullptr ? Template->VariantTexture : nullptr);
      // Renderer mode 1 still poses the skin and casts its shadow but draws no mesh.
      if (g_AnimObjectGlobals.RendererMode != 1 && g_SkinHooks.Draw != nullptr) g_SkinHooks.Draw(n, skinTexture, SkinMarks);
    }
    if (wire) render->SetSolidFill(1);
  }

  if ((DrawFlags & ANIMDRAW_RIGID) && g_AnimObjectGlobals.RendererMode != 1) {
    if (shadow) DrawRigidShadowPass(lightVector);
    const bool wire = render != nullptr && (DrawFlags & ANIMDRAW_RIGID_WIRE) && g_AnimObjectGlobals.Wireframe;
    if (wire) render->SetSolidFill(0);
    if (render != nullptr) render->SetLighting(TRUE);
    DrawRigidPass();
    if (wire) render->SetSolidFill(1);
  }

  if (DrawFlags & ANIMDRAW_BONE_MESHES) {
    const bool wire = render != nullptr && (DrawFlags & ANIMDRAW_BONE_MESHES_WIRE) && g_AnimObjectGlobals.Wireframe;
    if (wire) render->SetSolidFill(0);
    DrawBoneMeshPass();
    if (wire) render->SetSolidFill(1);
  }
}

void CAnimObject::DrawRigidPass() {
  CRender* render = g_EnvInstanceGlobals.Render;
  int connector = 0;
  for (CEnvObject* n = Template; n != nullptr; n = n->NextNode) {
    if (n->MeshKind != MESHKIND_PLAIN) {
      // Connectors of the other kind are not drawn here but still count, which keeps the numbers
      // in step with Init.
      if ((n->Flags & EOF_CONNECTOR) && IsRigidOrBone(n)) ++connector;
      continue;
    }
    const CMatrix* world = GetNodeWorldMatrix(n->NodeIndex);
    if (world == nullptr) continue;
    if (render != nullptr) render->SetWorldMatrix(*world);
    if (n->Flags & EOF_CONNECTOR) {
      const AnimConnector* c = GetConnector(connector++);
      // Needs ACF_EVALUATED because the connector's matrix would be out of date without it.
      if (c != nullptr && (c->Flags & ACF_EVALUATED) && c->Attached != nullptr)
        c->Attached->SubmitMesh(nullptr, 0, nullptr);
    } else if (!(n->Flags & EOF_SHADOW_CASTER)) {
      n->SubmitMesh(nullptr, OverrideTexture, nullptr);
    }
  }
}

void CAnimObject::DrawRigidShadowPass(const CVector3& lightVector) {
  // Stricter than the 0.05 in DrawHierarchy: between the two sizes a skin casts a shadow and rigid
  // parts do not.
  if (ProjectedSize < 0.1f) return;
  CRender* render = g_EnvInstanceGlobals.Render;
  if (render != nullptr) render->SetWorldMatrix(WorldMatrix);
  int connector = 0;
  for (CEnvObject* n = Template; n != nullptr; n = n->NextNode) {
    const bool isConnector = (n->Flags & EOF_CONNECTOR) && IsRigidOrBone(n);
    const AnimConnector* c = isConnector ? GetConnector(connector++) : nullptr;
    if (n->MeshKind != MESHKIND_PLAIN) continue;
    CEnvObject* caster = nullptr;
    // An attached object with a shadow template goes before the node's own role as a caster.
    if (c != nullptr && (c->Flags & ACF_EVALUATED) && c->Attached != nullptr && c->Attached->ShadowTemplate != nullptr)
      caster = c->Attached;
    else if (n->Flags & EOF_SHADOW_CASTER)
      caster = n;
    if (caster == nullptr) continue;
    const CMatrix* world = GetNodeWorldMatrix(n->NodeIndex);
    const CMatrix* inverse = GetNodeInverseWorldMatrix(n->NodeIndex);
    if (world == nullptr || inverse == nullptr) continue;
    if (render != nullptr) render->SetWorldMatrix(*world);
    CVector3 inWorld, inNode;
    // The light direction arrives in the object's space. It goes to the world by the object's
    // matrix and then into the node's space by the node's inverse, since each caster is queued in
    // its own space.
    CMatrix w = WorldMatrix, inv = *inverse;
    w.TypeFlags |= MATF_ROTATION;
    inv.TypeFlags |= MATF_ROTATION;
    w.RotateVector(lightVector, &inWorld);
    inv.RotateVector(inWorld, &inNode);
    if (Shadows().SetLightPosition != nullptr) Shadows().SetLightPosition(inNode);
    // A caster node without a shadow template of its own casts its own mesh.
    if (caster == n && n->ShadowTemplate == nullptr)
      n->QueueOwnShadow();
    else
      caster->QueueShadow();
  }
}

void CAnimObject::DrawBoneMeshPass() {
  CRender* render = g_EnvInstanceGlobals.Render;
  for (CEnvObject* n = Template; n != nullptr; n = n->NextNode) {
    if (n->MeshKind != MESHKIND_PLAIN_ALT) continue;
    const CMatrix* world = GetNodeWorldMatrix(n->NodeIndex);
    if (world == nullptr) continue;
    if (render != nullptr) render->SetWorldMatrix(*world);
    n->SubmitMesh(nullptr, OverrideTexture, nullptr);
  }
}

// --- Named animations -------------------------------------------------------------------------------------

int PlayNamedAnim(CAnimObject* object, const char* name) {
  // Returns 1 whether or not an animation starts, so the result does not tell a missing set from a
  // played one.
  if (object == nullptr || name == nullptr || std::strcmp(name, "NOANIM") == 0) return 1;
  char path[300];
  std::snprintf(path, sizeof path, "%s.prs", name);
  AnimSet* set = g_AnimSetManager.GetAnimSet(path);
  // Mode 0 cuts straight to the first key. StartAnim refuses a set whose track count differs from
  // the object's node count, and the object then stays as it was.
  if (set != nullptr) object->StartAnim(0, set, kAnimRepeatLoop, 0, kNamedAnimBlendSpeed);
  return 1;
}

int PlayNamedAnimFromFile(CAnimObject* object, BufferedFile* file) {
  // The width in the format leaves room for the terminator in the 128 bytes.
  char name[128] = {};
  FileScanf(file, "%127s", name);
  return PlayNamedAnim(object, name);
}

CEnvInstance* MakeAnimObjectInstance(CEnvironment* environment, const char* name, CEnvObject* object,
                                     const CVector3& position, const CVector3& rotation, const CVector3& scale) {
  if (environment == nullptr || object == nullptr) return nullptr;
  auto* o = new CAnimObject;
  char text[64];
  // An unnamed instance gets the template's id and the environment's counter, for example crate
  // and 12 as crate12, so that its hash differs from its siblings'.
  if (name == nullptr || name[0] == '\0') {
    std::snprintf(text, sizeof text, "%s%u", object->GetIdString(), environment->InstanceCounter);
    name = text;
  }
  o->Init(environment->Render, g_EnvInstanceGlobals.Modules, 0, 0, object, &scale, rotation, position,
          HashStringNoCase(name), nullptr);
  environment->AddInstance(o);
  environment->InstanceBytes += o->SizeAccounting;
  // The first animated object made sets the joint map for all later ones.
  if (!AnimJointMap.Built) CAnimObject::BuildJointMap(object);
  return o;
}

void PlayNamedAnimOnInstance(CEnvInstance* instance, const char* name) {
  // An instance that is not an animated object is left alone.
  if (auto* o = dynamic_cast<CAnimObject*>(instance)) PlayNamedAnim(o, name);
}

void SetAnimJointOverride(CEnvInstance* model, int record, const CMatrix& matrix) {
  auto* object = dynamic_cast<CAnimObject*>(model);
  // The object must already have an override array, from a spinner or another owner. The slot's
  // joint name is not set here, and EvaluatePose applies the matrix only to a node with that name.
  if (object == nullptr || object->JointOverrides == nullptr || record < 0 || record >= kJointOverrideCount) return;
  JointOverride& joint = object->JointOverrides[record];
  joint.Matrix = matrix;
  joint.Active = 1;
  object->InvalidatePose();
}
