/*
 * Writes object templates to bytes or to disk, reads them back and checks the nodes, message boxes
 * and byte counts that result. A typical test changes the source nodes or the written bytes, hands
 * them to the fixture's Read and inspects root_, whose NextNode chain holds the loaded nodes. Read
 * frees the previous template first, so pointers taken from root_ last until the next call.
 * Captured boxes stay in boxes_ until a test clears them. The tests that load by name from disk
 * get a template of their own and free it themselves.
 */
#include "world/environment/evo_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/byte_reader.h"
#include "foundation/file_test_fixture.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/fpu_control.h"
#include "platform/win32/float_control.h"
#include "foundation/text/hash.h"
#include "render/textures/material_list.h"
#include "render/textures/texture.h"
#include "render/textures/texture_manager.h"
#include "scene/mesh/mesh_pools.h"
#include "world/environment/evo_fixture.h"

namespace {

using evo_fixture::FloorTree;
using evo_fixture::TankTemplate;

// Comparing raw bytes is stricter than comparing floats: a changed colour byte or a zero with the
// other sign counts as a difference.
bool SameBytes(const RenderVertex& a, const RenderVertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Object files read from memory, with texture and material libraries and
// the message boxes captured.
class EvoFileTest : public FileTest {
 protected:
  // The base fixture goes first. The context points at this object's own libraries, and a failed
  // ASSERT here keeps the test body from running without a floor tree.
  void SetUp() override {
    FileTest::SetUp();
    context_.Textures = &textures_;
    context_.Materials = &materials_;
    floor_ = FloorTree(10.0f, 3);
    ASSERT_NE(floor_, nullptr);
  }
  // The template is released while the texture and material libraries it was loaded with still
  // exist, since those are members and are destroyed later.
  void TearDown() override {
    FreeEnvObjectTemplate(root_);
    root_ = nullptr;
    FileTest::TearDown();
  }

  // Reads bytes into a fresh template; answers EvoReadFile's result.
  int Read(const std::vector<std::uint8_t>& bytes, int expectedKind = -1) {
    // Init hands the libraries to the node before reading, because the reader resolves textures
    // and materials through them. The result is 1 for success and 0 for failure, and an expected
    // kind of -1 accepts whatever type the file holds. After a failure root_ stays in place, so a
    // test can still ask it for its id string.
    FreeEnvObjectTemplate(root_);
    root_ = NewEnvObjectNode();
    root_->Init(context_);
    ByteReader in(bytes.data(), bytes.size());
    return EvoReadFile(root_, in, expectedKind, 0, 0);
  }
  // Counts along NextNode, the order of the file, and not along the parent links, so a node
  // without a parent is counted too.
  int CountNodes() const {
    int n = 0;
    for (const CEnvObject* node = root_; node != nullptr; node = node->NextNode) ++n;
    return n;
  }
  // Answers an empty string when no box was shown, since back() on an empty vector is undefined. A
  // search for a message then fails as a normal test failure.
  std::string LastBox() const { return boxes_.empty() ? "" : boxes_.back().text; }

  CTextureManager textures_;
  CMaterialList materials_;
  EnvLoadContext context_;
  BspTreePtr floor_;
  CEnvObject* root_ = nullptr;
};

}  // namespace

TEST_F(EvoFileTest, TemplateReadsBackWhatWasWritten) {
  const std::vector<EvoNodeSource> source = TankTemplate(floor_.get());
  ASSERT_EQ(Read(EvoWriteFile(source)), 1);
  EXPECT_TRUE(boxes_.empty()) << LastBox();
  ASSERT_EQ(CountNodes(), 2);

  const CEnvObject& body = *root_;
  // Node names are stored in upper case: "Body" is written and "BODY" comes back.
  EXPECT_EQ(body.ObjectName, "TANK");
  EXPECT_EQ(body.NodeName, "BODY");
  EXPECT_EQ(body.NameHash, HashString("Body"));
  EXPECT_EQ(body.TemplateKind, OTYPE_TRANSFORMANIM);
  // The two counts are words 3 and 4 of the template words that the fixture fills with 3 and 4.
  EXPECT_EQ(body.DetailCounts[0], 3);
  EXPECT_EQ(body.DetailCounts[1], 4);
  EXPECT_EQ(body.NodeIndex, 0);
  EXPECT_EQ(body.ShadowName, "TANK_SHADOW");
  // The id string is "#0x" followed by the hash of the object name in upper-case hex digits,
  // without leading zeros.
  EXPECT_STREQ(body.GetIdString(), ("#0x" + [] {
                                      char t[16];
                                      std::snprintf(t, sizeof t, "%X", HashStringNoCase("TANK"));
                                      return std::string(t);
                                    }()).c_str());
  ASSERT_EQ(body.NamedValues.size(), 2u);
  EXPECT_EQ(body.NamedValues[1].Name, "BONE_TRACK");
  EXPECT_EQ(body.NamedValues[1].Value, 9u);
  EXPECT_EQ(body.NamedValues[1].Hash, HashString("BONE_TRACK"));

  // Bounds and spheres; a hierarchical template answers its whole box.
  EXPECT_FLOAT_EQ(body.Bounds.Max.y, 5.0f);
  // The body's own box ends at height 5. GetBounds answers the whole box instead, which goes up to
  // 8 to take in the turret.
  EXPECT_FLOAT_EQ(body.GetBounds().Max.y, 8.0f);
  EXPECT_FLOAT_EQ(body.Sphere.Radius, 15.0f);
  EXPECT_FLOAT_EQ(body.WholeSphere.Centre.y, 4.0f);
  EXPECT_FLOAT_EQ(body.Bounds.Planes[1][3], 10.0f);

  // Connectors by slot.
  CVector3 p;
  // A slot holds an index into the connector points. The primary slot holds 1, the point {4, 5,
  // 6}, so x is 4; the ladder top holds 0, the point {1, 2, 3}, so z is 3. A slot the fixture
  // leaves unset answers false.
  ASSERT_TRUE(body.GetConnectorPosition(CONNECTOR_PRIMARY, &p));
  EXPECT_FLOAT_EQ(p.x, 4.0f);
  ASSERT_TRUE(body.GetConnectorPosition(CONNECTOR_LADDER_TOP, &p));
  EXPECT_FLOAT_EQ(p.z, 3.0f);
  EXPECT_FALSE(body.GetConnectorPosition(CONNECTOR_LADDER_BOTTOM, &p)) << "no ladder bottom";

  // Textures and materials went into the libraries; the mesh resolves them.
  ASSERT_NE(textures_.FindByName("hull.png"), nullptr);
  ASSERT_NE(body.Mesh, nullptr);
  ASSERT_EQ(body.Mesh->PartCount, 2u);
  EXPECT_EQ(body.Mesh->GetPart(1)->Texture, textures_.FindByName("tracks.png"));
  const MeshPartSource& part = source[0].MeshParts[0];
  const CVertexBuffer* loaded = body.Mesh->GetPart(0);
  // The counts must agree before the loop, which would otherwise index past the loaded vertices.
  ASSERT_EQ(loaded->VertexCount, part.Vertices.size());
  for (std::size_t i = 0; i < part.Vertices.size(); ++i)
    EXPECT_TRUE(SameBytes(loaded->Vertices[i], part.Vertices[i])) << "positions, normals, colours and UVs of " << i;
  EXPECT_EQ(std::vector<std::uint16_t>(loaded->ListIndices, loaded->ListIndices + loaded->ListIndexCount),
            part.ListIndices);

  // The transform list with its matrix form.
  ASSERT_NE(body.Transforms, nullptr);
  EXPECT_EQ(body.Transforms->StoredWord, 42u);
  ASSERT_EQ(body.Transforms->Keys.size(), 1u);
  CMatrix expected;
  // The expected matrix is computed from the source pose, so this checks that loading fills the
  // matrix form along with the keys.
  PoseToMatrix(source[0].TransformKeys[0], &expected);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(body.Transforms->Matrices[0].m[r][c], expected.m[r][c]);

  // The child found its parent by name.
  const CEnvObject& turret = *body.NextNode;
  // The turret names "Body" as its parent and is linked to the node now stored as "BODY".
  EXPECT_EQ(turret.ParentNode, root_);
  EXPECT_EQ(turret.NodeName, "TURRET");
  // The turret is written without BSP entries or transforms, and both stay null instead of
  // borrowing the body's.
  EXPECT_EQ(turret.Bsp, nullptr);
  EXPECT_EQ(turret.Transforms, nullptr);
}

TEST_F(EvoFileTest, LoadedTreeBlockIsTrackedUnderTheBspOwner) {
  ASSERT_EQ(Read(EvoWriteFile(TankTemplate(floor_.get()))), 1);
  ASSERT_NE(root_->Bsp, nullptr);
  MemAllocUnitInfo info{};
  // Looks the block up in the memory manager by its address. The owner tag and the reported size
  // are what a memory listing would show for the tree.
  ASSERT_TRUE(MemFindUnit(root_->Bsp, &info));
  EXPECT_STREQ(info.sourceFile, "BSPCompile");
  EXPECT_EQ(info.reportedSize, GetBspTreeSize(root_->Bsp));
}

TEST_F(EvoFileTest, CollisionTreeAnswersLikeTheGeometryItWasBuiltFrom) {
  ASSERT_EQ(Read(EvoWriteFile(TankTemplate(floor_.get()))), 1);
  ASSERT_NE(root_->Bsp, nullptr);
  // Both pointers share one tree, so freeing it through each of them would free it twice.
  EXPECT_EQ(root_->CollisionBsp, root_->Bsp);
  EXPECT_GT(root_->BspBytes, 0u);
  CMatrix world;
  world.SetIdentity();
  CMatrix moved;
  moved.SetIdentity();
  moved.SetTranslationXYZ(0, 100, 0);
  // The floor lies at height 0, reaches 10 units from the centre and has surface kind 3. A sphere
  // of radius 1 at height 0.5 touches it, at height 5 it does not, and at x 30 it is 20 units past
  // the edge. For the instance raised by 100, world height 100.5 becomes 0.5 in the tree's space
  // and hits, while 0.5 becomes -99.5 and misses.
  struct Case {
    const char* what;
    float sphere[4];
    const CMatrix* matrix;
    std::uint32_t kind;
    bool hit, blocked;
  } cases[] = {
      {"touching the floor", {0, 0.5f, 0, 1}, &world, 3, true, false},
      {"above the floor", {0, 5, 0, 1}, &world, 3, false, false},
      {"beside the floor", {30, 0, 0, 1}, &world, 3, false, false},
      {"another surface kind blocks", {0, 0.5f, 0, 1}, &world, 4, false, true},
      {"instance moved up: world sphere at its floor", {2, 100.5f, 2, 1}, &moved, 3, true, false},
      {"instance moved up: world origin misses", {0, 0.5f, 0, 1}, &moved, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at zero for each case, so a value set by the case before cannot pass for this one's.
    std::uint32_t blocked = 0;
    EXPECT_EQ(root_->QueryBsp(c.sphere, *c.matrix, c.kind, &blocked), c.hit);
    EXPECT_EQ(blocked != 0, c.blocked);
  }
  // Connector nodes never collide.
  root_->Flags |= EOF_CONNECTOR;
  std::uint32_t blocked = 0;
  // The same sphere hit the floor in the first case, so the connector flag alone accounts for the
  // miss.
  const float touching[4] = {0, 0.5f, 0, 1};
  EXPECT_FALSE(root_->QueryBsp(touching, world, 3, &blocked));
}

TEST_F(EvoFileTest, EndTagDecidesWhetherAnotherRecordFollows) {
  std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
  // The same body record is written once as the last one and once with the turret behind it, so
  // the two counts differ through what follows the record.
  ASSERT_EQ(Read(EvoWriteFile({nodes[0]})), 1);
  EXPECT_EQ(CountNodes(), 1);
  ASSERT_EQ(Read(EvoWriteFile(nodes)), 1);
  EXPECT_EQ(CountNodes(), 2);
}

TEST_F(EvoFileTest, HeaderErrorsAndTheirMessages) {
  std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
  nodes.pop_back();
  const std::vector<std::uint8_t> good = EvoWriteFile(nodes);

  std::vector<std::uint8_t> oldVersion = good;
  // Byte 4 belongs to the version, behind the tag that starts at byte 0. A wrong version ends the
  // read quietly, while a damaged tag, tried next, shows a box.
  oldVersion[4] = 46;
  EXPECT_EQ(Read(oldVersion), 0);
  EXPECT_TRUE(boxes_.empty()) << "a wrong version fails without a message";

  std::vector<std::uint8_t> badTag = good;
  badTag[0] = 'X';
  EXPECT_EQ(Read(badTag), 0);
  EXPECT_NE(LastBox().find(".evo has invalid data\nAttempting rebuild from .pi2 data"), std::string::npos);

  struct Case {
    int expected;
    const char* type;
  } cases[] = {{OTYPE_ENV, "OTYPE_ENV"},
               {OTYPE_VERTEXANIM, "OTYPE_VERTEXANIM"},
               {OTYPE_LANDSCAPE, "OTYPE_LANDSCAPE"}};
  // The file holds a transform-animated node, so each of these three expected types is a mismatch.
  // The message names the template by its id string, which root_ can still give after the failure.
  for (const Case& c : cases) {
    boxes_.clear();
    EXPECT_EQ(Read(good, c.expected), 0) << c.type;
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Warning");
    EXPECT_EQ(boxes_[0].text, std::string(root_->GetIdString()) + ".evo is not expected type, expected " + c.type + "\n");
  }
  boxes_.clear();
  EXPECT_EQ(Read(good, OTYPE_TRANSFORMANIM), 1);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(EvoFileTest, CountsAndIndicesBeyondTheRecordAreInvalidData) {
  // The damage is done to the source before writing, so the file is well formed apart from the one
  // bad value. The body has two connector points, which makes index 2 the first one out of range,
  // and four vertices per part, which puts index 99 far outside. A slot of -1 is the lowest value
  // accepted.
  struct Case {
    const char* what;
    void (*damage)(EvoNodeSource*);
  } cases[] = {
      {"six connectors", [](EvoNodeSource* n) { n->ConnectorPoints.resize(6); }},
      {"slot naming a missing connector", [](EvoNodeSource* n) { n->ConnectorSlots[2] = 2; }},
      {"slot below -1", [](EvoNodeSource* n) { n->ConnectorSlots[2] = -2; }},
      {"mesh index beyond its vertices", [](EvoNodeSource* n) { n->MeshParts[0].ListIndices[0] = 99; }},
      {"mesh kind without a reader", [](EvoNodeSource* n) { n->MeshKind = MESHKIND_SKINNED; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
    c.damage(&nodes[0]);
    boxes_.clear();
    EXPECT_EQ(Read(EvoWriteFile(nodes)), 0);
    EXPECT_NE(LastBox().find("has invalid data"), std::string::npos);
  }

  // Counts patched to lie about what follows.
  std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
  const std::vector<std::uint8_t> good = EvoWriteFile(nodes);
  // Works on a copy, so each patch starts from the good file and one bad count cannot hide
  // another.
  auto patched = [&](std::size_t offset, std::uint32_t value) {
    std::vector<std::uint8_t> b = good;
    std::memcpy(&b[offset], &value, 4);
    return b;
  };
  // The count of named values is at 244 and its records start at 248, 132 bytes apiece. Two of
  // them end at 248 + 264 = 512, and the BSP count is then at 512 + 260 = 772. These offsets hold
  // for TankTemplate as it stands; adding a named value there moves them.
  const std::size_t afterNamed = 248 + 2 * 132;
  const std::size_t bspCount = afterNamed + 4 + 128 + 128;
  // The count of 3 is one more than the two records present, so it is a small lie that a check for
  // huge values alone would miss. The others would ask for far more than the file holds.
  for (auto [offset, value] : {std::pair<std::size_t, std::uint32_t>{244, 0x7FFFFFFF},
                               {244, 3}, {bspCount, 0x40000000}, {bspCount + 4, 0xFFFFFFFF}}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(Read(patched(offset, value)), 0);
  }
}

TEST_F(EvoFileTest, EveryCutOfAFileFails) {
  const std::vector<std::uint8_t> good = EvoWriteFile(TankTemplate(floor_.get()));
  // Tries lengths 0, 7, 14 and so on, starting with an empty file. The bound leaves out the cut
  // that would drop just the last byte.
  for (std::size_t cut = 0; cut + 1 < good.size(); cut += 7) {
    const std::vector<std::uint8_t> shorter(good.begin(), good.begin() + static_cast<long>(cut));
    EXPECT_EQ(Read(shorter), 0) << cut;
  }
}

TEST_F(EvoFileTest, CollisionOnlyNodesMergeIntoTheirParent) {
  std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
  nodes[1].Flags = EOF_COLLISION_ONLY;
  nodes[1].Bounds = EvoMakeBounds({-2, 5, -2}, {2, 30, 2});
  nodes[1].Sphere = {{0, 40, 0}, 5};
  ASSERT_EQ(Read(EvoWriteFile(nodes)), 1);
  EXPECT_EQ(CountNodes(), 1);
  // The merged box is the union of both: the top comes from the turret's 30, the bottom from the
  // body's 0.
  EXPECT_FLOAT_EQ(root_->Bounds.Max.y, 30.0f);
  EXPECT_FLOAT_EQ(root_->Bounds.Min.y, 0.0f);
  // The merged sphere must reach the turret's top at 40 + 5 = 45 and the body's bottom at 2.5 - 15
  // = -12.5. The checks are one-sided, with a small rounding margin, because a larger sphere would
  // also enclose both.
  EXPECT_GE(root_->Sphere.Centre.y + root_->Sphere.Radius, 45.0f - 1e-3f);
  EXPECT_LE(root_->Sphere.Centre.y - root_->Sphere.Radius, 2.5f - 15.0f + 1e-3f);

  // A first node has no parent to merge into, so it is kept and reported, and the read still
  // succeeds.
  nodes[0].Flags = EOF_COLLISION_ONLY;
  ASSERT_EQ(Read(EvoWriteFile({nodes[0]})), 1);
  EXPECT_EQ(CountNodes(), 1);
  EXPECT_EQ(LastBox(), "Oh No! it's a root object and a bsp mesh, what do I do??");
}

TEST_F(EvoFileTest, BspEntriesKeptByFlagOrByTheBirdName) {
  // Flag 0 keeps a tree and flag 1 drops it, except for an object called exactly BIRD_STATIC; the
  // lower-case spelling gets no exception.
  struct Case {
    const char* object;
    std::uint32_t flag;
    std::int32_t meshKind;
    bool kept;
  } cases[] = {
      {"TANK", 0, MESHKIND_PLAIN, true},
      {"TANK", 1, MESHKIND_PLAIN, false},
      {"BIRD_STATIC", 1, MESHKIND_PLAIN, true},
      {"bird_static", 1, MESHKIND_PLAIN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " flag " + std::to_string(c.flag));
    std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
    nodes[0].ObjectName = c.object;
    nodes[0].BspEntries = {{c.flag, floor_.get()}, {1, nullptr}};
    ASSERT_EQ(Read(EvoWriteFile({nodes[0]})), 1);
    EXPECT_EQ(root_->Bsp != nullptr, c.kept);
    // The count is the same whether the tree was kept or dropped: the block plus 8 bytes of
    // section header. The null entry adds nothing, and the count starts again with each file read.
    EXPECT_EQ(EvoBspByteCount(), GetBspTreeSize(floor_.get()) + 8) << "section bytes of every entry";
  }
}

// A BSP entry's size word may count the whole "BSPT" section (8 + block, as
// the writer has it) or the block alone: the tree is read by its section's
// own size word either way.  Every tree kept counts in the node's BSP bytes;
// the last one stays.
TEST_F(EvoFileTest, BspEntrySizeCountsBytesAndTheSectionSaysHowMuchToRead) {
  BspTreePtr second = FloorTree(25.0f, 4);
  ASSERT_NE(second, nullptr);
  BspStatistics stats;
  const std::uint32_t firstBytes = static_cast<std::uint32_t>(GetBspStatistics(floor_.get(), &stats));
  const std::uint32_t secondBytes = static_cast<std::uint32_t>(GetBspStatistics(second.get(), &stats));
  for (const bool blockOnly : {false, true}) {
    SCOPED_TRACE(blockOnly ? "size of the block" : "size of the section");
    std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
    // The middle entry has flag 1 and is dropped, so the node's BSP bytes add up the first and
    // third trees.
    nodes[0].BspEntries = {{0, floor_.get()}, {1, floor_.get()}, {0, second.get()}};
    std::vector<std::uint8_t> bytes = EvoWriteFile(nodes);
    std::uint32_t sizes = 0;
    int sections = 0;
    // The size word lies 8 bytes before the "BSPT" tag, so the scan starts at 8 to keep at - 8
    // inside the buffer. It goes byte by byte and so does not rely on alignment.
    for (std::size_t at = 8; at + 4 <= bytes.size(); ++at) {
      if (std::memcmp(&bytes[at], "BSPT", 4) != 0) continue;
      std::uint32_t size;
      std::memcpy(&size, &bytes[at - 8], 4);
      if (blockOnly) size -= 8;
      std::memcpy(&bytes[at - 8], &size, 4);
      // Adds up the size words as they now stand in the file, dropped entry included, because the
      // byte count is expected to follow them in both forms.
      sizes += size;
      ++sections;
    }
    ASSERT_GE(sections, 3);
    ASSERT_EQ(Read(bytes), 1);
    ASSERT_EQ(CountNodes(), 2) << "the record after the entries is read whole";
    ASSERT_NE(root_->Bsp, nullptr);
    EXPECT_EQ(GetBspTreeSize(root_->Bsp), GetBspTreeSize(second.get())) << "the last tree kept stays";
    EXPECT_EQ(root_->BspBytes, firstBytes + secondBytes);
    EXPECT_EQ(EvoBspByteCount(), sizes);
  }
}

TEST_F(EvoFileTest, ShadowNamesForNone) {
  // "NOSHADOW" counts as no shadow in capitals, and its lower-case form is kept as a real name,
  // while "(null)" is recognised in both spellings.
  struct Case {
    const char* written;
    const char* kept;
  } cases[] = {{"NOSHADOW", ""}, {"(null)", ""}, {"(NULL)", ""}, {"noshadow", "noshadow"}, {"HULL", "HULL"}};
  for (const Case& c : cases) {
    std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
    nodes[0].ShadowName = c.written;
    ASSERT_EQ(Read(EvoWriteFile({nodes[0]})), 1);
    EXPECT_EQ(root_->ShadowName, c.kept) << c.written;
  }
}

TEST_F(EvoFileTest, FlagsActedOnAtLoad) {
  std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
  nodes[0].Flags = EOF_CUT_OUT;
  // The test sets no connector flag on this node; the loader adds it because of the name.
  nodes[1].NodeName = "Gun_Connector_1";
  EvoNodeSource third = nodes[1];
  third.NodeName = "#HR_WEAPONLEFT";
  third.Flags = EOF_HIT_REGION;
  EvoNodeSource fourth = nodes[1];
  fourth.NodeName = "#HR_BODYBACK";
  fourth.Flags = 0;
  nodes.push_back(third);
  nodes.push_back(fourth);
  ASSERT_EQ(Read(EvoWriteFile(nodes)), 1);
  ASSERT_EQ(CountNodes(), 4);
  for (std::uint32_t i = 0; i < root_->Mesh->PartCount; ++i)
    EXPECT_TRUE(root_->Mesh->GetPart(i)->Flags & 0x800) << "cut-out part " << i;
  EXPECT_EQ(root_->CountConnectorNodes(), 1);
  EXPECT_TRUE(root_->NextNode->Flags & EOF_CONNECTOR);
  // A hit region needs both the name and the flag. The third node has both and the fourth just the
  // name. The list is kept on the first node and points at the node the region belongs to.
  ASSERT_EQ(root_->HitRegions.size(), 1u) << "the region name without the flag gets none";
  EXPECT_EQ(root_->HitRegions[0].Node, root_->NextNode->NextNode);
  EXPECT_EQ(root_->HitRegions[0].Region, 10);
}

TEST_F(EvoFileTest, MissingParentLeavesTheNodeOnTop) {
  std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
  // No node in the file has this name. The load still succeeds, with a box that repeats the
  // missing parent's name.
  nodes[1].ParentName = "Hull";
  ASSERT_EQ(Read(EvoWriteFile(nodes)), 1);
  EXPECT_EQ(root_->NextNode->ParentNode, nullptr);
  EXPECT_NE(LastBox().find("Failed to find parent for EVO node"), std::string::npos);
  EXPECT_NE(LastBox().find(",Parent Hull\n"), std::string::npos);
}

TEST_F(EvoFileTest, LandscapeChildrenHangUnderTheRoot) {
  std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
  for (EvoNodeSource& n : nodes) {
    n.Type = OTYPE_LANDSCAPE;
    // No node is called ROOT, yet the second landscape node hangs under the first one and no
    // parent is left unfound for it.
    n.ParentName = "ROOT";
  }
  ASSERT_EQ(Read(EvoWriteFile(nodes), OTYPE_LANDSCAPE), 1);
  EXPECT_EQ(root_->ParentNode, nullptr);
  EXPECT_EQ(root_->NextNode->ParentNode, root_);
}

TEST_F(EvoFileTest, SharedNodesKeepTheirMesh) {
  ASSERT_EQ(Read(EvoWriteFile({TankTemplate(floor_.get())[0]})), 1);
  // What a shared node points at belongs to another node.
  CVBufferObject* mesh = root_->Mesh;
  BspNode* tree = root_->Bsp;
  EnvTransformList* transforms = root_->Transforms;
  // With this set, FreeNode drops the node's pointers without releasing what they point at. The
  // pointers were copied beforehand because FreeNode clears them.
  root_->Shared = 1;
  root_->FreeNode();
  EXPECT_EQ(root_->Mesh, nullptr);
  EXPECT_EQ(mesh->PartCount, 2u) << "the owner's mesh is untouched";
  EXPECT_NE(tree->Front + tree->PositiveList, 0u) << "the owner's tree is untouched";
  // The test now holds the last pointers to these and must free them itself. TearDown will not
  // free them again, since the node has let go of them.
  ReleaseVBufferObject(mesh);
  FreeBspTree(tree);
  delete transforms;
}

TEST_F(EvoFileTest, LoadingByNameFromDisk) {
  Start();
  const std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
  std::vector<EvoNodeSource> plain = {nodes[0]};
  plain[0].Type = OTYPE_ENV;
  ASSERT_TRUE(EvoWriteFileToDisk("crate.evo", plain));

  const int before = EnvFileLoadedObjectCount();
  // The .pi2 extension is replaced, so this finds crate.evo. The caller owns the template and
  // frees it below.
  CEnvObject* any = EnvFileLoadObject(-1, "crate.pi2", context_, 0, 0);
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(any->TemplateKind, OTYPE_ENV);
  EXPECT_EQ(EnvFileLoadedObjectCount(), before + 1);
  FreeEnvObjectTemplate(any);
  EXPECT_TRUE(boxes_.empty());

  const std::string recompile =
      "Attempting to re-compile EVO file for \"crate.pi2\" in release build\nYou need to run a debug build or use "
      "the Pellicor tool to rebuild EVO's";
  // The file holds an OTYPE_ENV object, so asking for another type fails. One box appears, the
  // rebuild notice, and the name in it gets .pi2 although the call gave none.
  EXPECT_EQ(EnvFileLoadObject(OTYPE_TRANSFORMANIM, "crate", context_, 0, 0), nullptr);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, recompile);

  boxes_.clear();
  EXPECT_EQ(EnvFileLoadObject(-1, "missing", context_, 0, 0), nullptr);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Error");
  EXPECT_NE(boxes_[0].text.find("\"missing.pi2\""), std::string::npos);
  // Neither failed load moved the counter.
  EXPECT_EQ(EnvFileLoadedObjectCount(), before + 1);
}

namespace {
// Global because the hook is a plain function and cannot carry a pointer to the test.
std::vector<std::uint32_t> g_WordsWhileReading;
void NoteControlWord() { g_WordsWhileReading.push_back(GetFpuControl()); }
}  // namespace

// A load runs under the engine's stored control word, whatever word its
// caller has set, and hands both back as they were.
TEST_F(EvoFileTest, LoadingRunsUnderTheEngineControlWordAndKeepsTheCallers) {
  Start();
  const std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
  ASSERT_TRUE(EvoWriteFileToDisk("tank.evo", nodes));
  const std::uint32_t entry = GetFpuControl();
  const std::uint32_t stored = GetSavedFpuControl();

  // Clears the rounding bits and sets rounding down, then stores that as the engine's word. The
  // caller's word, set next, rounds toward zero, so -1.5 would go to -2 under one and to -1 under
  // the other.
  SetFpuControl((entry & ~_MCW_RC) | _RC_DOWN);
  SaveFpuControl();  // the engine's word: rounding down
  const std::uint32_t engineWord = GetFpuControl();
  SetFpuControl((entry & ~_MCW_RC) | _RC_CHOP);  // the caller's word
  const std::uint32_t callerWord = GetFpuControl();
  EXPECT_NE(engineWord, callerWord);  // the two words tell the cases apart

  g_WordsWhileReading.clear();
  SetEvoProgressHook(&NoteControlWord);
  CEnvObject* tank = EnvFileLoadObject(-1, "tank", context_, 0, 0);
  SetEvoProgressHook(nullptr);
  const std::uint32_t after = GetFpuControl();
  const std::uint32_t storedAfter = GetSavedFpuControl();
  // Puts back the stored word first and the current one last, since saving takes whatever word is
  // current. This comes before the checks because a failed ASSERT returns at once and would leave
  // later tests with odd rounding.
  SetFpuControl(stored);
  SaveFpuControl();
  SetFpuControl(entry);

  ASSERT_NE(tank, nullptr);
  FreeEnvObjectTemplate(tank);
  // The hook runs once per node read, so two words are expected for the tank.
  ASSERT_EQ(g_WordsWhileReading.size(), nodes.size());
  for (const std::uint32_t word : g_WordsWhileReading) EXPECT_EQ(word, engineWord);
  EXPECT_EQ(after, callerWord);
  EXPECT_EQ(storedAfter, engineWord);
}

TEST_F(EvoFileTest, RenderEffectsNeedTheDeviceCapability) {
  std::vector<EvoNodeSource> nodes = TankTemplate(floor_.get());
  ASSERT_EQ(Read(EvoWriteFile({nodes[0]})), 1);
  CTexture* hull = textures_.FindByName("hull.png");
  // No render device: no capability, nothing changes.
  EXPECT_FALSE(root_->SetReflectionEffect(hull, 0.9f, "hull.png"));
  EXPECT_FALSE(root_->SetDetailEffect(hull, 21, 0.9f, 2, 2, nullptr));
  EXPECT_FALSE(root_->SetBumpEffect(hull, nullptr));
  EXPECT_EQ(root_->Mesh->GetPart(0)->ReflectTexture, nullptr);
  // The refused call asked for blend mode 21, and the part still has 19.
  EXPECT_EQ(root_->Mesh->GetPart(0)->DetailBlendMode, 19u);
}
