// The award ceremony (pseudo screen 59) as the screen manager draws it on
// the offscreen device: the shell's end-of-level sequence over a stand-in
// squad, with the level's texture library and the medal sprite sets the
// build made.  A soldier who earned a medal: the nation's large medal
// picture slides in from the left edge to a fifth of the screen's width at
// five eighths of its height, and the medal's caption stands in green at an
// eighth of the width and seven eighths of the height; a soldier with
// nothing to tell shows neither.  When the sequence has shown him, or
// Escape has skipped him, the review (16) follows.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/files/file_locator.h"
#include "menus/menus_services.h"
#include "menus/screens/award_ceremony.h"
#include "menus/screens/mission_record_fixture.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_walk_fixture.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "render/textures/texture_manager.h"
#include "shell/endlevel/end_of_level.h"
#include "shell/program/game_objects.h"
#include "world/engine.h"

namespace {

// The squad: one soldier in slot 1; the sequence only hands the pointer back.
EndOfLevelSoldierRecord g_ceremonySoldier;
int g_ceremonyHandle = 0;
CHLO* CeremonySoldier() { return reinterpret_cast<CHLO*>(&g_ceremonyHandle); }

EndOfLevelSoldierOps CeremonySquadOps() {
  EndOfLevelSoldierOps ops;
  ops.SquadSoldier = [](int slot) { return slot == 1 ? CeremonySoldier() : nullptr; };
  ops.CanBeShown = [](CHLO*) { return true; };
  ops.Describe = [](CHLO*, EndOfLevelSoldierRecord* out) { *out = g_ceremonySoldier; };
  ops.PlaceForShow = [](CHLO*) { return true; };
  ops.SwitchAIOff = [] {};
  ops.AttachCameras = [](CHLO*) {};
  return ops;
}

const char* const kCeremonyFolders[] = {"@\\startup", nullptr};

bool CaptionGreen(std::uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return g > 60 && g - r > 40 && g - b > 40;
}

class AwardCeremony : public ScreenWalkTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SetUpOnScreens(false, 18));
    mission_ = std::make_unique<TestMissionRecord>("Mission1.dll", "FrontEnd.dll");
    previousSpriteTextures_ = CSpriteRender::s_Textures;
    previousNation_ = PlayerNation;
    // A level's texture library, as during play; the medal files by their
    // bare names, as the game asks for them, from the built start-up folder.
    levelTextures_ = std::make_unique<CTextureManager>();
    g_LevelTextures = levelTextures_.get();
    SetSearchFolders(kCeremonyFolders);
    g_EndOfLevel = &state_;
    g_ceremonySoldier = EndOfLevelSoldierRecord{};
    g_ceremonySoldier.Name = "hollis";
    SetEndOfLevelSoldierOps(CeremonySquadOps());
    MenusServices services = GetMenusServices();
    services.CeremonyStart = EndOfLevelStart;
    services.CeremonyStep = EndOfLevelStep;
    services.CeremonyDraw = DrawEndOfLevelScene;
    InstallMenusServices(services);
  }
  void TearDown() override {
    MenusServices services = GetMenusServices();
    services.CeremonyStart = nullptr;
    services.CeremonyStep = nullptr;
    services.CeremonyDraw = nullptr;
    InstallMenusServices(services);
    EndOfLevelReset();
    SetEndOfLevelSoldierOps(EndOfLevelSoldierOps{});
    g_EndOfLevel = nullptr;
    SetSearchFolders(nullptr);
    g_LevelTextures = nullptr;
    CSpriteRender::s_Textures = previousSpriteTextures_;
    levelTextures_.reset();
    PlayerNation = previousNation_;
    DestroyScreens();
    ScreenId = PreviousScreenId = 0;
    mission_.reset();
    ScreenWalkTest::TearDown();
  }

  EndOfLevelState state_;
  std::unique_ptr<TestMissionRecord> mission_;
  std::unique_ptr<CTextureManager> levelTextures_;
  CTextureManager* previousSpriteTextures_ = nullptr;
  std::uint32_t previousNation_ = 0;
};

TEST_F(AwardCeremony, TheMedalSlidesInToItsPlaceUnderItsGreenCaptionThenTheReviewFollows) {
  struct Case {
    const char* what;
    std::uint32_t nation;
    std::uint32_t medal;  // 0: nothing to tell
    const char* sheet;
  };
  const Case cases[] = {{"a US medal", 1, 8, "USMedals.img"},
                        {"a UK medal", 0, 1, "UKMedals.img"},
                        {"nothing to tell", 1, 0, "USMedals.img"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerNation = c.nation;
    g_ceremonySoldier.Medal = c.medal;
    // Each run from the level's shut-down state, from the success screen.
    EndOfLevelReset();
    ScreenId = PreviousScreenId = 18;
    SetScreen(59);
    // The disc's colour: the large picture of the medal, or of the first
    // medal when none is shown (which must then not be seen either).
    const int picture = MedalPicture(c.medal != 0 ? c.medal : 1, true);
    ASSERT_GE(picture, 0);
    const std::uint32_t disc = CellColour(c.sheet, picture);
    const int finalX = s_Width / 5, y = s_Height * 5 / 8;

    // Frames until the ceremony has begun (the screen change plays first).
    for (int i = 0; i < 50 && state_.Step == EOL_IDLE; ++i) Frame();
    ASSERT_EQ(ScreenId, 59);
    ASSERT_NE(state_.Step, EOL_IDLE) << "entering 59 starts the sequence";
    if (c.medal == 0) {
      // The whole of his turn: no picture, no caption.
      for (int i = 0; i < 200 && ScreenId == 59; ++i) {
        Frame();
        ASSERT_EQ(CountOf(disc, 12), 0) << "frame " << i;
        ASSERT_EQ(Count(CaptionGreen), 0) << "frame " << i;
      }
      EXPECT_EQ(ScreenId, 16) << "the review follows";
      continue;
    }
    ASSERT_NE(state_.MedalSprites, nullptr) << "the nation's medal set is loaded";
    CSpriteRender* set = state_.MedalSprites;
    const int hotX = static_cast<int>(set->GetScaledHotX(picture)), hotY = static_cast<int>(set->GetScaledHotY(picture));
    const int width = static_cast<int>(set->GetScaledWidth(picture));
    const int height = static_cast<int>(set->GetScaledHeight(picture));

    // It slides in from beyond the left edge, a little further each frame,
    // until it stands at a fifth of the width.
    int lastRight = -1, slidFrames = 0;
    for (int i = 0; i < 60; ++i) {
      Frame();
      const PixelBox at = BoundsOf(disc, 12);
      if (at.Empty()) {
        ASSERT_LT(lastRight, 0) << "once in sight it stays, frame " << i;
        continue;
      }
      if (slidFrames == 0) {
        EXPECT_EQ(at.x1, 0) << "it comes in over the left edge, frame " << i;
      } else if (at.x1 > 0) {
        EXPECT_NEAR(at.y1, y + hotY, 2) << "frame " << i;
        EXPECT_NEAR(at.Height(), height, 3) << "frame " << i;
      }
      if (at.x2 == lastRight) break;
      EXPECT_GT(at.x2, lastRight) << "frame " << i;
      lastRight = at.x2;
      ++slidFrames;
    }
    ASSERT_GE(lastRight, 0) << "the medal is drawn";
    EXPECT_GE(slidFrames, 5) << "seen on its way";
    const PixelBox placed = BoundsOf(disc, 12);
    EXPECT_NEAR(placed.x1, finalX + hotX, 2) << placed;
    EXPECT_NEAR(placed.Width(), width, 3) << placed;
    EXPECT_EQ(CountOf(disc, 12, {placed.x1 + width / 3, placed.y1 + height / 3, placed.x2 - width / 3,
                                 placed.y2 - height / 3}),
              (placed.Width() - 2 * (width / 3)) * (placed.Height() - 2 * (height / 3)))
        << "the disc's middle is its own colour";

    // The caption: the medal's, in green, from an eighth of the width.
    for (int i = 0; i < 50 && std::string(EndOfLevelCaption()).empty(); ++i) Frame();
    const std::string caption = EndOfLevelCaption();
    ASSERT_FALSE(caption.empty());
    if (c.medal == 8) {
      EXPECT_EQ(caption, "Awarded the Field Star");
    }
    Frame();
    const PixelBox text = Bounds(CaptionGreen);
    ASSERT_FALSE(text.Empty()) << "the caption is drawn";
    EXPECT_NEAR(text.x1, s_Width / 8, 3) << text;
    EXPECT_NEAR(text.Width(), g_MainFont->GetStringWidth(caption.c_str()), 4) << text;
    EXPECT_GE(text.y2, s_Height * 7 / 8 - 2) << text;
    EXPECT_LE(text.y1, s_Height * 7 / 8 + g_MainFont->GetStringHeight(caption.c_str())) << text;

    // Escape skips him long before his caption has faded: with nobody else
    // to show, the review follows.
    ASSERT_GT(state_.Fade, 0.5f);
    Press("Escape", 0);
    for (int i = 0; i < 10 && ScreenId == 59; ++i) Frame();
    EXPECT_EQ(ScreenId, 16) << "the review follows the ceremony";
  }
}

}  // namespace
