// Render-effects files: the blocks reach the mesh parts of the templates
// they name (all parts, or those of one texture), scoped reads apply only to
// their scope, capability gates hold, plants are given their sway, the glass
// gets its default reflection, and includes end however files name each other.
#include "world/render_effects/render_effects_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_test_fixture.h"
#include "foundation/text/hash.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/window.h"
#include "render/device/render.h"
#include "render/textures/material_list.h"
#include "render/textures/texture.h"
#include "render/textures/texture_manager.h"
#include "scene/mesh/vbuffer_object.h"
#include "scene/mesh/vertex_buffer.h"
#include "scene/skin/object_mesh_hooks.h"
#include "scene/skin/skin.h"
#include "scene/skin/skin_pose.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/env_text_cursor.h"
#include "world/environment/environment.h"
#include "world/glass/glass_fixture.h"
#include "world/glass/glazier.h"
#include "world/render_effects/plant_sway.h"

namespace {

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The window and render object are shared by the suite, while textures, materials, environment and
// log belong to a single test. Environment() can swap the environment in mid-test, but the texture
// manager stays, so textures fetched earlier in the test can still be found by name.
class RenderEffectsFile : public FileTest {
 protected:
  // One render device for the suite: it draws detail, reflection and dot-3 maps.
  static void SetUpTestSuite() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = "HalberdRenderEffectsTest";
    RegisterClassA(&wc);
    // Created without WS_VISIBLE, so the window is never shown; it is there for the device to be
    // started on.
    s_window = CreateWindowExA(0, "HalberdRenderEffectsTest", "render effects", WS_OVERLAPPED, 0, 0, 640, 480,
                               nullptr, nullptr, nullptr, nullptr);
    s_render = new CRender;
    // On failure the pointer goes back to null, which SetUp checks, so the tests fail there
    // instead of using a half-started device.
    if (!s_render->Initialise(nullptr, s_window, nullptr, 1)) {
      delete s_render;
      s_render = nullptr;
    }
  }
  static void TearDownTestSuite() {
    // The render object goes first, while the window it was started on still exists.
    delete s_render;
    s_render = nullptr;
    if (s_window != nullptr) DestroyWindow(s_window);
    s_window = nullptr;
  }

  void SetUp() override {
    FileTest::SetUp();
    Start();
    ASSERT_NE(s_render, nullptr);
    // One test makes a second render object, so the shared one is made current again before each
    // test.
    s_render->MakeCurrent();
    ASSERT_EQ(s_render->GetRenderOptions() & 0x7u, 0x7u) << "the test device draws every effect";
    // The hook appends debug output to log_, passed as its context. TearDown has to remove it,
    // because log_ is destroyed with the fixture.
    SetDebugOutputHook([](const char* t, void* c) { *static_cast<std::string*>(c) += t; }, &log_);
    Environment(s_render);
  }
  void TearDown() override {
    // Deleted while the texture manager, the material list and the log hook are still alive, as
    // the environment was given pointers to the first two.
    delete env_;
    env_ = nullptr;
    SetDebugOutputHook(nullptr, nullptr);
    FileTest::TearDown();
  }

  // A fresh environment drawing with the render object (null: none).
  void Environment(CRender* render) {
    // Templates belong to the environment they were added to, so pointers from before this call
    // must not be used; tests that call it make their templates again.
    delete env_;
    render_ = render;
    env_ = new CEnvironment(render, &textures_, &materials_, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  // A template of one node whose plain mesh has one part per texture name.
  CEnvObject* Template(const char* name, const std::vector<const char*>& parts) {
    CEnvObject* node = NewEnvObjectNode();
    node->Init(EnvLoadContext{render_, &textures_, &materials_, nullptr, nullptr});
    node->TemplateKind = OTYPE_ENV;
    node->MeshKind = MESHKIND_PLAIN;
    node->ObjectName = name;
    node->ObjectNameHash = HashStringNoCase(name);
    node->Mesh = new CVBufferObject;
    // Points at the pointer to fill next, first FirstPart and then the Next of the last part, so
    // parts are appended in order without a special case for the first.
    CVertexBuffer** link = &node->Mesh->FirstPart;
    for (const char* texture : parts) {
      auto* part = new CVertexBuffer;
      part->Texture = textures_.GetTexture(texture, 0);
      *link = part;
      link = &part->Next;
      ++node->Mesh->PartCount;
    }
    return env_->AddObject(node);
  }
  static CVertexBuffer* Part(CEnvObject* object, int i) { return object->Mesh->GetPart(static_cast<std::uint32_t>(i)); }

  // Overwrites the same file and empties the log on each call, so a test sees the messages of its
  // latest load. A null scope applies blocks by template name; otherwise only blocks naming the
  // scope's id are applied.
  int Load(const std::string& text, CEnvObject* scope = nullptr, RenderEffectsStats* stats = nullptr) {
    Write("effects.rfx", text);
    log_.clear();
    return LoadRenderEffectsFile(env_, "effects.rfx", scope, 0, stats);
  }

  static HWND s_window;
  static CRender* s_render;
  CRender* render_ = nullptr;
  CTextureManager textures_;
  CMaterialList materials_;
  CEnvironment* env_ = nullptr;
  std::string log_;
};
HWND RenderEffectsFile::s_window = nullptr;
CRender* RenderEffectsFile::s_render = nullptr;

TEST_F(RenderEffectsFile, AFileOfOnlyTheEndWordPrintsTheTwoMessagesAndChangesNothing) {
  CEnvObject* room = Template("room", {"bricks"});
  const int textures = textures_.Count;
  EXPECT_EQ(Load("REFX_END\r\n"), 1);
  // rfind from position 0 tests for a prefix. The time between prefix and ending varies, so just
  // the two ends are compared; " seconds" and its line break are 9 characters.
  EXPECT_EQ(log_.rfind("Parsing \"effects.rfx\" : Done : ", 0), 0u) << log_;
  EXPECT_EQ(log_.substr(log_.size() - 9), " seconds\n");
  EXPECT_EQ(textures_.Count, textures);
  EXPECT_EQ(Part(room, 0)->DetailTexture, nullptr);

  // Goes through the environment's own method and leaves the log as it was, so the message is
  // searched for anywhere in it. A missing top file gives 0, unlike a missing include.
  EXPECT_EQ(env_->LoadRenderEffects("missing.rfx", nullptr), 0);
  EXPECT_NE(log_.find("Parsing \"missing.rfx\" : No File!\n"), std::string::npos) << log_;
}

TEST_F(RenderEffectsFile, DetailMapsInTheSingleAndTheBracedForm) {
  // The third part carries the name "Default" with a capital, so the block without a texture name
  // has to skip it whatever its case.
  CEnvObject* room = Template("room", {"bricks", "plaster", "Default"});
  RenderEffectsStats stats;
  ASSERT_EQ(Load("// every part but the default one\n"
                 "REFX_DETAIL room DETAIL_MODE = SHADERMODE_DETAILADD BLEND_START = 2 BLEND_RANGE = 3 U_SCALE = 4\n"
                 "  DETAIL_MAP = grain\n"
                 "REFX_END\n",
                 nullptr, &stats),
            1);
  EXPECT_EQ(stats.appliedBlocks, 1);
  CTexture* grain = textures_.FindByName("grain");
  ASSERT_NE(grain, nullptr);
  // The mask keeps bits 128, 256 and 512, so other flags of the texture do not affect the check.
  // The add mode sets 512 alone.
  EXPECT_EQ(grain->Flags & 0x380u, 512u);
  EXPECT_EQ(grain->FadeFirstLevel, 2);
  EXPECT_EQ(grain->FadeLevels, 3);
  for (int i = 0; i < 2; ++i) {
    const CVertexBuffer& p = *Part(room, i);
    EXPECT_EQ(p.DetailTexture, grain);
    EXPECT_EQ(p.DetailBlendMode, 21u);
    // The block gives no BLEND_FACTOR, so this is the default strength. U_SCALE sets U alone,
    // which leaves V at its starting value.
    EXPECT_FLOAT_EQ(p.DetailStrength, 0.5f);
    EXPECT_FLOAT_EQ(p.DetailScaleU, 4.0f);
    EXPECT_FLOAT_EQ(p.DetailScaleV, 1.0f);  // the single form's scales start at 1
  }
  EXPECT_EQ(Part(room, 2)->DetailTexture, nullptr);

  // Braced: one entry per texture; the scales start at 0 and carry over.
  CEnvObject* hall = Template("hall", {"bricks", "plaster", "tiles"});
  // Each entry opens with two words, and the second names the texture. The entries are in another
  // order than the parts, so matching by position instead of by name would fail.
  ASSERT_EQ(Load("REFX_DETAIL hall {\n"
                 "  first tiles DETAIL_MODE SHADERMODE_DETAILMODULATE BLEND_START 0 BLEND_RANGE 1 DETAIL_MAP speck\n"
                 "  next bricks DETAIL_MODE SHADERMODE_DETAILBLEND BLEND_FACTOR 0.25 BLEND_START 1 BLEND_RANGE 2\n"
                 "       UV_SCALE 8 V_SCALE 6 DETAIL_MAP grain\n"
                 "  last plaster DETAIL_MODE SHADERMODE_DETAILMODULATE2X BLEND_START 1 BLEND_RANGE 2 DETAIL_MAP grain\n"
                 "}\nREFX_END"),
            1);
  struct Expect {
    int part;
    const char* map;
    std::uint32_t mode;
    float strength, u, v;
  };
  // For bricks, UV_SCALE 8 sets both scales and V_SCALE 6 then replaces V, giving 8 and 6. Plaster
  // names no scale and inherits those two, but its strength is 0.5 again: the 0.25 of the entry
  // before does not carry over. Tiles comes first and has no scale to inherit.
  const Expect expects[] = {{2, "speck", 19, 0.5f, 0.0f, 0.0f},
                            {0, "grain", 18, 0.25f, 8.0f, 6.0f},
                            {1, "grain", 20, 0.5f, 8.0f, 6.0f}};
  for (const Expect& e : expects) {
    const CVertexBuffer& p = *Part(hall, e.part);
    EXPECT_EQ(p.DetailTexture, textures_.FindByName(e.map)) << e.part;
    EXPECT_EQ(p.DetailBlendMode, e.mode) << e.part;
    EXPECT_FLOAT_EQ(p.DetailStrength, e.strength) << e.part;
    EXPECT_FLOAT_EQ(p.DetailScaleU, e.u) << e.part;
    EXPECT_FLOAT_EQ(p.DetailScaleV, e.v) << e.part;
  }
  EXPECT_EQ(textures_.FindByName("speck")->Flags & 0x380u, 256u);
  EXPECT_EQ(grain->Flags & 0x380u, 512u | 128u);  // the flags of both blocks ORed in
}

TEST_F(RenderEffectsFile, ABracedReflectionAppliesOneMapPerTexture) {
  CEnvObject* car = Template("car", {"paint", "glass", "tyre"});
  ASSERT_EQ(Load("REFX_REFLECT car { a paint BLEND_FACTOR 0.3 ENV_MAP shine\n"
                 "                   b glass BLEND_FACTOR 0.7 CUBE_MAP sky }\n"
                 "REFX_END"),
            1);
  CTexture* shine = textures_.FindByName("shine");
  CTexture* sky = textures_.FindByName("sky");
  ASSERT_NE(shine, nullptr);
  ASSERT_NE(sky, nullptr);
  // ENV_MAP fetches its texture with flags 1 and CUBE_MAP with 33, the same bit plus 32, so the
  // map word decides how the texture is requested.
  EXPECT_EQ(shine->Flags, 1u);
  EXPECT_EQ(sky->Flags, 33u);
  EXPECT_EQ(Part(car, 0)->ReflectTexture, shine);
  EXPECT_FLOAT_EQ(Part(car, 0)->ReflectStrength, 0.3f);
  EXPECT_EQ(Part(car, 1)->ReflectTexture, sky);
  EXPECT_FLOAT_EQ(Part(car, 1)->ReflectStrength, 0.7f);
  // No entry names this texture, and a braced block leaves such parts alone.
  EXPECT_EQ(Part(car, 2)->ReflectTexture, nullptr);

  // Single form: every part; a map word other than the two applies nothing.
  ASSERT_EQ(Load("REFX_REFLECT car SHINE 0.6 SPHERE_MAP dull REFX_REFLECT car BLEND_FACTOR 0.9 ENV_MAP shine"), 1);
  // The refused block does not even fetch its map. The block right after it is still read in full,
  // and it replaces the cube map on part 1 as well.
  EXPECT_EQ(textures_.FindByName("dull"), nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Part(car, i)->ReflectTexture, shine) << i;
    EXPECT_FLOAT_EQ(Part(car, i)->ReflectStrength, 0.9f) << i;
  }
}

// A reflection block reaches the skin of a skinned node as it reaches the
// parts of a plain mesh: the skin keeps the map and the blend factor when
// its texture is the one named (or any but "default" without a name).
TEST_F(RenderEffectsFile, AReflectionReachesTheSkinOfASkinnedNode) {
  InstallObjectMeshHooks();  // as the engine's start-up does
  struct Case {
    const char* skinTexture;
    const char* text;
    bool taken;
    float strength;
  };
  // In the refused rows 0.5 is the strength a skin has before a block reaches it, so the check
  // also shows that the block's own factor was not stored.
  const Case cases[] = {
      {"uniform", "REFX_REFLECT soldier BLEND_FACTOR 0.35 ENV_MAP shine REFX_END", true, 0.35f},
      {"uniform", "REFX_REFLECT soldier { a uniform BLEND_FACTOR 0.6 CUBE_MAP shine } REFX_END", true, 0.6f},
      {"uniform", "REFX_REFLECT soldier { a helmet BLEND_FACTOR 0.6 ENV_MAP shine } REFX_END", false, 0.5f},
      {"default", "REFX_REFLECT soldier BLEND_FACTOR 0.35 ENV_MAP shine REFX_END", false, 0.5f},
  };
  for (const Case& c : cases) {
    // The environment is new for each case but the texture manager is not, so "shine" may already
    // exist from an earlier row. The checks therefore look at the skin's fields and not at whether
    // the texture was fetched.
    Environment(s_render);
    CEnvObject* node = NewEnvObjectNode();
    node->Init(EnvLoadContext{render_, &textures_, &materials_, nullptr, nullptr});
    node->TemplateKind = OTYPE_TRANSFORMANIM;
    node->MeshKind = MESHKIND_SKINNED;
    node->ObjectName = "soldier";
    node->ObjectNameHash = HashStringNoCase("soldier");
    auto* skin = new CSkin(render_, &textures_, &materials_, nullptr, nullptr);
    // A skinned node has its skin in OtherMesh and leaves Mesh unset, so code that walks only the
    // parts of Mesh would miss it.
    node->OtherMesh = skin;
    SkinSource source;
    // The skin source names its texture by id, so the texture has to be fetched first to have one.
    source.TextureId = static_cast<std::int32_t>(textures_.GetTexture(c.skinTexture, 0)->Id);
    // Three corners with one influence each make the single triangle that ListIndices names,
    // enough for Build to succeed.
    for (const CVector3& p : {CVector3{0, 0, 0}, CVector3{1, 0, 0}, CVector3{0, 1, 0}}) {
      SkinInfluence corner;
      corner.Position = p;
      source.Vertices.push_back({corner});
    }
    source.ListIndices = {0, 1, 2};
    ASSERT_TRUE(skin->Build(source));
    env_->AddObject(node);
    ASSERT_EQ(SkinOfNode(node), skin);
    ASSERT_EQ(Load(c.text), 1) << c.text;
    CTexture* shine = textures_.FindByName("shine");
    EXPECT_EQ(skin->ReflectionOn, c.taken ? 1 : 0) << c.text;
    EXPECT_EQ(skin->ReflectTexture, c.taken ? shine : nullptr) << c.text;
    EXPECT_FLOAT_EQ(skin->ReflectStrength, c.strength) << c.text;
  }
}

TEST_F(RenderEffectsFile, WordsThatAreNotKeywordsAreSkippedAndTheTextMayEndWithoutTheEndWord) {
  CEnvObject* room = Template("room", {"bricks"});
  // "REFX_DOT3_BUMP_REFLECT" consumes nothing: its words are read as top-level words.
  ASSERT_EQ(Load("hello 12 REFX_DOT3_BUMP_REFLECT room NORMAL_MAP bumpy\n"
                 "REFX_DETAIL nothere DETAIL_MODE SHADERMODE_DETAILADD BLEND_START 0 BLEND_RANGE 0 DETAIL_MAP lost\n"
                 "REFX_DETAIL room DETAIL_MODE SHADERMODE_DETAILADD BLEND_START 0 BLEND_RANGE 0 DETAIL_MAP grain"),
            1);
  // NORMAL_MAP is a keyword only inside a block. At the top level it and the name after it are
  // skipped, so nothing is fetched.
  EXPECT_EQ(textures_.FindByName("bumpy"), nullptr);
  EXPECT_EQ(textures_.FindByName("lost"), nullptr);  // a missing object applies nothing
  // The block for the missing object has to be consumed whole for this one to be found after it.
  // This block ends with the text itself, and the load still returns 1.
  EXPECT_EQ(Part(room, 0)->DetailTexture, textures_.FindByName("grain"));
  EXPECT_NE(log_.find("Done : "), std::string::npos);
}

TEST_F(RenderEffectsFile, ScopedReadsApplyOnlyTheBlocksOfTheirScopeAndPassTheScopeOn) {
  CEnvObject* room = Template("room", {"bricks"});
  CEnvObject* hall = Template("hall", {"bricks"});
  // A scoped read compares the word after the block keyword with this id text, not with the
  // object's name, so the block written for "hall" is passed over.
  const std::string id = room->GetIdString();
  Write("scoped_more.rfx", "REFX_REFLECT " + id + " BLEND_FACTOR 0.4 ENV_MAP shine REFX_END");
  const std::string text = "REFX_DETAIL " + id +
                           " DETAIL_MODE SHADERMODE_DETAILADD BLEND_START 0 BLEND_RANGE 0 DETAIL_MAP grain\n"
                           "REFX_DETAIL hall DETAIL_MODE SHADERMODE_DETAILADD BLEND_START 0 BLEND_RANGE 0 "
                           "DETAIL_MAP speck\n"
                           "#INCLUDE scoped_more.rfx\nREFX_END";
  ASSERT_EQ(Load(text, room), 1);
  EXPECT_EQ(Part(room, 0)->DetailTexture, textures_.FindByName("grain"));
  // This reflection comes from the included file, which can match the id only if the scope is
  // handed down to it.
  EXPECT_EQ(Part(room, 0)->ReflectTexture, textures_.FindByName("shine"));
  EXPECT_EQ(Part(hall, 0)->DetailTexture, nullptr);
  EXPECT_EQ(textures_.FindByName("speck"), nullptr);

  // Without a scope the id text names no template, the name does.
  Environment(s_render);
  room = Template("room", {"bricks"});
  hall = Template("hall", {"bricks"});
  ASSERT_EQ(Load(text), 1);
  EXPECT_EQ(Part(room, 0)->DetailTexture, nullptr);
  EXPECT_EQ(Part(room, 0)->ReflectTexture, nullptr);
  EXPECT_EQ(Part(hall, 0)->DetailTexture, textures_.FindByName("speck"));
}

TEST_F(RenderEffectsFile, IncludesEndHoweverFilesNameEachOther) {
  CEnvObject* room = Template("room", {"bricks"});
  Write("self.rfx", "#INCLUDE self.rfx REFX_END");
  Write("ping.rfx", "#INCLUDE pong.rfx REFX_END");
  Write("pong.rfx", "#INCLUDE ping.rfx REFX_END");
  Write("twice.rfx", "#INCLUDE detail.rfx #INCLUDE detail.rfx REFX_END");
  Write("detail.rfx",
        "REFX_DETAIL room DETAIL_MODE SHADERMODE_DETAILADD BLEND_START 0 BLEND_RANGE 0 DETAIL_MAP grain REFX_END");
  struct Case {
    const char* file;
    int files;
    int refused;
  };
  // A file that includes itself is read once at the top and once for each allowed level, which
  // makes the limit plus 1; the next include is refused. Two files naming each other form the same
  // single chain. In "twice.rfx" the same file is included two times side by side, 1 + 2 = 3
  // reads, and nothing is refused, because depth is limited and not repetition.
  const Case cases[] = {{"self.rfx", kRenderEffectsMaxIncludeDepth + 1, 1},
                        {"ping.rfx", kRenderEffectsMaxIncludeDepth + 1, 1},
                        {"twice.rfx", 3, 0}};
  for (const Case& c : cases) {
    RenderEffectsStats stats;
    log_.clear();
    // Calls the loader directly because the files are already written, so the log has to be
    // emptied by hand for each case.
    EXPECT_EQ(LoadRenderEffectsFile(env_, c.file, nullptr, 0, &stats), 1) << c.file;
    EXPECT_EQ(stats.files, c.files) << c.file;
    EXPECT_EQ(stats.refusedIncludes, c.refused) << c.file;
    EXPECT_EQ(log_.find("nests deeper") != std::string::npos, c.refused > 0) << c.file;
  }
  EXPECT_EQ(Part(room, 0)->DetailTexture, textures_.FindByName("grain"));
  // A missing included file is reported and the including file goes on.
  Write("gap.rfx", "#INCLUDE absent.rfx REFX_DETAIL room DETAIL_MODE SHADERMODE_DETAILBLEND BLEND_FACTOR 0.2 "
                   "BLEND_START 0 BLEND_RANGE 0 DETAIL_MAP speck");
  RenderEffectsStats stats;
  EXPECT_EQ(LoadRenderEffectsFile(env_, "gap.rfx", nullptr, 0, &stats), 1);
  // The missing include is counted in the stats, while the load as a whole still returns 1. The
  // detail map changing from grain to speck shows that the block after the include was applied.
  EXPECT_EQ(stats.missingFiles, 1);
  EXPECT_EQ(Part(room, 0)->DetailTexture, textures_.FindByName("speck"));
}

TEST_F(RenderEffectsFile, ReflectionsAndDetailNeedTheDeviceOrTheCatalogBuild) {
  // The environment is given a plain pointer to this object, which is destroyed when the test body
  // ends. The environment therefore has to be deleted inside the test, before that happens.
  auto bare = std::make_unique<CRender>();  // a render object without a device: no effect capabilities
  Environment(bare.get());
  CEnvObject* room = Template("room", {"bricks"});
  const std::string text =
      "REFX_REFLECT room BLEND_FACTOR 0.5 ENV_MAP shine\n"
      "REFX_DETAIL room DETAIL_MODE SHADERMODE_DETAILADD BLEND_START 0 BLEND_RANGE 0 DETAIL_MAP grain\n"
      "REFX_DOT3_BUMP missing NORMAL_MAP bumpy\nREFX_END";
  // Blocks held back by the capabilities are no error: the text is still read to its end and the
  // load returns 1, but no map is fetched.
  ASSERT_EQ(Load(text), 1);
  EXPECT_EQ(textures_.FindByName("shine"), nullptr);
  EXPECT_EQ(textures_.FindByName("grain"), nullptr);
  EXPECT_EQ(textures_.FindByName("bumpy"), nullptr);

  // The catalog build fetches every map named, so that the catalog holds it,
  // even a bump map of a missing object; the node setters still refuse.
  SetCommandSwitch('c');
  ASSERT_EQ(Load(text), 1);
  ClearCommandSwitch('c');
  ASSERT_NE(textures_.FindByName("shine"), nullptr);
  ASSERT_NE(textures_.FindByName("grain"), nullptr);
  ASSERT_NE(textures_.FindByName("bumpy"), nullptr);
  EXPECT_EQ(textures_.FindByName("bumpy")->Flags, 17u);
  // Fetching and applying are gated separately. With the switch set the textures now exist, yet
  // the part stays as it was, because the render object still has no effect capabilities.
  EXPECT_EQ(Part(room, 0)->ReflectTexture, nullptr);
  EXPECT_EQ(Part(room, 0)->DetailTexture, nullptr);
  delete env_;
  // Set to null so that the delete in TearDown, which runs after the test body, does nothing.
  env_ = nullptr;
}

TEST_F(RenderEffectsFile, PlantsOfTheTemplateSwayEachWithItsOwnRecord) {
  CEnvObject* tree = Template("tree", {"leaves"});
  CEnvObject* rock = Template("rock", {"stone"});
  std::vector<CEnvInstance*> trees;
  // The three trees are turned by 0, 90 and 180 degrees, so the sway direction has to come out
  // differently in each one's own frame.
  for (int i = 0; i < 3; ++i)
    trees.push_back(env_->CreateInstance(nullptr, tree, {100.0f * i, 0, 0}, {0, 90.0f * i, 0}, nullptr, 0, 0));
  CEnvInstance* stone = env_->CreateInstance(nullptr, rock, {0, 0, 500}, {0, 0, 0}, nullptr, 0, 0);
  RenderEffectsStats stats;
  ASSERT_EQ(Load("REFX_PERTERB_GRASS tree RANDOM_SCALE 2 4 RANDOM_RATE 30 60 REFX_END", nullptr, &stats), 1);
  EXPECT_EQ(stats.swayingInstances, 3);
  // One record for each swaying tree is held by the environment; the rock's instance gets neither
  // hook nor record.
  EXPECT_EQ(env_->PlantSways.size(), 3u);
  EXPECT_EQ(stone->PreDrawHook, nullptr);
  for (CEnvInstance* t : trees) {
    ASSERT_EQ(t->PreDrawHook, &PlantSwayHook);
    const auto* sway = static_cast<const SwayRecord*>(t->HookData);
    ASSERT_NE(sway, nullptr);
    // RANDOM_SCALE bounds the amplitude and RANDOM_RATE the speed, with both ends allowed. The
    // phase has an open upper end, since 360 degrees would be the same as 0.
    EXPECT_GE(sway->Amplitude, 2.0f);
    EXPECT_LE(sway->Amplitude, 4.0f);
    EXPECT_GE(sway->Speed, 30.0f);
    EXPECT_LE(sway->Speed, 60.0f);
    EXPECT_GE(sway->Phase, 0.0f);
    EXPECT_LT(sway->Phase, 360.0f);
    // The world direction (0.5, 0, 0.5), turned into the instance's frame.
    CVector3 back;
    // Checks the weights by the way back: turned by the instance's world matrix, they must give
    // the same world direction for every tree, however it stands.
    t->GetWorldMatrix().RotateVector(sway->Weights, &back);
    EXPECT_NEAR(back.x, 0.5f, 1e-4f);
    EXPECT_NEAR(back.y, 0.0f, 1e-4f);
    EXPECT_NEAR(back.z, 0.5f, 1e-4f);
  }
  // A turned tree sways along its own turned axes.
  const CVector3 turned = static_cast<const SwayRecord*>(trees[1]->HookData)->Weights;
  // A quarter turn keeps one of the two components at 0.5 and makes the other -0.5, so the sum of
  // differences is about 1. If the direction were stored unturned, the sum would be 0.
  EXPECT_GT(std::fabs(turned.x - 0.5f) + std::fabs(turned.z - 0.5f), 0.5f);
  // The records are the instances' own.
  EXPECT_NE(trees[0]->HookData, trees[1]->HookData);
}

TEST_F(RenderEffectsFile, TheGlassGetsItsDefaultReflection) {
  // No glass set: the block is read and applies nothing.
  ASSERT_EQ(Load("REFX_DEFAULT_GLAZIER_REFLECT any 0.4 CUBE_MAP skybox REFX_END"), 1);
  // The glass set alone has no pane to check, so a section with one window is read into it before
  // the same block is loaded again.
  env_->CreateGlass(10);
  const std::string section = glass_fixture::SectionText({glass_fixture::Window()});
  EnvTextCursor cursor(section.c_str());
  ASSERT_EQ(env_->Glass->ReadText(cursor, kGlassVersionCurrent, GlassModules{}), 1);
  ASSERT_EQ(Load("REFX_DEFAULT_GLAZIER_REFLECT any 0.4 CUBE_MAP skybox REFX_END"), 1);
  CTexture* sky = textures_.FindByName("skybox");
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->Flags, 33u);
  EXPECT_EQ(env_->Glass->GetDefaultReflection(), sky);
  // The pane was there before the effects file was read, so setting the default has to reach
  // existing panes and not just be stored for later ones.
  EXPECT_EQ(env_->Glass->GetPane(0)->ReflectionTexture, sky);
  EXPECT_FLOAT_EQ(env_->Glass->GetPane(0)->ReflectionStrength, 0.4f);
}

}  // namespace
