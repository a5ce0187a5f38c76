// The jeep's model and its door clip as the tools make them from the
// repository: "Jeep01" (and its wreck) has the skeleton of the jeep's clip,
// node for node, and the clip under the file name the first mission looks
// for plays on it: the driver's door swings out on its hinge and shuts
// again, every other node staying where the model has it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/file_test_fixture.h"
#include "make_anims/anim_aliases.h"
#include "make_anims/anim_description.h"
#include "render/textures/material_list.h"
#include "render/textures/texture_manager.h"
#include "scene/skin/object_mesh_hooks.h"
#include "scene/skin/skin_pose.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_set.h"
#include "world/environment/evo_file.h"

namespace {

std::string ReadJeepFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class JeepAnimsTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    std::string error;
    ASSERT_TRUE(ReadAnimDescription(ReadJeepFile(JEEP_ANIMS_DESCRIPTION), &description_, &error)) << error;
    ASSERT_TRUE(ReadAnimAliases(ReadJeepFile(JEEP_ALIASES), &aliases_, &error)) << error;
    InstallObjectMeshHooks();
    const std::string objects =
        std::string("\"") + MAKE_OBJECTS_TOOL + "\" \"" + MAKE_OBJECTS_DESCRIPTION + "\" . > objects.log 2>&1";
    ASSERT_EQ(std::system(objects.c_str()), 0) << ReadJeepFile("objects.log");
    const std::string anims = std::string("\"") + MAKE_ANIMS_TOOL + "\" \"" + JEEP_ANIMS_DESCRIPTION + "\" - . \"" +
                              JEEP_ALIASES + "\" > anims.log 2>&1";
    ASSERT_EQ(std::system(anims.c_str()), 0) << ReadJeepFile("anims.log");
    Start("q");
    context_.Textures = &textures_;
    context_.Materials = &materials_;
  }
  void TearDown() override {
    for (CEnvObject* o : loaded_) FreeEnvObjectTemplate(o);
    FileTest::TearDown();
  }
  CEnvObject* Load(const char* name) {
    CEnvObject* o = EnvFileLoadObject(-1, name, context_, 0, 0);
    if (o != nullptr) loaded_.push_back(o);
    return o;
  }

  AnimDescription description_;
  std::vector<AnimAlias> aliases_;
  CTextureManager textures_;
  CMaterialList materials_;
  EnvLoadContext context_;
  std::vector<CEnvObject*> loaded_;
};

TEST_F(JeepAnimsTest, TheJeepAndItsWreckHaveTheClipsSkeleton) {
  for (const char* model : {"Jeep01", "Jeep01_Wreck"}) {
    SCOPED_TRACE(model);
    CEnvObject* jeep = Load(model);
    ASSERT_NE(jeep, nullptr) << (boxes_.empty() ? "" : boxes_.front().text);
    std::size_t i = 0;
    for (CEnvObject* n = jeep; n != nullptr; n = n->NextNode, ++i) {
      ASSERT_LT(i, description_.Nodes.size());
      const FigureNode& expected = description_.Nodes[i];
      // (The wreck's skin node bears the wreck's name.)
      const bool skin = expected.Name == "JEEP01_SKIN0";
      EXPECT_EQ(skin ? std::string(n->NodeName).substr(std::string(n->NodeName).size() - 6) : n->NodeName,
                skin ? "_SKIN0" : expected.Name)
          << i;
      EXPECT_EQ(n->ParentNode != nullptr ? n->ParentNode->NodeName : std::string("ROOT"), expected.Parent) << i;
      if (std::string(model) == "Jeep01") {
        const CMatrix rest = TemplateRestMatrix(jeep, n);
        EXPECT_FLOAT_EQ(rest.m[3][0], expected.Offset.x) << expected.Name;
        EXPECT_FLOAT_EQ(rest.m[3][1], expected.Offset.y) << expected.Name;
        EXPECT_FLOAT_EQ(rest.m[3][2], expected.Offset.z) << expected.Name;
      }
    }
    EXPECT_EQ(i, description_.Nodes.size());
  }
}

// The door's rear edge (80 behind its hinge) and the driver's seat, in the
// jeep's space, at a frame of the clip.
TEST_F(JeepAnimsTest, TheDoorClipSwingsTheDriversDoorOutAndShutsIt) {
  ASSERT_EQ(aliases_.size(), 1u);
  EXPECT_EQ(aliases_[0].File, "Ural375_closed_DoorLeft.prs");
  EXPECT_FALSE(HasAnimSlot(aliases_[0]));
  CEnvObject* jeep = Load("Jeep01");
  ASSERT_NE(jeep, nullptr);
  CAnimObject o;
  o.Init(nullptr, EnvInstanceModules{}, 0, 0, jeep, nullptr, CVector3{}, CVector3{}, 1u, nullptr);
  AnimSet door;
  ASSERT_EQ(door.Load("Ural375_closed_DoorLeft.prs"), 1);
  ASSERT_EQ(o.StartAnim(0, &door, 0, 0, 0.0f), 1) << "the clip fits the jeep's skeleton";
  const int doorNode = description_.FindNode("JEEP01 DOOR LEFT");
  const int seatNode = description_.FindNode("CONNECTOR_SEAT_DRIVER");
  ASSERT_GE(doorNode, 0);
  ASSERT_GE(seatNode, 0);
  struct At {
    CVector3 rearEdge, seat;
  };
  auto at = [&](float frame) {
    o.SetChannelFrame(0, frame);
    o.EvaluatePose();
    At r{};
    const CMatrix* d = o.GetNodeWorldMatrix(doorNode);
    const CMatrix* s = o.GetNodeWorldMatrix(seatNode);
    EXPECT_NE(d, nullptr);
    EXPECT_NE(s, nullptr);
    if (d == nullptr || s == nullptr) return r;
    // (0, 0, -80) through the door's matrix (row vectors).
    r.rearEdge = {d->m[3][0] - 80.0f * d->m[2][0], d->m[3][1] - 80.0f * d->m[2][1], d->m[3][2] - 80.0f * d->m[2][2]};
    r.seat = {s->m[3][0], s->m[3][1], s->m[3][2]};
    return r;
  };
  const float last = static_cast<float>(door.KeyCount - 1);
  const At shut = at(0.0f), open = at(last / 2.0f), shutAgain = at(last);
  // Shut: the door lies along the jeep's left side.
  EXPECT_NEAR(shut.rearEdge.x, -82.0f, 0.5f);
  EXPECT_NEAR(shut.rearEdge.z, -20.0f, 0.5f);
  // Half way it stands open, swung out to the left (70 degrees on its hinge).
  EXPECT_LT(open.rearEdge.x, -82.0f - 60.0f);
  EXPECT_GT(open.rearEdge.z, 25.0f);
  EXPECT_NEAR(std::hypot(open.rearEdge.x + 82.0f, open.rearEdge.z - 60.0f), 80.0f, 0.5f) << "on its hinge";
  // And shut again at the end.
  EXPECT_NEAR(shutAgain.rearEdge.x, shut.rearEdge.x, 0.5f);
  EXPECT_NEAR(shutAgain.rearEdge.z, shut.rearEdge.z, 0.5f);
  // The seat stays where the model has it all along.
  for (const At& a : {shut, open, shutAgain}) {
    EXPECT_NEAR(a.seat.x, -40.0f, 0.01f);
    EXPECT_NEAR(a.seat.y, 60.0f, 0.01f);
    EXPECT_NEAR(a.seat.z, 20.0f, 0.01f);
  }
}

}  // namespace
