// The launch dialog's shader settings through the whole program: the demo
// level drawn with "Per pixel lighting" and "Moving vegetation" switched off
// in the stored device settings is the picture of a device that has no
// shaders at all, pixel for pixel (the fixed-function paths draw it), while
// the same device with its shaders left on draws the bump-mapped walls and
// the shiny pillar through them and gives another picture.  On the units'
// level the soldiers' skins take the dimpled cloth of the characters'
// render-effects file and are lit per pixel.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/text/hash.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/library.h"
#include "render/device/render_utils.h"
#include "render/textures/texture.h"
#include "scene/skin/skin.h"
#include "scene/skin/skin_pose.h"
#include "shell/program/game_data_copy.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/program/game_start_fixture.h"

#ifndef HALBERD_PROGRAM_DIR
#define HALBERD_PROGRAM_DIR "."
#endif

namespace {

namespace fs = std::filesystem;

struct View {
  std::vector<std::uint8_t> rgb;
  int width = 0, height = 0;
};
View g_view;

// The soldiers' template's skins as the last frame left them.
struct SoldierSkins {
  int skins = 0, perPixel = 0, dimpled = 0;
  std::string glossMap;  // the name of the renderer's gloss map (the skins' third stage)
};
SoldierSkins g_soldier;

void ReadTheView() {
  ReadBackBuffer(&g_view.rgb, &g_view.width, &g_view.height);
  g_soldier = {};
  const CEnvObject* soldier =
      g_Environment != nullptr ? g_Environment->FindObjectByHash(HashStringNoCase("GruntBoxMan")) : nullptr;
  for (const CEnvObject* node = soldier; node != nullptr; node = node->NextNode) {
    const CSkin* skin = SkinOfNode(node);
    if (skin == nullptr) continue;
    ++g_soldier.skins;
    g_soldier.perPixel += skin->ShaderForm == 1 ? 1 : 0;
    const CTexture* bump = skin->BumpTexture;
    std::string name = bump != nullptr && bump->Name != nullptr ? bump->Name : "";
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The render-effects file's words come upper-cased.
    g_soldier.dimpled += name == "dimples" ? 1 : 0;
  }
  const CTexture* gloss = g_GlossMapState.Texture;
  g_soldier.glossMap = gloss != nullptr && gloss->Name != nullptr ? gloss->Name : "";
}

// A copy of the built data root (the program writes into the folder it runs in).
const fs::path& DataCopy() {
  static const fs::path root = [] {
    const fs::path r = fs::temp_directory_path() / ("halberd_shader_settings_" + std::to_string(std::random_device{}()));
    const std::error_code ec = CopyGameData(r);
    EXPECT_FALSE(ec) << "copying " << HALBERD_GAME_DATA_DIR << " into " << r << ": " << ec.message();
    return r;
  }();
  static const struct Remover {
    ~Remover() {
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  } remover;
  return root;
}

// Pixels whose colour differs by more than `tolerance` in a channel.
int Differing(const View& a, const View& b, int tolerance) {
  if (a.rgb.size() != b.rgb.size()) return -1;
  int n = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3)
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(static_cast<int>(a.rgb[i + c]) - static_cast<int>(b.rgb[i + c])) > tolerance) {
        ++n;
        break;
      }
  return n;
}

class ShaderSettingsRun : public GameStart {
 protected:
  void SetUp() override {
    SetDataRoot(DataCopy());
    GameStart::SetUp();
    Win32AddLibraryFolder(HALBERD_PROGRAM_DIR);
  }
  void TearDown() override {
    D3D8TestSetShaderCaps(D3DVS_VERSION(1, 1), 96, D3DPS_VERSION(1, 4));
    SetSkinHardwareSwitch(true);
    Win32AddLibraryFolder(nullptr);
    GameStart::TearDown();
  }

  // A level's view after a few frames (the demo level's by default).
  View Run(const char* commandLine = "-d Demo.loa") {
    g_view = View{};
    char given[] = "";
    EXPECT_EQ(RunProgram({.commandLine = commandLine, .frames = kFrames, .lastFrame = &ReadTheView,
                          .given = given}),
              kFrames);
    for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
    boxes_.clear();
    EXPECT_GT(g_view.width, 0);
    return g_view;
  }

  static constexpr int kFrames = 20;
};

TEST_F(ShaderSettingsRun, ShadersOffInTheSettingsDrawTheFixedFunctionPictureOfADeviceWithoutThem) {
  const View shaded = Run();
  // A device that reports no vertex or pixel shaders.
  D3D8TestSetShaderCaps(0, 0, 0);
  const View none = Run();
  D3D8TestSetShaderCaps(D3DVS_VERSION(1, 1), 96, D3DPS_VERSION(1, 4));
  // The device has them again; the stored settings switch them off.
  StoreDeviceSetting("VShaders", 0);
  StoreDeviceSetting("PShaders", 0);
  const View off = Run();

  ASSERT_EQ(shaded.rgb.size(), none.rgb.size());
  ASSERT_EQ(off.rgb.size(), none.rgb.size());
  const int pixels = none.width * none.height;
  EXPECT_EQ(Differing(off, none, 1), 0) << "of " << pixels << " pixels";
  // The shader paths light the bricks and the pillar per pixel: more than
  // a few pixels differ (some 1200 of the 480,000 in this view).
  EXPECT_GT(Differing(shaded, none, 6), pixels / 1000) << "of " << pixels << " pixels";
}

// The soldiers of the units' level (a squad by the camera): with shaders
// their skins are bump-mapped at level load and drawn through the per-pixel
// path, which lights the cloth's dimples and so gives another picture than
// the same skins drawn fixed-function (the skins' hardware switch off, every
// other surface drawn as before); with the shaders off in the settings the
// skins are not bump-mapped and the level is the picture of a device
// without shaders.
TEST_F(ShaderSettingsRun, SoldiersSkinsAreLitPerPixelOnlyWithShaders) {
  constexpr const char* kUnits = "-d Units.loa";
  const View perPixel = Run(kUnits);
  const SoldierSkins shaded = g_soldier;
  SetSkinHardwareSwitch(false);
  const View fixedSkins = Run(kUnits);
  SetSkinHardwareSwitch(true);
  D3D8TestSetShaderCaps(0, 0, 0);
  const View none = Run(kUnits);
  const SoldierSkins noShaders = g_soldier;
  D3D8TestSetShaderCaps(D3DVS_VERSION(1, 1), 96, D3DPS_VERSION(1, 4));
  StoreDeviceSetting("VShaders", 0);
  StoreDeviceSetting("PShaders", 0);
  const View off = Run(kUnits);
  const SoldierSkins settingsOff = g_soldier;

  ASSERT_GT(shaded.skins, 0);
  EXPECT_EQ(shaded.perPixel, shaded.skins);
  EXPECT_EQ(shaded.dimpled, shaded.skins);
  // The level gave the renderer its gloss map, which the skins' light passes through.
  EXPECT_EQ(shaded.glossMap, "GlossMapNorm");
  EXPECT_EQ(noShaders.perPixel, 0);
  EXPECT_EQ(settingsOff.perPixel, 0);
  ASSERT_EQ(perPixel.rgb.size(), fixedSkins.rgb.size());
  ASSERT_EQ(off.rgb.size(), none.rgb.size());
  const int pixels = none.width * none.height;
  EXPECT_GT(Differing(perPixel, fixedSkins, 6), pixels / 2000) << "of " << pixels << " pixels";
  EXPECT_EQ(Differing(off, none, 1), 0) << "of " << pixels << " pixels";
}

}  // namespace
