// The settings screens driven by injected keys through the screen manager:
// the options screen's volume sliders set the sound manager's volume words
// and their bars, the remembered row, back to where the options were entered
// from; the cheat row only with cheat mode; the cheat screen's skill bonus
// and enemy skill flag; the mouse screen's divisors, inversion and squared
// response on local player 0; the controls screen's two ways on.
#include <initializer_list>
#include <string>

#include "control/players/local_player_table.h"
#include "foundation/text/locale_table.h"
#include "menus/screens/cheat_menu.h"
#include "menus/screens/controller_menu.h"
#include "menus/screens/front_end_shared.h"
#include "menus/screens/mouse_menu.h"
#include "menus/screens/options_menu.h"
#include "menus/screens/options_text_ids.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_walk_fixture.h"
#include "menus/widgets/menu_choice_item.h"
#include "menus/widgets/menu_slider_item.h"
#include "platform/dinput8/virtual_controller.h"
#include "platform/dsound8/dsound8_test_hooks.h"
#include "platform/win32/event_injection.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/program/command_line.h"
#include "sound/sound_fixture.h"
#include "sound/sound_manager.h"
#include "test_support/audio_analysis.h"

namespace {

class SettingsScreens : public ScreenWalkTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenWalkTest::SetUp());
    g_SoundManager = &sound_;
    SetPlayerSkillBonus(0);
    SetEnemySkillZero(0);
    OptionsReturnScreen = 1;
    Make(0);
  }
  void TearDown() override {
    DestroyScreens();
    ScreenId = PreviousScreenId = 0;
    CheatMode = 0;
    SetPlayerSkillBonus(0);
    SetEnemySkillZero(0);
    g_SoundManager = nullptr;
    ScreenWalkTest::TearDown();
  }
  // The screens made again with cheat mode on or off, laid out as the front end does.
  void Make(unsigned cheatMode) {
    DestroyScreens();
    CheatMode = cheatMode;
    ASSERT_EQ(CreateScreens(), 1);
    PopulateFrontEndScreens();
  }
  CMenuScreen* Current() { return ScreenFromId(ScreenId); }
  std::uint16_t Selected() { return Current()->Menu->SelectedId; }
  // The width of a slider's filled bar (opaque yellow) in the row of an item.
  int FilledWidth(std::uint16_t id) {
    CScreenMenu* menu = Current()->Menu;
    for (int r = 0; r < menu->RowsShown(); ++r) {
      int index = 0, x = 0, y = 0;
      if (!menu->RowPosition(r, &index, &x, &y) || menu->Items[index]->Id != id) continue;
      const PixelBox row{0, y, s_Width - 1, y + menu->ItemHeight - 1};
      const PixelBox bar = BoundsOf(0xFFFFFF00, 2, row);
      return bar.Empty() ? 0 : bar.Width();
    }
    ADD_FAILURE() << "row " << id << " is not drawn";
    return -1;
  }
  CSoundManager sound_;
};

TEST_F(SettingsScreens, VolumeSlidersSetTheSoundManagersWordsAndTheirBars) {
  sound_.SetEffectsVolume(1.0f);
  sound_.SetMusicVolume(0.75f);
  OpenLong(4);
  Frame();
  ASSERT_EQ(Selected(), COptionsMenu::kEffectsRow) << "without cheat mode the effects slider is first";
  const int full = FilledWidth(COptionsMenu::kEffectsRow);
  EXPECT_GT(full, 100);
  // The music slider shows 15 of 20.
  EXPECT_NEAR(FilledWidth(COptionsMenu::kMusicRow), full * 15 / 20, 1);
  PressLong("Left");
  EXPECT_FLOAT_EQ(sound_.GetEffectsVolume(), 0.95f);
  EXPECT_NEAR(FilledWidth(COptionsMenu::kEffectsRow), full * 19 / 20, 1);
  EXPECT_FLOAT_EQ(sound_.GetMusicVolume(), 0.75f) << "the other slider is untouched";
  PressLong("Down");
  ASSERT_EQ(Selected(), COptionsMenu::kMusicRow);
  for (int i = 0; i < 18; ++i) PressLong("Left");
  EXPECT_FLOAT_EQ(sound_.GetMusicVolume(), 0.0f) << "the slider stops at 0";
  EXPECT_EQ(FilledWidth(COptionsMenu::kMusicRow), 0);
  for (int i = 0; i < 25; ++i) PressLong("Right");
  EXPECT_FLOAT_EQ(sound_.GetMusicVolume(), 1.0f) << "and at 20";
  // The sliders show the words again after a populate.
  sound_.SetEffectsVolume(0.35f);
  Current()->Populate();
  Frame();
  EXPECT_NEAR(FilledWidth(COptionsMenu::kEffectsRow), full * 7 / 20, 1);
}

TEST_F(SettingsScreens, TheRowLeadingAwayIsRememberedAndBackForgetsIt) {
  OptionsReturnScreen = 15;
  OpenLong(4);
  PressLong("Down");
  PressLong("Down");
  ASSERT_EQ(Selected(), COptionsMenu::kControlsRow);
  PressLong("Return");
  ASSERT_EQ(ScreenId, 31);
  auto* options = static_cast<COptionsMenu*>(ScreenFromId(4));
  EXPECT_EQ(options->RememberedRow, 2);
  PressLong("Escape");
  ASSERT_EQ(ScreenId, 4) << "back from the controls screen";
  EXPECT_EQ(Selected(), COptionsMenu::kControlsRow) << "the selection is restored";
  PressLong("Escape");
  EXPECT_EQ(ScreenId, 15) << "back to where the options were entered from";
  EXPECT_EQ(options->RememberedRow, -1);
  OpenLong(4);
  EXPECT_EQ(Selected(), COptionsMenu::kEffectsRow);
}

// The squad names row ends the options of a mission (entered from the pause
// screen) and is not offered in the front end; without a squad to name it
// leads nowhere.
TEST_F(SettingsScreens, TheSquadNamesRowEndsTheOptionsOfAMissionOnly) {
  OpenLong(4);
  EXPECT_EQ(Current()->Menu->FindItem(COptionsMenu::kSquadNamesRow), nullptr);
  OptionsReturnScreen = 15;
  OpenLong(4);
  ASSERT_EQ(Current()->Menu->Count, 4);
  EXPECT_EQ(Current()->Menu->Items[3]->Id, COptionsMenu::kSquadNamesRow);
  for (int i = 0; i < 3; ++i) PressLong("Down");
  ASSERT_EQ(Selected(), COptionsMenu::kSquadNamesRow);
  PressLong("Return");
  EXPECT_EQ(ScreenId, 4) << "no soldier to name";
  OptionsReturnScreen = 1;
}

TEST_F(SettingsScreens, TheCheatRowIsThereOnlyWhenCheatModeWasOnWhenTheScreensWereMade) {
  OpenLong(4);
  EXPECT_EQ(Current()->Menu->FindItem(COptionsMenu::kCheatsRow), nullptr);
  EXPECT_EQ(Current()->Menu->Count, 3);
  CheatMode = 1;
  OpenLong(4);
  EXPECT_EQ(Current()->Menu->FindItem(COptionsMenu::kCheatsRow), nullptr) << "not until the screens are made again";
  Make(1);
  OpenLong(4);
  EXPECT_EQ(Current()->Menu->Count, 4);
  ASSERT_EQ(Selected(), COptionsMenu::kCheatsRow);
  PressLong("Return");
  EXPECT_EQ(ScreenId, 7);
  PressLong("Escape");
  EXPECT_EQ(ScreenId, 4);
}

TEST_F(SettingsScreens, TheCheatScreenSetsTheSkillBonusUpToNineAndTheEnemySkillFlag) {
  Make(1);
  OpenLong(7);
  ASSERT_EQ(Selected(), CCheatMenu::kSkillBonusRow);
  EXPECT_EQ(Current()->GetLeftHintTextId(), 0u) << "no select hint on a slider";
  PressLong("Right");
  EXPECT_EQ(GetPlayerSkillBonus(), 1);
  for (int i = 0; i < 12; ++i) PressLong("Right");
  EXPECT_EQ(GetPlayerSkillBonus(), 9);
  PressLong("Down");
  PressLong("Right");
  EXPECT_EQ(GetEnemySkillZero(), 1u);
  PressLong("Left");
  EXPECT_EQ(GetEnemySkillZero(), 0u);
  PressLong("Down");
  EXPECT_EQ(Current()->GetLeftHintTextId(), g_MenuScreenDefaults.leftHint);
  PressLong("Return");
  EXPECT_EQ(ScreenId, 8) << "the mission list";
  // Entering shows the settings as they stand.
  SetPlayerSkillBonus(4);
  OpenLong(7);
  EXPECT_EQ(static_cast<CMenuSliderItem*>(Current()->Menu->FindItem(CCheatMenu::kSkillBonusRow))->SliderValue, 4);
}

TEST_F(SettingsScreens, TheMouseScreenSetsPlayerZerosDivisorsInversionAndSquaring) {
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  OpenLong(31);
  PressLong("Down");
  ASSERT_EQ(Selected(), CControllerMenu::kMouseRow);
  PressLong("Return");
  ASSERT_EQ(ScreenId, 32);
  ASSERT_EQ(Selected(), CMouseMenu::kSpeedXRow);
  const int half = FilledWidth(CMouseMenu::kSpeedXRow);
  EXPECT_GT(half, 50) << "the starting divisor 200 shows 50 of 100";
  PressLong("Right");
  EXPECT_FLOAT_EQ(player->mouseXDivisor, 198.0f) << "a higher position is a quicker response";
  EXPECT_FLOAT_EQ(player->mouseYDivisor, 200.0f);
  PressLong("Down");
  PressLong("Left");
  PressLong("Left");
  EXPECT_FLOAT_EQ(player->mouseYDivisor, 204.0f);
  PressLong("Down");
  PressLong("Right");
  EXPECT_EQ(player->invertMouse, 1);
  PressLong("Down");
  ASSERT_EQ(player->mouseSquaredResponse, 1);
  PressLong("Left");
  EXPECT_EQ(player->mouseSquaredResponse, 0);
  PressLong("Escape");
  EXPECT_EQ(ScreenId, 31);
  PressLong("Up");
  PressLong("Return");
  EXPECT_EQ(ScreenId, 33) << "the key bindings row";
}

// The device row: offered while a game controller is attached; choosing
// switches local player 0's live bindings (the keyboard's menu keys then go
// quiet, so the way back is the controller's); shown as it stands on entry.
TEST_F(SettingsScreens, TheControlsScreenSwitchesPlayerZeroBetweenKeyboardAndGameController) {
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  ASSERT_NE(player, nullptr);
  auto device = [&] { return static_cast<CMenuChoiceItem*>(Current()->Menu->FindItem(CControllerMenu::kDeviceRow)); };
  OpenLong(31);
  ASSERT_NE(device(), nullptr);
  EXPECT_TRUE(device()->IsDisabled()) << "no game controller: nothing to switch to";
  PressLong("Down");
  EXPECT_EQ(Selected(), CControllerMenu::kMouseRow);
  PressLong("Down");
  EXPECT_EQ(Selected(), CControllerMenu::kKeyBindingsRow) << "the disabled row is passed by";
  const int pad = AttachVirtualController();
  ASSERT_NE(pad, 0);
  SettleLong();
  EXPECT_FALSE(device()->IsDisabled());
  PressLong("Up");
  ASSERT_EQ(Selected(), CControllerMenu::kDeviceRow);
  EXPECT_EQ(device()->Current, CControllerMenu::kKeyboardAndMouse);
  PressLong("Right");
  EXPECT_EQ(player->controllerFlags & (CONTROLLER_KEYBOARD_MOUSE | CONTROLLER_JOYSTICK), CONTROLLER_JOYSTICK);
  // The keyboard no longer reaches the menus; the controller's back button does.
  PressLong("Escape");
  EXPECT_EQ(ScreenId, 31);
  ASSERT_TRUE(SetVirtualControllerButton(pad, 1, true));
  Frame();
  Frame();
  ASSERT_TRUE(SetVirtualControllerButton(pad, 1, false));
  SettleLong();
  EXPECT_EQ(ScreenId, 4);
  // Entering again shows the controller; switching back gives the keyboard.
  player->SetControllerType(1);
  OpenLong(31);
  EXPECT_EQ(device()->Current, CControllerMenu::kKeyboardAndMouse);
  player->SetControllerType(0);
  OpenLong(31);
  EXPECT_EQ(device()->Current, CControllerMenu::kGameController);
  player->SetControllerType(1);
  DetachAllVirtualControllers();
  SettleLong();
  EXPECT_TRUE(device()->IsDisabled());
}

// The two volume words heard: an effect (440 Hz) and the music (660 Hz) play
// on the loopback device; each slider changes its own sound's level only.
class OptionsVolumesHeard : public SettingsScreens {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SettingsScreens::SetUp());
    DSound8TestUseLoopback(true);
    ASSERT_TRUE(sound_.Initialise(nullptr, 0, false));
    using namespace sound_test;
    const std::vector<std::uint8_t> cache =
        CacheBytes({ToneSample("Hum", 440.0f, 6.0f, 44100), ToneSample("Tune", 660.0f, 0.5f, 44100)},
                   {OneEntryBank("Fx.sbk", {{1, "Hum"}})});
    ASSERT_TRUE(sound_.Cache().LoadFromMemory(cache.data(), cache.size(), "test.sch"));
  }
  void TearDown() override {
    sound_.Free();
    DSound8TestUseLoopback(false);
    SettingsScreens::TearDown();
  }
  // The levels of the effect and the music over the last third of `frames`
  // sound frames of 30 ms mixed now (the volume of the frame a slider moved
  // in has been applied by then).
  void Listen(int frames, double* effect, double* music) {
    audio_test::StereoSamples out;
    for (int i = 0; i < frames; ++i) {
      sound_.Update();
      sound_.UpdateMusic();
      const std::size_t at = out.size();
      out.resize(at + 2 * sound_test::kFrameSamples);
      ASSERT_TRUE(DSound8TestRender(sound_.GetDevice(), out.data() + at, sound_test::kFrameSamples));
    }
    const std::size_t count = out.size() / 2 / 3, first = out.size() / 2 - count;
    *effect = audio_test::ToneAmplitude(out, 0, 440.0, first, count);
    *music = audio_test::ToneAmplitude(out, 0, 660.0, first, count);
  }
};

TEST_F(OptionsVolumesHeard, EachSliderChangesTheLevelOfItsOwnSound) {
  const double tone = 0.6 * 26000.0 / 32768.0;  // the samples' level at volume 1
  sound_.SetEffectsVolume(1.0f);
  sound_.SetMusicVolume(0.75f);
  ASSERT_GE(sound_.PlayEvent(sound_.LoadBank("Fx.sbk", 1), 1, nullptr, 0.0f, 0), kFirstOrdinaryChannel);
  ASSERT_TRUE(sound_.MusicPlayLooping(sound_.FindSample("Tune")));
  OpenLong(4);
  ASSERT_EQ(Selected(), COptionsMenu::kEffectsRow);
  // At the start: the effect at its full level (a mono effect is spread over
  // both sides), the music at three quarters of its sample's.
  double effect = 0, music = 0;
  ASSERT_NO_FATAL_FAILURE(Listen(9, &effect, &music));
  const double fullEffect = effect;
  EXPECT_GT(fullEffect, 0.4 * tone);
  EXPECT_NEAR(music, 0.75 * tone, 0.05 * tone);
  // The effects slider from 20 to 10: half the effect's level, the music as it was.
  for (int i = 0; i < 10; ++i) PressLong("Left");
  ASSERT_FLOAT_EQ(sound_.GetEffectsVolume(), 0.5f);
  ASSERT_NO_FATAL_FAILURE(Listen(9, &effect, &music));
  EXPECT_NEAR(effect, 0.5 * fullEffect, 0.05 * fullEffect);
  EXPECT_NEAR(music, 0.75 * tone, 0.05 * tone);
  // The music slider from 15 down to 0: the music goes silent, the effect stays.
  PressLong("Down");
  ASSERT_EQ(Selected(), COptionsMenu::kMusicRow);
  for (int i = 0; i < 16; ++i) PressLong("Left");
  ASSERT_FLOAT_EQ(sound_.GetMusicVolume(), 0.0f);
  ASSERT_NO_FATAL_FAILURE(Listen(9, &effect, &music));
  EXPECT_NEAR(effect, 0.5 * fullEffect, 0.05 * fullEffect);
  EXPECT_LT(music, 0.01 * tone);
  // And up to 20: louder than it started.
  for (int i = 0; i < 21; ++i) PressLong("Right");
  ASSERT_FLOAT_EQ(sound_.GetMusicVolume(), 1.0f);
  ASSERT_NO_FATAL_FAILURE(Listen(9, &effect, &music));
  EXPECT_NEAR(music, tone, 0.05 * tone);
  EXPECT_NEAR(effect, 0.5 * fullEffect, 0.05 * fullEffect);
}

TEST(SettingsConversions, SliderPositionsReadBackAsTheSettingsTheySet) {
  struct Case {
    float divisor;
    int position;
  };
  for (const Case& c : {Case{200.0f, 50}, Case{100.0f, 100}, Case{300.0f, 0}, Case{198.0f, 51}})
    EXPECT_EQ(MouseDivisorToSlider(c.divisor), c.position) << c.divisor;
  for (int v = 0; v <= 100; ++v) EXPECT_EQ(MouseDivisorToSlider(SliderToMouseDivisor(v)), v) << v;
  for (int v = 0; v <= 20; ++v) EXPECT_EQ(VolumeToSlider(SliderToVolume(v)), v) << v;
  EXPECT_FLOAT_EQ(SliderToVolume(20), 1.0f);
  EXPECT_EQ(VolumeToSlider(0.75f), 15);
}

using SettingsTexts = MenuFrameTest;

TEST_F(SettingsTexts, EveryTextTheSettingsScreensShowIsInTheStringFile) {
  ASSERT_NE(g_Locale, nullptr);
  for (std::uint32_t id : kSettingsScreenTextIds) EXPECT_NE(g_Locale->GetString(id), nullptr) << std::hex << id;
}

}  // namespace
