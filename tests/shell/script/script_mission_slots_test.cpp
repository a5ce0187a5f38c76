// Slots 279-316 through the program's script function table: the mission
// record's flow words, the objectives' status bits and markers, the debug
// line, and bad input (unknown numbers, kinds and indices, null and
// non-finite vectors, over-long names) changing nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/system/not_built_yet.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_fixture.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_interface_sound.h"
#include "sound/sound_manager.h"
#include "world/objects/chlo.h"

// Declared outside the unnamed namespace on purpose: inside it this would name a different
// function, local to this file, and the program would not link.
void FormatScriptDebugLine(char* out, std::size_t size, const char* format, ...);

namespace {

const ScriptFunctionTable& T = g_ScriptFunctionTable;

// A fresh mission record and a sound manager that logs its play requests.
class MissionSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    // The slots find their record through this global. The test framework builds a new fixture for
    // each test, so the record and sound manager start fresh.
    g_Mission = &mission_;
    sound_.SetPlayLog(true);
    g_SoundManager = &sound_;
    // The last track is kept outside the fixture, so a track from an earlier test would still be
    // there. Cleared, it reads -1.
    ClearInterfaceMusicTrack();
  }
  void TearDown() override {
    // Both globals point into the fixture, which is destroyed after this. The test without a
    // record also relies on g_Mission being null again.
    g_Mission = nullptr;
    g_SoundManager = nullptr;
    g_MissionEndFlag = 0;
  }
  // Counts only single plays of the given event; each comparison adds 1 or 0 to the sum.
  int SoundsPlayed(int event) const {
    int n = 0;
    for (const SoundPlayRecord& r : sound_.PlayLog()) n += r.kind == SPK_SINGLE && r.event == event;
    return n;
  }
  CMission mission_;
  CSoundManager sound_;
};

// The steps a case can be built from; the switch in the test turns each into one slot call.
enum ObjectiveCall { ADD, SHOW, HIDE, COMPLETE, RESET, FAIL, CLEAR_FAILED };

// One call sequence, the status byte it must end with, and how many times the failure sound must
// have been asked for on the way.
struct ObjectiveCase {
  std::vector<ObjectiveCall> calls;
  std::uint8_t bits;
  int failSounds;
};

// Decision 3: the record's own bits (1 created, 2 completed, 4 failed, 8 shown).
TEST_F(MissionSlots, ObjectiveCallSequencesGiveTheirStatusBits) {
  // The sequences show how the bits affect each other. Completing also sets shown, even if it was
  // never shown: 1 + 2 + 8 = 11. Failing takes shown away: 1 + 4 = 5. Completing after a failure
  // keeps the failed bit: 1 + 2 + 4 + 8 = 15. Reset leaves only created. Clearing a failure does
  // not take back its sound, and failing twice plays it twice.
  const ObjectiveCase cases[] = {
      {{ADD}, OBJECTIVE_CREATED, 0},
      {{ADD, SHOW}, OBJECTIVE_CREATED | OBJECTIVE_SHOWN, 0},
      {{ADD, SHOW, COMPLETE}, OBJECTIVE_CREATED | OBJECTIVE_COMPLETED | OBJECTIVE_SHOWN, 0},
      {{ADD, COMPLETE}, OBJECTIVE_CREATED | OBJECTIVE_COMPLETED | OBJECTIVE_SHOWN, 0},
      {{ADD, SHOW, FAIL}, OBJECTIVE_CREATED | OBJECTIVE_FAILED, 1},
      {{ADD, SHOW, FAIL, COMPLETE}, OBJECTIVE_CREATED | OBJECTIVE_COMPLETED | OBJECTIVE_FAILED | OBJECTIVE_SHOWN, 1},
      {{ADD, COMPLETE, RESET}, OBJECTIVE_CREATED, 0},
      {{ADD, FAIL, CLEAR_FAILED}, OBJECTIVE_CREATED, 1},
      {{ADD, SHOW, HIDE}, OBJECTIVE_CREATED, 0},
      {{ADD, FAIL, FAIL}, OBJECTIVE_CREATED | OBJECTIVE_FAILED, 2},
  };
  for (const ObjectiveCase& c : cases) {
    // Emptying the record makes the next ADD number 0 again, as asserted below. The sound counts
    // are per case too, so the log has to start over: the seventh case expects none right after
    // one that expects one.
    mission_.Reset();
    sound_.SetPlayLog(true);
    // Each sequence begins with ADD, which replaces the -1 before another call uses it.
    int32_t n = -1;
    for (ObjectiveCall call : c.calls) switch (call) {
        case ADD: n = T.ObjectiveAdd(0x1234); break;
        case SHOW: T.ObjectiveSetShown(n, 1); break;
        case HIDE: T.ObjectiveSetShown(n, 0); break;
        case COMPLETE: T.ObjectiveComplete(n); break;
        case RESET: T.ObjectiveReset(n); break;
        case FAIL: T.ObjectiveFail(n); break;
        case CLEAR_FAILED: T.ObjectiveClearFailed(n); break;
      }
    // Works because `c` is a reference into `cases`; with a copy the subtraction would be
    // meaningless.
    const std::size_t index = static_cast<std::size_t>(&c - cases);
    ASSERT_EQ(n, 0) << "case " << index;
    // An ASSERT and not an EXPECT, since the next line follows the pointer.
    ASSERT_NE(mission_.FindObjective(n), nullptr);
    EXPECT_EQ(mission_.FindObjective(n)->Status(), c.bits) << "case " << index;
    EXPECT_EQ(SoundsPlayed(3284), c.failSounds) << "case " << index;
    // Starting from -1 shows that both outputs are written, with exactly 0 or 1.
    int32_t completed = -1, failed = -1;
    T.ObjectiveGetState(n, &completed, &failed);
    EXPECT_EQ(completed, (c.bits & OBJECTIVE_COMPLETED) ? 1 : 0) << "case " << index;
    EXPECT_EQ(failed, (c.bits & OBJECTIVE_FAILED) ? 1 : 0) << "case " << index;
  }
}

TEST_F(MissionSlots, ASeventhObjectiveIsAddedAndTargetsGoToTheirObjective) {
  // Numbers are handed out from 0 in order, and the argument becomes the objective's target 0, so
  // objective 6 holds 100 + 6 = 106.
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(T.ObjectiveAdd(100 + i), i);
  EXPECT_EQ(mission_.ObjectiveCount(), 7);
  EXPECT_EQ(mission_.FindObjective(6)->GetTarget(0), 106);
  // Added targets go behind the first one: objective 2 holds 102, 77, 78. Its neighbour 3 is
  // untouched, and an unused target reads -1.
  T.ObjectiveAddTarget(2, 77);
  T.ObjectiveAddTarget(2, 78);
  EXPECT_EQ(mission_.FindObjective(2)->GetTarget(0), 102);
  EXPECT_EQ(mission_.FindObjective(2)->GetTarget(1), 77);
  EXPECT_EQ(mission_.FindObjective(2)->GetTarget(2), 78);
  EXPECT_EQ(mission_.FindObjective(3)->GetTarget(1), -1);
}

TEST_F(MissionSlots, MarkersAreAddedAndRemovedByPositionAndOnlyUnitsBecomeMarkerObjects) {
  mission_test::ObjectWorld world;
  world.Add(HLO_GRUNT, 0, 5);
  world.Add(HLO_FEATURE, 0, 6);
  const int32_t n = T.ObjectiveAdd(1);
  const ScriptVec3 a{100.0f, 0.0f, 50.0f}, b{-20.0f, 5.0f, 7.0f};
  // The two positions take markers 0 and 1. The refused feature uses up no marker, so the soldier
  // lands in marker 2, and the unknown id leaves marker 3 at -1.
  T.ObjectiveAddMarkerPosition(n, &a);
  T.ObjectiveAddMarkerPosition(n, &b);
  T.ObjectiveAddMarkerObject(n, 6);   // a feature: refused
  T.ObjectiveAddMarkerObject(n, 5);   // a soldier
  T.ObjectiveAddMarkerObject(n, 42);  // no such object
  const MissionObjective* o = mission_.FindObjective(n);
  EXPECT_EQ(o->MarkerObjectId(2), 5);
  EXPECT_EQ(o->MarkerObjectId(3), -1);
  // Removing by position empties the marker that holds it. The others keep their places, so `b` is
  // still marker 1 and can be removed by that index.
  T.ObjectiveRemoveMarkerAt(n, &a);
  EXPECT_TRUE(o->MarkerPositionEmpty(0));
  EXPECT_FALSE(o->MarkerPositionEmpty(1));
  T.ObjectiveRemoveMarker(n, 1);
  EXPECT_TRUE(o->MarkerPositionEmpty(1));
}

TEST_F(MissionSlots, FlowWordsTextsAndAwardValuesReachTheRecord) {
  EXPECT_EQ(T.MissionSetId(7), 7);
  T.MissionSetInfo(0xAAAA, 0xBBBB);
  T.MissionAddScore(40);
  T.MissionAddScore(2);
  T.MissionSetEndValues(1, 300);
  // The value comes first and the index second: thresholds become 10, 20, 30 and so on. The two
  // calls after the loop use indices outside the table, and their 999 must not turn up in it.
  for (int32_t i = 0; i < kMissionAwardThresholds; ++i) T.MissionSetEntry(10 * (i + 1), i);
  T.MissionSetEntry(999, 7);
  T.MissionSetEntry(999, -1);
  EXPECT_EQ(T.MissionSetEndValue(12), 12);
  // The text id comes first, then its kind. Kinds 0 to 3 are accepted; a text that was not set
  // reads -1, which the loop below checks from kind 4 upwards.
  T.MissionSetSlot(0x51, 0);
  T.MissionSetSlot(0x52, 3);
  T.MissionSetSlot(0x53, 4);  // no such kind
  T.MissionSetNextLevel("Mission2.dll");
  T.GameSetEndFlag();
  EXPECT_EQ(mission_.MissionId, 7);
  EXPECT_EQ(mission_.NameTextA, 0xAAAAu);
  EXPECT_EQ(mission_.NameTextB, 0xBBBBu);
  EXPECT_EQ(mission_.Score, 42u);
  EXPECT_EQ(mission_.PromoteBest, 1u);
  EXPECT_EQ(mission_.PromotionThreshold, 300u);
  for (int i = 0; i < kMissionAwardThresholds; ++i)
    EXPECT_EQ(mission_.GetAwardThreshold(i), static_cast<std::uint32_t>(10 * (i + 1))) << i;
  EXPECT_EQ(mission_.RankStep, 12u);
  EXPECT_EQ(mission_.GetTextId(0), 0x51);
  EXPECT_EQ(mission_.GetTextId(3), 0x52);
  for (int i = 4; i < kMissionTexts; ++i) EXPECT_EQ(mission_.GetTextId(i), -1) << i;
  EXPECT_STREQ(mission_.GetNextLevel(), "Mission2.dll");
  EXPECT_EQ(g_MissionEndFlag, 1u);
}

TEST_F(MissionSlots, ResultsOutsideZeroToTwoChangeNothingAndTheEndsPlayTheirTracks) {
  for (int32_t bad : {-1, 3, 1000}) {
    T.MissionSetResult(bad);
    EXPECT_EQ(T.MissionGetResult(), MISSION_RUNNING) << bad;
  }
  // Still the cleared value from SetUp: a refused result must not start music either.
  EXPECT_EQ(LastInterfaceMusicTrack(), -1);
  T.MissionSetResult(MISSION_FAILED);
  EXPECT_EQ(T.MissionGetResult(), MISSION_FAILED);
  EXPECT_EQ(LastInterfaceMusicTrack(), 25);
  // A result that is already set can be replaced, and the new end's track takes over from the old
  // one.
  T.MissionSetResult(MISSION_SUCCEEDED);
  EXPECT_EQ(T.MissionGetResult(), MISSION_SUCCEEDED);
  EXPECT_EQ(LastInterfaceMusicTrack(), 24);
}

// Unknown objective numbers, null and non-finite vectors, over-long names:
// nothing changes.
TEST_F(MissionSlots, BadArgumentsChangeNothing) {
  const int32_t n = T.ObjectiveAdd(1);
  // Shown is set so that a stray hide, reset or failure that hit this objective would alter its
  // status bits.
  T.ObjectiveSetShown(n, 1);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Only objective 0 exists, so 1 is the first unused number. 256 would turn into 0 if the number
  // were cut to a byte, and the real objective would be changed.
  for (int32_t bad : {-1, 1, 6, 255, 256, 0x7FFFFFFF}) {
    T.ObjectiveComplete(bad);
    T.ObjectiveFail(bad);
    T.ObjectiveReset(bad);
    T.ObjectiveClearFailed(bad);
    T.ObjectiveSetShown(bad, 0);
    T.ObjectiveAddTarget(bad, 5);
    T.ObjectiveAddMarkerObject(bad, 5);
    const ScriptVec3 p{1.0f, 2.0f, 3.0f};
    T.ObjectiveAddMarkerPosition(bad, &p);
    T.ObjectiveRemoveMarker(bad, 0);
    T.ObjectiveRemoveMarkerAt(bad, &p);
    // Two different marker values, neither of them a possible answer, show that an unknown
    // objective leaves both outputs alone.
    int32_t completed = 77, failed = 78;
    T.ObjectiveGetState(bad, &completed, &failed);
    EXPECT_EQ(completed, 77);
    EXPECT_EQ(failed, 78);
  }
  T.ObjectiveGetState(n, nullptr, nullptr);
  T.ObjectiveAddMarkerPosition(n, nullptr);
  T.ObjectiveRemoveMarkerAt(n, nullptr);
  // One bad component per vector, each on another axis, so a check that misses an axis would let a
  // marker through.
  for (const ScriptVec3& v : {ScriptVec3{nan, 0, 0}, ScriptVec3{0, inf, 0}, ScriptVec3{0, 0, -inf}})
    T.ObjectiveAddMarkerPosition(n, &v);
  for (int marker : {-1, 12, 1000}) T.ObjectiveRemoveMarker(n, marker);
  const MissionObjective* o = mission_.FindObjective(n);
  EXPECT_EQ(o->Status(), OBJECTIVE_CREATED | OBJECTIVE_SHOWN);
  for (int i = 0; i < kObjectiveMarkers; ++i) EXPECT_TRUE(o->MarkerPositionEmpty(i)) << i;
  EXPECT_EQ(SoundsPlayed(3284), 0);

  // A valid name goes in first, so that a refused one that cleared or partly overwrote the field
  // would be noticed.
  T.MissionSetNextLevel("Mission2.dll");
  T.MissionSetNextLevel(std::string(kMissionNameField, 'x').c_str());  // no room for its NUL
  T.MissionSetNextLevel(nullptr);
  EXPECT_STREQ(mission_.GetNextLevel(), "Mission2.dll");
}

// Without a record every slot of the group answers its failure value.
TEST(MissionSlotsWithoutRecord, AnswerTheirFailureValues) {
  // This test uses no fixture and so depends on the others having put the pointer back to null.
  ASSERT_EQ(g_Mission, nullptr);
  EXPECT_EQ(T.MissionGetResult(), 0);
  EXPECT_EQ(T.MissionSetId(5), 0);
  EXPECT_EQ(T.MissionSetEndValue(5), 0);
  // -1 and not 0, because 0 is the number of a real first objective.
  EXPECT_EQ(T.ObjectiveAdd(1), -1);
  T.ObjectiveComplete(0);
  T.MissionSetResult(2);
  T.MissionSetNextLevel("x.dll");
  int32_t completed = 3;
  T.ObjectiveGetState(0, &completed, nullptr);
  EXPECT_EQ(completed, 3);
}

// The debug line: numbers are formatted, text and pointer conversions and a
// lone "%" are written as they stand (a C argument list does not tell how
// many arguments it holds), and the line is cut to its buffer.
TEST(ScriptDebugLine, FormatsNumbersAndNeverFollowsAPointer) {
  char line[1024];
  // "%5.1f" pads 99.5 to five characters, so two spaces follow "at"; 255 in hex is ff, and "%%"
  // becomes one percent sign.
  FormatScriptDebugLine(line, sizeof line, "unit %d at %5.1f hp %x%%", 12, 99.5, 255);
  EXPECT_STREQ(line, "unit 12 at  99.5 hp ff%");
  // No arguments are passed at all, so reading even one for these conversions would be undefined.
  FormatScriptDebugLine(line, sizeof line, "%s and %p and %n end %");
  EXPECT_STREQ(line, "%s and %p and %n end %");
  // The length prefixes must be honoured: a long and a long long have to be taken at their own
  // sizes, or the character after them would be read wrongly.
  FormatScriptDebugLine(line, sizeof line, "%ld %lld %c", 5L, 6LL, 'z');
  EXPECT_STREQ(line, "5 6 z");
  char small[8];
  // The full text would be "123456789"; eight bytes hold seven characters and the closing NUL.
  FormatScriptDebugLine(small, sizeof small, "%d%d%d", 1234, 5678, 9);
  EXPECT_STREQ(small, "1234567");
  const std::string longFormat(3000, 'a');
  FormatScriptDebugLine(line, sizeof line, longFormat.c_str());
  // 3000 characters are cut to 1023, which leaves the last of the 1024 bytes for the NUL.
  EXPECT_EQ(std::strlen(line), sizeof line - 1);
  // These two go through the script's own slot and have no output to compare; the test only needs
  // them to return.
  T.DebugPrintf(nullptr);
  T.DebugPrintf("%s%s%s%s%s%s%s%s%s%s%s%s%n%n");
}

}  // namespace
