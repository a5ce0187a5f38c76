// The animation tool: its description reader, the key quaternions, and the
// tool run on the repository's description, whose files are read back by
// the engine's readers and played on the figure's skeleton.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/file_test_fixture.h"
#include "foundation/text/hash.h"
#include "make_anims/anim_description.h"
#include "render/geometry/render_vertex.h"
#include "render/textures/material_list.h"
#include "render/textures/texture_manager.h"
#include "scene/skin/object_mesh_hooks.h"
#include "scene/skin/skin.h"
#include "scene/skin/skin_pose.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_set.h"
#include "world/animation/rule_table.h"
#include "world/environment/evo_file.h"

namespace {

// Reads in binary so that the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, so a missing description shows up as a reader error and a missing log as an empty
// message.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. After a failed read the caller goes on with whatever the description
// holds, and its own checks on node and clip counts stop it.
AnimDescription RepositoryDescription() {
  AnimDescription d;
  std::string error;
  EXPECT_TRUE(ReadAnimDescription(ReadWhole(MAKE_ANIMS_DESCRIPTION), &d, &error)) << error;
  return d;
}

TEST(AnimDescriptionTest, RepositorySkeletonFitsTheChannelsAndTheJointNames) {
  const AnimDescription d = RepositoryDescription();
  // Clips carry one track per node, so this count has to agree with the 45 tracks expected of each
  // loaded set further down.
  ASSERT_EQ(d.Nodes.size(), 45u);
  // Joints are looked up by name, so a renamed node fails here with the joint's name in the
  // message. The six leg joints must also sit at index 35 or above: lower down they could fall
  // among the nodes the upper-body channel takes over, and a wave would then disturb the walk.
  for (int j = 0; j < JOINT_COUNT; ++j) {
    const int node = d.FindNode(kGruntJointNames[j]);
    if (j == JOINT_L_TOE || j == JOINT_R_TOE || j == JOINT_L_CALF || j == JOINT_R_CALF || j == JOINT_L_THIGH ||
        j == JOINT_R_THIGH) {
      EXPECT_GE(node, 35) << kGruntJointNames[j] << ": legs must follow channel 0";
    }
    EXPECT_GE(node, 0) << kGruntJointNames[j];
  }
  // Arms and head are upper body, the hips are not.
  for (const char* upper : {"BIP01 R UPPERARM", "BIP01 R FOREARM", "BIP01 HEAD", "BIP01 L HAND"})
    EXPECT_EQ(UpperBodyNodeTable[d.FindNode(upper)], 1) << upper;
  // These nodes must be 0 in the table so that a clip on channel 1 leaves the root, the hips and
  // the legs to channel 0.
  for (const char* lower : {"BIP01", "BIP01 PELVIS", "BIP01 L THIGH", "BIP01 R CALF"})
    EXPECT_EQ(UpperBodyNodeTable[d.FindNode(lower)], 0) << lower;
  for (const char* name : {"figure_idle", "figure_walk", "figure_run", "figure_crouch", "figure_wave"}) {
    bool found = false;
    for (const AnimEntry& a : d.Anims) found |= a.Name == name;
    EXPECT_TRUE(found) << name;
  }
}

TEST(AnimDescriptionTest, BadLinesAreReportedWithTheirNumber) {
  const std::string nodes = "node \"A\" ROOT 0 0 0\nnode \"B\" \"A\" 0 1 0\n";
  // Each pair is a text and a fragment its error must contain. A missing end and an empty text are
  // faults of the whole text, so their fragments are words and not a line number. The second case
  // names a parent that no earlier line has given, which fixes the rule that parents come before
  // their children.
  for (const auto& [text, where] : std::vector<std::pair<std::string, std::string>>{
           {"node \"A\" ROOT 0 0\n", "line 1"},
           {"node \"A\" B 0 0 0\n", "line 1"},
           {nodes + "node \"A\" ROOT 0 0 0\n", "line 3"},
           {nodes + "anim x keys 0 rate 10\nend\n", "line 3"},
           {nodes + "anim x keys 4 rate 10\n swing \"C\" x 1 0\nend\n", "line 4"},
           {nodes + "anim x keys 4 rate 10\n swing \"A\" w 1 0\nend\n", "line 4"},
           {nodes + "anim x keys 4 rate 10\n event 1 0.5 1 2\nend\n", "line 4"},
           {nodes + "anim x keys 4 rate 10\n arc \"B\" y\nend\n", "line 4"},
           {nodes + "anim x keys 4 rate 10\n arc \"C\" y 30\nend\n", "line 4"},
           {nodes + "anim x keys 4 rate 10\n arc \"B\" q 30\nend\n", "line 4"},
           {nodes + "anim x keys 4 rate 10\n", "has no end"},
           {"", "no nodes"},
           {nodes + "node \"C ROOT 0 0 0\n", "line 3"},
       }) {
    // Made anew for each case, so that nodes or an error left by one text cannot decide the result
    // of the next.
    AnimDescription d;
    std::string error;
    EXPECT_FALSE(ReadAnimDescription(text, &d, &error)) << text;
    EXPECT_NE(error.find(where), std::string::npos) << error;
  }
}

// Builds the same turn twice, once by turning a matrix about each axis and once through the key's
// quaternion, and compares the two. The angles include half turns, where w is the cosine of 90
// degrees, that is 0, and combined turns, which come out differently if the axes are taken in
// another order.
TEST(AnimDescriptionTest, KeyQuaternionsGiveTheTurnsAboutXThenYThenZ) {
  for (const CVector3& a : {CVector3{0, 0, 0}, CVector3{30, 0, 0}, CVector3{0, -75, 0}, CVector3{0, 0, 150},
                            CVector3{180, 0, 0}, CVector3{0, 180, 0}, CVector3{0, 0, 180}, CVector3{20, 170, -60},
                            CVector3{-100, 45, 179}}) {
    CMatrix expected;
    expected.SetIdentity();
    expected.RotateX(a.x);
    expected.RotateY(a.y);
    expected.RotateZ(a.z);
    Pose key{};
    // The expected matrix is a pure rotation, so the key gets scale one on every axis to be
    // comparable with it.
    key.scale = CVector3{1, 1, 1};
    key.rotation = AnglesToKeyQuaternion(a);
    const float n = key.rotation.x * key.rotation.x + key.rotation.y * key.rotation.y +
                    key.rotation.z * key.rotation.z + key.rotation.w * key.rotation.w;
    EXPECT_NEAR(n, 1.0f, 1e-5f);
    CMatrix m;
    PoseToMatrix(key, &m);
    // The matrices are compared and not the quaternions, since q and -q stand for the same
    // rotation and either would be a correct answer. Only the 3 x 3 rotation part is looked at.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], expected.m[i][j], 1e-5f) << a.x << " " << a.y << " " << a.z;
  }
}

// A figure written turned (turn <degrees>) has every joint of every key
// where the unturned figure has it, carried about y by the turn, whatever
// its root's own turns: half round, (x, y, z) goes to (-x, y, -z).
TEST(AnimDescriptionTest, AFigureWrittenTurnedHasEveryJointTurnedAboutY) {
  // A chain of three nodes with the root away from the origin. The first clip gives the root a
  // turn about x and a bob, the second ramps it about z, so the figure's turn has to combine
  // properly with turns the root already has.
  const std::string figure =
      "node \"A\" ROOT 5 90 2\nnode \"B\" \"A\" 0 10 0\nnode \"C\" \"B\" 7 0 12\n"
      "anim a keys 4 rate 10\n pose \"A\" -90 0 0\n swing \"B\" x 30 0\n pose \"C\" 10 20 30\n bob 2 0\nend\n"
      "anim b keys 3 rate 10\n ramp \"A\" z 0 80\n pose \"B\" 0 45 0\nend\n";
  // A half turn is the same in either direction and would hide a wrong sign; the quarter turn
  // shows it.
  for (const float turn : {180.0f, 90.0f}) {
    SCOPED_TRACE(turn);
    AnimDescription plain, turned;
    std::string error;
    ASSERT_TRUE(ReadAnimDescription(figure, &plain, &error)) << error;
    // Both descriptions come from the same text, so the leading turn line is their only
    // difference.
    ASSERT_TRUE(ReadAnimDescription("turn " + std::to_string(turn) + "\n" + figure, &turned, &error)) << error;
    EXPECT_EQ(turned.FigureTurn, turn);
    CMatrix about;
    about.SetIdentity();
    about.RotateY(turn);
    for (std::size_t e = 0; e < plain.Anims.size(); ++e) {
      AnimSet a, b;
      BuildAnimSet(plain, plain.Anims[e], &a);
      BuildAnimSet(turned, turned.Anims[e], &b);
      for (int k = 0; k < a.KeyCount; ++k) {
        // One matrix per node for this key, in the figure's space: ma for the plain figure, mb for
        // the turned one.
        std::vector<CMatrix> ma(plain.Nodes.size()), mb(plain.Nodes.size());
        for (std::size_t i = 0; i < plain.Nodes.size(); ++i) {
          CMatrix la, lb;
          PoseToMatrix(a.Tracks[i].Keys[static_cast<std::size_t>(k)], &la);
          PoseToMatrix(b.Tracks[i].Keys[static_cast<std::size_t>(k)], &lb);
          // A root's parent is not a node name, so FindNode gives a negative index and the local
          // matrix is used as it is. For the others the parent's entry must already be filled,
          // which holds because parents come first. Node C, for example, ends up as C times B
          // times A, in row-vector order.
          const int parent = plain.FindNode(plain.Nodes[i].Parent);
          if (parent >= 0) {
            MatrixMultiply(&ma[i], la, ma[static_cast<std::size_t>(parent)]);
            MatrixMultiply(&mb[i], lb, mb[static_cast<std::size_t>(parent)]);
          } else {
            ma[i] = la;
            mb[i] = lb;
          }
          // The unturned joint's frame, turned: rows (axes and place) times the turn.
          CMatrix want;
          // Multiplying on the right applies the turn after everything else. At 180 degrees a root
          // standing at (5, 90, 2) would be wanted at (-5, 90, -2). Row 3 is the joint's place, so
          // the check covers places as well as axes.
          MatrixMultiply(&want, ma[i], about);
          for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
              EXPECT_NEAR(mb[i].m[r][c], want.m[r][c], 1e-3f) << "anim " << e << " key " << k << " node " << i;
        }
      }
    }
  }
  AnimDescription d;
  std::string error;
  // A turn without its degrees must be refused, and reported against its own line.
  EXPECT_FALSE(ReadAnimDescription("turn\n" + figure, &d, &error));
  EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

// The figure's skeleton as a template, as the object files give it.
class FigureTemplate {
 public:
  // Makes the nodes in description order, so that NodeIndex equals the number of the clip track
  // that drives the node. A parent is taken from the nodes already made and therefore has to come
  // earlier in the description. Rest offsets are not copied; in the test that uses this template
  // the places come from the clips played on it.
  explicit FigureTemplate(const AnimDescription& d) {
    for (std::size_t i = 0; i < d.Nodes.size(); ++i) {
      CEnvObject* n = NewEnvObjectNode();
      n->TemplateKind = OTYPE_TRANSFORMANIM;
      n->MeshKind = MESHKIND_PLAIN_ALT;
      n->NodeIndex = static_cast<std::int32_t>(i);
      n->NodeName = d.Nodes[i].Name;
      // Has to be the hash of this very name, because lookups such as the one for connectors go by
      // hash and not by text.
      n->NameHash = HashString(n->NodeName.c_str());
      const int parent = d.FindNode(d.Nodes[i].Parent);
      n->ParentNode = parent >= 0 ? nodes_[static_cast<std::size_t>(parent)] : nullptr;
      if (n->NodeName.find("CONNECTOR") != std::string::npos) n->Flags |= EOF_CONNECTOR;
      // Linked before the push, while back() is still the previous node. The chain runs through
      // all nodes in index order, whatever their parents.
      if (!nodes_.empty()) nodes_.back()->NextNode = n;
      nodes_.push_back(n);
    }
  }
  // The whole template is released through its root, so the description must have had at least one
  // node, and anything playing on the template must be gone first.
  ~FigureTemplate() { FreeEnvObjectTemplate(nodes_.front()); }
  CEnvObject* Root() const { return nodes_.front(); }

 private:
  std::vector<CEnvObject*> nodes_;
};

class MakeAnimsTest : public FileTest {
 protected:
  // Writes the clips and rule files into the working folder, then calls Start, so every test here
  // runs it before loading anything. Paths are quoted because they may contain blanks. A failed
  // ASSERT leaves only this function: the calling test goes on, and its own loads then fail after
  // the tool's log has been shown.
  void RunTool() {
    const std::string command = std::string("\"") + MAKE_ANIMS_TOOL + "\" \"" + MAKE_ANIMS_DESCRIPTION + "\" \"" +
                                MAKE_ANIMS_RULES + "\" . > tool.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadWhole("tool.log");
    Start("q");
  }
};

TEST_F(MakeAnimsTest, EveryCacheReadsBackIntoTheSetItsTextLoadsInto) {
  RunTool();
  const AnimDescription d = RepositoryDescription();
  ASSERT_EQ(d.Anims.size(), 5u);
  for (const AnimEntry& anim : d.Anims) {
    // The same clip is loaded once from its text and once from its cache, into separate sets.
    AnimSet text, cache;
    ASSERT_EQ(text.Load((anim.Name + ".prs").c_str()), 1) << anim.Name;
    ASSERT_TRUE(cache.LoadCache((anim.Name + ".prb").c_str())) << anim.Name;
    EXPECT_EQ(text.TrackCount, 45);
    EXPECT_EQ(text.KeyCount, anim.Keys);
    EXPECT_EQ(text.FrameRate, static_cast<float>(anim.Rate));
    EXPECT_EQ(text.BoundsCount(), anim.Keys);
    ASSERT_EQ(text.EventCount(), static_cast<int>(anim.Events.size())) << anim.Name;
    // Compares both sets in their cache form, so a difference in any data the cache holds fails
    // here without a check for each field.
    EXPECT_EQ(text.CacheBytes(), cache.CacheBytes()) << anim.Name;
  }
}

TEST_F(MakeAnimsTest, RuleFilesAnswerMovesAndRefusals) {
  RunTool();
  RuleTable movement("MovementStateRules.txt"), upper("UpperBodyStateRules.txt"), vehicle("VehicleStateRules.txt");
  ASSERT_EQ(movement.StateCount, 4);
  ASSERT_EQ(movement.RuleCount, 5);
  // Positions in the rule file, not names: states and moves must be listed here in the file's
  // order. NextState(Crouch, Standing) would ask for move 3 in state 0, and a refused move gives
  // -1.
  enum { Standing, Walking, Running, Crouching };
  enum { Walk, Run, Stop, Crouch, Stand };
  EXPECT_EQ(movement.NextState(Walk, Standing), Walking);
  EXPECT_EQ(movement.NextState(Run, Walking), Running);
  EXPECT_EQ(movement.NextState(Stop, Running), Standing);
  EXPECT_EQ(movement.NextState(Crouch, Walking), -1);  // crouch only from standing
  EXPECT_EQ(movement.NextState(Walk, Crouching), -1);
  EXPECT_EQ(movement.NextState(Stand, Crouching), Standing);
  ASSERT_EQ(upper.StateCount, 3);
  EXPECT_EQ(upper.NextState(0, 0), 1);   // wave when relaxed
  EXPECT_EQ(upper.NextState(0, 2), -1);  // not while aiming
  ASSERT_EQ(vehicle.StateCount, 3);
  EXPECT_EQ(vehicle.NextState(1, 1), -1);  // no reverse while driving
}

TEST_F(MakeAnimsTest, TheFigureWalksOnChannelZeroAndWavesOnChannelOne) {
  RunTool();
  const AnimDescription d = RepositoryDescription();
  // Declared before the animated object so that it is destroyed after it; the object plays on
  // these nodes.
  FigureTemplate figure(d);
  CAnimObject o;
  o.Init(nullptr, EnvInstanceModules{}, 0, 0, figure.Root(), nullptr, CVector3{}, CVector3{}, 1u, nullptr);
  // The map from joints to nodes is static, shared by all animated objects. GetJointPosition
  // depends on it, and it is cleared at the end so that it does not outlast this figure.
  CAnimObject::BuildJointMap(figure.Root());
  AnimSet walk, wave;
  ASSERT_EQ(walk.Load("figure_walk.prs"), 1);
  ASSERT_EQ(wave.Load("figure_wave.prs"), 1);
  ASSERT_EQ(o.StartAnim(0, &walk, kAnimRepeatLoop, 0, 0.0f), 1);
  o.Update(0.25f);
  // Update only moves time on; the joints have to be evaluated again before their positions are
  // read.
  o.EvaluatePose();
  CVector3 hand, head, footBefore, footAfter;
  ASSERT_TRUE(o.GetJointPosition(JOINT_R_HAND, &hand));
  ASSERT_TRUE(o.GetJointPosition(JOINT_HEAD, &head));
  ASSERT_TRUE(o.GetJointPosition(JOINT_L_TOE, &footBefore));
  EXPECT_LT(hand.y, head.y - 40.0f);  // the arm hangs while walking
  EXPECT_GT(head.y, 150.0f);

  // The walk is not stopped: it stays on channel 0 while the wave takes the upper-body nodes on
  // channel 1.
  ASSERT_EQ(o.StartAnim(1, &wave, kAnimRepeatLoop, 0, 0.0f), 1);
  o.Update(0.25f);
  o.EvaluatePose();
  ASSERT_TRUE(o.GetJointPosition(JOINT_R_HAND, &hand));
  ASSERT_TRUE(o.GetJointPosition(JOINT_HEAD, &head));
  // Read a quarter of a second after footBefore. Had the wave taken over or frozen the legs, the
  // two places would not differ as the walk makes them.
  ASSERT_TRUE(o.GetJointPosition(JOINT_L_TOE, &footAfter));
  EXPECT_GT(hand.y, head.y);  // the hand is raised above the head
  // The legs still walk: the foot moved with the walk's keys.
  EXPECT_GT(std::abs(footAfter.z - footBefore.z) + std::abs(footAfter.y - footBefore.y), 1.0f);
  CAnimObject::ClearJointMap();
}

}  // namespace

namespace {

// The highest vertex of a skin as last deformed.
float Top(CSkin* skin) {
  // Starts below any real height, so the first vertex replaces it; a skin without vertices gives
  // -1e30. The vertex pointer is used only between the lock and its unlock.
  float top = -1e30f;
  const RenderVertex* v = skin->LockCurrent();
  for (int i = 0; i < skin->VertexCount(); ++i) top = std::max(top, v[i].y);
  skin->UnlockCurrent();
  return top;
}

// The object tool's figure is the skeleton the animations are made for: the
// same nodes in the same order, parents and rest offsets; played through the
// animated object, its skin follows the raised arm of the wave.
TEST_F(MakeAnimsTest, TheFigureObjectHasTheAnimationsSkeletonAndItsSkinWaves) {
  // The hooks go in before the figure is loaded, and the object tool runs before RunTool, so that
  // both tools' files are in the folder when Start is called.
  InstallObjectMeshHooks();
  const std::string objects = std::string("\"") + MAKE_OBJECTS_TOOL + "\" \"" + MAKE_OBJECTS_DESCRIPTION + "\" . > objects.log 2>&1";
  ASSERT_EQ(std::system(objects.c_str()), 0) << ReadWhole("objects.log");
  RunTool();
  CTextureManager textures;
  CMaterialList materials;
  EnvLoadContext context;
  // The context holds plain pointers, so the texture manager and the material list must outlive
  // every use of it.
  context.Textures = &textures;
  context.Materials = &materials;
  CEnvObject* figure = EnvFileLoadObject(-1, "figure", context, 0, 0);
  ASSERT_NE(figure, nullptr);

  const AnimDescription d = RepositoryDescription();
  std::size_t i = 0;
  std::vector<CSkin*> skins;
  for (CEnvObject* n = figure; n != nullptr; n = n->NextNode, ++i) {
    // Stops before the description is indexed past its end if the figure has too many nodes; the
    // count after the loop catches one with too few.
    ASSERT_LT(i, d.Nodes.size());
    const FigureNode& expected = d.Nodes[i];
    EXPECT_EQ(n->NodeName, expected.Name) << i;
    EXPECT_EQ(n->NodeIndex, static_cast<int>(i));
    EXPECT_EQ(n->ParentNode != nullptr ? n->ParentNode->NodeName : std::string("ROOT"), expected.Parent) << i;
    const CMatrix rest = TemplateRestMatrix(figure, n);
    EXPECT_FLOAT_EQ(rest.m[3][0], expected.Offset.x) << expected.Name;
    EXPECT_FLOAT_EQ(rest.m[3][1], expected.Offset.y) << expected.Name;
    EXPECT_FLOAT_EQ(rest.m[3][2], expected.Offset.z) << expected.Name;
    if (CSkin* skin = SkinOfNode(n)) skins.push_back(skin);
  }
  EXPECT_EQ(i, d.Nodes.size());
  ASSERT_FALSE(skins.empty());

  {
    // The inner block ends the animated object's life before the template it plays on is freed
    // below.
    CAnimObject o;
    o.Init(nullptr, EnvInstanceModules{}, 0, 0, figure, nullptr, CVector3{}, CVector3{}, 1u, nullptr);
    EXPECT_TRUE(o.GetDrawFlags() & ANIMDRAW_SKINNED);
    AnimSet walk, wave;
    ASSERT_EQ(walk.Load("figure_walk.prs"), 1);
    ASSERT_EQ(wave.Load("figure_wave.prs"), 1);
    ASSERT_EQ(o.StartAnim(0, &walk, kAnimRepeatLoop, 0, 0.0f), 1);
    o.Update(0.1f);
    // Drawing is what deforms the skin to the current pose, so it has to come before the vertices
    // are read.
    o.DrawHierarchy();
    const float walking = Top(skins.front());
    ASSERT_EQ(o.StartAnim(1, &wave, kAnimRepeatLoop, 0, 0.0f), 1);
    o.Update(0.1f);
    o.DrawHierarchy();
    // Measured on the same skin as before. If the top was at 175 while walking, it must now be
    // above 195, which the raised arm reaches only if the skin follows the wave on channel 1.
    const float waving = Top(skins.front());
    EXPECT_LT(walking, 180.0f);
    EXPECT_GT(waving, walking + 20.0f) << "the raised arm's skin stands above the head";
  }
  FreeEnvObjectTemplate(figure);
}

}  // namespace
