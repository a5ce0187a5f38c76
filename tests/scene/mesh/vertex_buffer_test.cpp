/*
 * Checks a single mesh part, CVertexBuffer, along its two ways in. On the first, a MeshPartSource
 * is written to bytes by WriteMeshPart and read back by Load, in whole, damaged and cut-short
 * records of versions 1 to 5. On the second, AddVertex and PushIndex collect geometry and Finish
 * turns it into a list or a strip. Texture and material lists are shared by the class:
 * constructing a part with them sets what later default-constructed parts use, so a test that sets
 * them must clear them again.
 */
#include "scene/mesh/vertex_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/byte_reader.h"
#include "render/textures/material_list.h"
#include "render/textures/texture.h"
#include "render/textures/texture_manager.h"
#include "scene/mesh/mesh_section_writer.h"
#include "scene/mesh/mesh_strips.h"
#include "scene/mesh/vbuffer_object.h"

namespace {

// Position z and the normal are fixed, so two vertices differ just by x, y, colour, u and v.
RenderVertex Vtx(float x, float y, float u, float v, std::uint32_t colour = 0xFF808080) {
  return {x, y, 0.5f, 0, 0, -1, colour, u, v};
}

// A quad as two listed triangles over four vertices.
MeshPartSource QuadSource(std::uint32_t version) {
  MeshPartSource part;
  part.Version = version;
  part.Flags = 0x10;
  // The two ids differ from each other and from the flags, so fields read in the wrong order show
  // up in the comparisons.
  part.MaterialId = 0x1234;
  part.TextureId = 0x5678;
  part.Vertices = {Vtx(0, 0, 0, 0), Vtx(1, 0, 1, 0), Vtx(1, 1, 1, 1), Vtx(0, 1, 0, 1)};
  part.ListIndices = {0, 1, 2, 0, 2, 3};
  // The two modes differ, so a reader that swaps them is caught.
  part.ClampU = 1;
  part.ClampV = 0;
  return part;
}

std::vector<std::uint8_t> Bytes(const MeshPartSource& part) {
  ByteWriter out;
  WriteMeshPart(out, part);
  return out.Data();
}

// Parts made without a render object keep everything in system memory.
class MeshPartTest : public ::testing::Test {
 protected:
  // The null lists stay set for the class after this object is gone, so each test starts without
  // textures or materials, whatever ran before it.
  void SetUp() override { CVertexBuffer keep(nullptr, nullptr, nullptr, nullptr, nullptr); }
};

// Compares bit for bit, with no rounding tolerance: loading must not alter a vertex at all.
bool SameBytes(const RenderVertex& a, const RenderVertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(MeshPartTest, EveryRecordVersionReadsBackWhatWasWritten) {
  for (std::uint32_t version = 1; version <= 5; ++version) {
    SCOPED_TRACE(version);
    const MeshPartSource source = QuadSource(version);
    const std::vector<std::uint8_t> bytes = Bytes(source);
    ByteReader in(bytes.data(), bytes.size());
    CVertexBuffer part;
    ASSERT_TRUE(part.Load(in, 7));
    // Bytes left over here would be taken for the start of the next part when several follow each
    // other in a mesh section.
    EXPECT_EQ(in.Remaining(), 0u) << "the whole record, sub-chunks included, is consumed";
    EXPECT_EQ(part.Version, version);
    EXPECT_EQ(part.Flags, 0x10u);
    EXPECT_EQ(part.MaterialId, 0x1234u);
    EXPECT_EQ(part.TextureId, 0x5678u);
    EXPECT_EQ(part.VertexCount, 4u);
    EXPECT_EQ(part.ListIndexCount, 6u);
    // Six list indices make 6 / 3 = 2 triangles.
    EXPECT_EQ(part.PrimitiveCount, 2u);
    EXPECT_EQ(part.IsStrip, 0u);
    ASSERT_NE(part.Vertices, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameBytes(part.Vertices[i], source.Vertices[i])) << i;
    ASSERT_NE(part.ListIndices, nullptr);
    EXPECT_EQ(std::vector<std::uint16_t>(part.ListIndices, part.ListIndices + 6), source.ListIndices);
    // The 12 is six list indices of two bytes each; the four vertices are not part of the sum.
    EXPECT_EQ(part.MemoryBytes, sizeof(CVertexBuffer) + 12);
    if (version >= 3) {
      EXPECT_EQ(part.ClampU, 1u);
      EXPECT_EQ(part.ClampV, 0u);
    } else {
      // u and v span [0, 1] on whole units: both floors differ, so both wrap.
      EXPECT_EQ(part.ClampU, 0u);
      EXPECT_EQ(part.ClampV, 0u);
    }
  }
}

// Versions 1 and 2 store no address modes, so Load derives them for u and v separately. If every
// coordinate on an axis has the same floor, that floor is subtracted and the axis clamps;
// otherwise the axis wraps and keeps its values. For example v of -1, -0.5 and -0.75 all have
// floor -1, become 0, 0.5 and 0.25, and clamp, while u of 0, 2.5 and 1 have floors 0, 2 and 1 and
// stay as they are.
TEST_F(MeshPartTest, OldRecordsTakeTheirAddressModesFromTheTextureCoordinates) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> uv;
    std::uint32_t clampU, clampV;
    std::vector<std::pair<float, float>> expected;
  };
  const Case cases[] = {
      {"inside one unit above 3: shifted down and clamped",
       {{3.0f, 3.25f}, {3.5f, 3.5f}, {3.75f, 3.99f}},
       1,
       1,
       {{0.0f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.99f}}},
      {"u across several units wraps and stays",
       {{0.0f, 0.5f}, {2.5f, 0.5f}, {1.0f, 0.25f}},
       0,
       1,
       {{0.0f, 0.5f}, {2.5f, 0.5f}, {1.0f, 0.25f}}},
      {"negative v unit is shifted up",
       {{0.5f, -1.0f}, {0.5f, -0.5f}, {0.25f, -0.75f}},
       1,
       1,
       {{0.5f, 0.0f}, {0.5f, 0.5f}, {0.25f, 0.25f}}},
  };
  for (std::uint32_t version : {1u, 2u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      MeshPartSource source;
      source.Version = version;
      for (auto [u, v] : c.uv) source.Vertices.push_back(Vtx(u, v, u, v));
      source.ListIndices = {0, 1, 2};
      const std::vector<std::uint8_t> bytes = Bytes(source);
      ByteReader in(bytes.data(), bytes.size());
      CVertexBuffer part;
      ASSERT_TRUE(part.Load(in, 7));
      EXPECT_EQ(part.ClampU, c.clampU);
      EXPECT_EQ(part.ClampV, c.clampV);
      for (std::size_t i = 0; i < c.expected.size(); ++i) {
        // Compared with a tolerance, because taking 3 from 3.99 in single precision need not give
        // exactly the nearest float to 0.99.
        EXPECT_FLOAT_EQ(part.Vertices[i].u, c.expected[i].first) << i;
        EXPECT_FLOAT_EQ(part.Vertices[i].v, c.expected[i].second) << i;
      }
    }
  }
}

// The strip is read from the record, not made from the list: 0, 1, 3, 2 gives triangles 0 1 3 and
// 3 1 2, which split the quad along the other diagonal from the list's. Both arrays must therefore
// come back as written.
TEST_F(MeshPartTest, StripRecordsKeepBothIndexArrays) {
  MeshPartSource source = QuadSource(4);
  source.IsStrip = 1;
  source.StripIndices = {0, 1, 3, 2};
  const std::vector<std::uint8_t> bytes = Bytes(source);
  ByteReader in(bytes.data(), bytes.size());
  CVertexBuffer part;
  ASSERT_TRUE(part.Load(in, 7));
  EXPECT_EQ(part.IsStrip, 1u);
  // Four strip indices make 4 - 2 = 2 triangles, the same number as the list's 6 / 3.
  EXPECT_EQ(part.PrimitiveCount, 2u);
  EXPECT_EQ(part.StripIndexCount, 4u);
  EXPECT_EQ(std::vector<std::uint16_t>(part.StripIndices, part.StripIndices + 4), source.StripIndices);
  EXPECT_EQ(std::vector<std::uint16_t>(part.ListIndices, part.ListIndices + 6), source.ListIndices);
}

// Such a record gives the number of vertices but no data for them, so code that uses a loaded part
// cannot take a nonzero VertexCount as proof that Vertices is set.
TEST_F(MeshPartTest, CountOnlyRecordsHaveNoGeometryBlock) {
  MeshPartSource source = QuadSource(4);
  source.CountOnly = 1;
  source.CountOnlyVertices = 4;
  const std::vector<std::uint8_t> bytes = Bytes(source);
  ByteReader in(bytes.data(), bytes.size());
  CVertexBuffer part;
  ASSERT_TRUE(part.Load(in, 7));
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(part.VertexCount, 4u);
  EXPECT_EQ(part.Vertices, nullptr);
  EXPECT_EQ(part.ListIndices, nullptr);
}

// The sub-chunks after the geometry are passed by their own entry sizes:
// bytes; 2-byte entries (version 5 only); 12-byte face records (from version
// 5); and 2-byte entries before version 4, 4-byte ones from it.  Filled
// chunks put the address modes and whatever follows the record out of reach
// of a reader that takes any of those sizes wrongly.
TEST_F(MeshPartTest, FilledSubChunksArePassedByTheirEntrySizes) {
  // Each round cuts the writer's empty tail off a good record and puts a filled one in its place,
  // then a marker word. Load must stop exactly at the marker.
  for (std::uint32_t version = 1; version <= 5; ++version) {
    SCOPED_TRACE(version);
    std::vector<std::uint8_t> bytes = Bytes(QuadSource(version));
    // Take off the empty sub-chunks and the address modes the writer put after the geometry.
    const std::size_t tail = 8 + (version == 5 ? 8 : 0) + (version >= 5 ? 8 : 0) + 8 + (version >= 3 ? 8 : 0);
    ASSERT_GT(bytes.size(), tail);
    bytes.resize(bytes.size() - tail);
    ByteWriter out;
    out.Bytes(bytes.data(), bytes.size());
    // The array reference takes a four-letter tag with its terminating zero. The count written is
    // in entries, while the filler is n * entry bytes, so the reader has to know the entry size to
    // get past it.
    auto chunk = [&](const char(&tag)[5], std::uint32_t n, std::size_t entry) {
      out.Tag(tag);
      out.U32(n);
      for (std::size_t i = 0; i < n * entry; ++i) out.U8(0xEE);
    };
    chunk("VINF", 5, 1);
    if (version == 5) chunk("VMAP", 3, 2);
    if (version >= 5) chunk("FACE", 2, 12);
    // Three entries take 6 bytes before version 4 and 12 from it on.
    chunk("VSTP", 3, version < 4 ? 2 : 4);
    if (version >= 3) {
      // These are the reverse of the 1 and 0 in QuadSource, so matching values can only have been
      // read from this new tail.
      out.U32(0);  // clampU
      out.U32(1);  // clampV
    }
    out.U32(0x600DF00D);  // the next record's first word
    ByteReader in(out.Data().data(), out.Data().size());
    CVertexBuffer part;
    ASSERT_TRUE(part.Load(in, 7));
    // The four bytes left are the marker, and reading it back shows that the reader stands right
    // at the next record.
    EXPECT_EQ(in.Remaining(), 4u);
    EXPECT_EQ(in.U32(), 0x600DF00Du);
    EXPECT_EQ(part.ListIndexCount, 6u);
    if (version >= 3) {
      EXPECT_EQ(part.ClampU, 0u);
      EXPECT_EQ(part.ClampV, 1u);
    }
  }
}

// Load must check counts and indices against each other, since drawing would otherwise read
// outside the vertex array. With four vertices the highest legal index is 3, a list needs a
// multiple of three indices, and a strip needs at least three.
TEST_F(MeshPartTest, DamagedRecordsAreRefused) {
  struct Case {
    const char* what;
    void (*damage)(MeshPartSource*);
  };
  const Case cases[] = {
      {"index beyond the vertices", [](MeshPartSource* p) { p->ListIndices[4] = 4; }},
      {"list of a broken triangle", [](MeshPartSource* p) { p->ListIndices.pop_back(); }},
      {"strip of two indices",
       [](MeshPartSource* p) {
         p->IsStrip = 1;
         p->StripIndices = {0, 1};
       }},
      {"strip index beyond the vertices",
       [](MeshPartSource* p) {
         p->IsStrip = 1;
         p->StripIndices = {0, 1, 9};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshPartSource source = QuadSource(4);
    c.damage(&source);
    const std::vector<std::uint8_t> bytes = Bytes(source);
    ByteReader in(bytes.data(), bytes.size());
    CVertexBuffer part;
    EXPECT_FALSE(part.Load(in, 7));
  }
  // A vertex count far beyond the record: refused before anything is allocated.
  std::vector<std::uint8_t> bytes = Bytes(QuadSource(4));
  const std::uint32_t huge = 60000;
  // Seven words of four bytes come before the count, which puts it at 7 * 4 = 28; a field added to
  // the record's head moves it.
  std::memcpy(&bytes[28], &huge, 4);  // NV follows tag, version, countOnly, flags, material, texture, isStrip
  ByteReader in(bytes.data(), bytes.size());
  CVertexBuffer part;
  EXPECT_FALSE(part.Load(in, 7));
  EXPECT_EQ(part.Vertices, nullptr);
}

// Tries every shorter length, from nothing to one byte less than the whole, so no trailing field
// counts as optional. Versions 1, 3 and 5 cover records without address modes, with them, and with
// the additional sub-chunks; the strip makes both index arrays present.
TEST_F(MeshPartTest, EveryCutOfARecordIsRefused) {
  for (std::uint32_t version : {1u, 3u, 5u}) {
    MeshPartSource source = QuadSource(version);
    source.IsStrip = 1;
    source.StripIndices = {0, 1, 3, 2};
    const std::vector<std::uint8_t> bytes = Bytes(source);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      ByteReader in(bytes.data(), cut);
      CVertexBuffer part;
      EXPECT_FALSE(part.Load(in, 7)) << "version " << version << " cut at " << cut;
    }
  }
}

TEST_F(MeshPartTest, TextureAndMaterialResolveByIdOrFallBackToEntryZero) {
  CTextureManager textures;
  CMaterialList materials;
  CTexture* brick = textures.GetTexture("brick.png", TEXF_MIPMAPS);
  const float d[4] = {1, 0, 0, 1}, s[4] = {0, 0, 0, 0}, e[4] = {0, 0, 0, 0};
  CMaterial* red = materials.FindOrAdd(d, s, 2.0f, e);
  // Sets the lists for the class, so the default-constructed parts in the loop resolve their ids
  // against them.
  CVertexBuffer keep(nullptr, &textures, &materials, nullptr, nullptr);

  struct Case {
    std::uint32_t textureId, materialId;
    CTexture* texture;
    CMaterial* material;
  } cases[] = {
      {brick->Id, red->Id, brick, red},
      {0xDEAD, 0xBEEF, textures.GetTextureByIndex(0), materials.GetByIndex(0)},
  };
  for (const Case& c : cases) {
    MeshPartSource source = QuadSource(4);
    source.TextureId = c.textureId;
    source.MaterialId = c.materialId;
    const std::vector<std::uint8_t> bytes = Bytes(source);
    ByteReader in(bytes.data(), bytes.size());
    CVertexBuffer part;
    ASSERT_TRUE(part.Load(in, 7));
    EXPECT_EQ(part.Texture, c.texture);
    EXPECT_EQ(part.Material, c.material);
  }
  // Both lists are locals of this test, so the shared pointers to them must be cleared before they
  // go out of scope.
  CVertexBuffer reset(nullptr, nullptr, nullptr, nullptr, nullptr);
}

// AddVertex returns the index of an equal vertex if the part already has one, and otherwise
// appends. The six corners a, b, c, a, c, d thus give indices 0, 1, 2, 0, 2, 3 over four vertices.
TEST_F(MeshPartTest, BuilderWeldsEqualVertices) {
  CVertexBuffer part;
  const RenderVertex a = Vtx(0, 0, 0, 0), b = Vtx(1, 0, 1, 0), c = Vtx(1, 1, 1, 1), d = Vtx(0, 1, 0, 1);
  for (const RenderVertex& v : {a, b, c, a, c, d}) {
    const int index = part.AddVertex(v);
    ASSERT_GE(index, 0);
    part.PushIndex(static_cast<std::uint16_t>(index));
  }
  EXPECT_EQ(part.VertexCount, 4u);
  RenderVertex nearlyA = a;
  nearlyA.Colour = 0xFF808081;  // a different colour is a different vertex
  EXPECT_EQ(part.AddVertex(nearlyA), 4);
  // Takes the trial vertex at index 4 off again, so that Finish sees just the quad.
  part.VertexCount = 4;
  ASSERT_TRUE(part.Finish(false));
  EXPECT_EQ(part.IsStrip, 0u);
  EXPECT_EQ(part.PrimitiveCount, 2u);
  EXPECT_EQ(std::vector<std::uint16_t>(part.ListIndices, part.ListIndices + 6),
            (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_TRUE(SameBytes(part.Vertices[3], d));
}

// The first two triangles share the edge 0-2, but the third shares no vertex with them, so one
// strip can reach it only through triangles with a repeated index.
TEST_F(MeshPartTest, StripifiedPartsDrawTheSameTrianglesWithoutDegenerates) {
  // Three triangles, one of them apart from the others: the strip needs stitching.
  const std::vector<RenderVertex> vertices = {Vtx(0, 0, 0, 0), Vtx(1, 0, 1, 0), Vtx(1, 1, 1, 1),
                                              Vtx(0, 1, 0, 1), Vtx(5, 5, 0, 0), Vtx(6, 5, 1, 0),
                                              Vtx(5, 6, 0, 1)};
  const std::vector<std::uint16_t> list = {0, 1, 2, 0, 2, 3, 4, 5, 6};
  CVertexBuffer part;
  // The list names vertices 0 and 2 twice; welding in AddVertex gives them the same index each
  // time, which keeps the shared edge visible to the strip builder.
  for (std::uint16_t i : list) part.PushIndex(static_cast<std::uint16_t>(part.AddVertex(vertices[i])));
  ASSERT_TRUE(part.Finish(true));
  EXPECT_EQ(part.IsStrip, 1u);
  // The strip's count includes the stitching triangles that draw nothing, so it can exceed the
  // three real ones.
  EXPECT_EQ(part.PrimitiveCount, part.StripIndexCount - 2);
  // The rebuilt list holds exactly the three input triangles, each with its
  // winding (in any order, starting at any corner).
  ASSERT_EQ(part.ListIndexCount, 9u);
  // Rotates the smallest corner to the front. Rotation keeps the winding, so a triangle turned the
  // other way still compares as different.
  auto canonical = [](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
    std::array<std::array<float, 3>, 3> t = {a, b, c};
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
  };
  // Corners are compared by their values, not by index, so the check holds even if Finish numbers
  // the vertices differently.
  auto at = [](const RenderVertex& v) { return std::array<float, 3>{v.x, v.y, v.u}; };
  std::vector<std::array<std::array<float, 3>, 3>> built, wanted;
  for (int t = 0; t < 3; ++t) {
    built.push_back(canonical(at(part.Vertices[part.ListIndices[3 * t]]), at(part.Vertices[part.ListIndices[3 * t + 1]]),
                              at(part.Vertices[part.ListIndices[3 * t + 2]])));
    wanted.push_back(canonical(at(vertices[list[3 * t]]), at(vertices[list[3 * t + 1]]), at(vertices[list[3 * t + 2]])));
  }
  // Sorting both sides takes the order of the triangles out of the comparison.
  std::sort(built.begin(), built.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(built, wanted);
}

// A triangle's place counts the dropped ones too. Place 0 gives 0 1 2; place 1 is odd, so 1 2 3 is
// turned into 2 1 3; places 2 to 5 each repeat an index and go; place 6 is even and gives 4 5 6
// unturned. Counting just the kept triangles would work here by chance of parity, but not for
// every strip.
TEST(MeshStrips, StripToListFlipsOddPlacesAndDropsDegenerates) {
  const std::vector<std::uint16_t> strip = {0, 1, 2, 3, 3, 4, 4, 5, 6};
  EXPECT_EQ(StripToList(strip), (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6}));
}

// The push beyond the limit returns false and leaves the count alone, so a caller has to test the
// result or lose indices without notice.
TEST_F(MeshPartTest, BuilderScratchIsBounded) {
  CVertexBuffer part;
  for (int i = 0; i < kMeshScratchIndices; ++i) ASSERT_TRUE(part.PushIndex(0));
  EXPECT_FALSE(part.PushIndex(0));
  EXPECT_EQ(part.ListIndexCount, static_cast<std::uint32_t>(kMeshScratchIndices));
  part.ListIndexCount = 0;
}

// SetUp gives the class no render object, so the part's geometry stays in system memory.
// PrepareBump must then refuse and leave neither the bump switch nor a tangent buffer set.
TEST_F(MeshPartTest, BumpNeedsHardwareBuffers) {
  const std::vector<std::uint8_t> bytes = Bytes(QuadSource(4));
  ByteReader in(bytes.data(), bytes.size());
  CVertexBuffer part;
  ASSERT_TRUE(part.Load(in, 7));
  EXPECT_FALSE(part.SupportsBump());
  EXPECT_FALSE(part.PrepareBump(nullptr));
  EXPECT_EQ(part.BumpOn, 0u);
  EXPECT_EQ(part.TangentBuffer, nullptr);
}
