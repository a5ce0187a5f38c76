// Surface properties: the ".spl" list in both versions and damaged, ids,
// deleting with its remap table, packing and the ".sdl" table.
#include <string>

#include "render/asset_fixture.h"
#include "render/bsp_fixture.h"
#include "foundation/files/buffered_file.h"
#include "render/bsp/bsp_query.h"
#include "render/textures/surfaces.h"
#include "render/textures/texture_manager.h"

namespace {

// The entry with the null name ends the table. IMAGE_GRASS, which kVersion4 asks for, is not
// listed here, so its number must come back as 0xFFFFFFFF.
const SurfaceImageName kImages[] = {{7, "IMAGE_DIRT0"}, {9, "IMAGE_ROCK"}, {0, nullptr}};

// After the name each record has one hex value that no test checks, five colours, the factor, the
// query bits, the flags and ten context values. Flags of 1088 are 0x440, and bit 0x400 announces
// the impact line: a choice count, that many image and colour pairs, then seven more values. Stone
// (0) and Dust (64) lack the bit, so they have no such line.
const char kVersion4[] =
    "Version 4\r\n3\r\n"
    "\"Mud bank\" 00000000 FF112233 FF445566 80AABBCC FF000000 FF000001 0.25 16 1088 1 2 3 4 5 6 7 8 9 10\r\n"
    "  2 image_dirt0 -1 IMAGE_GRASS 255 1 3 3 100.0 20.0 8.0 4.0\r\n"
    "Stone 0 FFFFFFFF 0 0 0 0 1.5 0 0 0 0 0 0 0 0 0 0 0 -7\r\n"
    "Dust 0 1 2 00FFFFFF 3 4 0 0 64 0 0 0 0 0 0 0 0 0 0\r\n";

// This version stores one colour instead of five and has no impact line, even where the flags are
// 1024 as for Mud. The count may stand on the version line or, as in kVersion4, on the next one.
const char kVersion3[] =
    "Version 3 2\r\n"
    "Mud 00000000 FF112233 0.75 32 1024 1 2 3 4 5 6 7 8 9 10\r\n"
    "Rock 0 FF000000 0.5 0 2 0 0 0 0 0 0 0 0 0 0\r\n";

// The reader takes the address of a text pointer, so it gets a local one; where it leaves that
// pointer is not checked.
int ReadList(CSurfaces& surfaces, const char* text) {
  const char* cursor = text;
  return surfaces.ReadPropertyList(&cursor);
}

}  // namespace

class Surfaces : public AssetFolderTest {};

TEST_F(Surfaces, DefaultRecordAndIds) {
  CSurfaces surfaces;
  // A new object already holds one default record, so the first record a test adds gets id 1.
  ASSERT_EQ(surfaces.Count, 1);
  const CSurface* s = surfaces.GetSurface(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Colour[0], 0xFFFFFFFFu);
  EXPECT_EQ(s->QueryBits, 1u);
  EXPECT_FLOAT_EQ(s->Factor, 0.5f);
  CSurface extra;
  // The default record and five more take ids 0 to 5, which makes 6 the first id out of range.
  for (int i = 0; i < 5; ++i) surfaces.AddSurface(extra);
  // The second byte of an id does not take part in the lookup: 0x0405 finds record 5. The check
  // below for a non-null record is needed because two null results would also compare equal.
  EXPECT_EQ(surfaces.GetSurface(0x0405), surfaces.GetSurface(0x0005));
  EXPECT_NE(surfaces.GetSurface(5), nullptr);
  EXPECT_EQ(surfaces.GetSurface(6), nullptr);
  // The alpha 0x80 becomes 0x40, and the outer colour bytes 0x11 and 0x33 change places around
  // 0x22.
  EXPECT_EQ(SwapRedBlueHalveAlpha(0x80112233u), 0x40332211u);
}

TEST_F(Surfaces, VersionFourList) {
  CSurfaces surfaces;
  // The names must be known before the list is read, because the records keep image numbers and
  // not names.
  surfaces.SetImageNames(kImages);
  ASSERT_EQ(ReadList(surfaces, kVersion4), 1);
  // The list replaces the default record instead of following it, so the count is 3 and Mud has id
  // 0.
  ASSERT_EQ(surfaces.Count, 3);
  const CSurface* mud = surfaces.GetSurface(0);
  EXPECT_EQ(mud->Colour[0], 0xFF112233u);
  EXPECT_EQ(mud->Colour[2], 0x80AABBCCu);
  EXPECT_EQ(mud->Colour[4], 0xFF000001u);
  EXPECT_FLOAT_EQ(mud->Factor, 0.25f);
  EXPECT_EQ(mud->QueryBits, 16u);
  // 1088 is 0x400 + 0x40; the whole value is kept, including the bit that announces the impact
  // line.
  EXPECT_EQ(mud->Flags, 0x440u);
  EXPECT_EQ(mud->ContextValues[0], 1);
  EXPECT_EQ(mud->ContextValues[9], 10);
  EXPECT_EQ(mud->ImpactChoiceCount, 2);
  EXPECT_EQ(mud->ImpactImage[0], 7u);           // found in any case
  EXPECT_EQ(mud->ImpactImage[1], 0xFFFFFFFFu);  // not in the table
  // The text has -1 here, which is stored as an unsigned value with all bits set.
  EXPECT_EQ(mud->ImpactColour[0], 0xFFFFFFFFu);
  EXPECT_EQ(mud->ImpactColour[1], 255u);
  EXPECT_EQ(mud->ImpactFlags, 1u);
  EXPECT_EQ(mud->ImpactCountMax, 3);
  EXPECT_EQ(mud->ImpactCountMin, 3);
  EXPECT_FLOAT_EQ(mud->ImpactSpeedAxis, 100.0f);
  EXPECT_FLOAT_EQ(mud->ImpactSpeedEdge, 20.0f);
  EXPECT_FLOAT_EQ(mud->ImpactSizeMax, 8.0f);
  EXPECT_FLOAT_EQ(mud->ImpactSizeMin, 4.0f);
  EXPECT_EQ(surfaces.GetSurface(1)->ContextValues[9], -7);
  EXPECT_EQ(surfaces.GetSurface(2)->Flags, 64u);
  EXPECT_EQ(surfaces.Changed, 0u);
  EXPECT_EQ(surfaces.ArrayCurrent, 0u);
}

TEST_F(Surfaces, VersionThreeListHasWhiteColoursAndNoImpacts) {
  CSurfaces surfaces;
  ASSERT_EQ(ReadList(surfaces, kVersion3), 1);
  ASSERT_EQ(surfaces.Count, 2);
  const CSurface* mud = surfaces.GetSurface(0);
  EXPECT_EQ(mud->Colour[0], 0xFF112233u);
  // Only the first colour is in a version 3 record; the other four are filled with white.
  for (int k = 1; k < 5; ++k) EXPECT_EQ(mud->Colour[k], 0xFFFFFFFFu) << k;
  EXPECT_EQ(mud->Flags, 1024u);
  EXPECT_EQ(mud->ImpactChoiceCount, 0);
  EXPECT_FLOAT_EQ(mud->Factor, 0.75f);
  EXPECT_EQ(surfaces.GetSurface(1)->Flags, 2u);
}

TEST_F(Surfaces, DamagedListsAreRefused) {
  struct Case {
    const char* what;
    std::string text;
  };
  // The second record is complete, with five pairs and the seven values after them, so it is the
  // number of choices that gets it refused and not a lack of text. The first text promises a
  // million records and holds one.
  const Case cases[] = {
      {"count beyond the text", "Version 4 1000000\r\nStone 0 FFFFFFFF 0 0 0 0 1.5 0 0 0 0 0 0 0 0 0 0 0 0\r\n"},
      {"five impact choices", "Version 4 1\r\nX 0 0 0 0 0 0 0 0 1024 0 0 0 0 0 0 0 0 0 0 5 a 1 b 1 c 1 d 1 e 1 0 1 1 1 1 1 1\r\n"},
      {"negative count", "Version 4 -3\r\n"},
  };
  for (const Case& c : cases) {
    boxes_.clear();
    CSurfaces surfaces;
    EXPECT_EQ(ReadList(surfaces, c.text.c_str()), 0) << c.what;
    // After a failed read not even the default record is left, so id 0 finds nothing.
    EXPECT_EQ(surfaces.Count, 0) << c.what;
    EXPECT_EQ(surfaces.GetSurface(0), nullptr) << c.what;
    ASSERT_EQ(boxes_.size(), 1u) << c.what;
    EXPECT_EQ(boxes_[0], "Surface property list is damaged\n") << c.what;
  }
}

TEST_F(Surfaces, DeleteBuildsTheRemapTable) {
  CSurfaces surfaces;
  // Each added record carries its own id in ContextValues[0], so the checks below can tell which
  // record has moved where.
  for (int i = 1; i < 5; ++i) {
    CSurface s;
    s.ContextValues[0] = i;
    surfaces.AddSurface(s);
  }
  // Record 0 cannot be deleted, and 5 is one past the last id; both calls return 0 and leave the
  // five records in place.
  EXPECT_EQ(surfaces.DeleteSurface(0), 0);
  EXPECT_EQ(surfaces.DeleteSurface(5), 0);
  ASSERT_EQ(surfaces.DeleteSurface(0x402), 1);
  EXPECT_EQ(surfaces.Count, 4);
  // The table is indexed by the old id and gives the new one: 0 and 1 stay, 2 is gone and gives
  // -1, 3 becomes 2 and 4 becomes 3.
  const int expected[5] = {0, 1, -1, 2, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(surfaces.RemapId(static_cast<std::uint32_t>(i)), expected[i]) << i;
  EXPECT_EQ(surfaces.GetSurface(2)->ContextValues[0], 3);
  EXPECT_EQ(surfaces.Changed, 1u);

  // Pack(1) moves the records into Array and drops the list, so lookups by id fail until Unpack
  // brings the list back.
  surfaces.Pack(1);
  EXPECT_EQ(surfaces.ArrayCurrent, 1u);
  EXPECT_EQ(surfaces.GetSurface(1), nullptr);  // the list is gone
  ASSERT_NE(surfaces.Array, nullptr);
  EXPECT_EQ(surfaces.Array[3].ContextValues[0], 4);
  surfaces.Unpack(1);
  EXPECT_EQ(surfaces.Count, 4);
  EXPECT_EQ(surfaces.Array, nullptr);
  EXPECT_EQ(surfaces.GetSurface(3)->ContextValues[0], 4);
}

// A record added after packing is not in the array: unpacking takes the
// records the array holds, and no more.
TEST_F(Surfaces, UnpackTakesOnlyTheRecordsThePackedArrayHolds) {
  CSurfaces surfaces;
  CSurface s;
  s.ContextValues[0] = 1;
  surfaces.AddSurface(s);
  // With 0 the list stays beside the array, which is why the next AddSurface can raise the count
  // to 3.
  surfaces.Pack(0);
  s.ContextValues[0] = 2;
  surfaces.AddSurface(s);
  ASSERT_EQ(surfaces.Count, 3);
  surfaces.Unpack(1);
  // The array was made from the default record and the one with value 1. The record with value 2
  // exists only in the list and is lost.
  EXPECT_EQ(surfaces.Count, 2);
  EXPECT_EQ(surfaces.GetSurface(1)->ContextValues[0], 1);
  EXPECT_EQ(surfaces.GetSurface(2), nullptr);
}

TEST_F(Surfaces, TextureTable) {
  CSurfaces surfaces;
  surfaces.AddSurface(CSurface{});
  // The last number of the heading is the column count. Each row belongs to one surface and has a
  // name and a number for each column.
  WriteText("Default.sdl", "1 2 2\r\n decals\\mud 0.5 \"\" 1.0\r\n rock 2.5 \"decals\\Mud.bmp\" 3\r\n");
  WriteText("short.sdl", "1 2 2\r\n decals\\mud 0.5\r\n");
  WriteText("wide.sdl", "1 2 100000000\r\n");
  CTextureManager library;
  ASSERT_EQ(surfaces.LoadTextureTable("Default.sdl", &library, 15, nullptr), 1);
  EXPECT_EQ(surfaces.Columns, 2);
  const SurfaceTextureEntry* e = surfaces.GetTextureEntry(0, 0);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->Texture, nullptr);
  EXPECT_STREQ(e->Texture->Name, "decals\\mud");
  EXPECT_FLOAT_EQ(e->Number, 0.5f);
  EXPECT_EQ(surfaces.GetTextureEntry(0, 1)->Texture, nullptr);
  // The name differs in case and extension from the one in the first row but finds the same
  // texture, so that texture is now referenced twice.
  EXPECT_EQ(surfaces.GetTextureEntry(1, 1)->Texture, e->Texture);
  EXPECT_EQ(e->Texture->RefCount, 2u);
  EXPECT_FLOAT_EQ(surfaces.GetTextureEntry(1, 1)->Number, 3.0f);
  EXPECT_EQ(surfaces.GetTextureEntry(0, 2), nullptr);
  EXPECT_EQ(surfaces.GetTextureEntry(2, 0), nullptr);

  // The three files fail in different ways: one does not exist, one has a single entry where four
  // are announced, and one announces 100000000 columns.
  for (const char* bad : {"missing.sdl", "short.sdl", "wide.sdl"}) {
    boxes_.clear();
    EXPECT_EQ(surfaces.LoadTextureTable(bad, &library, 15, nullptr), 0) << bad;
    EXPECT_EQ(surfaces.GetTextureEntry(0, 0), e) << bad;  // the old table stays
    EXPECT_EQ(boxes_.size(), 1u) << bad;
  }
}

// A list read after the table may hold more surfaces than the table has
// rows; when the new level's table cannot be read the old one stays, and the
// surfaces beyond its rows have no entry.
TEST_F(Surfaces, SurfacesBeyondAnOldTableHaveNoEntry) {
  WriteText("Default.sdl", "1 2 2\r\n decals\\mud 0.5 rock 1.0\r\n \"\" 2.0 \"\" 3.0\r\n");
  CTextureManager library;
  CSurfaces surfaces;
  ASSERT_EQ(ReadList(surfaces, kVersion3), 1);
  ASSERT_EQ(surfaces.LoadTextureTable("Default.sdl", &library, 15, nullptr), 1);
  // This list has three surfaces while the table still has two rows, so id 2 is a valid surface
  // without a row.
  ASSERT_EQ(ReadList(surfaces, kVersion4), 1);
  ASSERT_EQ(surfaces.Count, 3);
  EXPECT_EQ(surfaces.LoadTextureTable("missing.sdl", &library, 15, nullptr), 0);
  ASSERT_NE(surfaces.GetTextureEntry(1, 1), nullptr);
  EXPECT_FLOAT_EQ(surfaces.GetTextureEntry(1, 1)->Number, 3.0f);
  EXPECT_EQ(surfaces.GetTextureEntry(2, 0), nullptr);
  EXPECT_EQ(surfaces.GetTextureEntry(2, 1), nullptr);
  surfaces.AddSurface(CSurface{});
  EXPECT_EQ(surfaces.GetTextureEntry(3, 0), nullptr);
}

TEST_F(Surfaces, ListReadThroughTheFileHandle) {
  WriteText("Default.spl", kVersion3);
  CSurfaces surfaces;
  BufferedFile* file = FileOpen("Default.spl", "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(surfaces.ReadPropertyList(file), 1);
  // The reader does not close the handle; that is left to the caller.
  FileClose(file);
  ASSERT_EQ(surfaces.Count, 2);
  EXPECT_EQ(surfaces.GetSurface(1)->Flags, 2u);
}

TEST_F(Surfaces, BspQueriesSkipSurfacesByTheirQueryBits) {
  BspTreePtr room = bsp_fixture::CompileTree(bsp_fixture::Room(100.0f, 1));
  ASSERT_TRUE(room);
  struct Case {
    std::uint32_t queryBits;
    std::uint32_t filter;
    bool hit;
  };
  // A surface is skipped only when its bit 0x10 and the filter flag are both set; either one alone
  // still gives a hit.
  const Case cases[] = {{0x10, BSPF_SKIP_QUERY_10, false}, {0x10, 0, true}, {0x20, BSPF_SKIP_QUERY_10, true}};
  for (const Case& c : cases) {
    CSurfaces surfaces;
    CSurface wall;
    wall.QueryBits = c.queryBits;
    wall.Factor = 1.0f;
    // The record gets id 1, behind the default record, and that is the surface id given to the
    // room.
    surfaces.AddSurface(wall);
    surfaces.InstallBspLookup();
    // The segment starts in the middle of the room and runs 500 units along x, far enough to cross
    // a wall.
    const BspPolygon* hit = BspSegmentQuery(room.get(), CVector3{0, 0, 0}, CVector3{500, 0, 0}, c.filter);
    EXPECT_EQ(hit != nullptr, c.hit) << c.queryBits << " " << c.filter;
  }
  // The object uninstalls itself when it goes.
  const BspPolygon* hit = BspSegmentQuery(room.get(), CVector3{0, 0, 0}, CVector3{500, 0, 0}, BSPF_SKIP_QUERY_10);
  // The same filter that skipped the wall in the first case gives a hit here, since no surface
  // lookup is installed any more.
  EXPECT_NE(hit, nullptr);
}
