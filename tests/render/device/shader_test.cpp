// Shader lists: standard loads from files found on disk, stable indices on a
// device without shaders, missing files, capacity.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/files/catalog.h"
#include "foundation/files/file_locator.h"
#include "platform/win32/message_box.h"
#include "render/device/pixel_shader.h"
#include "render/device/vertex_shader.h"
#include "render/render_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string>* g_Boxes = nullptr;

int RecordBox(HWND, const char* text, const char*, UINT, void*) {
  if (g_Boxes != nullptr) g_Boxes->push_back(text);
  return IDOK;
}

// Runs each test in a fresh folder of shader files, as the working directory.
class ShaderFolder : public RenderDeviceTest {
 protected:
  void SetUp() override {
    RenderDeviceTest::SetUp();
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() /
              (std::string("halberd_shaders_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_ / "shaders");
    fs::current_path(folder_);
    SetWorkDirectory();
    SetSearchFolders(nullptr);
    ASSERT_EQ(CatalogStartup(), 1);  // files are read through the shared file handle
    g_Boxes = &boxes_;
    SetMessageBoxHook(RecordBox, nullptr);
  }
  void TearDown() override {
    CatalogShutdown();
    SetMessageBoxHook(nullptr, nullptr);
    g_Boxes = nullptr;
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  void WriteTokens(const std::string& name, const std::vector<std::uint32_t>& tokens) {
    std::ofstream f(folder_ / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(tokens.data()), static_cast<std::streamsize>(tokens.size() * 4));
  }
  // A version token and the end token.
  void Write(const std::string& name) { WriteTokens(name, {0xFFFE0101u, 0x0000FFFFu}); }
  void WriteStandardVertexShaders() {
    for (const char* n : {"vsSky.vso", "vsTest.vso", "vsDot3.vso", "vsDot3Reflect_d.vso", "vsPerterb.vso",
                          "vsPerterbFade.vso", "vsPerterbFade_d.vso"})
      Write(n);
    const char* lights[] = {"", "_d", "_dd", "_ds", "_dp", "_ddd", "_dds", "_ddp", "_dss", "_dsp", "_dpp",
                            "_p", "_pd", "_ps", "_pp", "_pdd", "_pds", "_pdp", "_pss", "_psp", "_ppp",
                            "_s", "_sd", "_ss", "_sp", "_sdd", "_sds", "_sdp", "_sss", "_ssp", "_spp"};
    for (const char* l : lights) Write(std::string("vsDot3") + l + ".vso");
  }

  fs::path previous_;
  fs::path folder_;
  std::vector<std::string> boxes_;
};

// On a device without shaders (the stand-in told to report none).
class Shaders : public ShaderFolder {
 protected:
  static void SetUpTestSuite() {
    D3D8TestSetShaderCaps(0, 0, 0);
    RenderDeviceTest::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    RenderDeviceTest::TearDownTestSuite();
    D3D8TestSetShaderCaps(D3DVS_VERSION(1, 1), 96, D3DPS_VERSION(1, 4));
  }
};

// On the stand-in's device with vertex and pixel shaders.
using ShaderFiles = ShaderFolder;

TEST_F(Shaders, StandardVertexShadersKeepStableIndicesWithoutShaderSupport) {
  WriteStandardVertexShaders();
  CVertexShaderList list(s_Render, 128);
  Record();
  EXPECT_EQ(list.LoadStandard(), 1);
  EXPECT_EQ(list.GetCount(), 38);
  EXPECT_EQ(list.Dot3Base(), 7);
  EXPECT_TRUE(Calls("CreateVertexShader").empty()) << "no vertex shaders on this device";
  for (int i = 0; i < list.GetCount(); ++i) EXPECT_EQ(list.GetShader(i)->GetHandle(), 0u);
  EXPECT_EQ(list.GetShader(40), list.GetShader(2));  // 40 modulo 38
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(Shaders, ApplyingAShaderIsTheRenderObjectsVertexFormat) {
  Write("a.vso");
  CVertexShaderList list(s_Render, 4);
  ASSERT_EQ(list.Add("a.vso", kPlainDeclaration), 0);
  s_Render->SetVertexFormat(kFvfScreen);
  list.GetShader(0)->ApplyFixedFormat();
  EXPECT_EQ(s_Render->GetVertexFormat(), kFvfMesh);
  list.GetShader(0)->Apply();
  EXPECT_EQ(s_Render->GetVertexFormat(), list.GetShader(0)->GetHandle());
}

TEST_F(Shaders, MissingVertexShaderStopsTheStandardLoad) {
  Write("vsSky.vso");
  CVertexShaderList list(s_Render, 128);
  EXPECT_EQ(list.LoadStandard(), 0);
  EXPECT_EQ(list.GetCount(), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Unable to load vertex shader source");
}

TEST_F(Shaders, MissingDot3VariantEndsOnlyTheVariants) {
  WriteStandardVertexShaders();
  fs::remove(folder_ / "vsDot3_ds.vso");  // the fourth variant
  CVertexShaderList list(s_Render, 128);
  EXPECT_EQ(list.LoadStandard(), 1);
  EXPECT_EQ(list.GetCount(), 7 + 3);
  // The variants that loaded are found; the missing one and those after it are none.
  EXPECT_EQ(list.GetDot3Variant(0), list.GetShader(7));
  EXPECT_EQ(list.GetDot3Variant(2), list.GetShader(9));
  for (int offset : {3, 4, 30, 31, -1}) EXPECT_EQ(list.GetDot3Variant(offset), nullptr) << offset;
}

TEST_F(Shaders, EmptyListAndFullListAreSafe) {
  Write("a.vso");
  CVertexShaderList list(s_Render, 2);
  EXPECT_EQ(list.GetShader(5), nullptr);
  EXPECT_EQ(list.Add("a.vso", kPlainDeclaration), 0);
  EXPECT_EQ(list.Add("a.vso", kPlainDeclaration), 1);
  EXPECT_EQ(list.Add("a.vso", kPlainDeclaration), -1);
  EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(Shaders, PixelShadersLoadFromTheShaderFolder) {
  Write("shaders/psDot3.pso");
  Write("shaders/psDot3Reflect.pso");
  CPixelShaderList list(s_Render, 16);
  EXPECT_EQ(list.LoadStandard(), 1);
  EXPECT_EQ(list.GetCount(), 2);
  ASSERT_NE(list.GetShader(1), nullptr);
  EXPECT_EQ(list.GetShader(1)->GetHandle(), 0u);
  EXPECT_EQ(list.GetShader(2), nullptr);
  EXPECT_EQ(list.GetShader(-1), nullptr);
  EXPECT_EQ(list.AddEmpty("none"), 2);
}

TEST_F(Shaders, MissingPixelShaderFailsTheStandardLoad) {
  Write("shaders/psDot3.pso");
  CPixelShaderList list(s_Render, 16);
  EXPECT_EQ(list.LoadStandard(), 0);
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_FALSE(boxes_.empty());  // the file loader says which file
}

// The device reads a shader's tokens up to the end token, from a pointer
// without a length: a file whose tokens run out first never reaches it, and
// its entry keeps its place with no shader, as one the device refuses.
TEST_F(ShaderFiles, DamagedFilesNeverReachTheDeviceButKeepTheirPlace) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> tokens;  // after the version token
  };
  const Case cases[] = {
      {"an instruction cut short", {0x00000001u, 0x800F0000u}},          // mov r0, and no source
      {"a comment longer than the file", {0x0004FFFEu, 0u, 0x0000FFFFu}},  // four words announced, two there
      {"no end token", {}},
  };
  struct Kind {
    bool vertex;
    const char* file;
    std::vector<std::uint32_t> whole;  // a version token, one instruction and the end token
  };
  const Kind kinds[] = {
      {true, "a.vso", {0xFFFE0101u, 0x00000001u, 0xC00F0000u, 0x90E40000u, 0x0000FFFFu}},           // mov oPos, v0
      {false, "shaders/a.pso", {0xFFFF0101u, 0x00000001u, 0x800F0000u, 0x90E40000u, 0x0000FFFFu}},  // mov r0, v0
  };
  CVertexShaderList vertexShaders(s_Render, 8);
  CPixelShaderList pixelShaders(s_Render, 8);
  // The handle of the entry added from the tokens; all bits set when no entry is added.
  auto add = [&](const Kind& kind, const std::vector<std::uint32_t>& tokens) -> DWORD {
    WriteTokens(kind.file, tokens);
    const int i = kind.vertex ? vertexShaders.Add("a.vso", kPlainDeclaration) : pixelShaders.Add("a.pso");
    if (i < 0) return ~DWORD{0};
    return kind.vertex ? vertexShaders.GetShader(i)->GetHandle() : pixelShaders.GetShader(i)->GetHandle();
  };
  for (const Kind& kind : kinds) {
    EXPECT_NE(add(kind, kind.whole), 0u) << kind.file << ": a whole file makes its shader";
    for (const Case& c : cases) {
      std::vector<std::uint32_t> tokens{kind.whole[0]};
      tokens.insert(tokens.end(), c.tokens.begin(), c.tokens.end());
      Record();
      EXPECT_EQ(add(kind, tokens), 0u) << kind.file << ": " << c.what;
      EXPECT_TRUE(Calls(kind.vertex ? "CreateVertexShader" : "CreatePixelShader").empty())
          << kind.file << ": " << c.what;
    }
  }
  EXPECT_EQ(vertexShaders.GetCount(), 4);
  EXPECT_EQ(pixelShaders.GetCount(), 4);
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
