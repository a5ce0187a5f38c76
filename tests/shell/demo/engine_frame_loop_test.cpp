// The program's frame loop: a fixed number of frames, headless, then a clean
// shut-down; the frames show the demo level, and the last one is saved as a
// PNG or a BMP by the file's name.
#include "shell/demo/engine_frame_loop.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/files/file_locator.h"
#include "platform/win32/registry.h"
#include "render/device/render.h"
#include "shell/demo/demo_level_copy_fixture.h"
#include "shell/frame/frame_screenshot.h"
#include "world/engine.h"

namespace {

// Tests a counted, headless engine run from three sides: how the count and the picture's name are
// read, what the engine starts and frees, and what ends up in the saved image. The argument and
// file-name helpers are checked from tables alone. The other tests call RunEngineFrames and then
// read back the module events, the last frame's statistics or the picture's pixels. The registry
// folder, the demo level copy and the work directory are process-wide, so they are set before a
// run and the first two are undone after it. One test does this by hand, the later ones through a
// fixture.
TEST(FrameCount, ReadFromTheArguments) {
  struct Case {
    std::vector<std::string> args;
    int frames;
  };
  // One or two dashes are accepted, and unrelated arguments are passed over. An absent option, a
  // missing value, a negative number and a word all give 0.
  const Case cases[] = {{{"halberd"}, 0},
                        {{"halberd", "--frames", "5"}, 5},
                        {{"halberd", "-x", "-frames", "12"}, 12},
                        {{"halberd", "--frames"}, 0},
                        {{"halberd", "--frames", "-3"}, 0},
                        {{"halberd", "--frames", "many"}, 0}};
  for (const Case& c : cases) {
    std::vector<char*> argv;
    // The pointers borrow the strings held in the case, which outlives the call. The cast is only
    // there to match the char** shape of main's arguments.
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(FrameCountFromArguments(static_cast<int>(argv.size()), argv.data()), c.frames);
  }
}

TEST(ScreenshotName, TheTagGoesBeforeTheExtension) {
  struct Case {
    const char* name;
    const char* tagged;
  };
  // A dot counts as the start of an extension only inside the last path part and not as its first
  // character. In "run.1/shot" the dot belongs to the folder and in "out/.png" it opens the name,
  // so both get the tag at the end. The extension keeps its case.
  const Case cases[] = {{"shot.png", "shot-day.png"},
                        {"out/shot.BMP", "out/shot-day.BMP"},
                        {"shot", "shot-day"},
                        {"run.1/shot", "run.1/shot-day"},
                        {"out/.png", "out/.png-day"}};
  for (const Case& c : cases) EXPECT_EQ(TaggedScreenshotName(c.name, "day"), c.tagged) << c.name;
}

TEST(FrameLoop, PresentsTheAskedFramesAndShutsDown) {
  const auto folder = std::filesystem::temp_directory_path() / "halberd_frame_loop_registry";
  std::filesystem::create_directories(folder);
  SetRegistryFolder(folder.c_str());
  UseDemoLevelCopy(folder);
  SetWorkDirectory();  // as the program's start does
  // The events are counted over the whole log, so entries from an earlier run in the same process
  // would spoil the totals.
  EngineClearModuleEvents();
  EXPECT_EQ(RunEngineFrames(nullptr, 4), 0);
  // The engine's life cycle: start-up, a level reset half-way, shut-down.
  int environments = 0, resets = 0, freedDevices = 0;
  for (int i = 0; i < EngineModuleEventCount(); ++i) {
    const EngineModuleEvent& e = EngineModuleEvents()[i];
    const std::string name = e.name;
    // Each comparison adds 0 or 1, so one pass over the log gives all three totals.
    environments += e.action == '+' && name == "environment";
    resets += e.action == '0' && name == "movie cameras";
    freedDevices += e.action == '-' && name == "render device";
  }
  // The environment is built at start-up and again by the reset, hence two. The render device is
  // freed only once, so it has to last through the reset.
  EXPECT_EQ(environments, 2);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(freedDevices, 1);
  EXPECT_EQ(g_Render, nullptr);
  EXPECT_EQ(g_MainCamera, nullptr);
  SetRegistryFolder(nullptr);
  StopUsingDemoLevelCopy();
  std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

class FrameLoopRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name is part of the folder name, so tests of this fixture running side by
    // side do not delete each other's files.
    folder_ = std::filesystem::temp_directory_path() /
              (std::string("halberd_frame_run_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    SetRegistryFolder(folder_.c_str());
    UseDemoLevelCopy(folder_);
    SetWorkDirectory();  // as the program's start does
  }
  void TearDown() override {
    SetRegistryFolder(nullptr);
    StopUsingDemoLevelCopy();
    std::filesystem::remove_all(folder_);
  }
  std::string Path(const char* name) const { return (folder_ / name).string(); }
  std::filesystem::path folder_;
};

TEST_F(FrameLoopRun, TheFramesShowTheLitLevelNotTheClearColour) {
  const std::string shot = Path("frame.png");
  ASSERT_EQ(RunEngineFrames(nullptr, 6, shot.c_str()), 0);
  // The world view drew the level's instances, lit by its lights.
  const WorldViewStats stats = LastFrameViewStats();
  EXPECT_GT(stats.instances, 10u);
  EXPECT_GT(stats.lit, 0u);

  png_image image;
  // libpng's simplified reader needs a zeroed structure with the version set before the first
  // call. That call fills in the size, and the format must be chosen before PNG_IMAGE_SIZE, which
  // depends on it: 800 x 600 x 3 is 1,440,000 bytes here.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str())) << "the screenshot is a PNG";
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, which is what lets the loop below find pixel
  // i at byte i * 3.
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(image.width, 800u);
  ASSERT_EQ(image.height, 600u);
  // Most of the picture is the level, not the sky it was cleared to, and it
  // is shaded: far from one flat colour.
  const std::uint32_t sky = LastFrameClearColour() & 0xFFFFFF;
  std::size_t skyPixels = 0;
  double sum = 0, sumSquares = 0;
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  for (std::size_t i = 0; i < pixels; ++i) {
    // Packed as 0xRRGGBB, so red 1, green 2, blue 3 becomes 0x010203. The clear colour was masked
    // to its low 24 bits to compare in the same form.
    const std::uint32_t c = (static_cast<std::uint32_t>(rgb[i * 3]) << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
    skyPixels += c == sky;
    const double luma = 0.299 * rgb[i * 3] + 0.587 * rgb[i * 3 + 1] + 0.114 * rgb[i * 3 + 2];
    sum += luma;
    sumSquares += luma * luma;
  }
  EXPECT_LT(skyPixels, pixels / 2);
  const double mean = sum / static_cast<double>(pixels);
  // The variance, as the mean of the squares less the square of the mean. A flat picture gives 0;
  // more than 100 means a standard deviation above 10 on the 0 to 255 scale.
  EXPECT_GT(sumSquares / static_cast<double>(pixels) - mean * mean, 100.0) << "a spread of brightness";
}

// The counted run shows the level by day, then (after its half-way reset)
// in the evening: the last frame before the reset is saved too, tagged.
TEST_F(FrameLoopRun, ACountedRunSavesItsDayFrameAndItsEveningFrame) {
  const std::string shot = Path("frame.png");
  ASSERT_EQ(RunEngineFrames(nullptr, 4, shot.c_str()), 0);
  // First index: 0 for day, 1 for evening. Second index: red, green, blue.
  double mean[2][3] = {};
  const std::string files[2] = {Path("frame-day.png"), shot};
  for (int k = 0; k < 2; ++k) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, files[k].c_str())) << files[k];
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    for (std::size_t i = 0; i < pixels; ++i)
      for (int channel = 0; channel < 3; ++channel) mean[k][channel] += rgb[i * 3 + channel] / double(pixels);
  }
  // The evening is darker and redder than the day.
  EXPECT_LT(mean[1][1] + mean[1][2], mean[0][1] + mean[0][2] - 20.0);
  // Redness is compared as red over blue, so a picture that is merely darker does not pass. The
  // added 1 keeps the division valid when there is no blue at all.
  EXPECT_GT(mean[1][0] / (mean[1][2] + 1.0), mean[0][0] / (mean[0][2] + 1.0));
}

TEST_F(FrameLoopRun, TheScreenshotIsAPngOrABmpByItsName) {
  struct Case {
    const char* name;
    const char* magic;
  };
  // The first byte of the expected signature tells the two kinds apart. The extension is matched
  // in either case, and a name without one means BMP.
  const Case cases[] = {{"shot.png", "\x89PNG"}, {"shot.PNG", "\x89PNG"}, {"shot.bmp", "BM"}, {"shot", "BM"}};
  for (const Case& c : cases) EXPECT_EQ(IsPngFileName(c.name), c.magic[0] != 'B') << c.name;
  for (const Case& c : {cases[0], cases[2]}) {
    const std::string path = Path(c.name);
    ASSERT_EQ(RunEngineFrames(nullptr, 1, path.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    // Compares only as many bytes as the signature has, four for PNG and two for BMP. A missing or
    // short file leaves zeros in head and fails.
    EXPECT_EQ(std::string(head, std::strlen(c.magic)), c.magic) << c.name;
  }
  EXPECT_FALSE(SaveBackBuffer("no-device.png")) << "nothing to read without the engine";
}

}  // namespace
