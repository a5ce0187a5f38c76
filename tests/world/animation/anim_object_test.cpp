/*
 * Checks animated objects against reference matrices worked out separately in double precision.
 * The pose tests build a small skeleton with fake meshes, start made-up sets on the object's
 * channels, step time with Update(), call EvaluatePose() and compare the node matrices. The tests
 * of drawing, marks, events and shadows install plain functions as hooks, which write to globals
 * that the tests clear and read back. World services, skin hooks, object globals and the joint map
 * are shared by the process, so what a test installs has to be taken out again afterwards. The
 * order of start, update and evaluation matters: a blend starts from the pose evaluated last.
 */
#include "world/animation/anim_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/file_test_fixture.h"
#include "foundation/text/hash.h"
#include "foundation/time/timer.h"
#include "scene/skin/skin_marks.h"
#include "world/animation/prs_writer.h"
#include "world/environment/environment.h"
#include "world/animation/anim_fixture.h"
#include "world/animation/figure_walker.h"
#include "world/environment/env_object.h"
#include "world/world_services.h"

namespace {

// Puts the test's draw paths in the world's table.
void SetDrawServices(const EnvDrawHooks& draw) {
  // The whole draw table is replaced, not merged: a hook left unset in the argument goes back to
  // its default, so passing EnvDrawHooks{} uninstalls the lot.
  EditWorldServices([&](WorldServices& s) { s.Draw = draw; });
}
// Puts the test's shadow services in the world's table.
void SetShadowServices(const AnimShadowHooks& shadows) {
  // Replaces the whole shadow table in the same way; AnimShadowHooks{} takes the recorders out.
  EditWorldServices([&](WorldServices& s) { s.Shadows = shadows; });
}

// --- Reference maths, in double precision and written apart from the engine's ---

struct RefMatrix {
  // Row-vector layout: rows 0 to 2 are the images of the axes and row 3 is the translation.
  double m[4][4];
};

// The product applies a first and then b, so a child's local matrix goes on the left of its
// parent's. The result has to start at zero because the loop adds into it.
RefMatrix RefMultiply(const RefMatrix& a, const RefMatrix& b) {
  RefMatrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

// Widens the engine's floats to double, so that later products add no rounding of their own worth
// speaking of.
RefMatrix RefFrom(const CMatrix& c) {
  RefMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = c.m[i][j];
  return r;
}

struct RefQuat {
  double x, y, z, w;
};

// Shortest-arc spherical interpolation.
RefQuat RefSlerp(RefQuat a, RefQuat b, double t) {
  // The dot product is the cosine of the angle between the two. A quaternion and its negative are
  // the same rotation, so for a negative cosine b is flipped to take the shorter way round.
  double d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (d < 0) {
    d = -d;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  double wa = 1 - t, wb = t;
  // For nearly equal rotations sin(angle) goes to 0 and the division would blow up, so the plain
  // weights 1 - t and t stay. The test also keeps a cosine rounded to just above 1 away from acos.
  // With d = 0 and t = 0.5 both weights are sin(45 degrees) = 0.707.
  if (1 - d > 1e-9) {
    const double angle = std::acos(d);
    wa = std::sin((1 - t) * angle) / std::sin(angle);
    wb = std::sin(t * angle) / std::sin(angle);
  }
  return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// Scale, then the rotation of the quaternion (the renderer's convention:
// row i of the matrix is the image of axis i), then the translation.
RefMatrix RefKeyMatrix(const CVector3& s, RefQuat q, const double p[3]) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  // A quarter turn about z is (0, 0, 0.707, 0.707); row 0 then comes out as (0, -1, 0), so the x
  // axis goes to -y. The opposite sign convention would give the transposed matrix.
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                          {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                          {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  RefMatrix m{};
  // Scaling row i by scale[i] stretches the axis before it is turned, which is what puts the scale
  // ahead of the rotation.
  const double scale[3] = {s.x, s.y, s.z};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = scale[i] * r[i][j];
  for (int j = 0; j < 3; ++j) m.m[3][j] = p[j];
  // Without this 1 the parent's translation would drop out when matrices are multiplied down the
  // chain.
  m.m[3][3] = 1;
  return m;
}

RefQuat Q(const CVector4& v) { return {v.x, v.y, v.z, v.w}; }

// The local matrix of a key pair at weight w: slerped rotation, lerped
// position, the first key's scale.
RefMatrix RefBetween(const Pose& a, const Pose& b, double w) {
  // Passing the same key twice with weight 0 gives that key's own matrix; the tests use this for
  // rest poses and held keys.
  const double p[3] = {a.translation.x + (b.translation.x - a.translation.x) * w,
                       a.translation.y + (b.translation.y - a.translation.y) * w,
                       a.translation.z + (b.translation.z - a.translation.z) * w};
  return RefKeyMatrix(a.scale, RefSlerp(Q(a.rotation), Q(b.rotation), w), p);
}

// The local matrix of a track at a frame (looping: the last key goes towards key 0).
RefMatrix RefTrackAt(const AnimTrack& track, double frame) {
  // Needs at least one key and a frame that is not negative. Frame 29.4 of a 30-key track gives
  // key 29, next key (29 + 1) % 30 = 0 and weight 0.4.
  const int keys = track.KeyCount();
  const int k = static_cast<int>(std::floor(frame)) % keys;
  return RefBetween(track.Keys[static_cast<std::size_t>(k)], track.Keys[static_cast<std::size_t>((k + 1) % keys)],
                    frame - std::floor(frame));
}

// A failed ASSERT leaves just this helper, not the calling test, so one wrong matrix reports its
// first bad element and the test carries on with the next matrix.
void ExpectNear(const CMatrix& actual, const RefMatrix& expected, const std::string& what) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      ASSERT_NEAR(actual.m[i][j], expected.m[i][j], 1e-5) << what << " [" << i << "][" << j << "]";
}

// --- Skeletons -----------------------------------------------------------------------

struct NodeShape {
  std::string Name;
  int Parent;  // index in the list, -1 for none
  int MeshKind = MESHKIND_PLAIN;
  std::uint32_t Flags = 0;
  std::vector<std::string> Bones = {};  // for skinned nodes
};

// A hierarchical template whose nodes carry fake meshes (shared, never freed)
// so that the draw passes have something to submit.
class Skeleton {
 public:
  explicit Skeleton(const std::vector<NodeShape>& shapes) {
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      CEnvObject* n = NewEnvObjectNode();
      n->TemplateKind = OTYPE_TRANSFORMANIM;
      n->NodeIndex = static_cast<std::int32_t>(i);
      n->NodeName = shapes[i].Name;
      // Connectors, overrides and spinner joints are looked up by this hash, so it has to come
      // from the same HashString() the tests use for their queries.
      n->NameHash = HashString(shapes[i].Name.c_str());
      n->MeshKind = shapes[i].MeshKind;
      n->Flags = shapes[i].Flags;
      n->Shared = 1;
      // Made-up addresses that serve as labels: node 0 gets 0x1000, node 2 gets 0x1020. They are
      // compared as numbers and must not be dereferenced. The numbering starts again for each
      // skeleton, so the first nodes of two skeletons carry the same value.
      n->Mesh = reinterpret_cast<CVBufferObject*>(0x1000 + 0x10 * i);
      // A parent has to stand earlier in the list than its children: nodes_ holds just the nodes
      // built so far, and a later index would read past its end. The same order lets RefChain()
      // work in one pass.
      n->ParentNode = shapes[i].Parent >= 0 ? nodes_[static_cast<std::size_t>(shapes[i].Parent)] : nullptr;
      for (const std::string& b : shapes[i].Bones) n->NamedValues.push_back({b, 0, HashString(b.c_str())});
      // NextNode strings all nodes together in list order, whatever their place in the tree; the
      // tree itself is held in ParentNode.
      if (!nodes_.empty()) nodes_.back()->NextNode = n;
      nodes_.push_back(n);
    }
  }
  // The fake addresses are taken off before the template is freed, so that nothing tries to
  // release them as meshes. Objects made from a skeleton refer to its nodes and have to be gone
  // first, which declaring the skeleton before its objects ensures.
  ~Skeleton() {
    for (CEnvObject* n : nodes_) n->Mesh = nullptr;
    FreeEnvObjectTemplate(nodes_.front());
  }
  CEnvObject* Root() const { return nodes_.front(); }
  CEnvObject* Node(int i) const { return nodes_[static_cast<std::size_t>(i)]; }
  int Count() const { return static_cast<int>(nodes_.size()); }

 private:
  std::vector<CEnvObject*> nodes_;
};

// Six plain nodes: 0 root, 1 pelvis under it, 2 leg under 1; 3 spine under 1,
// 4 arm under 3, 5 head under 3.  Nodes 3 to 5 are upper body.
std::vector<NodeShape> SixNodes() {
  return {{"BIP01", -1}, {"BIP01 PELVIS", 0}, {"BIP01 L THIGH", 1},
          {"BIP01 SPINE", 1}, {"BIP01 L CLAVICLE", 3}, {"BIP01 HEAD", 3}};
}

// The default position and rotation give a world matrix other than the identity, so a mix-up of
// model and world space shows in the comparison. The object keeps pointers to the skeleton's
// nodes; the skeleton has to outlive it.
std::unique_ptr<CAnimObject> MakeObject(const Skeleton& s, const CVector3& position = {0.5f, -0.25f, 1.0f},
                                        const CVector3& rotation = {10.0f, 30.0f, 5.0f}) {
  auto o = std::make_unique<CAnimObject>();
  o->Init(nullptr, EnvInstanceModules{}, 0, 0, s.Root(), nullptr, rotation, position, 0x1234u, nullptr);
  return o;
}

// Reference model matrices of the skeleton from per-node local matrices.
std::vector<RefMatrix> RefChain(const Skeleton& s, const std::vector<RefMatrix>& local) {
  // One pass is enough because parents come before children: the parent's model matrix is finished
  // by the time a child multiplies its local matrix onto it.
  std::vector<RefMatrix> model(local.size());
  for (int i = 0; i < s.Count(); ++i) {
    const CEnvObject* parent = s.Node(i)->ParentNode;
    model[static_cast<std::size_t>(i)] =
        parent != nullptr ? RefMultiply(local[static_cast<std::size_t>(i)], model[static_cast<std::size_t>(parent->NodeIndex)])
                          : local[static_cast<std::size_t>(i)];
  }
  return model;
}

// The object's own world matrix is the starting point, so this checks how the node matrices are
// built from it, not the world matrix itself.
void ExpectWorldMatrices(const CAnimObject& o, const std::vector<RefMatrix>& model, const std::string& what) {
  const RefMatrix world = RefFrom(o.GetWorldMatrix());
  for (std::size_t i = 0; i < model.size(); ++i) {
    ExpectNear(o.ModelMatrices[i], model[i], what + " model node " + std::to_string(i));
    ExpectNear(*o.GetNodeWorldMatrix(static_cast<int>(i)), RefMultiply(model[i], world),
               what + " world node " + std::to_string(i));
  }
}

class AnimObjectTest : public ::testing::Test {
 protected:
  // The joint map is the process's: a test of another suite run before in
  // the same shuffled process may have built it from another skeleton.
  void SetUp() override { CAnimObject::ClearJointMap(); }
  // The hooks point at this file's recorders and must not reach the next test. The shadow services
  // are not reset here: a test that installs them puts them back itself.
  void TearDown() override {
    ResetAnimSkinHooks();
    SetDrawServices(EnvDrawHooks{});
    g_AnimObjectGlobals = AnimObjectGlobals{};
    CAnimObject::ClearJointMap();
  }
};

// --- Pose ------------------------------------------------------------------------------------

TEST_F(AnimObjectTest, PoseFollowsKeysParentsAndJointOverridesAtEveryFrame) {
  Skeleton s(SixNodes());
  auto o = MakeObject(s);
  AnimSet set;
  // Five keys at 10 per second make a cycle of 0.5 s, one track for each of the six nodes.
  anim_fixture::Fill(&set, 6, 5, 10);
  ASSERT_EQ(o->StartAnim(0, &set, kAnimRepeatLoop, 0, 0.0f), 1);

  // Override on the spine: a turn and a shift, applied before the parent chain reaches the children.
  JointOverride overrides[kJointOverrideCount];
  // An override finds its joint by hash, not by its place in the array: slot 2 acts on node 3
  // here.
  overrides[2].JointHash = HashString("BIP01 SPINE");
  overrides[2].Active = 1;
  overrides[2].Matrix.SetIdentity();
  overrides[2].Matrix.RotateY(25.0f);
  overrides[2].Matrix.SetTranslationXYZ(0.1f, 0.2f, -0.3f);
  overrides[5].JointHash = HashString("BIP01 HEAD");  // inactive: no effect
  overrides[5].Matrix.SetIdentity();
  overrides[5].Matrix.RotateX(90.0f);
  o->SetJointOverrides(overrides);

  // Frames between keys, on a key, and between the last key and key 0.
  double frame = 0.0;
  // At 10 frames per second the steps lead to frames 0, 1.37, 1.87 and 2.87, and then to 5.5,
  // which wraps to 0.5.
  for (float dt : {0.0f, 0.137f, 0.05f, 0.1f, 0.263f}) {
    o->Update(dt);
    frame += static_cast<double>(dt) * 10.0;
    while (frame >= 5.0) frame -= 5.0;
    ASSERT_NEAR(o->GetChannelFrame(0), frame, 1e-4);
    o->EvaluatePose();
    std::vector<RefMatrix> local;
    // The reference is taken at the frame the object reports, checked just above, so that rounding
    // in the accumulated time does not count against the matrices.
    for (int i = 0; i < 6; ++i) local.push_back(RefTrackAt(set.Tracks[static_cast<std::size_t>(i)], o->GetChannelFrame(0)));
    std::vector<RefMatrix> model(6);
    for (int i = 0; i < 6; ++i) {
      const CEnvObject* parent = s.Node(i)->ParentNode;
      model[static_cast<std::size_t>(i)] = parent ? RefMultiply(local[static_cast<std::size_t>(i)],
                                                                model[static_cast<std::size_t>(parent->NodeIndex)])
                                                  : local[static_cast<std::size_t>(i)];
      // The override goes on the left, in the joint's own space, and inside the loop: nodes 4 and
      // 5 come later and inherit the changed spine. Put on after the chain was finished, it would
      // miss them.
      if (i == 3) model[3] = RefMultiply(RefFrom(overrides[2].Matrix), model[3]);
    }
    ExpectWorldMatrices(*o, model, "frame " + std::to_string(frame));
  }
  EXPECT_TRUE(o->IsPoseValid());
  // The inverse world matrices undo the world matrices.
  RefMatrix product = RefMultiply(RefFrom(*o->GetNodeWorldMatrix(4)), RefFrom(*o->GetNodeInverseWorldMatrix(4)));
  // The tolerance is wider than for the poses because the product combines the rounding of a
  // matrix and of its inverse.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0 : 0.0, 1e-4);
}

TEST_F(AnimObjectTest, WithoutAnimationNodesTakeTheTemplateRestPose) {
  Skeleton s({{"A", -1}, {"B", 0}, {"C", 1}});
  auto* rest = new EnvTransformList;
  for (int i = 0; i < 3; ++i) {
    // Keys and matrices run in parallel, one entry for each node in node order, and both hang on
    // the root.
    rest->Keys.push_back(anim_fixture::MakeKey(i, 2));
    CMatrix m;
    PoseToMatrix(rest->Keys.back(), &m);
    rest->Matrices.push_back(m);
  }
  s.Root()->Transforms = rest;
  auto o = MakeObject(s);
  o->EvaluatePose();  // channel 0 holds no set
  std::vector<RefMatrix> local;
  for (const Pose& k : rest->Keys) local.push_back(RefBetween(k, k, 0.0));
  ExpectWorldMatrices(*o, RefChain(s, local), "rest");
  s.Root()->Transforms = nullptr;  // the nodes are shared: the test frees the list
  delete rest;
}

TEST_F(AnimObjectTest, MovingTheObjectInvalidatesThePoseAndMovesEveryNode) {
  Skeleton s(SixNodes());
  auto o = MakeObject(s);
  AnimSet set;
  anim_fixture::Fill(&set, 6, 3, 10);
  o->StartAnim(0, &set, kAnimRepeatLoop, 0, 0.0f);
  o->EvaluatePose();
  // A copy, not the pointer: the next evaluation rewrites the matrix it points to.
  const CMatrix before = *o->GetNodeWorldMatrix(5);
  // SetPosition() answers whether the object moved. The same position answers false and keeps the
  // pose valid, which saves an evaluation.
  EXPECT_FALSE(o->SetPosition(o->GetLocalPosition(), false));  // nothing changed
  EXPECT_TRUE(o->IsPoseValid());
  EXPECT_TRUE(o->SetPosition(CVector3{10.0f, 0.0f, 0.0f}, false));
  EXPECT_FALSE(o->IsPoseValid());
  o->EvaluatePose();
  EXPECT_NE(o->GetNodeWorldMatrix(5)->m[3][0], before.m[3][0]);
  // The pose was evaluated again just before, so the invalid state below comes from the rotation
  // alone.
  o->SetRotationDirect(CVector3{0.0f, 90.0f, 0.0f});
  EXPECT_FALSE(o->IsPoseValid());
}

TEST_F(AnimObjectTest, UpperBodyChannelDrivesOnlyItsJoints) {
  Skeleton s(SixNodes());
  auto o = MakeObject(s);
  AnimSet walk, wave;
  anim_fixture::Fill(&walk, 6, 4, 10);
  anim_fixture::Fill(&wave, 6, 6, 20);
  // Fill() gives both sets the same keys for the same track and index. Turning the wave's keys
  // about z instead, by 1 radian plus 0.1 for each key, makes it visible which set a node was
  // taken from.
  for (AnimTrack& t : wave.Tracks)
    for (Pose& k : t.Keys) k.rotation = anim_fixture::AxisAngle(0.0f, 0.0f, 1.0f, k.translation.z + 1.0f);
  o->StartAnim(0, &walk, kAnimRepeatLoop, 0, 0.0f);
  ASSERT_EQ(o->StartAnim(1, &wave, kAnimRepeatLoop, 0, 0.0f), 1);
  o->Update(0.125f);  // walk at frame 1.25, wave at frame 2.5
  o->EvaluatePose();
  std::vector<RefMatrix> local;
  for (int i = 0; i < 6; ++i)
    local.push_back(i >= 3 ? RefTrackAt(wave.Tracks[static_cast<std::size_t>(i)], 2.5)
                           : RefTrackAt(walk.Tracks[static_cast<std::size_t>(i)], 1.25));
  ExpectWorldMatrices(*o, RefChain(s, local), "upper body on channel 1");
  // The table marks entries 3 to 34 whatever the skeleton's size; with six nodes that leaves 3, 4
  // and 5 to channel 1.
  for (int i = 0; i < kUpperBodyTableSize; ++i) EXPECT_EQ(UpperBodyNodeTable[i], i >= 3 && i <= 34 ? 1 : 0) << i;
}

TEST_F(AnimObjectTest, BlendInFromThePoseOnScreenAndBlendOutToChannelZero) {
  Skeleton s(SixNodes());
  auto o = MakeObject(s);
  AnimSet idle, run, wave;
  anim_fixture::Fill(&idle, 6, 4, 10);
  anim_fixture::Fill(&run, 6, 8, 10);
  anim_fixture::Fill(&wave, 6, 3, 10);
  // The rotations of run and wave are replaced so that the three sets turn about different axes
  // and a blend with the wrong source or target cannot match.
  for (AnimTrack& t : run.Tracks)
    for (Pose& k : t.Keys) k.rotation = anim_fixture::AxisAngle(1.0f, 0.0f, 0.0f, 0.4f * k.translation.z + 0.2f);
  for (AnimTrack& t : wave.Tracks)
    for (Pose& k : t.Keys) k.rotation = anim_fixture::AxisAngle(0.0f, 1.0f, 0.0f, 2.0f * k.translation.x);

  o->StartAnim(0, &idle, kAnimRepeatLoop, 0, 0.0f);
  o->Update(0.15f);  // idle at frame 1.5
  o->EvaluatePose();
  // Copied now because CurrentKeys is overwritten by the next evaluation, while the blend has to
  // go on starting from these keys.
  std::vector<Pose> onScreen(o->CurrentKeys);

  // Blend to run at 2.5 per second: the weight grows by dt x speed from 0;
  // the pose goes from the pose on screen towards run's start frame.
  ASSERT_EQ(o->StartAnim(0, &run, kAnimRepeatLoop, 1, 2.5f), 1);
  float weight = 0.0f;
  // The weights become 0.25, 0.5 and 0.7, all below 1, so the channel is still blending after each
  // step.
  for (float dt : {0.1f, 0.1f, 0.08f}) {
    o->Update(dt);
    weight += dt * 2.5f;
    // While a channel blends, its frame field holds the blend weight and not a frame number.
    EXPECT_NEAR(o->GetChannelFrame(0), weight, 1e-6);
    EXPECT_EQ(o->GetChannel(0).Blending, 1);
    o->EvaluatePose();
    std::vector<RefMatrix> local;
    // The target stays at run's key 0 for the whole blend: the new set does not advance until the
    // blend is over.
    for (int i = 0; i < 6; ++i)
      local.push_back(RefBetween(onScreen[static_cast<std::size_t>(i)], run.Tracks[static_cast<std::size_t>(i)].Keys[0],
                                 o->GetChannelFrame(0)));
    ExpectWorldMatrices(*o, RefChain(s, local), "blend in at " + std::to_string(weight));
  }
  // 0.7 + 0.15 x 2.5 = 1.075 ends the blend. What goes beyond 1 is dropped, so the channel starts
  // at exactly frame 0.
  o->Update(0.15f);  // weight passes 1: the channel plays from its start frame
  EXPECT_EQ(o->GetChannel(0).Blending, 0);
  EXPECT_EQ(o->GetChannelFrame(0), 0.0f);

  // Wave on the upper body, then blend it out at 4 per second.
  o->StartAnim(1, &wave, kAnimRepeatLoop, 0, 0.0f);
  o->Update(0.1f);
  o->EvaluatePose();
  std::vector<Pose> waveShown(o->CurrentKeys);
  // A null set with blend mode 1 does not stop the channel at once: it stays active with BlendOut
  // raised until the weight reaches 1.
  ASSERT_EQ(o->StartAnim(1, nullptr, 0, 1, 4.0f), 1);
  EXPECT_EQ(o->GetChannel(1).BlendOut, 1);
  o->Update(0.1f);
  EXPECT_NEAR(o->GetChannelFrame(1), 0.4f, 1e-6);
  o->EvaluatePose();
  {
    // Channel 0 goes on playing under the blend: two updates of 0.1 s since it began have brought
    // run to frame 2. The upper body heads for run's key at the whole frame, while the lower body
    // is interpolated as usual.
    const double runFrame = o->GetChannelFrame(0);
    std::vector<RefMatrix> local;
    for (int i = 0; i < 6; ++i) {
      const AnimTrack& t = run.Tracks[static_cast<std::size_t>(i)];
      local.push_back(i >= 3 ? RefBetween(waveShown[static_cast<std::size_t>(i)],
                                          t.Keys[static_cast<std::size_t>(std::floor(runFrame))], 0.4)
                             : RefTrackAt(t, runFrame));
    }
    ExpectWorldMatrices(*o, RefChain(s, local), "blend out at 0.4");
  }
  // The weight goes from 0.4 to 0.8 and then past 1, where the channel stops and its joints go
  // back to channel 0.
  o->Update(0.1f);
  o->Update(0.1f);  // weight reaches 1: channel 1 stops
  EXPECT_EQ(o->GetChannelActive(1), 0);
  EXPECT_EQ(o->GetChannel(1).BlendOut, 0);
  o->EvaluatePose();
  std::vector<RefMatrix> local;
  for (int i = 0; i < 6; ++i) local.push_back(RefTrackAt(run.Tracks[static_cast<std::size_t>(i)], o->GetChannelFrame(0)));
  ExpectWorldMatrices(*o, RefChain(s, local), "after the blend out");

  // Stopping with mode 0 snaps back at once.
  o->StartAnim(1, &wave, kAnimRepeatLoop, 0, 0.0f);
  o->Update(0.05f);
  o->StartAnim(1, nullptr, 0, 0, 0.0f);
  EXPECT_EQ(o->GetChannelActive(1), 0);
  EXPECT_FALSE(o->IsPoseValid());
}

TEST_F(AnimObjectTest, MidBlendStartBlendsFromThePoseOnScreen) {
  Skeleton s(SixNodes());
  auto o = MakeObject(s);
  AnimSet a, b, c;
  anim_fixture::Fill(&a, 6, 2, 10);
  anim_fixture::Fill(&b, 6, 2, 10);
  anim_fixture::Fill(&c, 6, 2, 10);
  // Each set gets rotations of its own, so that starting from a's or b's keys instead of the mixed
  // pose would show.
  for (AnimTrack& t : b.Tracks)
    for (Pose& k : t.Keys) k.rotation = anim_fixture::AxisAngle(0.0f, 0.0f, 1.0f, 1.0f);
  for (AnimTrack& t : c.Tracks)
    for (Pose& k : t.Keys) k.rotation = anim_fixture::AxisAngle(0.0f, 1.0f, 0.0f, -1.0f);
  o->StartAnim(0, &a, kAnimRepeatLoop, 0, 0.0f);
  o->EvaluatePose();
  o->StartAnim(0, &b, kAnimRepeatLoop, 1, 2.0f);
  o->Update(0.2f);  // halfway from a to b
  o->EvaluatePose();
  // The weight is 0.2 x 2 = 0.4 at this point, so these keys are a mixture that neither set
  // contains.
  const std::vector<Pose> halfway(o->CurrentKeys);
  o->StartAnim(0, &c, kAnimRepeatLoop, 1, 2.0f);
  // 0.1 s at 2 per second gives the weight 0.2 used in the reference. The first blend was cut
  // short, and its mixed pose is now the starting point.
  o->Update(0.1f);
  o->EvaluatePose();
  std::vector<RefMatrix> local;
  for (int i = 0; i < 6; ++i)
    local.push_back(RefBetween(halfway[static_cast<std::size_t>(i)], c.Tracks[static_cast<std::size_t>(i)].Keys[0], 0.2));
  ExpectWorldMatrices(*o, RefChain(s, local), "blend from the blended pose");
}

TEST_F(AnimObjectTest, StartRefusesATrackCountOtherThanTheNodeCount) {
  Skeleton s(SixNodes());
  auto o = MakeObject(s);
  AnimSet good, wrong, empty;
  anim_fixture::Fill(&good, 6, 3, 10);
  anim_fixture::Fill(&wrong, 5, 3, 10);
  ASSERT_EQ(o->StartAnim(0, &good, kAnimRepeatLoop, 0, 0.0f), 1);
  o->Update(0.1f);
  // Raised by hand so that its clearing by the refused start can be seen.
  o->Channels[0].Ended = 1;
  // One set has five tracks for six nodes, the other none; both are refused and the set already
  // playing keeps its frame.
  for (AnimSet* refused : {&wrong, &empty}) {
    EXPECT_EQ(o->StartAnim(0, refused, kAnimRepeatLoop, 0, 0.0f), 0);
    EXPECT_EQ(o->GetChannelSet(0), &good);  // still playing
    EXPECT_EQ(o->GetChannelEnded(0), 0);    // only the ended word was touched
    EXPECT_NEAR(o->GetChannelFrame(0), 1.0f, 1e-6);
  }
}

// --- Channel timing --------------------------------------------------------------------------

TEST_F(AnimObjectTest, LoopingSetEndsAtTheLastKeyInterpolatesToKeyZeroAndWraps) {
  Skeleton s({{"A", -1}});
  auto o = MakeObject(s);
  AnimSet set;
  anim_fixture::Fill(&set, 1, 30, 10);
  o->StartAnim(0, &set, kAnimRepeatLoop, 0, 0.0f);
  o->SetChannelFrame(0, 28.9f);
  o->Update(0.05f);  // 29.4
  // The ended word tells that the last key, 29, was reached on the way from 28.9 to 29.4. It does
  // not stop a looping channel.
  EXPECT_EQ(o->GetChannelEnded(0), 1);
  o->EvaluatePose();
  ExpectNear(o->ModelMatrices[0], RefBetween(set.Tracks[0].Keys[29], set.Tracks[0].Keys[0], 0.4), "29.4");
  o->Update(0.07f);  // 30.1 wraps to 0.1
  EXPECT_NEAR(o->GetChannelFrame(0), 0.1f, 1e-4);
  EXPECT_EQ(o->GetChannelActive(0), 1);
}

TEST_F(AnimObjectTest, RepeatCountsPlayOncePlusTheCountWhateverTheStep) {
  Skeleton s({{"A", -1}});
  AnimSet set;
  anim_fixture::Fill(&set, 1, 10, 10);  // 10 keys at 10 per second: a play lasts 1 s
  // (repeat count, step in seconds): plays = arrivals at the last key.
  for (auto [repeat, dt] : {std::pair{0, 0.1f}, {0, 0.04f}, {1, 0.1f}, {1, 0.04f}, {3, 0.025f}, {2, 0.3f}}) {
    auto o = MakeObject(s);
    o->StartAnim(0, &set, repeat, 0, 0.0f);
    int steps = 0;
    // The step limit turns a channel that does not stop into a failed expectation instead of a
    // test that hangs.
    while (o->GetChannelActive(0) && steps < 10000) {
      o->Update(dt);
      ++steps;
    }
    const float played = static_cast<float>(steps) * dt;
    // Play n + 1 ends at the last key of play n + 1: (n + 1) x 10 - 1 frames in... give or take a step.
    const float expected = (static_cast<float>(repeat) * 10.0f + 9.0f) / 10.0f;
    // Repeat 2 with a step of 0.3 s is due at (20 + 9) / 10 = 2.9 s. Nine steps make 2.7 s and ten
    // make 3.0 s, so it stops after ten, inside the window from 2.9 to 3.2. The small margin
    // allows for float rounding.
    EXPECT_GE(played + 1e-4f, expected) << "repeat " << repeat << " step " << dt;
    EXPECT_LT(played, expected + dt + 1e-4f) << "repeat " << repeat << " step " << dt;
    // It holds the last key, never key 0.
    EXPECT_EQ(o->GetChannelFrame(0), 9.0f);
    o->EvaluatePose();
    ExpectNear(o->ModelMatrices[0], RefBetween(set.Tracks[0].Keys[9], set.Tracks[0].Keys[9], 0.0), "held");
  }
}

TEST_F(AnimObjectTest, FreezeSpinnerAndStartAtFrame) {
  Skeleton s({{"A", -1}, {"B", 0}});
  AnimSet set;
  anim_fixture::Fill(&set, 2, 20, 10);

  auto frozen = MakeObject(s);
  frozen->StartAnim(0, &set, kAnimRepeatFreeze, 0, 0.0f);
  frozen->SetChannelFrame(0, 4.5f);
  // Half a second would be five frames for a running channel; a frozen one stays at the frame it
  // was given.
  frozen->Update(0.5f);
  EXPECT_EQ(frozen->GetChannelFrame(0), 4.5f);

  // Without blending the channel starts at frame 0; with blending the blend
  // ends on int(offset + the frame played before), at most the last key.
  auto o = MakeObject(s);
  o->StartAnim(0, &set, kAnimRepeatLoop, 0, 0.0f);
  o->SetChannelFrame(0, 6.7f);
  // Without blending, the offset of 2 is not used.
  ASSERT_EQ(o->StartAnimAtFrame(0, &set, kAnimRepeatLoop, 2.0f, 0, 0.0f), 1);
  EXPECT_EQ(o->GetChannelFrame(0), 0.0f);
  // The start above put the frame back to 0, so 6.7 has to be set again for the blended case:
  // int(2 + 6.7) = 8.
  o->SetChannelFrame(0, 6.7f);
  ASSERT_EQ(o->StartAnimAtFrame(0, &set, kAnimRepeatLoop, 2.0f, 1, 10.0f), 1);
  // 0.2 s at 10 per second takes the weight to 2, past 1, so the blend ends in one update and the
  // channel lands on its start frame.
  o->Update(0.2f);
  EXPECT_EQ(o->GetChannelFrame(0), 8.0f);
  o->SetChannelFrame(0, 15.0f);
  // 30 + 15 = 45 lies beyond the 20 keys, so the start frame is held at the last key, 19.
  o->StartAnimAtFrame(0, &set, kAnimRepeatLoop, 30.0f, 1, 10.0f);
  o->Update(0.2f);
  EXPECT_EQ(o->GetChannelFrame(0), 19.0f);

  // A spinner stands the channels still and turns its joint.
  auto spun = MakeObject(s);
  spun->StartAnim(0, &set, kAnimRepeatLoop, 0, 0.0f);
  auto* spinner = new CJointSpinner;
  spinner->SetRate(0, CVector3{0.0f, 90.0f, 0.0f});
  spinner->SetJoint(0, HashString("B"));
  spun->SetJointSpinner(spinner);
  // Half a second at 90 degrees per second turns joint B by 45 degrees, while channel 0 stays at
  // frame 0.
  spun->Update(0.5f);
  EXPECT_EQ(spun->GetChannelFrame(0), 0.0f);
  EXPECT_EQ(spinner->Angles[0].y, 45.0f);
  spun->EvaluatePose();
  CMatrix turn;
  turn.SetIdentity();
  turn.RotateY(45.0f);
  const std::vector<RefMatrix> local = {RefTrackAt(set.Tracks[0], 0.0), RefTrackAt(set.Tracks[1], 0.0)};
  std::vector<RefMatrix> model = RefChain(s, local);
  // B has no children, so its turn can be put on after the chain is built; a joint with children
  // would need it inside the chain.
  model[1] = RefMultiply(RefFrom(turn), model[1]);
  ExpectWorldMatrices(*spun, model, "spun");
}

// --- Events ------------------------------------------------------------------------------------

std::vector<int> g_Fired;
// Event times are kept as whole hundredths of a second, since 0.55 as a float need not give
// exactly 55 when multiplied. The added 0.5 rounds to the nearest.
void RecordEvent(AnimEvent* event, CAnimObject*) { g_Fired.push_back(static_cast<int>(event->Time * 100.0f + 0.5f)); }

TEST_F(AnimObjectTest, EventsFireOnceEachPerCycleInOrder) {
  Skeleton s({{"A", -1}});
  AnimSet set;
  anim_fixture::Fill(&set, 1, 10, 10);  // a cycle of 10 frames: 1 s
  // The four events lie at 0.05, 0.3, 0.55 and 0.95 s of the cycle, the times listed in the
  // expectation below.
  ASSERT_TRUE(set.ParseExtraData("1 1 4  0 0.05  1 0.3 1 2 3  0 0.55  0 0.95"));
  set.SetEventCallback(&RecordEvent);
  // Small steps, steps that land on event times and steps that jump over the wrap.
  for (float dt : {0.01f, 0.04f, 0.125f, 0.45f}) {
    auto o = MakeObject(s);
    g_Fired.clear();
    o->StartAnim(0, &set, kAnimRepeatLoop, 0, 0.0f);
    const int steps = static_cast<int>(2.99f / dt);  // almost three cycles
    // With a step of 0.45 s the third update goes from 0.9 to 1.35 and passes three events across
    // the wrap: 0.95 of the first cycle, then 0.05 and 0.3 of the second. They have to fire in
    // that order.
    for (int i = 0; i < steps; ++i) o->Update(dt);
    // Every event whose time in its cycle has been reached, once, in order.
    const double end = steps * static_cast<double>(dt);
    // Worked out from the time covered. Six steps of 0.45 s reach 2.7 s, which takes in two full
    // cycles and the third's 0.05, 0.3 and 0.55, eleven events together; its 0.95 is not reached.
    std::vector<int> expected;
    for (int cycle = 0; cycle < 3; ++cycle)
      for (int time : {5, 30, 55, 95})
        if (cycle + time / 100.0 <= end) expected.push_back(time);
    EXPECT_EQ(g_Fired, expected) << "step " << dt;
  }
}

// --- Connectors and draw passes -----------------------------------------------------------------

struct DrawLog {
  std::vector<std::uintptr_t> Meshes;
  std::vector<CEnvObject*> SkinsRendered, SkinsDrawn;
};
DrawLog g_Log;
int LogMesh(CVBufferObject* mesh, const void*, std::uint32_t, void*) {
  g_Log.Meshes.push_back(reinterpret_cast<std::uintptr_t>(mesh));
  return 1;
}
// Render and Draw are logged apart because a pass may deform a skin without drawing it, as
// renderer mode 1 does.
void LogSkinRender(CEnvObject* n, const CMatrix*, int, const CVector3*, int) { g_Log.SkinsRendered.push_back(n); }
void LogSkinDraw(CEnvObject* n, CTexture*, SkinMarkList*) { g_Log.SkinsDrawn.push_back(n); }

// 0 root; 1 hand connector with a child; 2 weapon under 1; 3 face connector
// (a bone of the skin); 4 spare connector; 5 skin; 6 bone mesh; 7 shadow-only node.
std::vector<NodeShape> RiggedNodes() {
  // Connectors are numbered in node order: nodes 1, 3 and 4 are connectors 0, 1 and 2. The tests
  // use both numberings, so inserting a node here shifts their expectations.
  return {{"BIP01", -1},
          {"BIP01 R HAND CONNECTOR", 0, MESHKIND_PLAIN, EOF_CONNECTOR},
          {"Weapon", 1},
          {"FACE CONNECTOR", 0, MESHKIND_PLAIN, EOF_CONNECTOR},
          {"SPARE CONNECTOR", 0, MESHKIND_PLAIN, EOF_CONNECTOR},
          {"Body", 0, MESHKIND_SKINNED, 0, {"BIP01", "FACE CONNECTOR", "BIP01 HEAD"}},
          {"BIP01 HEAD", 0, MESHKIND_PLAIN_ALT},
          {"Shadow", 0, MESHKIND_PLAIN, EOF_SHADOW_CASTER}};
}

std::uintptr_t MeshOf(const Skeleton& s, int i) { return reinterpret_cast<std::uintptr_t>(s.Node(i)->Mesh); }

TEST_F(AnimObjectTest, ConnectorsAreBuiltEvaluatedOnDemandAndReset) {
  Skeleton s(RiggedNodes());
  auto o = MakeObject(s);
  ASSERT_EQ(o->GetConnectorCount(), 3);
  // Bit 0x10 is the lock: connectors that carry it keep their flags when reset. The two the
  // skeleton itself relies on, through a child node or the skin, have it from the start, and the
  // spare one has no flags at all.
  EXPECT_EQ(o->GetConnector(0)->Flags, 0x11u);  // has a child: always evaluated, locked
  EXPECT_EQ(o->GetConnector(1)->Flags, 0x18u);  // a bone of the skin
  EXPECT_EQ(o->GetConnector(2)->Flags, 0u);
  EXPECT_EQ(o->GetDrawFlags(), ANIMDRAW_RIGID | ANIMDRAW_SKINNED);
  EXPECT_EQ(o->GetBoneCount(), 3);  // root, face connector, head
  EXPECT_EQ(o->FindConnector(HashString("SPARE CONNECTOR")), 2);
  EXPECT_EQ(o->FindConnector(HashString("Weapon")), -1);
  EXPECT_EQ(o->GetConnectorObject(1), s.Node(3));

  // The spare connector is skipped by evaluation until asked for.
  o->EvaluatePose();
  // The object is moved so that an evaluated spare connector would hold a position other than
  // zero; the zero below shows that it was passed over.
  o->SetPosition(CVector3{5.0f, 6.0f, 7.0f}, false);
  o->EvaluatePose();
  EXPECT_EQ(o->GetConnectorTransform(2)->m[3][0], 0.0f);  // never evaluated
  // Asking for the world matrix evaluates the connector there and then. With no animation and no
  // rest pose it sits at the object's origin, hence x = 5.
  const CMatrix* spare = o->GetConnectorWorldMatrix(2);
  ASSERT_NE(spare, nullptr);
  EXPECT_NEAR(spare->m[3][0], 5.0f, 1e-5);
  EXPECT_EQ(o->GetConnector(2)->Flags, 0u);  // reset after the evaluation

  o->ShowConnector(2, 1);
  EXPECT_EQ(o->GetConnector(2)->Flags, 0x3u);
  o->ResetConnector(2);
  EXPECT_EQ(o->GetConnector(2)->Flags, 0u);
  o->ResetConnector(0);  // locked
  EXPECT_EQ(o->GetConnector(0)->Flags, 0x11u);
  // Connector 2 is forced and connector 1 gets an attachment, so the reset that follows has one
  // connector to clear and one to leave alone.
  o->ForceConnector(2);
  o->AttachToConnector(1, s.Node(2));
  EXPECT_EQ(o->CountAttachedConnectors(), 1);
  o->ResetForcedConnectors();  // 2 is forced only: reset; 1 is attached: kept
  EXPECT_EQ(o->GetConnector(2)->Flags, 0u);
  // The mask picks the two bits the attachment needs, 0x1 and 0x4, and leaves out the 0x18 this
  // connector has had from the start.
  EXPECT_EQ(o->GetConnector(1)->Flags & 0x5u, 0x5u);
  o->DetachAll();
  EXPECT_EQ(o->CountAttachedConnectors(), 0);
  EXPECT_EQ(o->GetConnectorAttachment(1), nullptr);

  // A child instance hung on a connector keeps it evaluated until released.
  CEnvInstance child;
  o->AttachToConnector(2, &child);
  EXPECT_EQ(o->GetConnector(2)->Flags, 0x1u);
  // Null releases the child and takes bit 0x1 away again. A bare null would fit both the node and
  // the instance overload, so the call is made through CEnvInstance.
  static_cast<CEnvInstance*>(o.get())->AttachToConnector(2, nullptr);
  EXPECT_EQ(o->GetConnector(2)->Flags, 0u);
}

TEST_F(AnimObjectTest, DrawPassesFollowTheDrawFlags) {
  Skeleton s(RiggedNodes());
  auto o = MakeObject(s);
  EnvDrawHooks draw;
  draw.DrawMesh = &LogMesh;
  SetDrawServices(draw);
  AnimSkinHooks skin;
  skin.Render = &LogSkinRender;
  skin.Draw = &LogSkinDraw;
  SetAnimSkinHooks(skin);
  Skeleton gun({{"Gun", -1}});
  // The gun hangs on the otherwise unused spare connector, so its mesh is expected after the
  // skeleton's own in the rigid pass.
  o->AttachToConnector(2, gun.Root());

  struct Case {
    std::uint32_t flags;
    std::uint32_t rendererMode;
    std::vector<std::uintptr_t> meshes;
    std::size_t skinsRendered, skinsDrawn;
  };
  const std::vector<Case> cases = {
      // Rigid: plain nodes, the attached gun at its connector; not the
      // connectors themselves, the bone mesh or the shadow-only node.
      {ANIMDRAW_RIGID, 0, {MeshOf(s, 0), MeshOf(s, 2), MeshOf(gun, 0)}, 0, 0},
      {ANIMDRAW_BONE_MESHES, 0, {MeshOf(s, 6)}, 0, 0},
      {ANIMDRAW_SKINNED, 0, {}, 1, 1},
      {ANIMDRAW_NOTHING, 0, {}, 0, 0},
      // Renderer mode 1: no rigid pass, skins deformed but not drawn.
      {ANIMDRAW_RIGID | ANIMDRAW_SKINNED | ANIMDRAW_BONE_MESHES, 1, {MeshOf(s, 6)}, 1, 0},
  };
  for (const Case& c : cases) {
    g_Log = DrawLog{};
    // Flags, renderer mode and log are set afresh for each case, so the rows do not depend on
    // their order.
    o->SetDrawFlags(c.flags);
    g_AnimObjectGlobals.RendererMode = c.rendererMode;
    o->DrawHierarchy();
    EXPECT_EQ(g_Log.Meshes, c.meshes) << "flags " << c.flags;
    EXPECT_EQ(g_Log.SkinsRendered.size(), c.skinsRendered) << "flags " << c.flags;
    EXPECT_EQ(g_Log.SkinsDrawn.size(), c.skinsDrawn) << "flags " << c.flags;
  }
  // With SkinnedDraw off the skin is not even deformed, although the draw flags ask for it. The
  // mode is put back to 0 below because the last row left it at 1.
  g_AnimObjectGlobals.SkinnedDraw = false;
  g_Log = DrawLog{};
  o->SetDrawFlags(ANIMDRAW_SKINNED);
  g_AnimObjectGlobals.RendererMode = 0;
  o->DrawHierarchy();
  EXPECT_TRUE(g_Log.SkinsRendered.empty());
}

TEST_F(AnimObjectTest, JointMapFindsBonesByOrdinal) {
  Skeleton s({{"BIP01", -1, MESHKIND_PLAIN_ALT},
              {"Plain", 0},
              {"BIP01 PELVIS", 0, MESHKIND_PLAIN_ALT},
              {"BIP01 HEAD", 2, MESHKIND_PLAIN_ALT}});
  s.Node(3)->Sphere.Centre = CVector3{0.0f, 2.0f, 0.0f};
  // Ordinals count bone meshes, not nodes: nodes 0, 2 and 3 become 0, 1 and 2. A joint the
  // skeleton lacks gets -1, and the queries below then fail instead of reading a matrix.
  CAnimObject::BuildJointMap(s.Root());
  EXPECT_TRUE(AnimJointMap.Built);
  EXPECT_EQ(AnimJointMap.Ordinals[JOINT_ROOT], 0);
  EXPECT_EQ(AnimJointMap.Ordinals[JOINT_PELVIS], 1);  // the plain node does not count
  EXPECT_EQ(AnimJointMap.Ordinals[JOINT_HEAD], 2);
  EXPECT_EQ(AnimJointMap.Ordinals[JOINT_L_HAND], -1);

  auto o = MakeObject(s, CVector3{1.0f, 2.0f, 3.0f}, CVector3{});
  AnimSet set;
  anim_fixture::Fill(&set, 4, 1, 10);
  o->StartAnim(0, &set, kAnimRepeatLoop, 0, 0.0f);
  o->EvaluatePose();
  CVector3 p;
  ASSERT_TRUE(o->GetJointPosition(JOINT_HEAD, &p));
  EXPECT_EQ(p.x, o->GetNodeWorldMatrix(3)->m[3][0]);
  EXPECT_EQ(o->GetJointMatrix(JOINT_PELVIS), o->GetNodeWorldMatrix(2));
  // The point carried to world space is the centre of the joint's bounding sphere, set above to 2
  // along y, so the answer differs from the joint's own position.
  ASSERT_TRUE(o->TransformJointPoint(JOINT_HEAD, &p));
  CVector3 expected;
  o->GetNodeWorldMatrix(3)->TransformPoint(CVector3{0.0f, 2.0f, 0.0f}, &expected);
  EXPECT_EQ(p.y, expected.y);
  EXPECT_FALSE(o->GetJointPosition(JOINT_L_HAND, &p));
  // JOINT_COUNT is one past the last joint and has to answer null.
  EXPECT_EQ(o->GetJointMatrix(JOINT_COUNT), nullptr);
}

TEST_F(AnimObjectTest, FrameBoundsAndRootDisplacementFollowChannelZero) {
  Skeleton s({{"A", -1}});
  auto o = MakeObject(s);
  s.Root()->WholeBounds.Max = CVector3{1.0f, 1.0f, 1.0f};
  // The addresses are compared: with nothing playing, the object hands out the template's own
  // bounds.
  EXPECT_EQ(o->GetFrameTransform(), &s.Root()->GetBounds());  // nothing plays
  CVector3 d;
  o->GetRootDisplacement(&d, 0);
  EXPECT_EQ(d.x, 0.0f);

  AnimSet set;
  anim_fixture::Fill(&set, 1, 6, 10, 4);
  o->StartAnim(0, &set, kAnimRepeatLoop, 0, 0.0f);
  // The whole frame 5 picks the bounds block 5 % 4 = 1. A set may have fewer blocks than keys.
  o->SetChannelFrame(0, 5.5f);  // bounds 5 modulo 4
  EXPECT_EQ(o->GetFrameTransform(), &set.Bounds[1].Box);
  o->GetRootDisplacement(&d, 1);
  // The displacement is taken from the whole key, without the half frame: key 5 less key 0 is 5 x
  // 0.05 = 0.25 along x.
  EXPECT_FLOAT_EQ(d.x, set.Tracks[0].Keys[5].translation.x - set.Tracks[0].Keys[0].translation.x);
  const EnvBounds shifted = o->GetShiftedFrameBounds();
  o->GetRootDisplacement(&d, 0);
  EXPECT_FLOAT_EQ(shifted.Max.z, set.Bounds[1].Box.Max.z + d.z);

  AnimSet noBounds;
  anim_fixture::Fill(&noBounds, 1, 6, 10, 0);
  // A set without bounds blocks falls back to the template's bounds even while it plays.
  o->StartAnim(0, &noBounds, kAnimRepeatLoop, 0, 0.0f);
  EXPECT_EQ(o->GetFrameTransform(), &s.Root()->GetBounds());
}

}  // namespace

namespace {

// The flag tells whether a point came with the mark; a random mark is passed on with a null point.
std::vector<std::pair<CEnvObject*, bool>> g_Marks;
bool LogMark(CEnvObject* node, SkinMarkList*, std::uint32_t, const CVector3* point, float) {
  g_Marks.push_back({node, point != nullptr});
  return true;
}
std::vector<float> g_Phases;
// The argument is the caller's own counter, which shows that the pointer given to
// SetRibcageCallback() comes back unchanged.
void LogPhase(void* argument, float phase) {
  *static_cast<int*>(argument) += 1;
  g_Phases.push_back(phase);
}

TEST_F(AnimObjectTest, RibcageBreathesAlongItsNodeAndKeepsItsOffsetBetweenEvaluations) {
  Skeleton plain({{"BIP01", -1}});
  auto none = MakeObject(plain);
  // Creation needs the ribcage connector node, which this skeleton lacks.
  EXPECT_FALSE(none->CreateRibcageOscillator());
  none->SetRibcageParams(1, 2, 3);  // ignored without an oscillator
  EXPECT_EQ(none->GetRibcage(), nullptr);

  Skeleton s({{"BIP01", -1}, {"BIP01 RIBCAGE CONNECTOR", 0, MESHKIND_PLAIN, EOF_CONNECTOR}, {"Child", 1}});
  auto o = MakeObject(s);
  AnimSet set;
  anim_fixture::Fill(&set, 3, 2, 10);
  o->StartAnim(0, &set, kAnimRepeatLoop, 0, 0.0f);
  o->EvaluatePose();
  ASSERT_TRUE(o->CreateRibcageOscillator());
  EXPECT_EQ(o->GetRibcage()->Rate, 100.0f);
  EXPECT_EQ(o->GetRibcage()->Amplitude, 0.0f);
  EXPECT_EQ(o->GetRibcage()->PeriodExtra, 10.0f);
  // The pose is still valid from before the oscillator existed, and a valid pose is not evaluated
  // again. Without this call the oscillator would not get its node's matrix.
  o->InvalidatePose();
  o->EvaluatePose();  // the oscillator copies its node's matrix
  // The amplitude is still 0, so this is the node without any offset, the base for the comparisons
  // below.
  const CMatrix base = o->ModelMatrices[1];
  int calls = 0;
  o->SetRibcageParams(100.0f, 2.0f, 10.0f);
  o->SetRibcageCallback(&LogPhase, &calls);
  // 0.9 s at a rate of 100 gives 90 degrees, where the sine is 1 and the offset is the full 2
  // units along the direction.
  o->AdvanceRibcage(0.9f);  // phase 90: full amplitude along (1, 0, 1) turned by the node
  EXPECT_EQ(calls, 1);
  CVector3 along;
  CMatrix r = base;
  r.TypeFlags |= MATF_ROTATION;
  r.RotateVector(CVector3{1.0f, 0.0f, 1.0f}, &along);
  EXPECT_NEAR(o->ModelMatrices[1].m[3][0], base.m[3][0] + 2.0f * along.x, 1e-4);
  EXPECT_NEAR(o->ModelMatrices[1].m[3][2], base.m[3][2] + 2.0f * along.z, 1e-4);
  o->EvaluatePose();  // still valid: the offset stays
  EXPECT_NEAR(o->ModelMatrices[1].m[3][2], base.m[3][2] + 2.0f * along.z, 1e-4);
  o->AdvanceRibcage(1.0f);  // phase 190 reaches 190 = 180 + 10: back to 0
  EXPECT_NEAR(g_Phases.back(), 0.0f, 1e-3);
  o->AdvanceRibcage(1.2f);  // phase 120: sin positive
  o->AdvanceRibcage(0.3f);  // phase 150
  o->SetRibcageParams(100.0f, -2.0f, 10.0f);  // a negative value is held at 0
  // The phase is 160 degrees, where the sine is still positive. A negative amplitude let through
  // would move the node, so its return to the base shows that the amplitude is held at 0.
  o->AdvanceRibcage(0.1f);
  EXPECT_NEAR(o->ModelMatrices[1].m[3][0], base.m[3][0], 1e-5);
}

TEST_F(AnimObjectTest, SkinMarksGoToTheFirstSkinnedNode) {
  Skeleton s(RiggedNodes());
  auto o = MakeObject(s);
  AnimSkinHooks skin;
  skin.AddMark = &LogMark;
  SetAnimSkinHooks(skin);
  g_Marks.clear();
  o->CreateSkinMarks(4);
  ASSERT_NE(o->SkinMarks, nullptr);
  EXPECT_EQ(o->SkinMarks->Capacity, 4);
  EXPECT_TRUE(o->AddSkinMark(0xFFFF0000u, CVector3{1, 2, 3}, 5.0f));
  EXPECT_TRUE(o->AddRandomSkinMark(0xFF00FF00u, 5.0f));
  ASSERT_EQ(g_Marks.size(), 2u);
  // Node 5 is the one skinned node of this skeleton.
  EXPECT_EQ(g_Marks[0].first, s.Node(5));
  EXPECT_TRUE(g_Marks[0].second);
  EXPECT_FALSE(g_Marks[1].second);
  // The recorder stores no marks in the list, so the counters are set by hand to give
  // ClearSkinMarks() something to clear.
  o->SkinMarks->Count = 3;
  o->SkinMarks->Next = 3;
  o->ClearSkinMarks();
  EXPECT_EQ(o->SkinMarks->Count, 0);
  EXPECT_EQ(o->SkinMarks->Next, 0);
  Skeleton plain({{"A", -1}});
  auto without = MakeObject(plain);
  EXPECT_FALSE(without->AddSkinMark(1u, CVector3{}, 1.0f));  // no skinned node
}

}  // namespace

namespace {

// Sets loaded through the manager outlive a test, so they are freed before the base fixture cleans
// up its files.
class AnimObjectFiles : public FileTest {
 protected:
  void TearDown() override {
    g_AnimSetManager.FreeAll();
    FileTest::TearDown();
  }
};

TEST_F(AnimObjectFiles, PlayNamedAnimLoopsTheNamedSetWithoutBlending) {
  Start("q");
  AnimSet source;
  anim_fixture::Fill(&source, 2, 4, 8);
  Write("walk.prs", WritePrsText(source, {}));
  Skeleton s({{"A", -1}, {"B", 0}});
  auto o = MakeObject(s);
  // The answer is 1 here, for a set that is found and for a missing one alike, so it does not tell
  // whether something plays; the channel's set has to be checked.
  EXPECT_EQ(PlayNamedAnim(o.get(), "NOANIM"), 1);
  EXPECT_EQ(o->GetChannelSet(0), nullptr);
  EXPECT_EQ(PlayNamedAnim(o.get(), "walk"), 1);
  AnimSet* set = o->GetChannelSet(0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set, g_AnimSetManager.GetAnimSet("walk.prs"));
  EXPECT_EQ(o->GetChannel(0).RepeatCount, kAnimRepeatLoop);
  EXPECT_EQ(o->GetChannel(0).Blending, 0);
  // The blend speed is stored even though this start does not blend.
  EXPECT_EQ(o->GetChannel(0).BlendSpeed, 3.0f);
  EXPECT_EQ(PlayNamedAnim(o.get(), "missing"), 1);  // nothing to play: channel 0 keeps its set
  EXPECT_EQ(o->GetChannelSet(0), set);
}

}  // namespace

namespace {

// The frame-time hook is a plain function without arguments, so the test passes its value through
// this global.
float g_TestFrameTime = 0.0f;
float TestFrameTime() { return g_TestFrameTime; }

TEST_F(AnimObjectTest, TheLevelLoaderMakesAnimatedInstancesThatTheEnvironmentUpdatesAndFrees) {
  CTimer clock;
  auto* env = new CEnvironment(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &clock, nullptr);
  Skeleton s({{"BIP01", -1, MESHKIND_PLAIN_ALT}, {"BIP01 HEAD", 0, MESHKIND_PLAIN_ALT}});
  CEnvInstance* instance =
      MakeAnimObjectInstance(env, "walker", s.Root(), CVector3{1, 0, 2}, CVector3{}, CVector3{1, 1, 1});
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(env->FindInstanceByName("walker"), instance);
  EXPECT_TRUE(instance->Flags & INSTF_ANIMATED);
  // Making the first animated instance also built the joint map from its skeleton; the test does
  // not call BuildJointMap() itself.
  EXPECT_TRUE(AnimJointMap.Built);
  EXPECT_EQ(AnimJointMap.Ordinals[JOINT_HEAD], 1);
  auto* o = dynamic_cast<CAnimObject*>(instance);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->GetNodeCount(), 2);

  AnimSet set;
  anim_fixture::Fill(&set, 2, 10, 10);
  o->StartAnim(0, &set, kAnimRepeatLoop, 0, 0.0f);
  g_AnimObjectGlobals.FrameTime = &TestFrameTime;
  g_TestFrameTime = 0.25f;
  // The list is built before the update that goes through it. 0.25 s from the hook at 10 frames
  // per second then gives frame 2.5.
  env->BuildAnimatedList();
  env->UpdateAnimated();
  EXPECT_NEAR(o->GetChannelFrame(0), 2.5f, 1e-6);
  PlayNamedAnimOnInstance(env->RootInstance, "walk");  // not animated: nothing happens
  // The environment owns the instance, so o is dangling from here on. It goes before the skeleton,
  // whose nodes the instance refers to.
  delete env;  // frees the animated instance with the others
}

}  // namespace


namespace {

TEST_F(AnimObjectTest, FigureWalkerWalksACircleFacingItsWayAndWavesNowAndThen) {
  Skeleton s(SixNodes());
  auto o = MakeObject(s, CVector3{100.0f, 0.0f, 50.0f}, CVector3{});
  AnimSet walk, wave;
  anim_fixture::Fill(&walk, 6, 8, 8);
  anim_fixture::Fill(&wave, 6, 4, 8);
  CFigureWalker walker;
  CEnvInstance plain;
  // Attach() refuses an instance that is not animated and, below, a walk whose two tracks do not
  // fit the six nodes.
  EXPECT_FALSE(walker.Attach(&plain, &walk, &wave, {}));
  AnimSet wrong;
  anim_fixture::Fill(&wrong, 2, 8, 8);
  EXPECT_FALSE(walker.Attach(o.get(), &wrong, &wave, {}));
  FigureWalkerSettings settings;
  settings.Radius = 200.0f;
  settings.Speed = 100.0f;
  settings.WaveEvery = 1.0f;
  settings.WaveFor = 0.5f;
  ASSERT_TRUE(walker.Attach(o.get(), &walk, &wave, settings));
  EXPECT_EQ(o->GetChannelSet(0), &walk);

  // The centre lies one radius to the right of the start: 100 + 200 = 300 on x.
  CVector3 previous{100.0f, 0.0f, 50.0f}, centre{300.0f, 0.0f, 50.0f};  // to the right of +z facing
  bool waved = false, stoppedWaving = false;
  for (int i = 0; i < 100; ++i) {
    // The walker moves the object and starts or ends the wave; the object's own update then
    // advances the channels.
    walker.Update(0.05f);
    o->Update(0.05f);
    CVector3 p;
    o->GetPosition(&p);
    const float dx = p.x - centre.x, dz = p.z - centre.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 200.0f, 0.05f) << i;
    // Forward (the z axis of the world matrix) points the way it went.
    const CMatrix& w = o->GetWorldMatrix();
    const float mx = p.x - previous.x, mz = p.z - previous.z, step = std::sqrt(mx * mx + mz * mz);
    // 0.05 s at 100 units per second is an arc of 5. The straight line between its ends is shorter
    // by about 0.0001 on this radius, well inside the tolerance.
    EXPECT_NEAR(step, 5.0f, 0.01f);
    // The dot product of the facing with the direction travelled is the cosine of the angle
    // between them; 0.99 allows about 8 degrees.
    EXPECT_GT((w.m[2][0] * mx + w.m[2][2] * mz) / step, 0.99f) << i;
    previous = p;
    waved |= o->GetChannelSet(1) == &wave;
    // Counted just after a wave was seen, so a blend out at the very start would not pass for the
    // end of one.
    stoppedWaving |= waved && o->GetChannel(1).BlendOut == 1;
  }
  EXPECT_TRUE(waved);
  EXPECT_TRUE(stoppedWaving);
}

}  // namespace

namespace {

TEST_F(AnimObjectTest, FramesSetFromOutsideNeverHangOrReadOutsideTheKeys) {
  Skeleton s({{"A", -1}, {"B", 0}});
  AnimSet set;
  anim_fixture::Fill(&set, 2, 7, 10, 3);
  // 1e30 is the case that could hang: a float that large does not change when 7 is subtracted, so
  // wrapping it by repeated subtraction would not end. Not-a-number fails every comparison, and
  // infinity stays infinite.
  for (float frame : {1e30f, -1e30f, -3.5f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
    auto o = MakeObject(s);
    o->StartAnim(0, &set, kAnimRepeatLoop, 0, 0.0f);
    o->SetChannelFrame(0, frame);
    o->Update(0.1f);
    o->EvaluatePose();
    EXPECT_NE(o->GetFrameTransform(), nullptr);
    CVector3 d;
    o->GetRootDisplacement(&d, 1);
    const float f = o->GetChannelFrame(0);
    // Just the large finite frame has to come back wrapped below the seven keys. For the other
    // values the test asks that the calls return, not which frame results.
    if (std::isfinite(frame) && frame > 0.0f) {
      EXPECT_LT(f, 7.0f) << frame;  // wrapped into the cycle
    }
  }
}

}  // namespace

namespace {

std::vector<CVector3> g_LightPositions;
std::vector<CEnvObject*> g_QueuedShadows;
std::vector<int> g_SkinShadowFlags;
float g_LightStrength = 0.0f;
float LightStrength(const CEnvInstance*) { return g_LightStrength; }
bool LightDirection(const CEnvInstance*, int, CVector3* out) {
  *out = CVector3{0.0f, -1.0f, 0.0f};
  return true;
}
void RecordLightPosition(const CVector3& v) { g_LightPositions.push_back(v); }
void RecordShadow(CEnvObject* t) { g_QueuedShadows.push_back(t); }
// A light straight down of the strength the test sets, recording the light
// positions handed on and the shadows queued.
void InstallShadowRecorders() {
  AnimShadowHooks shadows;
  shadows.LightStrength = &LightStrength;
  shadows.LocalLightDirection = &LightDirection;
  shadows.SetLightPosition = &RecordLightPosition;
  SetShadowServices(shadows);
  EnvDrawHooks draw;
  draw.QueueShadow = &RecordShadow;
  SetDrawServices(draw);
}
// Counts as shadowed just when a light vector and the shadow flag arrive together.
void RecordSkinShadow(CEnvObject*, const CMatrix*, int, const CVector3* light, int shadow) {
  g_SkinShadowFlags.push_back(light != nullptr && shadow ? 1 : 0);
}

TEST_F(AnimObjectTest, ShadowsNeedAStrongLightAndALargeEnoughProjection) {
  Skeleton s(RiggedNodes());
  Skeleton shadowShape({{"ShadowShape", -1}});
  // With a shadow template of its own, the caster queues that template and not itself.
  s.Node(7)->ShadowTemplate = shadowShape.Root();
  auto o = MakeObject(s, CVector3{0, 0, 0}, CVector3{0, 90, 0});
  o->Flags |= INSTF_QUEUED_SHADOW;
  InstallShadowRecorders();
  AnimSkinHooks skin;
  skin.Render = &RecordSkinShadow;
  SetAnimSkinHooks(skin);
  o->SetDrawFlags(ANIMDRAW_RIGID | ANIMDRAW_SKINNED);

  struct Case {
    float strength, size;
    std::size_t lights, queued;
    int skinShadow;
  };
  // A weak light or a tiny projection: no shadow; a middling projection:
  // skins only; a large one: the rigid shadow caster too.
  for (const Case& c : {Case{0.05f, 1.0f, 0, 0, 0}, Case{0.5f, 0.04f, 0, 0, 0}, Case{0.5f, 0.07f, 1, 0, 1},
                        Case{0.5f, 0.2f, 2, 1, 1}}) {
    g_LightPositions.clear();
    g_QueuedShadows.clear();
    g_SkinShadowFlags.clear();
    g_LightStrength = c.strength;
    o->ProjectedSize = c.size;
    o->DrawHierarchy();
    // The skin hands on one light position and the queued caster a second, so the sizes 0.07 and
    // 0.2 give one and two.
    EXPECT_EQ(g_LightPositions.size(), c.lights) << c.strength << " " << c.size;
    ASSERT_EQ(g_QueuedShadows.size(), c.queued) << c.strength << " " << c.size;
    // The skin is rendered once in all four cases; the light and the size change just whether it
    // is given a shadow.
    ASSERT_EQ(g_SkinShadowFlags.size(), 1u);
    EXPECT_EQ(g_SkinShadowFlags[0], c.skinShadow);
    if (c.queued == 1) {
      EXPECT_EQ(g_QueuedShadows[0], shadowShape.Root());
      // The light vector carried into the node's space: through the world
      // matrix (turned 90 about y) and back by the node's inverse.
      const CVector3& v = g_LightPositions[1];
      // The light runs along y, the axis the object is turned about, so it has to come back as (0,
      // -1, 0).
      EXPECT_NEAR(v.y, -1.0f, 1e-5);
      EXPECT_NEAR(std::fabs(v.x) + std::fabs(v.z), 0.0f, 1e-5);
    }
  }
  // The fixture does not reset the shadow services, so the test takes its recorders out itself.
  SetShadowServices(AnimShadowHooks{});
}

// A caster node of the template itself (no shadow template of its own)
// queues its own mesh's shadow; one with a shadow template queues that.
TEST_F(AnimObjectTest, ACasterNodeWithoutAShadowTemplateCastsItself) {
  Skeleton s(RiggedNodes());
  CEnvObject* caster = s.Node(7);
  // Makes sure node 7 is still the caster, in case the node list is changed.
  ASSERT_TRUE(caster->Flags & EOF_SHADOW_CASTER);
  auto o = MakeObject(s, CVector3{0, 0, 0}, CVector3{0, 0, 0});
  o->Flags |= INSTF_QUEUED_SHADOW;
  InstallShadowRecorders();
  o->SetDrawFlags(ANIMDRAW_RIGID);
  // Strength 0.5 and size 0.2 are the values at which the test above sees the rigid caster queued.
  g_LightStrength = 0.5f;
  o->ProjectedSize = 0.2f;
  g_QueuedShadows.clear();
  o->DrawHierarchy();
  ASSERT_EQ(g_QueuedShadows.size(), 1u);
  EXPECT_EQ(g_QueuedShadows[0], caster);
  SetShadowServices(AnimShadowHooks{});
  SetDrawServices(EnvDrawHooks{});
}

}  // namespace

