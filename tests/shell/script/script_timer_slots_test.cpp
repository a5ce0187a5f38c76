// The timed callbacks of a plug-in (slots 279, 321, 322, 326, 344, 361, 362
// and 444) and the cut-scene slots (355-358, 391) on a game clock and a real
// clock of the test's own, with the test plug-in bound: when posts run,
// which clock they wait for, what slot 344 and the skip clear, a chain of
// 194 posts made at once, and bad delays and ids.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "control/player_camera.h"
#include "foundation/memory/linear_buffer.h"
#include "foundation/system/command_switches.h"
#include "foundation/text/locale_table.h"
#include "foundation/time/timer.h"
#include "menus/screens/screen_manager.h"
#include "platform/win32/library.h"
#include "shell/level/mission_plugin.h"
#include "shell/mission/mission_fixture.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_state.h"
#include "units/base/unit_world.h"
#include "world/effects/effects_hooks.h"
#include "world/effects/explosions.h"
#include "world/cameras/movie_camera.h"
#include "world/engine.h"
#include "world/text/message_list.h"
#include "world/timing/timed_callback_list.h"

namespace {

// Posts timed callbacks through the script table and checks which run, in what order and on which
// clock. The fixture supplies two clocks set by hand, a callback list and the test plug-in, whose
// exports serve as callbacks and as a log. A test posts through Slots, moves time with Frame and
// reads the outcome from Log, value_ or the entries themselves. Clocks, list, script state and
// screen lock are reached through globals, so whatever SetUp or a test sets there must be undone
// before the objects behind it go.
const ScriptFunctionTable& Slots = g_ScriptFunctionTable;

using TimerValueFn = std::int32_t (*)(std::int32_t);
using PostChainFn = std::int32_t (*)(std::int32_t, std::int32_t, float);
using ClearLogFn = void (*)();

// Puts a clock at an exact time by saving its state, changing the time and the running flag, and
// restoring it. The other fields go back as they were, and no real time has to pass.
void SetTimerClock(CTimer& clock, std::uint32_t ms, bool running) {
  CTimer::State s;
  clock.SaveState(&s);
  s.gameTime = ms;
  s.running = running ? 1 : 0;
  clock.RestoreState(s);
}

class TimerSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(list_.CreateEntries(&buffer_));
    list_.SetClocks(&game_, &real_);
    // The clocks start far apart, at 10000 and 50000 ms, so an entry's start shows which of them
    // it was taken from.
    SetTimerClock(game_, 10000, true);
    SetTimerClock(real_, 50000, true);
    g_GameClock = &game_;
    g_RealClock = &real_;
    // The effects hooks keep clock pointers of their own beside the engine's globals, so both
    // pairs must be set here and both cleared in TearDown.
    g_EffectsHooks.GameClock = &game_;
    g_EffectsHooks.RealClock = &real_;
    g_TimedCallbacks = &list_;
    g_TimedCallbackOverflows = g_TimedCallbackOverwrites = 0;
    ResetScriptState(640, 480);
    SetScreenLock(0);
    ASSERT_EQ(LoadMissionPlugin("TestMission.dll"), 1);
    log_ = reinterpret_cast<ClearLogFn>(GetProcAddress(MissionLibrary, "TestPluginClearLog"));
    value_ = reinterpret_cast<TimerValueFn>(GetProcAddress(MissionLibrary, "TestPluginValue"));
    chain_ = reinterpret_cast<PostChainFn>(GetProcAddress(MissionLibrary, "TestPluginPostChain"));
    logCallback_ = reinterpret_cast<ScriptTimedCallback>(GetProcAddress(MissionLibrary, "TestPluginLogCallback"));
    // GetProcAddress answers null for a name it does not find. A missing export stops the test
    // here and not at a call through a null pointer.
    ASSERT_TRUE(log_ && value_ && chain_ && logCallback_);
    // Each test starts with an empty log, whatever loading the plug-in may have written.
    log_();
  }
  void TearDown() override {
    // The plug-in goes first, while the clocks and the list are still reachable. The pause, the
    // command switch and the screen lock are global and may have been left set by a test.
    FreeMissionPlugin();
    SetGamePaused(0, 0x2);
    ClearCommandSwitch('U');
    SetScreenLock(0);
    g_TimedCallbacks = nullptr;
    g_GameClock = g_RealClock = nullptr;
    g_EffectsHooks.GameClock = g_EffectsHooks.RealClock = nullptr;
    list_.ForgetEntries();
  }
  // Advances both clocks by ms (the game clock only while it runs) and runs the list.
  void Frame(std::uint32_t ms) {
    // A stopped game clock gets its old time back, so posts waiting on it come no nearer, while
    // the real clock moves by ms in either case. Both are set before Update, so the list sees the
    // new times in the same frame.
    SetTimerClock(game_, game_.GetGameTime() + (game_.IsRunning() ? ms : 0), game_.IsRunning());
    SetTimerClock(real_, real_.GetGameTime() + ms, real_.IsRunning());
    list_.Update();
  }
  std::vector<std::int32_t> Log() const {
    std::vector<std::int32_t> out;
    // value_(7) is the number of logged calls and value_(100 + i) the first parameter of call i.
    // At most 256 are read.
    for (int i = 0; i < value_(7) && i < 256; ++i) out.push_back(value_(100 + i));
    return out;
  }
  // The handle a post returns is the address of its list entry, so the cast is enough to look at
  // flags and start.
  TimedCallbackEntry* Entry(ScriptTimer* timer) { return reinterpret_cast<TimedCallbackEntry*>(timer); }
  int Armed() const {
    int n = 0;
    for (int i = 0; i < list_.GetCapacity(); ++i) n += list_.GetEntry(i)->state == TIMED_CALLBACK_ARMED;
    return n;
  }

  // Declared before list_, so it is destroyed after it: the list's entries are made in this
  // buffer.
  CLinearBuffer buffer_{64 * 1024, "timed"};
  CTimedCallbackList list_;
  CTimer game_, real_;
  ClearLogFn log_ = nullptr;
  TimerValueFn value_ = nullptr;
  PostChainFn chain_ = nullptr;
  ScriptTimedCallback logCallback_ = nullptr;
};

TEST_F(TimerSlots, DelayZeroRunsInTheNextFrameInWhichTheClockAdvanced) {
  ScriptTimer* t = Slots.TimerPostCallback(logCallback_, 5, 0, 0.0f);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Entry(t)->flags, 6u) << "one shot, may overwrite";
  // The entry's start is the posting time, and the clock must be past it: at 10000 ms the post
  // still waits, at 10001 it runs.
  Frame(0);
  EXPECT_TRUE(Log().empty()) << "the clock did not advance";
  Frame(1);
  EXPECT_EQ(Log(), (std::vector<std::int32_t>{5}));
  Frame(100);
  EXPECT_EQ(Log().size(), 1u);
  EXPECT_EQ(Armed(), 0);
}

// Slot 444 hands its four pointer-sized words to the callback whole; a
// two-word post made later into the same entry hands 0 as the third and
// fourth.
TEST_F(TimerSlots, FourWordPostHandsAllFourParametersWhole) {
  using PointerFn = std::intptr_t (*)(std::int32_t);
  auto pointer = reinterpret_cast<PointerFn>(GetProcAddress(MissionLibrary, "TestPluginPointer"));
  auto callback = reinterpret_cast<ScriptTimedCallback>(GetProcAddress(MissionLibrary, "TestPluginTimedCallback"));
  ASSERT_TRUE(pointer && callback);
  // The values need all 64 bits or carry a sign, so a parameter cut to 32 bits on its way to the
  // callback would show.
  const std::intptr_t words[4] = {static_cast<std::intptr_t>(0x00007F1234567890LL), -5,
                                  static_cast<std::intptr_t>(0x7EDCBA9876543210LL), std::numeric_limits<std::intptr_t>::min()};
  ScriptTimer* t = Slots.TimerPostWithArgs(callback, words[0], words[1], words[2], words[3], 0.0f);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Entry(t)->flags, 6u);
  const int calls = value_(6);
  Frame(1);
  EXPECT_EQ(value_(6), calls + 1);
  // The plug-in keeps the first two parameters under 7 and 8 and the last two under 10 and 11,
  // hence two loops.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(pointer(7 + i), words[i]) << "parameter " << i + 1;
  for (int i = 0; i < 2; ++i) EXPECT_EQ(pointer(10 + i), words[2 + i]) << "parameter " << i + 3;
  // The freed entry is the one the cursor reaches after a full turn.
  for (int i = 1; i < list_.GetCapacity(); ++i) ASSERT_NE(Slots.TimerPostCallback(logCallback_, i, 0, 1.0e6f), nullptr);
  ScriptTimer* reused = Slots.TimerPostCallback(callback, 3, 4, 0.0f);
  ASSERT_EQ(reused, t) << "the post took the freed entry";
  Frame(1);
  EXPECT_EQ(pointer(7), 3);
  EXPECT_EQ(pointer(8), 4);
  EXPECT_EQ(pointer(10), 0);
  EXPECT_EQ(pointer(11), 0);
  EXPECT_EQ(Slots.TimerPostWithArgs(callback, 1, 2, 3, 4, std::nanf("")), nullptr) << "a delay that is no number";
  EXPECT_EQ(Slots.TimerPostWithArgs(nullptr, 1, 2, 3, 4, 0.0f), nullptr) << "no callback";
}

TEST_F(TimerSlots, ACutsceneStopsTheGameClockSoOnlyItsRealClockPostsRun) {
  // Due at 10050 ms of game time. It keeps the clock it was posted on, so it waits for as long as
  // the cut-scene holds that clock.
  Slots.TimerPostCallback(logCallback_, 1, 0, 50.0f);  // before the cut-scene: game clock
  Slots.CutsceneStart();
  EXPECT_FALSE(game_.IsRunning());
  EXPECT_EQ(IsScreenLocked(), 1);
  EXPECT_EQ(g_ScriptState.cutsceneState, SCRIPT_CUTSCENE_RUNNING);
  EXPECT_TRUE(CutsceneRunning()) << "the units see the cut-scene";
  EXPECT_EQ(g_ScriptState.movieIdle, 0);
  ScriptTimer* during = Slots.TimerPostCallback(logCallback_, 2, 0, 50.0f);
  ASSERT_NE(during, nullptr);
  // 30 is the usual 6 plus 8 for removable and 16 for the real clock.
  EXPECT_EQ(Entry(during)->flags, 30u) << "also removable and on the real clock";
  // Ten frames of 20 ms take the real clock 200 ms on, well past the 50 ms delay, while the game
  // clock stays at 10000. Only post 2 can run.
  for (int f = 0; f < 10; ++f) Frame(20);
  EXPECT_EQ(Log(), (std::vector<std::int32_t>{2}));
  Slots.CutsceneEnd();
  EXPECT_TRUE(game_.IsRunning());
  EXPECT_EQ(value_(4), 18) << "the end raises event 18";
  EXPECT_EQ(g_ScriptState.cutsceneState, SCRIPT_CUTSCENE_IDLE);
  EXPECT_FALSE(CutsceneRunning());
  EXPECT_EQ(g_ScriptState.movieIdle, 1);
  // The game clock goes from 10000 to 10060, past 10050, so the post made first runs last.
  Frame(60);
  EXPECT_EQ(Log(), (std::vector<std::int32_t>{2, 1}));
  // The flags are chosen when the post is made: with the cut-scene over, a new post is back to 6.
  EXPECT_EQ(Entry(Slots.TimerPostCallback(logCallback_, 3, 0, 0.0f))->flags, 6u);
}

// The message list's lines go with the cut-scene that showed them.
TEST_F(TimerSlots, TheCutscenesEndClearsTheMessageList) {
  CMessageList list(48);
  list.SetClock(&game_);
  // The list is local to the test, so the global must be cleared before the test returns.
  g_MessageList = &list;
  Slots.CutsceneStart();
  list.MessageAdd("Objective updated", 4000);
  list.MessageAdd("Reinforcements are on their way", 4000);
  EXPECT_EQ(list.GetMessageCount(), 3) << "two messages and the line that parts them";
  Slots.CutsceneEnd();
  g_MessageList = nullptr;
  EXPECT_EQ(list.GetMessageCount(), 0);
  EXPECT_FLOAT_EQ(list.GetY(), kMessageRestY);
}

// The intro's end asks for the briefing from its answer to event 18: the
// screen lock the cut-scene took is gone by then, so the switch is made.
TEST_F(TimerSlots, TheCutscenesEndReleasesItsScreenLockBeforeTheMissionHearsOfIt) {
  auto briefing = reinterpret_cast<void (*)(std::int32_t)>(GetProcAddress(MissionLibrary, "TestPluginBriefingAfterCutscene"));
  ASSERT_NE(briefing, nullptr);
  // With 1 the plug-in answers event 18 by asking for the briefing; 0 turns that off again.
  briefing(1);
  SetScreen(14);
  Slots.CutsceneStart();
  EXPECT_EQ(IsScreenLocked(), 1);
  Slots.SetScreen(13);
  EXPECT_EQ(ScreenId, 14) << "the lock holds the screen during the cut-scene";
  // The lock must go before event 18 is raised. In the other order the plug-in's request would be
  // held as the one for screen 13 was, and ScreenId would stay 14.
  Slots.CutsceneEnd();
  briefing(0);
  EXPECT_EQ(IsScreenLocked(), 0);
  EXPECT_EQ(ScreenId, 20) << "the briefing the mission asked for";
}

TEST_F(TimerSlots, GamePauseForResumesOnTheRealClockAndSlot344LeavesItsEntry) {
  // The pause stops the game clock, so the entry that ends it must wait on the real clock; on the
  // game clock it would never come due.
  Slots.GamePauseFor(500);
  EXPECT_TRUE(IsGamePaused());
  EXPECT_FALSE(game_.IsRunning());
  EXPECT_TRUE(real_.IsRunning());
  ScriptTimer* removable = Slots.TimerPostSimple(logCallback_, 10.0f);
  ASSERT_NE(removable, nullptr);
  // 6 plus 8: removable, but on the game clock, since no cut-scene runs.
  EXPECT_EQ(Entry(removable)->flags, 14u);
  ASSERT_EQ(Armed(), 2);
  Slots.TimerClearCallbacks();
  EXPECT_EQ(Armed(), 1) << "the resume entry is not removable";
  // 499 ms leaves the pause of 500 standing; the next 2 ms make 501 and end it.
  Frame(499);
  EXPECT_FALSE(game_.IsRunning());
  Frame(2);
  EXPECT_TRUE(game_.IsRunning());
  EXPECT_FALSE(IsGamePaused());
  EXPECT_EQ(Armed(), 0);
  EXPECT_TRUE(Log().empty());
  // A negative time pauses nothing; 0 pauses with no resume.
  Slots.GamePauseFor(-5);
  EXPECT_FALSE(IsGamePaused());
  Slots.GamePauseFor(0);
  EXPECT_TRUE(IsGamePaused());
  // With no resume entry the game stays paused until something else ends it, here TearDown.
  EXPECT_EQ(Armed(), 0);
}

// A cut-scene stage posts 194 callbacks at once into the 200-slot list:
// every one runs, in the order posted, and none replaces another.
TEST_F(TimerSlots, AChainOf194PostsMadeAtOnceRunsWholeAndInOrder) {
  // One post is run first, so the chain does not begin with an unused list. Clearing the log then
  // drops the -1, and call i of the chain stands at index i.
  Slots.TimerPostCallback(logCallback_, -1, 0, 0.0f);
  Frame(1);
  log_();
  EXPECT_EQ(chain_(0, 194, 0.0f), 194);
  EXPECT_EQ(g_TimedCallbackOverflows, 0u);
  EXPECT_EQ(g_TimedCallbackOverwrites, 0u);
  Frame(1);
  const std::vector<std::int32_t> log = Log();
  ASSERT_EQ(log.size(), 194u);
  for (int i = 0; i < 194; ++i) ASSERT_EQ(log[static_cast<std::size_t>(i)], i);
  // The list full: plug-in posts replace the oldest entry and are counted.
  EXPECT_EQ(chain_(1000, 200, 1000.0f), 200);
  EXPECT_EQ(g_TimedCallbackOverwrites, 0u);
  EXPECT_EQ(chain_(2000, 3, 1000.0f), 3);
  EXPECT_EQ(g_TimedCallbackOverwrites, 3u);
}

TEST_F(TimerSlots, TheSkipAnswersOnceClearsTheRemovablePostsAndKeepsTheOthers) {
  EXPECT_EQ(Slots.CutsceneCheckSkip(), 0) << "no cut-scene runs";
  Slots.TimerPostCallback(logCallback_, 1, 0, 100.0f);  // before: not removable
  Slots.CutsceneStart();
  Slots.TimerPostCallback(logCallback_, 2, 0, 100.0f);
  Slots.TimerPostCallback(logCallback_, 3, 0, 100.0f);
  EXPECT_EQ(Slots.CutsceneCheckSkip(), 0) << "nobody asked to skip";
  // Switch 'U' is the request to skip. The first check after it answers 1 and uses the request up,
  // so the second answers 0.
  SetCommandSwitch('U');
  EXPECT_EQ(Slots.CutsceneCheckSkip(), 1);
  EXPECT_EQ(Slots.CutsceneCheckSkip(), 0) << "once";
  // Of the three posts, the two made during the cut-scene are gone. The one left waits on the game
  // clock, so it can run only after CutsceneEnd starts that clock again.
  EXPECT_EQ(Armed(), 1);
  Slots.CutsceneEnd();
  Frame(200);
  EXPECT_EQ(Log(), (std::vector<std::int32_t>{1}));
}

TEST_F(TimerSlots, Event22TimersRaiseTheirParameterAndCanBeCancelledByIt) {
  ASSERT_NE(Slots.TimerRaiseEvent22Later(41, 10.0f), nullptr);
  ASSERT_NE(Slots.TimerRaiseEvent22Later(42, 10.0f), nullptr);
  ASSERT_NE(Slots.TimerPostCallback(logCallback_, 42, 0, 10.0f), nullptr);
  Slots.TimerCancelByParameter(41);
  // Cancelling goes by the parameter alone, whatever the callback, and takes one entry at a time.
  // The logging post with the same 42 therefore stays and runs below, and 99 matches nothing.
  Slots.TimerCancelByParameter(42);  // the first with 42: the event timer
  Slots.TimerCancelByParameter(99);
  // An unchanged event count shows that neither event timer ran, while the log shows that the
  // frame was long enough for the other post.
  const int events = value_(2);
  Frame(20);
  EXPECT_EQ(value_(2), events);
  EXPECT_EQ(Log(), (std::vector<std::int32_t>{42}));
  // A negative parameter shows that the value reaches the event with its sign.
  ASSERT_NE(Slots.TimerRaiseEvent22Later(-7, 0.0f), nullptr);
  Frame(1);
  EXPECT_EQ(value_(4), 22);
  EXPECT_EQ(value_(10), -7);
}

// Delays that are not numbers refuse the post; negative ones are 0; camera
// numbers outside the table or unused refuse it too.
TEST_F(TimerSlots, BadDelaysAndCamerasAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Slots.TimerPostCallback(logCallback_, 1, 0, nan), nullptr);
  EXPECT_EQ(Slots.TimerPostSimple(logCallback_, nan), nullptr);
  EXPECT_EQ(Slots.TimerRaiseEvent22Later(1, nan), nullptr);
  EXPECT_EQ(Slots.TimerPostCallback(nullptr, 1, 0, 5.0f), nullptr);
  EXPECT_EQ(Armed(), 0);
  ScriptTimer* negative = Slots.TimerPostCallback(logCallback_, 1, 0, -300.0f);
  ASSERT_NE(negative, nullptr);
  // The delay of -300 counts as 0, so the start is the present time and not 300 ms before it.
  EXPECT_EQ(Entry(negative)->start, game_.GetGameTime());
  ScriptTimer* huge = Slots.TimerPostCallback(logCallback_, 2, 0, std::numeric_limits<float>::infinity());
  ASSERT_NE(huge, nullptr);
  // Infinity is held to the largest signed 32-bit value. Added to the clock's 10000 it gives
  // 2147493647, which still fits the unsigned start without wrapping.
  EXPECT_EQ(Entry(huge)->start, game_.GetGameTime() + 2147483647u);
  for (int32_t camera : {-1, 0, 127, 128, 100000}) EXPECT_EQ(Slots.MovieCameraStartDelayed(camera, 0.0f), nullptr);
  Slots.MovieCameraStop(-1);
  Slots.MovieCameraStop(128);
  EXPECT_EQ(Slots.MovieCameraIsIdle(), 1);
}

// The overlay hook is a plain function without a context, so its record has to be a global, which
// the test empties before use.
std::vector<int> g_overlayOff;
void NoteOverlay(int viewport, bool on) {
  if (!on) g_overlayOff.push_back(viewport);
}

TEST_F(TimerSlots, ReturningToThePlayerShowsThePlayersCameraInPlaceOfTheShot) {
  CMovieCamera cameras(nullptr);
  cameras.SetClock(&game_);
  cameras.SetOverlayHook(&NoteOverlay);
  g_overlayOff.clear();
  const int player = cameras.CreateCamera("PLAYERVIEW");
  const int shot = cameras.CreateCamera("shot");
  ASSERT_GE(player, 0);
  ASSERT_GT(shot, player);
  // The manager and the player camera are local to the test, so the globals must be put back
  // before it returns. The ASSERT checks stand above the swap because a failing one returns at
  // once and would leave the globals pointing at dead objects; below it only EXPECT is used.
  CMovieCamera* const previousManager = g_MovieCamera;
  g_MovieCamera = &cameras;
  CPlayerCamera playerCamera(&cameras, 0, player);
  g_PlayerCameras[0] = &playerCamera;
  cameras.StartCamera(0, player);

  Slots.MovieCameraStart(0, shot);
  EXPECT_EQ(cameras.GetViewportCamera(0), shot);
  Slots.CameraReturnToPlayer(0);
  EXPECT_EQ(cameras.GetViewportCamera(0), player) << "the shot kept the view after the cut-scene";
  EXPECT_EQ(g_overlayOff, std::vector<int>{0});
  // Already on the player's camera: nothing restarts, no overlay is touched.
  Slots.CameraReturnToPlayer(0);
  EXPECT_EQ(cameras.GetViewportCamera(0), player);
  EXPECT_EQ(g_overlayOff.size(), 1u);

  // A player camera whose camera is gone leaves the view as it is.
  playerCamera.SetCameraIndex(100);
  Slots.MovieCameraStart(0, shot);
  Slots.CameraReturnToPlayer(0);
  EXPECT_EQ(cameras.GetViewportCamera(0), shot);

  g_PlayerCameras[0] = nullptr;
  g_MovieCamera = previousManager;
  Slots.CameraReturnToPlayer(0);  // no manager: nothing to do
}

// The players' own views run as movie cameras all through play; only a
// camera a script shows in their place makes the cameras busy.
TEST_F(TimerSlots, ThePlayersOwnViewsLeaveTheMovieCamerasIdle) {
  CMovieCamera cameras(nullptr);
  cameras.SetClock(&game_);
  const int view = cameras.CreateCamera("PLAYERVIEW");
  const int steered = cameras.CreateCamera("steered");
  const int shot = cameras.CreateCamera("shot");
  ASSERT_TRUE(view >= 0 && steered > view && shot > steered);
  // A view belongs to a player in two ways, and both are set up here: view 0 has its camera named
  // through SetViewCamera, view 1 is steered by a CPlayerCamera in g_PlayerCameras.
  cameras.SetViewCamera(0, view);
  CMovieCamera* const previousManager = g_MovieCamera;
  g_MovieCamera = &cameras;
  CPlayerCamera playerCamera(&cameras, 1, steered);
  g_PlayerCameras[1] = &playerCamera;

  EXPECT_EQ(Slots.MovieCameraIsIdle(), 1) << "nothing shown";
  cameras.StartCamera(0, view);
  EXPECT_EQ(Slots.MovieCameraIsIdle(), 1) << "the level's player view";
  cameras.StartCamera(1, steered);
  EXPECT_EQ(Slots.MovieCameraIsIdle(), 1) << "a camera a player camera steers";
  Slots.MovieCameraStart(0, shot);
  EXPECT_EQ(Slots.MovieCameraIsIdle(), 0) << "a shot in the first view";
  // The first view goes back to its player, so the next answer of 0 can come only from the shot in
  // the second.
  cameras.StartCamera(0, view);
  cameras.StartCamera(1, shot);
  EXPECT_EQ(Slots.MovieCameraIsIdle(), 0) << "a shot in the second view";
  cameras.StartCamera(1, steered);
  EXPECT_EQ(Slots.MovieCameraIsIdle(), 1) << "both views back on the players";

  g_PlayerCameras[1] = nullptr;
  g_MovieCamera = previousManager;
}

TEST_F(TimerSlots, ASubtitleLastsItsTimeOrTenSecondsForZero) {
  mission_test::ScratchFolder folder("subtitles");
  mission_test::TestStrings strings({{0x10, "Move out."}, {0x11, "Hold."}});
  EXPECT_STREQ(Slots.SubtitleShow(0x10, 0), "Move out.");
  EXPECT_EQ(g_ScriptState.subtitleEndTime, game_.GetGameTime() + 10000u);
  // The clock now stands at 20000, the end time itself, and the line still shows; one millisecond
  // later it is gone.
  Frame(10000);
  EXPECT_STREQ(CurrentSubtitle(), "Move out.");
  Frame(1);
  EXPECT_EQ(CurrentSubtitle(), nullptr);
  EXPECT_STREQ(Slots.SubtitleShow(0x11, 250), "Hold.");
  EXPECT_EQ(g_ScriptState.subtitleEndTime, game_.GetGameTime() + 250u);
  // An id without a text and a negative time both answer null and leave the line already showing
  // in place.
  EXPECT_EQ(Slots.SubtitleShow(0x99, 100), nullptr);
  EXPECT_EQ(Slots.SubtitleShow(0x10, -1), nullptr);
  EXPECT_STREQ(CurrentSubtitle(), "Hold.");
}

}  // namespace
