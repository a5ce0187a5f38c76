// The shader paths of the mesh draw on a device that reports vertex and
// pixel shaders 1.1: which shader, streams and constants each path sends,
// read from the device's call log (the stand-in keeps shader programs but
// does not run them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "foundation/files/catalog.h"
#include "foundation/files/file_locator.h"
#include "render/device/pixel_shader.h"
#include "render/device/vertex_shader.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/mesh/mesh_draw_params.h"
#include "scene/scene_draw_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs bumped and reflecting mesh parts through DrawDirect on a device limited to shaders 1.1 and
// checks the calls it receives. Each test starts with a folder of stub shader files, two shader
// lists loaded from it and published through g_VertexShaders and g_PixelShaders, one textured
// quad, a sun and a lamp. A test chooses lights or parameters, calls Record, draws, and then reads
// the log through VertexConstants and ShaderSelected. Because the globals point at objects the
// fixture or the test owns, they have to be cleared before those objects go.
class ShaderMeshDraw : public DrawScene {
 protected:
  static void SetUpTestSuite() {
    // The caps go in before the base fixture's suite set-up, so everything done there already
    // meets a device with shaders 1.1. SetUp asserts this through the render object before it
    // builds anything else.
    D3D8TestSetShaderCaps(D3DVS_VERSION(1, 1), 96, D3DPS_VERSION(1, 1));
    DrawScene::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    DrawScene::TearDownTestSuite();
    // The caps outlive this suite, so they are set again once the base fixture is down. Pixel
    // shaders go up to 1.4 here, and suites that run later in the same process depend on that.
    D3D8TestSetShaderCaps(D3DVS_VERSION(1, 1), 96, D3DPS_VERSION(1, 4));
  }

  void SetUp() override {
    DrawScene::SetUp();
    ASSERT_TRUE(s_Render->SupportsVertexShader(1, 1, 12));
    ASSERT_TRUE(s_Render->SupportsPixelShader(1, 1));
    // Shader files (a version token and the end token each) in a folder of their own.
    previous_ = fs::current_path();
    // The test's own name is part of the folder name, so two tests of this suite never write to or
    // delete the same folder.
    folder_ = fs::temp_directory_path() / (std::string("halberd_mesh_shaders_") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_ / "shaders");
    // Writes eight bytes, the version and then the end token. The high half of the version tells
    // the kinds apart, 0xFFFE for a vertex shader and 0xFFFF for a pixel shader, and the low half
    // 0x0101 is version 1.1.
    auto write = [&](const fs::path& path, std::uint32_t version) {
      std::ofstream f(path, std::ios::binary);
      const std::uint32_t tokens[] = {version, 0x0000FFFFu};
      f.write(reinterpret_cast<const char*>(tokens), sizeof tokens);
    };
    for (const char* n : {"vsSky.vso", "vsTest.vso", "vsDot3.vso", "vsDot3Reflect_d.vso", "vsPerterb.vso",
                          "vsPerterbFade.vso", "vsPerterbFade_d.vso"})
      write(folder_ / n, 0xFFFE0101u);
    // The first letter is the kind of the per-pixel light and the other letters are the per-vertex
    // lights: d directional, p point, s spot. Each first letter has ten endings, so with the bare
    // name there are 1 + 3 x 10 = 31 variants. Vertex letters come in the order d, s, p, which is
    // why there is a "_pds" but no "_psd".
    for (const char* l : {"", "_d", "_dd", "_ds", "_dp", "_ddd", "_dds", "_ddp", "_dss", "_dsp", "_dpp",
                          "_p", "_pd", "_ps", "_pp", "_pdd", "_pds", "_pdp", "_pss", "_psp", "_ppp",
                          "_s", "_sd", "_ss", "_sp", "_sdd", "_sds", "_sdp", "_sss", "_ssp", "_spp"})
      write(folder_ / (std::string("vsDot3") + l + ".vso"), 0xFFFE0101u);
    for (const char* n : {"psDot3.pso", "psDot3Reflect.pso"}) write(folder_ / "shaders" / n, 0xFFFF0101u);
    // The order counts from here on: the files are written and their folder made current, then the
    // locator and the catalog start, and only then do the shader lists load.
    fs::current_path(folder_);
    SetWorkDirectory();
    SetSearchFolders(nullptr);
    ASSERT_EQ(CatalogStartup(), 1);
    vertexShaders_ = std::make_unique<CVertexShaderList>(s_Render, 128);
    pixelShaders_ = std::make_unique<CPixelShaderList>(s_Render, 8);
    ASSERT_EQ(vertexShaders_->LoadStandard(), 1);
    ASSERT_EQ(pixelShaders_->LoadStandard(), 1);
    // Seven fixed names and 31 variants make 38. The plain vsDot3 counts in both groups, although
    // it is a single file on disk. The tests' index sums rely on this number, so a file that
    // failed to load is caught here and not in a puzzling shader mismatch later.
    ASSERT_EQ(vertexShaders_->GetCount(), 38);
    g_VertexShaders = vertexShaders_.get();
    g_PixelShaders = pixelShaders_.get();
    MakeQuadPart(part_, 100.0f, 0.0f);
    texture_ = Texture(0xFFFF0000, false);
    part_.Texture = texture_.get();
    lights_ = std::make_unique<CLightTable>(8);
    // The tests narrow the returned index to a byte for PixelLightSelection, where 255 stands for
    // an empty slot. A table of eight keeps the real indices well clear of that value.
    sun_ = lights_->CreateDirectionalLight({}, {45, 0, 0}, CColour{0.8f, 0.7f, 0.6f, 1}, CColour{0.2f, 0.2f, 0.2f, 1},
                                           "sun", 255);
    lamp_ = lights_->CreatePointLight({0, 100, 150}, CColour{1, 1, 1, 1}, CColour{0, 0, 0, 1}, 500.0f, "lamp", 255);
  }
  // Takes things down in the reverse sense of SetUp: global pointers are cleared before the lists,
  // and the active set before the light table. g_PixelLightSelection may still hold the address of
  // a local of the finished test, so it must be cleared before anything draws again. The process
  // leaves the folder before the folder is deleted, and the base fixture goes last because the
  // shader lists were made with its render object.
  void TearDown() override {
    part_.Texture = nullptr;
    part_.Free();
    g_VertexShaders = nullptr;
    g_PixelShaders = nullptr;
    g_PixelLightSelection = nullptr;
    CLightTable::ClearActive();
    lights_.reset();
    vertexShaders_.reset();
    pixelShaders_.reset();
    CatalogShutdown();
    fs::current_path(previous_);
    fs::remove_all(folder_);
    DrawScene::TearDown();
  }

  // Registers set in the log and how many four-float registers each call set.
  std::map<std::uint64_t, std::uint64_t> VertexConstants() const {
    // The key is the first register of a call, so a block sent to c2-c5 shows up as 2 -> 4 and has
    // no entry for 3, 4 or 5. If a register is sent twice, the later call wins.
    std::map<std::uint64_t, std::uint64_t> regs;
    for (const D3D8Call& c : Calls("SetVertexShaderConstant")) regs[c.args[0]] = c.args[1];
    return regs;
  }
  // Looks in the fixture's full list even while a test has put another list into g_VertexShaders.
  // Such a test has to take its handles from its own list.
  std::uint64_t Handle(int vertexShader) const { return vertexShaders_->GetShader(vertexShader)->GetHandle(); }
  // True if the handle was set at any point in the log, even if something else replaced it
  // afterwards. In Direct3D 8 the same call also takes a vertex format code, which selects the
  // fixed-function pipeline, so tests of that path compare the last call instead.
  bool ShaderSelected(std::uint64_t handle) const {
    for (const D3D8Call& c : Calls("SetVertexShader"))
      if (c.args[0] == handle) return true;
    return false;
  }

  fs::path previous_, folder_;
  std::unique_ptr<CVertexShaderList> vertexShaders_;
  std::unique_ptr<CPixelShaderList> pixelShaders_;
  std::unique_ptr<CLightTable> lights_;
  std::unique_ptr<CTexture> texture_;
  CVertexBuffer part_;
  int sun_ = -1, lamp_ = -1;
};

// Draws the same reflecting part with and without the sun. The shader stays the same in both
// rounds, and only the light registers c9 to c11 come and go.
TEST_F(ShaderMeshDraw, ReflectionPathSendsItsShaderStreamAndConstants) {
  MeshReflectionRecord record;
  record.Constant[0] = 0.25f;
  MeshDrawParams params;
  params.Reflection = &record;
  for (const bool withSun : {true, false}) {
    CLightTable::ClearActive();
    if (withSun) CLightTable::AddActive(sun_);
    Record();
    part_.DrawDirect(nullptr, &params);
    // Rules out a zero handle first, since the search on the next line would accept any logged
    // call whose argument was 0.
    ASSERT_NE(Handle(kReflectShader), 0u);
    EXPECT_TRUE(ShaderSelected(Handle(kReflectShader)));
    const auto regs = VertexConstants();
    EXPECT_EQ(regs.at(0), 1u);
    EXPECT_EQ(regs.at(2), 4u) << "world x view x projection, transposed";
    EXPECT_EQ(regs.at(8), 1u);
    EXPECT_EQ(regs.at(13), 1u);
    // c9-c11 only with a directional light in the set.
    EXPECT_EQ(regs.count(9), withSun ? 1u : 0u);
    EXPECT_EQ(regs.count(10), withSun ? 1u : 0u);
    EXPECT_EQ(regs.count(11), withSun ? 1u : 0u);
    const auto streams = Calls("SetStreamSource");
    // One stream only: this path needs no tangents, unlike the bump path, which binds a second
    // stream.
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].args[0], 0u);
    EXPECT_EQ(streams[0].args[1], reinterpret_cast<std::uint64_t>(part_.VertexBuffer));
    EXPECT_EQ(streams[0].args[2], 36u);
    EXPECT_EQ(Calls("SetIndices").size(), 1u);
    EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u);
    EXPECT_EQ(s_Render->GetBlendMode(), 1);
    EXPECT_EQ(DeviceState(D3DRS_FOGENABLE), 1u);
    if (withSun) {
      // c9 is the way to the light in object space (unit length); c10 the diffuse.
      for (const D3D8Call& c : Calls("SetVertexShaderConstant")) {
        if (c.args[0] != 9 && c.args[0] != 10) continue;
        // The log keeps the constants as raw bytes, so they are copied out into floats. Only the
        // first register of the call is looked at.
        float v[4];
        std::memcpy(v, c.data.data(), sizeof v);
        if (c.args[0] == 9) {
          // Only the length is checked here, so a wrong but normalised direction would still pass.
          EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0f, 1e-5f);
        } else {
          EXPECT_FLOAT_EQ(v[0], 0.8f);
        }
      }
    }
  }
}

TEST_F(ShaderMeshDraw, TintedReflectionPicksTheLitShaderOnlyWithADirectionalLight) {
  MeshReflectionRecord record;
  MeshDrawParams params;
  params.Kind = kMeshDrawTintBlend;
  params.Colour = 0xFF808080;
  params.Reflection = &record;
  // The lit shader needs both lighting switched on and a directional light in the active set. The
  // second case has lighting but no sun, the third has the sun but no lighting, and both fall back
  // to the unlit tint shader.
  const struct {
    bool lighting, sun;
    int shader;
  } cases[] = {{true, true, kReflectTintLitShader}, {true, false, kReflectTintShader},
               {false, true, kReflectTintShader}};
  for (const auto& c : cases) {
    CLightTable::ClearActive();
    if (c.sun) CLightTable::AddActive(sun_);
    // The lamp is active in every case, which shows that a point light alone does not bring in the
    // lit shader.
    CLightTable::AddActive(lamp_);
    s_Render->SetLighting(c.lighting ? 1 : 0);
    Record();
    part_.DrawDirect(nullptr, &params);
    EXPECT_TRUE(ShaderSelected(Handle(c.shader))) << c.lighting << c.sun;
    EXPECT_EQ(s_Render->GetBlendMode(), 3);
    const auto regs = VertexConstants();
    // The two shaders use different registers: the lit one gets the light in c9, the unlit one the
    // finished tint in c12, and neither gets both.
    EXPECT_EQ(regs.count(9), c.shader == kReflectTintLitShader ? 1u : 0u);
    EXPECT_EQ(regs.count(12), c.shader == kReflectTintShader ? 1u : 0u) << "the tint times the ambient colour";
  }
  s_Render->SetLighting(0);
}

// Without a directional light the tint register holds the tint times the
// ambient colour, channel by channel.
TEST_F(ShaderMeshDraw, TheUnlitTintIsTheColourTimesTheAmbientPerChannel) {
  MeshReflectionRecord record;
  MeshDrawParams params;
  params.Kind = kMeshDrawTintBlend;
  params.Colour = 0x80FF8040;  // a 0.5, r 1, g 0.5, b 0.25
  params.Reflection = &record;
  // No active light and lighting off lead to the unlit shader, the one that reads c12.
  CLightTable::ClearActive();
  s_Render->SetLighting(0);
  const DWORD ambient = s_Render->GetRenderStateCached(D3DRS_AMBIENT);
  s_Render->SetAmbient(0xC0804020);  // a 0.75, r 0.5, g 0.25, b 0.125
  Record();
  part_.DrawDirect(nullptr, &params);
  // Restored right after the draw, ahead of the ASSERT in the loop, which would leave the test
  // early and pass the changed ambient on to the next one.
  s_Render->SetAmbient(ambient);
  int found = 0;
  for (const D3D8Call& c : Calls("SetVertexShaderConstant")) {
    if (c.args[0] != 12) continue;
    ++found;
    float v[4];
    ASSERT_GE(c.data.size(), sizeof v);
    std::memcpy(v, c.data.data(), sizeof v);
    // The colours are packed alpha first, while the register holds red, green, blue, alpha. Green,
    // for example, is 128/255 x 64/255, about 0.126, and alpha is 128/255 x 192/255, about 0.378.
    EXPECT_NEAR(v[0], 1.0f * 0x80 / 255.0f, 1e-5f) << "red";
    EXPECT_NEAR(v[1], 0x80 / 255.0f * 0x40 / 255.0f, 1e-5f) << "green";
    EXPECT_NEAR(v[2], 0x40 / 255.0f * 0x20 / 255.0f, 1e-5f) << "blue";
    EXPECT_NEAR(v[3], 0x80 / 255.0f * 0xC0 / 255.0f, 1e-5f) << "alpha";
  }
  // Without this count the loop would pass even if c12 had never been sent. It also pins the
  // register to a single call per draw.
  EXPECT_EQ(found, 1);
}

// A bumped part with no per-pixel light to bump with is drawn the plain way.
TEST_F(ShaderMeshDraw, ABumpedPartWithoutALightIsDrawnPlainly) {
  const auto bump = Texture(0xFF8080FF, false);
  ASSERT_TRUE(part_.PrepareBump(bump.get()));
  PixelLightSelection none;  // no light at all
  // A missing selection and one that names no light must behave alike. The cast gives both list
  // entries the same pointer type, which the range loop needs to deduce its list.
  for (PixelLightSelection* selection : {static_cast<PixelLightSelection*>(nullptr), &none}) {
    g_PixelLightSelection = selection;
    Record();
    part_.DrawDirect(nullptr, nullptr);
    EXPECT_TRUE(Calls("SetPixelShader").empty());
    const auto formats = Calls("SetVertexShader");
    ASSERT_FALSE(formats.empty());
    // The last vertex shader set is a plain vertex format code, which in Direct3D 8 means
    // fixed-function drawing.
    EXPECT_EQ(formats.back().args[0], static_cast<std::uint64_t>(kMeshVertexFormat));
    EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u);
  }
  // Freed here while the local bump texture is still alive. TearDown calls Free once more, so Free
  // has to put up with a second call.
  part_.Free();
}

TEST_F(ShaderMeshDraw, BumpPathBindsTwoStreamsTheTableShaderAndPixelShader) {
  const auto bump = Texture(0xFF8080FF, false);
  const auto attenuation = Texture(0xFFFFFFFF, false);
  ASSERT_TRUE(part_.PrepareBump(bump.get()));
  ASSERT_NE(part_.TangentBuffer, nullptr);
  // The point light per pixel, the sun per vertex: variant "_pd".
  PixelLightSelection selection;
  // Entry 0 is the light worked out per pixel, and the entries after it are lit per vertex.
  // Swapping these two lines would ask for "_dp" instead of "_pd".
  selection.Lights[0] = static_cast<std::uint8_t>(lamp_);
  selection.Lights[1] = static_cast<std::uint8_t>(sun_);
  selection.Texture = attenuation.get();
  g_PixelLightSelection = &selection;
  Record();
  part_.DrawDirect(nullptr, nullptr);
  // Counting through the variants, the plain one is 0, the "_d" group takes 1 to 10, "_p" is 11
  // and "_pd" is 12. With the base at 7 this is shader 19 of the list.
  const int wantShader = g_VertexShaders->Dot3Base() + 12;
  EXPECT_TRUE(ShaderSelected(Handle(wantShader)));
  const auto pixel = Calls("SetPixelShader");
  // One call turns the pixel shader on and one turns it off, so later fixed-function draws are not
  // run through it.
  ASSERT_EQ(pixel.size(), 2u);
  EXPECT_EQ(pixel[0].args[0], pixelShaders_->GetShader(0)->GetHandle());
  EXPECT_NE(pixel[0].args[0], 0u);
  EXPECT_EQ(pixel[1].args[0], 0u) << "switched off after the draw";
  const auto streams = Calls("SetStreamSource");
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].args[1], reinterpret_cast<std::uint64_t>(part_.VertexBuffer));
  EXPECT_EQ(streams[1].args[0], 1u);
  EXPECT_EQ(streams[1].args[1], reinterpret_cast<std::uint64_t>(part_.TangentBuffer));
  EXPECT_EQ(streams[1].args[2], 36u);
  const auto regs = VertexConstants();
  EXPECT_EQ(regs.at(1), 1u) << "the ambient colour";
  EXPECT_EQ(regs.at(2), 4u);
  // Five registers per light put the per-pixel light in c8-c12, the first vertex light in c13-c17
  // and the second from c18. There is only one vertex light here, so c18 must stay unsent.
  EXPECT_EQ(regs.at(8), 5u) << "the per-pixel light's five registers";
  EXPECT_EQ(regs.at(13), 5u) << "the per-vertex light's five registers";
  EXPECT_EQ(regs.count(18), 0u);
  EXPECT_EQ(Calls("SetPixelShaderConstant").size(), 1u);
  // Stages 1 and 2 carry the bump and attenuation textures, then are cleared.
  bool bumpBound = false;
  for (const D3D8Call& c : Calls("SetTexture"))
    bumpBound |= c.args[0] == 1 && c.args[1] == reinterpret_cast<std::uint64_t>(bump->DeviceTexture);
  EXPECT_TRUE(bumpBound);
  // The last texture call of the draw has to be an unbinding, so neither extra texture stays on
  // its stage for the next part.
  EXPECT_EQ(Calls("SetTexture").back().args[1], 0u);
  EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u);
  // The table: per-pixel kind offsets and the per-vertex combinations.
  const int none[2] = {0, 0}, ds[2] = {D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL}, pp[2] = {D3DLIGHT_POINT, D3DLIGHT_POINT};
  // The arguments are the index of the plain variant, the kind of the per-pixel light and the
  // kinds of the two vertex lights, with 0 for none. The directional group starts at offset 1, so
  // 7 + 1 = 8.
  EXPECT_EQ(BumpShaderIndex(7, D3DLIGHT_DIRECTIONAL, none), 8);   // vsDot3_d
  // The pair is passed as spot, directional and still finds "_sds", so the order of the vertex
  // lights does not matter to the index. The spot group starts at 21, and within a group the pair
  // ds is entry 5.
  EXPECT_EQ(BumpShaderIndex(7, D3DLIGHT_SPOT, ds), 7 + 21 + 5);   // vsDot3_sds
  EXPECT_EQ(BumpShaderIndex(7, D3DLIGHT_POINT, pp), 7 + 11 + 9);  // vsDot3_ppp
  part_.Free();
}

// A variant file missing from the install ends the variant load there: a
// part whose lights call for a later variant is drawn the fixed-function way
// rather than with whichever shader sits at that index of a shorter list.
TEST_F(ShaderMeshDraw, BumpPathWithItsVariantMissingDrawsTheFixedWay) {
  const auto bump = Texture(0xFF8080FF, false);
  ASSERT_TRUE(part_.PrepareBump(bump.get()));
  // The full list was loaded in SetUp and is not affected. Only the list built next meets the gap.
  fs::remove(folder_ / "vsDot3_pd.vso");  // the point light per pixel, the sun per vertex
  auto shorter = std::make_unique<CVertexShaderList>(s_Render, 128);
  ASSERT_EQ(shorter->LoadStandard(), 1);
  // Variants 0 to 11, from the plain one to "_p", are loaded before the gap. The wanted "_pd"
  // would be at 7 + 12 = 19, exactly one past the end of this list.
  ASSERT_EQ(shorter->GetCount(), 7 + 12);
  g_VertexShaders = shorter.get();
  PixelLightSelection selection;
  selection.Lights[0] = static_cast<std::uint8_t>(lamp_);
  selection.Lights[1] = static_cast<std::uint8_t>(sun_);
  g_PixelLightSelection = &selection;
  Record();
  part_.DrawDirect(nullptr, nullptr);
  EXPECT_TRUE(Calls("SetPixelShader").empty()) << "no per-pixel draw without its variant";
  // Checks every shader of the short list, so a fallback to a neighbouring variant would fail the
  // test as well.
  for (int i = 0; i < shorter->GetCount(); ++i)
    EXPECT_FALSE(ShaderSelected(shorter->GetShader(i)->GetHandle())) << "shader " << i;
  const auto formats = Calls("SetVertexShader");
  ASSERT_FALSE(formats.empty());
  EXPECT_EQ(formats.back().args[0], static_cast<std::uint64_t>(kMeshVertexFormat));
  EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u);

  // A variant that did load still takes the per-pixel path: the sun alone.
  selection.Lights[0] = static_cast<std::uint8_t>(sun_);
  // 255 empties the slot, leaving the sun as the per-pixel light and no vertex light: variant 1,
  // which was loaded before the gap.
  selection.Lights[1] = 255;
  Record();
  part_.DrawDirect(nullptr, nullptr);
  EXPECT_TRUE(ShaderSelected(shorter->GetShader(shorter->Dot3Base() + 1)->GetHandle()));  // vsDot3_d
  // The global goes back to the full list before the short one is destroyed, so it never points at
  // a freed list.
  g_VertexShaders = vertexShaders_.get();
  shorter.reset();
  part_.Free();
}

TEST_F(ShaderMeshDraw, PerVertexLightsTakeTheSlotsTheVariantsLettersName) {
  const auto bump = Texture(0xFF8080FF, false);
  ASSERT_TRUE(part_.PrepareBump(bump.get()));
  const int spot = lights_->CreateSpotLight({0, 200, 0}, {90, 0, 0}, CColour{1, 1, 1, 1}, CColour{0, 0, 0, 1},
                                            20.0f, 40.0f, 800.0f, "spot", 255);
  ASSERT_GE(spot, 0);
  // The lamp per pixel; per vertex the spot, then the sun: drawn by
  // "vsDot3_pds", whose first vertex slot is the directional light's.
  PixelLightSelection selection;
  // The spot is put ahead of the sun on purpose. The registers must follow the letters of the
  // variant and not this order, or the shader would treat the spot as a direction.
  selection.Lights[0] = static_cast<std::uint8_t>(lamp_);
  selection.Lights[1] = static_cast<std::uint8_t>(spot);
  selection.Lights[2] = static_cast<std::uint8_t>(sun_);
  g_PixelLightSelection = &selection;
  Record();
  part_.DrawDirect(nullptr, nullptr);
  // The "_p" group starts at 11 and the pair ds is entry 5 in it, which gives 16.
  EXPECT_TRUE(ShaderSelected(Handle(g_VertexShaders->Dot3Base() + 16)));
  // The w of each slot's first register: 0 for a direction, 1 for a position.
  std::map<std::uint64_t, std::vector<float>> data;
  for (const D3D8Call& c : Calls("SetVertexShaderConstant")) {
    std::vector<float> floats(c.data.size() / 4);
    std::memcpy(floats.data(), c.data.data(), floats.size() * 4);
    data[c.args[0]] = floats;
  }
  ASSERT_EQ(data.count(13), 1u);
  ASSERT_EQ(data.count(18), 1u);
  // Five registers of four floats each. The later indices count from the start of such a block, so
  // in the block at c18 float 15 is the w of c21 and float 16 the x of c22.
  ASSERT_EQ(data[13].size(), 20u);
  EXPECT_EQ(data[13][3], 0.0f) << "slot 1: the sun";
  EXPECT_EQ(data[18][3], 1.0f) << "slot 2: the spot";
  const D3DLIGHT8& light = CLightTable::Lights[spot].Light;
  EXPECT_NEAR(data[18][15], std::cos(light.Phi / 2), 1e-5f) << "the spot's outer cone";
  EXPECT_NEAR(data[18][16], std::cos(light.Theta / 2), 1e-5f) << "the spot's inner cone";
  // The wider cone has the smaller cosine, so the outer value must be below the inner one. Swapped
  // cones would fail here.
  EXPECT_LT(data[18][15], data[18][16]);
  part_.Free();
}

TEST_F(ShaderMeshDraw, TheShadersTransformIsTheOneTheDeviceDrawsWith) {
  const auto bump = Texture(0xFF8080FF, false);
  ASSERT_TRUE(part_.PrepareBump(bump.get()));
  PixelLightSelection selection;
  selection.Lights[0] = static_cast<std::uint8_t>(sun_);
  g_PixelLightSelection = &selection;
  // A camera sets the device's view and projection itself, past the render
  // object's copies: the shader's c2-c5 follow the device.
  D3DMATRIX view{}, projection{};
  // The view only translates, and the projection scales x and y differently. A wrong
  // multiplication order or a missing transpose therefore changes the numbers and cannot pass by
  // symmetry.
  view._11 = view._22 = view._33 = view._44 = 1;
  view._41 = 5;
  view._42 = -7;
  view._43 = 300;
  projection._11 = 1.5f;
  projection._22 = 2.0f;
  projection._33 = 1.001f;
  projection._34 = 1;
  projection._43 = -8.0f;
  g_Device->SetTransform(D3DTS_VIEW, &view);
  g_Device->SetTransform(D3DTS_PROJECTION, &projection);
  // The world matrix is read back from the device, so the expected product uses the matrix in
  // force there and not an assumed one.
  D3DMATRIX world;
  g_Device->GetTransform(D3DTS_WORLD, &world);
  Record();
  part_.DrawDirect(nullptr, nullptr);
  // Worked out with row vectors, world first, by reading each matrix as 16 floats in a row. With
  // an identity world the bottom row of the product would end in 300 x 1.001 - 8 = 292.3 and 300.
  float want[4][4] = {};  // world x view x projection, rows
  float wv[4][4] = {};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) wv[r][c] += (&world._11)[r * 4 + k] * (&view._11)[k * 4 + c];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) want[r][c] += wv[r][k] * (&projection._11)[k * 4 + c];
  bool seen = false;
  for (const D3D8Call& c : Calls("SetVertexShaderConstant")) {
    if (c.args[0] != 2) continue;
    seen = true;
    float got[16];
    ASSERT_EQ(c.data.size(), sizeof got);
    std::memcpy(got, c.data.data(), sizeof got);
    // Each register holds one column of the product, so the indices are swapped between the two
    // sides. The bottom right element, want[3][3], is got[15].
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) EXPECT_NEAR(got[col * 4 + row], want[row][col], 1e-3f) << row << "," << col;
  }
  // Guards against a loop that found no call for c2 and so compared nothing.
  EXPECT_TRUE(seen);
  part_.Free();
}

// The shader lists are loaded and published here too, so having them is not enough: with neither a
// bump nor a reflection record the part sends no constants and ends on the plain vertex format.
TEST_F(ShaderMeshDraw, WithoutAReflectionRecordThePartDrawsFixedFunction) {
  Record();
  part_.DrawDirect(nullptr, nullptr);
  EXPECT_TRUE(Calls("SetVertexShaderConstant").empty());
  const auto formats = Calls("SetVertexShader");
  ASSERT_FALSE(formats.empty());
  EXPECT_EQ(formats.back().args[0], static_cast<std::uint64_t>(kMeshVertexFormat));
  EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u);
}

}  // namespace
