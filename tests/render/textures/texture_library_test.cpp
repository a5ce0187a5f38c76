// The texture library and the material list: lookups by name and identifier,
// the "TEXL" and "MATL" sections (whole, empty, wrong and damaged), creation
// from files and the load pass.
#include <cstdio>
#include <cstring>

#include "render/asset_fixture.h"
#include "test_support/image_files.h"
#include "foundation/byte_reader.h"
#include "foundation/files/catalog.h"
#include "platform/win32/message_box.h"
#include "render/textures/material_list.h"
#include "render/textures/texture_manager.h"

namespace {

// Builds a section of the tag, a 32-bit count and records of 68 bytes, an identifier and a name
// field of 64. The count is passed apart from the names, so a test can promise more records than
// it writes.
std::vector<std::uint8_t> Texl(std::int32_t count, const std::vector<std::string>& names) {
  ByteWriter w;
  for (char c : std::string("TEXL")) w.U8(static_cast<std::uint8_t>(c));
  w.I32(count);
  for (const std::string& n : names) {
    // All records get the same identifier. The names still give separate textures, so the stored
    // value is not what tells records apart.
    w.U32(0x12345678);
    char name[64] = {};
    // At most 63 characters are copied into the zeroed field, so a terminating zero is left even
    // for a long name.
    n.copy(name, 63);
    for (char c : name) w.U8(static_cast<std::uint8_t>(c));
  }
  return w.Data();
}

std::uint32_t Grey(int, int) { return 0x808080; }

}  // namespace

TEST(TextureLibrary, SameRecordForAnyFolderCaseAndExtension) {
  CTextureManager library;
  // A new library already holds the record "Default" at index 0, and every count in these tests
  // includes it.
  EXPECT_EQ(library.Count, 1);
  EXPECT_STREQ(library.GetTextureByIndex(0)->Name, "Default");
  CTexture* a = library.GetTexture("art\\Wall.BMP", TEXF_MIPMAPS);
  // The second request differs in case, extension and flags. It finds the record of the first one,
  // raises its reference count and leaves its flags alone.
  CTexture* b = library.GetTexture("ART\\wall.dds", TEXF_32BIT | TEXF_ALPHA_ONLY);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->RefCount, 2u);
  EXPECT_EQ(a->Flags, static_cast<std::uint32_t>(TEXF_MIPMAPS));
  EXPECT_STREQ(a->Name, "art\\Wall");
  // While the mark is on, GetTexture adds TEXF_CHARACTER to the record it returns, whether that
  // record is found, as here, or created, as for "other" below.
  library.SetMarkNew(1);
  library.GetTexture("art\\wall", 0);
  EXPECT_EQ(a->Flags, static_cast<std::uint32_t>(TEXF_MIPMAPS | TEXF_CHARACTER));
  CTexture* c = library.GetTexture("other", 0);
  EXPECT_EQ(c->Flags, static_cast<std::uint32_t>(TEXF_CHARACTER));
  EXPECT_EQ(library.Count, 3);
  EXPECT_EQ(library.IndexOfName("ART\\WALL.tga"), 1);
  // The identifier is computed from the base name without folder, extension or case, so a path in
  // another folder still finds this record.
  EXPECT_EQ(library.FindById(ComputeTextureId("x\\wall.png")), a);
  EXPECT_EQ(library.FindByName(nullptr), nullptr);
  EXPECT_EQ(library.GetTextureByIndex(3), nullptr);
  EXPECT_EQ(library.GetTextureByIndex(-1), nullptr);
  // One release removes the record although it was requested three times. The records behind it
  // move down, so "other" goes from index 2 to 1 and an index kept from before is no longer valid.
  library.ReleaseTexture(a);
  EXPECT_EQ(library.Count, 2);
  EXPECT_EQ(library.GetTextureByIndex(1), c);
}

TEST(TextureLibrary, NamesMatchWithoutTheirExtensionsInAnyCase) {
  // This is longer than the 259 characters that take part in a comparison.
  const std::string longName(300, 'a');
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"art\\Wall", "ART\\wall.dds", true},
      {"wall.old.dds", "WALL.OLD.tga", true},
      {"wall.old.dds", "WALL.OLD", false},  // only the last dot starts the extension
      {"wall", "wall.", true},
      {"c:Wall.bmp", "C:WALL", true},
      {"maps.v2\\rock", "MAPS.V2\\rock.png", true},  // a dot in a folder is no extension
      {"maps.v2\\rock", "maps", false},
      {"maps/rock.png", "maps\\rock", false},
      {"wall", "walls", false},
      {"wall", "wal.l", false},
      {"wall", nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NamesEqual(c.a, c.b), c.equal) << c.a << " / " << (c.b != nullptr ? c.b : "null");
    // Null appears only as the second name, so the swapped comparison is left out for it. For the
    // other pairs the result must be the same in both directions.
    if (c.b != nullptr) {
      EXPECT_EQ(NamesEqual(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
  }
  // Names are compared as their first 259 characters.
  EXPECT_TRUE(NamesEqual(longName.c_str(), (std::string(259, 'a') + ".dds").c_str()));
  // The long name counts as 259 characters, one more than this one, so the two differ.
  EXPECT_FALSE(NamesEqual(longName.c_str(), std::string(258, 'a').c_str()));

  CTextureManager library;
  CTexture* wall = library.GetTexture("art\\Wall.BMP", 0);
  CTexture* walls = library.GetTexture("art\\Walls", 0);
  EXPECT_EQ(library.FindByName("ART\\WALL.tga"), wall);
  EXPECT_EQ(library.FindByName("art\\walls.dds"), walls);
  // A name that is only the beginning of a stored one must not match.
  EXPECT_EQ(library.FindByName("art\\wal"), nullptr);
  EXPECT_EQ(library.FindByName("wall"), nullptr) << "the folder is part of the name";
}

TEST(TextureLibrary, SameBaseNameInTwoFoldersIsReportedTwice) {
  std::vector<std::string> boxes;
  // The hook stands in for the message box: it stores the text in the vector passed as context and
  // answers IDOK, so nothing waits for a user.
  SetMessageBoxHook([](HWND, const char* text, const char*, UINT, void* ctx) {
    static_cast<std::vector<std::string>*>(ctx)->push_back(text);
    return IDOK;
  }, &boxes);
  CTextureManager library;
  CTexture* a = library.GetTexture("one\\rock", 0);
  CTexture* b = library.GetTexture("two\\rock", 0);
  EXPECT_NE(a, b);
  // Records are found by their full name but identified by their base name, so two folders can
  // give two records with one identifier.
  EXPECT_EQ(a->Id, b->Id);
  library.CheckDuplicateIds();
  // The hook goes before the first ASSERT, which may leave the function while the hook still
  // points at the local vector.
  SetMessageBoxHook(nullptr, nullptr);
  // Each of the two records reports the clash, which gives two boxes for one pair.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("Textures share same identifier"), std::string::npos);
  EXPECT_NE(boxes[0].find("\"one\\rock\""), std::string::npos);
}

TEST(TextureLibrary, TexlSections) {
  std::vector<std::string> boxes;
  SetMessageBoxHook([](HWND, const char* text, const char*, UINT, void* ctx) {
    static_cast<std::vector<std::string>*>(ctx)->push_back(text);
    return IDOK;
  }, &boxes);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int result;
    int count;
    const char* box;
  };
  auto wrongTag = Texl(1, {"a"});
  wrongTag[0] = 'X';
  // Three records are promised and two are present.
  auto truncated = Texl(3, {"a", "b"});
  // A section that fails adds nothing: the truncated one has two whole records, yet only "Default"
  // remains. In the first case "Default" merges with the existing record, so three names give a
  // count of 3 and not 4. A negative count is read as an empty section. For 0x7FFFFFFF records of
  // 68 bytes the size does not fit in 32 bits, and the cut header ends after one byte of the
  // count.
  const Case cases[] = {
      {"two names and Default", Texl(3, {"Default", "walls\\a", "b"}), 1, 3, nullptr},
      {"no records", Texl(0, {}), 1, 1, nullptr},
      {"negative count", Texl(-5, {}), 1, 1, nullptr},
      {"wrong tag", wrongTag, 0, 1, "TEXL section not found in .EVO file"},
      {"records missing", truncated, 0, 1, "TEXL section is damaged in .EVO file"},
      {"huge count", Texl(0x7FFFFFFF, {"a"}), 0, 1, "TEXL section is damaged in .EVO file"},
      {"header cut", {'T', 'E', 'X', 'L', 1}, 0, 1, "TEXL section is damaged in .EVO file"},
  };
  for (const Case& c : cases) {
    boxes.clear();
    CTextureManager library;
    ByteReader reader(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(library.ReadTEXL(reader), c.result) << c.what;
    EXPECT_EQ(library.Count, c.count) << c.what;
    if (c.box != nullptr) {
      // This has to be an ASSERT, since the next line reads the first element.
      ASSERT_EQ(boxes.size(), 1u) << c.what;
      EXPECT_EQ(boxes[0], c.box) << c.what;
    } else {
      EXPECT_TRUE(boxes.empty()) << c.what;
    }
  }
  SetMessageBoxHook(nullptr, nullptr);
}

TEST(TextureLibrary, WrittenTexlReadsBackWithSelectedIds) {
  CTextureManager source;
  const std::uint32_t wanted = source.GetTexture("b", 0)->Id;
  source.GetTexture("a", 0);
  source.GetTexture("c", 0);
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  // The first identifier is listed twice and the last is expected to belong to no texture, so of
  // three entries only one record is written.
  const std::uint32_t twiceAndMissing[3] = {wanted, wanted, 0xDEADBEEF};
  source.WriteTEXL(f, 3, twiceAndMissing);  // one record, and the count says so
  // A count of -1 with no list writes all records, "Default" included.
  source.WriteTEXL(f, -1, nullptr);
  // Both sections were written from the start of the file, so the position is the total size in
  // bytes.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(f)));
  std::rewind(f);
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  // The first section has a heading of 8 bytes and one record of 68; the second has its heading
  // and four records. Together that is 76 + 280 = 356 bytes.
  ASSERT_EQ(bytes.size(), 8 + 68 + 8 + 4 * 68u);

  ByteReader reader(bytes.data(), bytes.size());
  CTextureManager one, all;
  EXPECT_EQ(one.ReadTEXL(reader), 1);
  // The second read goes on where the first stopped. It finds its tag only if the first one
  // consumed exactly its own section, and the check for zero bytes remaining covers the second in
  // the same way.
  EXPECT_EQ(all.ReadTEXL(reader), 1);
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_EQ(one.Count, 2);
  EXPECT_EQ(one.GetTextureByIndex(1)->Id, wanted);
  ASSERT_EQ(all.Count, 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_STREQ(all.GetTextureByIndex(i)->Name, source.GetTextureByIndex(i)->Name);
  // The source asked for its textures with flags 0. The record holds only an identifier and a
  // name, so a texture read back has TEXF_MIPMAPS instead of its former flags.
  EXPECT_EQ(all.GetTextureByIndex(1)->Flags, static_cast<std::uint32_t>(TEXF_MIPMAPS));
}

TEST(MaterialList, NearlyEqualValuesShareOneMaterial) {
  CMaterialList list;
  EXPECT_EQ(list.Count, 1);
  const float d[4] = {0.5f, 0.25f, 1.0f, 1.0f}, s[4] = {0, 0, 0, 1}, e[4] = {0, 0, 0, 1};
  // The two differ from d by 0.000005 and 0.00002 in one value; the tolerance lies between these,
  // so the first shares the material and the second gets its own.
  float near[4] = {0.5f + 5e-6f, 0.25f, 1.0f, 1.0f}, far[4] = {0.5f + 2e-5f, 0.25f, 1.0f, 1.0f};
  CMaterial* m = list.FindOrAdd(d, s, 8.0f, e);
  EXPECT_EQ(list.FindOrAdd(near, s, 8.0f, e), m);
  EXPECT_NE(list.FindOrAdd(far, s, 8.0f, e), m);
  // These are the default material, m and the one made for the values in far.
  EXPECT_EQ(list.Count, 3);
  EXPECT_EQ(m->Id, ComputeMaterialId(d, s, 8.0f, e));
  EXPECT_EQ(list.GetById(m->Id), m);
  ASSERT_NE(m->DeviceMaterial, nullptr);
  // The ambient colour of the device material is taken from the first colour group, whose second
  // value is 0.25.
  EXPECT_FLOAT_EQ(m->DeviceMaterial->Ambient.g, 0.25f);
  EXPECT_FLOAT_EQ(m->DeviceMaterial->Power, 8.0f);
  EXPECT_EQ(list.GetByIndex(3), nullptr);
}

TEST(MaterialList, MatlSections) {
  std::vector<std::string> boxes;
  SetMessageBoxHook([](HWND, const char* text, const char*, UINT, void* ctx) {
    static_cast<std::vector<std::string>*>(ctx)->push_back(text);
    return IDOK;
  }, &boxes);
  // Builds a section whose count need not agree with the number of records. A record is an
  // identifier and 13 floats: two groups of four, the power, and a last group of four, in the
  // order FindOrAdd takes them.
  auto matl = [](const char* tag, std::int32_t count, int records) {
    ByteWriter w;
    for (int i = 0; i < 4; ++i) w.U8(static_cast<std::uint8_t>(tag[i]));
    w.I32(count);
    for (int r = 0; r < records; ++r) {
      // The stored identifier is zero for every record, so equal records have to be recognised by
      // their values.
      w.U32(0);
      for (int v = 0; v < 13; ++v) w.F32(r == 2 ? 0.0f : 0.5f);  // records 0 and 1 are equal
    }
    return w.Data();
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int result, count;
    const char* box;
  };
  // In the first case records 0 and 1 become one material and record 2 another, which with the
  // default one makes 3. The last case promises four records and has three, and none of them is
  // kept.
  const Case cases[] = {
      {"equal records collapse", matl("MATL", 3, 3), 1, 3, nullptr},
      {"empty", matl("MATL", 0, 0), 1, 1, nullptr},
      {"wrong tag", matl("MATX", 1, 1), 0, 1, "MATL section not found in .EVO file"},
      {"records missing", matl("MATL", 4, 3), 0, 1, "MATL section is damaged in .EVO file"},
  };
  for (const Case& c : cases) {
    boxes.clear();
    CMaterialList list;
    ByteReader reader(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(list.ReadMATL(reader), c.result) << c.what;
    EXPECT_EQ(list.Count, c.count) << c.what;
    EXPECT_EQ(boxes.size(), c.box ? 1u : 0u) << c.what;
    if (c.box && !boxes.empty()) {
      EXPECT_EQ(boxes[0], c.box) << c.what;
    }
  }
  SetMessageBoxHook(nullptr, nullptr);
}

class TextureFiles : public AssetFolderTest {};

TEST_F(TextureFiles, LoadPassCreatesDeviceTexturesAndReportsProgress) {
  Write("pics/grey.bmp", MakeBmp24(16, 8, Grey));
  CTextureManager library;
  CTexture* grey = library.GetTexture("pics\\grey", 0);
  CTexture* missing = library.GetTexture("pics\\missing", 0);
  // No file is written for this name either; it only brings the library to four records.
  library.GetTexture("pics\\grey2", 0);
  // A lambda without captures can still reach a static variable. It keeps its value between runs
  // of the test, so it is set to zero separately.
  static int calls;
  calls = 0;
  library.LoadTextures([](int, int, int) { ++calls; });
  EXPECT_EQ(calls, 2);  // records 0 and 2 of four
  ASSERT_NE(grey->DeviceTexture, nullptr);
  EXPECT_EQ(grey->Kind, static_cast<std::uint32_t>(TEXKIND_BMP));
  EXPECT_EQ(grey->Width, 16u);
  EXPECT_EQ(grey->Height, 8u);
  // The 24-bit picture has no alpha and ends up in a 16-bit device format.
  EXPECT_EQ(grey->Format, static_cast<std::uint32_t>(D3DFMT_R5G6B5));
  EXPECT_GT(grey->MemoryBytes, 0u);
  EXPECT_EQ(missing->DeviceTexture, nullptr);
  // A picture that cannot be found does not keep the pass pending; the next call does not search
  // for it again.
  EXPECT_EQ(library.LoadPending, 0u);
  calls = 0;
  library.LoadTextures(nullptr);  // nothing pending: no work
  EXPECT_EQ(calls, 0);
}

// The level's library goes and comes back at every level change while the
// program's own library stays: a palette the program's pictures draw with
// must not be handed to the next level's pictures.
TEST_F(TextureFiles, PalettesOfALibraryOutliveAnotherLibrary) {
  // Every pixel is entry 1 of a full palette of 256 entries.
  const std::vector<std::uint8_t> index1(16, 1);
  // Only entry 1 differs between the three palettes, and all pixels use it, so drawing with a
  // wrong palette shows at once as a wrong colour.
  auto palette = [](std::uint32_t entry1) {
    Texels entries(256, 0xFF000000);
    entries[1] = entry1;
    return entries;
  };
  Write("red8.bmp", MakeBmp8(4, 4, index1, palette(0xFFFF0000)));
  Write("blue8.bmp", MakeBmp8(4, 4, index1, palette(0xFF0000FF)));
  Write("green8.bmp", MakeBmp8(4, 4, index1, palette(0xFF00FF00)));
  CTextureManager program;
  CTexture* red = program.GetTexture("red8", 0);
  ASSERT_EQ(red->Load(), 1);
  // A number of 0 or more shows that the picture really uses a palette; without one the
  // comparisons below would prove nothing.
  ASSERT_GE(red->Palette, 0);
  {
    CTextureManager level;
    // This library ends with the block and gives up its own palette, which must leave the one used
    // by the program library untouched.
    ASSERT_EQ(level.GetTexture("blue8", 0)->Load(), 1);
  }
  CTextureManager nextLevel;
  CTexture* green = nextLevel.GetTexture("green8", 0);
  ASSERT_EQ(green->Load(), 1);
  EXPECT_NE(green->Palette, red->Palette);
  // Clearing the library also gives up its palettes, so loading the picture again takes a number
  // anew, and that must not be the one in use by red.
  nextLevel.Clear();
  CTexture* again = nextLevel.GetTexture("green8", 0);
  ASSERT_EQ(again->Load(), 1);
  EXPECT_NE(again->Palette, red->Palette);

  Begin2DFrame(0xFF000000);
  // Palettes belong to the device and are selected by number, so if a later picture had
  // overwritten this one, the pixel would come out blue or green.
  red->DrawScreenRect(0, 0, 4, 4, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF, 0);
  EXPECT_EQ(D3D8TestReadPixel(g_Device, 1, 1), 0xFFFF0000u);
  End2DFrame();
}

TEST_F(TextureFiles, AlphaOnlyBmpTakesAlphaFromColour) {
  // Opaque on the right, except for the top row, which is all clear.
  Write("mask.bmp", MakeBmp24(4, 4, [](int x, int y) -> std::uint32_t { return x < 2 || y == 0 ? 0 : 0x102040; }));
  CTextureManager library;
  CTexture* mask = library.GetTexture("mask", TEXF_ALPHA_ONLY);
  ASSERT_EQ(mask->Load(), 1);
  ASSERT_EQ(mask->Format, static_cast<std::uint32_t>(D3DFMT_A8R8G8B8));
  auto* texture = static_cast<IDirect3DTexture8*>(mask->DeviceTexture);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  const auto* top = static_cast<const std::uint32_t*>(locked.pBits);
  // The second row starts Pitch bytes after the first, and Pitch may be larger than the 16 bytes
  // of four pixels, so the step is made on a byte pointer.
  const auto* second = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(locked.pBits) + locked.Pitch);
  EXPECT_EQ(top[2], 0x00000000u);     // black source: transparent; the top row stays on top
  EXPECT_EQ(second[1], 0x00000000u);
  EXPECT_EQ(second[2], 0x70000000u);  // black with alpha 0x10 | 0x20 | 0x40
  texture->UnlockRect(0);
}

TEST_F(TextureFiles, FadeMovesLaterLevelsTowardsWhite) {
  Write("dark.bmp", MakeBmp24(8, 8, [](int, int) -> std::uint32_t { return 0; }));
  struct Case {
    std::uint8_t first, levels;
    // These are R5G6B5 values, one for each level. 0x7BEF is 15, 31, 15 out of 31, 63, 31, about
    // half of white.
    std::uint16_t expected[4];
  };
  // With first 1 and length 2, level 2 is (2 - 1) / 2 of the way and level 3 is (3 - 1) / 2, all
  // the way. With length 0 every level after the first faded one is white.
  const Case cases[] = {
      {1, 2, {0, 0, 0x7BEF, 0xFFFF}},  // levels 0, 1 as they were; 2 half-way; 3 white
      {1, 0, {0, 0, 0xFFFF, 0xFFFF}},  // no fade length: the first faded level still keeps its colours
  };
  for (const Case& c : cases) {
    CTextureManager library;
    CTexture* t = library.GetTexture("dark", TEXF_MIPMAPS);
    // The fade is worked into the pixels while the levels are made, so it has to be set before
    // Load.
    t->SetMipFade(c.first, c.levels, TEXF_FADE_WHITE);
    ASSERT_EQ(t->Load(), 1);
    auto* texture = static_cast<IDirect3DTexture8*>(t->DeviceTexture);
    // The levels measure 8, 4, 2 and 1 pixels, which gives four.
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    for (UINT level = 0; level < 4; ++level) {
      D3DLOCKED_RECT locked;
      ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
      // The picture has one colour, so the first pixel stands for the whole level.
      EXPECT_EQ(*static_cast<std::uint16_t*>(locked.pBits), c.expected[level]) << int{c.levels} << " " << level;
      texture->UnlockRect(level);
    }
  }
}

TEST_F(TextureFiles, PictureFileSearchOrder) {
  struct Case {
    std::vector<std::string> files;
    DWORD resolution;
    const char* found;
  };
  // The order is dds, png, bmp, tga. With resolution setting 1 a ddl file goes before dds, while
  // with 0 the dds is taken even if a ddl lies beside it.
  const Case cases[] = {{{"a.tga", "a.bmp"}, 0, "a.bmp"},
                        {{"a.tga", "a.bmp", "a.png"}, 0, "a.png"},
                        {{"a.png", "a.dds", "a.ddl"}, 0, "a.dds"},
                        {{"a.png", "a.dds", "a.ddl"}, 1, "a.ddl"},
                        {{"a.tga"}, 1, "a.tga"},
                        {{}, 0, nullptr}};
  // The setting is global, so it is put back after the loop. The loop uses only EXPECT, so a
  // failed check cannot skip that.
  const DWORD saved = g_Render->m_TextureResolution;
  for (const Case& c : cases) {
    // The folder lasts for the whole test, so the files of the previous case must go first.
    // Removing a file that does not exist is no error here.
    for (const char* e : {"a.tga", "a.bmp", "a.png", "a.dds", "a.ddl"}) std::filesystem::remove(folder_ / e);
    // The content is no valid picture; the search looks at names only.
    for (const std::string& f : c.files) WriteText(f, "x");
    g_Render->m_TextureResolution = c.resolution;
    char path[64];
    // The extension asked for is not among the files written, so it has to be replaced by those
    // the search tries.
    const int found = FindTextureFile("a.jpg", path, sizeof path);
    EXPECT_EQ(found, c.found != nullptr ? 1 : 0) << c.files.size();
    if (c.found != nullptr) {
      EXPECT_STREQ(path, c.found);
    }
  }
  g_Render->m_TextureResolution = saved;
}

TEST_F(TextureFiles, PicturesMissingFromTheCatalogWaitForTheCharacterCatalog) {
  Write("loose.bmp", MakeBmp24(4, 4, Grey));  // on the disk, but not in any catalog
  const std::uint32_t mode = GetCatalogMode();
  // In this mode files are looked up in the current catalog, which is why the picture on the disk
  // is not found.
  SetCatalogMode(mode | CATALOG_MODE_READ);
  OpenCatalog(0, nullptr, 0, 0);  // an empty catalog 0 is current
  CTextureManager library;
  CTexture* loose = library.GetTexture("loose", 0);
  library.LoadTextures(nullptr);
  EXPECT_EQ(loose->DeviceTexture, nullptr);
  // A picture missing from catalog 0 is not given up: the pass marks its record so that a later
  // one looks for it in the character catalog.
  EXPECT_TRUE(loose->Flags & TEXF_CHARACTER);

  // The next pass defers it to catalog 2, then makes catalog 0 current again.
  static int calls;
  calls = 0;
  // Adding a texture makes the library pending again; without it the next LoadTextures would have
  // nothing to do.
  library.GetTexture("other", 0);
  library.LoadTextures([](int, int, int) { ++calls; });
  EXPECT_EQ(loose->DeviceTexture, nullptr);
  // The counter runs on from the first walk over three records, so record 1 has number 3 + 1 = 4
  // in the second walk. The callback comes at even numbers only.
  EXPECT_EQ(calls, 3);  // records 0 and 2, then 4 (record 1 again) in the second walk
  EXPECT_EQ(GetCurrentCatalogId(), 0);
  CloseCatalog();
  // The mode is global; left as it was, it would make later tests read from catalogs as well.
  SetCatalogMode(mode);
}
