// The event handler: its dispatch by status and code, the waypoint, door,
// item and spawn cases, the answers it writes, and the escape sequence.
#include "mission1/mission1_fixture.h"

namespace mission1_test {
namespace {

// Sends each code at three stages: straight after set-up, after the briefing is done, and in play.
// Codes 60 and 83 show the difference: accepted with 1 before play, answered 0 once play has
// begun.
TEST_F(Mission1Test, DispatchAnswersByStatusAndCode) {
  struct Case {
    std::uint32_t code;
    std::int32_t intro, opening, play;
  };
  const Case cases[] = {{0, 1, 1, 1}, {18, 1, 1, 1}, {59, 1, 1, 1}, {60, 1, 1, 0}, {83, 1, 1, 0}};
  for (const Case& c : cases) {
    ASSERT_NE(SetUpMission(), nullptr);
    EXPECT_EQ(world.Raise(c.code, {164}), c.intro) << c.code;
    // Set up again because the event just raised may itself have moved the mission on, which would
    // spoil the next stage's check.
    ASSERT_NE(SetUpMission(), nullptr);
    world.Raise(MEV_BRIEFING_DONE);
    EXPECT_EQ(world.Raise(c.code, {164}), c.opening) << c.code;
    StartPlay();
    EXPECT_EQ(world.Raise(c.code, {164}), c.play) << c.code;
  }
}

// Before play every code but 18 and 59 is answered 1 and nothing happens:
// no call, no answer written.
TEST_F(Mission1Test, BeforePlayEventsChangeNothing) {
  ASSERT_NE(SetUpMission(), nullptr);
  const StateBlock before = Saved();
  // Cleared after the first save, and the log is checked before the second, so calls made while
  // saving cannot be taken for the events' doing.
  table.ClearCalls();
  for (std::uint32_t code = 0; code < 90; ++code) {
    // These two codes move the mission forward, so the unchanged state expected below would not
    // hold for them.
    if (code == MEV_CUTSCENE_ENDED || code == MEV_BRIEFING_DONE) continue;
    EXPECT_EQ(world.Raise(code, {47, 71, 5}), 1) << code;
    EXPECT_EQ(world.lastBlock[0], 47);
    EXPECT_EQ(world.lastBlock[1], 71);
    EXPECT_EQ(world.lastBlock[2], 5);
  }
  EXPECT_TRUE(table.Calls().empty()) << table.Calls().front().ToString();
  EXPECT_EQ(Saved(), before);
}

// Separates two kinds of quiet code: those without a case answer 0, while the accepted ones answer
// 1 yet also make no call. An answer of 1 therefore does not mean that anything happened.
TEST_F(Mission1Test, CodesWithoutACaseAnswerZeroInPlay) {
  StartPlay();
  const std::uint32_t unhandled[] = {7, 12, 26, 33, 34, 35, 36, 37, 45, 46, 47, 48, 49, 50, 51, 53, 54, 55, 56, 57, 58};
  const std::uint32_t accepted[] = {2, 11, 14, 19, 20, 22, 23, 25, 28, 29, 30, 31, 38};
  table.ClearCalls();
  for (std::uint32_t code : unhandled) EXPECT_EQ(world.Raise(code, {1, 2, 3}), 0) << code;
  for (std::uint32_t code : accepted) EXPECT_EQ(world.Raise(code, {1, 2, 3}), 1) << code;
  EXPECT_TRUE(table.Calls().empty());
}

// Calls the handler directly with a local block so the answer word can be preset to a value no row
// expects. An expected 0 then proves that the handler wrote it. Where the answer is word 0, the
// preset also replaces the input: the first row's 5 never reaches the handler.
TEST_F(Mission1Test, AnswersWrittenIntoTheBlock) {
  struct Case {
    std::uint32_t code;
    std::vector<std::int32_t> words;
    int word;
    std::int32_t answer;
  };
  const Case cases[] = {
      {MEV_DESIGNATOR_FIRED, {5, 9}, 0, 0},
      {MEV_CHARGE_USE_QUERY, {7}, 1, 1},     // soldier 7 is in region 9
      {MEV_CHARGE_USE_QUERY, {0}, 1, 0},     // soldier 0 is not
      {MEV_DROP_QUERY, {0, 70}, 2, 1},
      {MEV_PICK_UP_QUERY, {0, 33}, 2, 0},    // the prisoner's items are not unit 0's to take
      {MEV_PICK_UP_QUERY, {0, 52}, 2, 0},
      {MEV_PICK_UP_QUERY, {0, 245}, 2, 0},
      {MEV_PICK_UP_QUERY, {0, 71}, 2, 1},
      {MEV_PICK_UP_QUERY, {31, 33}, 2, 1},
      {MEV_VEHICLE_MENU_QUERY, {0, 113}, 2, 1},
      {MEV_CONTROL_SWITCH_QUERY, {}, 0, 1},
      {MEV_ITEM_COUNT_QUERY, {0, 5}, 1, 0},
  };
  StartPlay();
  // Region membership is the whole difference between the two charge rows: unit 7 is listed and
  // gets 1, unit 0 is not and gets 0.
  world.objectRegion = {{7, 9}};
  for (const Case& c : cases) {
    std::int32_t block[MISSION_EVENT_BLOCK_WORDS] = {};
    for (std::size_t i = 0; i < c.words.size(); ++i) block[i] = c.words[i];
    block[c.word] = 0x5A5A;  // the game's preset, overwritten
    EXPECT_EQ(world.callbacks->HandleEvent(c.code, block), 1) << c.code;
    EXPECT_EQ(block[c.word], c.answer) << c.code;
  }
}

// Event 8: the eighteen waypoint rows.
TEST_F(Mission1Test, WaypointRowsAct) {
  struct Case {
    int unit, waypoint;
    std::string call;          // expected among the calls ("" none)
    int offset;                // a state word set (-1 none)
    std::uint32_t value;
  };
  const Case cases[] = {
      {14, 52, "SoundPlayAtWithValue((1, 2, 3), 1151, ptr)", 72, 0},
      {31, 39, "GruntSelectWeaponById(31, 33)", 56, 1},
      {76, 55, "", 20, 1},
      {82, 71, "GruntSetStanceWalk(82)", -1, 0},
      {141, 125, "ObjectSetStateBit4(111, 0)", -1, 0},
      {141, 129, "GruntExitVehicle(164)", -1, 0},
      {141, 149, "", 76, 0},
      {141, 150, "VehicleSetSpeed(141, 0.25)", -1, 0},
      {141, 152, "VehicleSetSpeed(141, 1)", -1, 0},
      {141, 155, "DoorSetOpen(65, 1)", 4, 1},
      {141, 158, "", 84, 1},
      {141, 161, "DoorSetOpen(65, 0)", -1, 0},
      {238, 351, "SoundPlayAtObject(238, 3166, ptr, 10000)", -1, 0},
      {239, 357, "SoundPlayAtObject(239, 3166, ptr, 10000)", -1, 0},
      {249, 214, "", 52, 1},
      {249, 218, "VehicleSetSpeed(249, 4)", -1, 0},
      {249, 228, "VehicleSetSpeed(249, 1)", -1, 0},
      {271, 261, "MovieCamerasSetParams(25, 0, 2000)", 124, 1},
      {302, 265, "UnitSetNerve(302, 0)", -1, 0},
      {14, 53, "", -1, 0},
  };
  // Set once for the whole loop, since set-up leaves waypoint positions alone. The first row's
  // sound is expected at this point, which shows that the position is looked up from waypoint 59
  // and not from the waypoint reached.
  world.waypointPositions[59] = {1, 2, 3};
  for (const Case& c : cases) {
    // A fresh start for every row, so state words set by one row cannot satisfy the next.
    StartPlay();
    table.ClearCalls();
    EXPECT_EQ(world.Raise(MEV_WAYPOINT_REACHED, {c.unit, c.waypoint}), 1);
    // Taken before Saved() is called, so the log holds just what the event caused.
    const std::vector<std::string> log = table.Log();
    if (!c.call.empty()) {
      EXPECT_NE(std::find(log.begin(), log.end(), c.call), log.end()) << c.unit << " at " << c.waypoint;
    }
    if (c.offset >= 0) {
      // Offsets 72 and 76 hold game times, so the row's value is ignored for them. No frame runs
      // in this test and the clock stays at 1000: 76 must read 1000 and 72 must read 3000.
      const std::uint32_t expected = c.offset == 76 || c.offset == 72 ? world.gameTime + (c.offset == 72 ? 2000 : 0)
                                                                       : c.value;
      EXPECT_EQ(Word(Saved(), c.offset), expected) << c.unit << " at " << c.waypoint;
    }
    // A row with neither call nor offset must leave the log empty. Unit 14 at waypoint 53 is that
    // row: the unit has a row for 52, but the pair has to match.
    if (c.call.empty() && c.offset < 0) {
      EXPECT_TRUE(log.empty()) << log.front();
    }
  }
}

TEST_F(Mission1Test, CellDoorOpeningThenOpenFreesThePrisonerOnce) {
  StartPlay();
  // One frame runs first so that its calls are cleared away and the exact log below belongs to the
  // door alone.
  world.Frames(1);
  table.ClearCalls();
  EXPECT_EQ(world.Raise(MEV_DOOR_CHANGED, {37, MISSION_DOOR_STARTED_OPENING}), 1);
  EXPECT_EQ(table.Log(), (std::vector<std::string>{"DoorSetOpen(36, 1)", "MovieCameraStart(0, 38)",
                                                   "GruntRemoveItem(0, 70)", "UnitRequestState103(31)"}));
  // Starting to open is not enough: the freed flag at offset 12 is still 0 and changes only with
  // the door-is-open event.
  EXPECT_EQ(Word(Saved(), 12), 0u);
  table.ClearCalls();
  EXPECT_EQ(world.Raise(MEV_DOOR_CHANGED, {37, MISSION_DOOR_IS_OPEN}), 1);
  const StateBlock s = Saved();
  EXPECT_EQ(Word(s, 12), 1u);
  EXPECT_EQ(Word(s, 68), 1u);
  // Just this bit is tested; the rest of the word is left open.
  EXPECT_EQ(Word(s, 92) & 0x10u, 0x10u);
  ASSERT_EQ(world.objectives.size(), 4u);
  // The value is 7: completing sets 2 and 8, then ObjectiveFail adds 4 and clears 8. The mission
  // uses ObjectiveFail here to take a finished objective off display, so a call to it does not
  // mean a loss.
  EXPECT_EQ(world.objectives[0].bits, 1 | 2 | 4) << "finished: active, done, out of the radar's view";
  EXPECT_EQ(world.score, 10);
  const std::vector<std::string> log = table.Log({"ObjectSetStatusBit9", "GameSetScriptFlag", "ScreenShowMessage",
                                                  "ObjectiveFail", "UnitGoToWaypoint", "SpawnPointEnable"});
  EXPECT_EQ(log, (std::vector<std::string>{"ObjectSetStatusBit9(31, 1)", "GameSetScriptFlag(1)",
                                           "ScreenShowMessage(" + Text(0x88DE5BE5u) + ", 5000)",
                                           "ObjectiveFail(0)", "UnitGoToWaypoint(31, 37)",
                                           "SpawnPointEnable(6, 0)", "SpawnPointEnable(7, 0)",
                                           "SpawnPointEnable(8, 0)"}));
  // The door closed and opened again: nobody is freed twice.
  world.Raise(MEV_DOOR_CHANGED, {37, MISSION_DOOR_IS_CLOSED});
  world.Raise(MEV_DOOR_CHANGED, {37, MISSION_DOOR_IS_OPEN});
  EXPECT_EQ(world.score, 10);
  // The log has not been cleared since before the first opening, so a count of 1 covers both
  // openings.
  EXPECT_EQ(table.Count("ObjectiveFail"), 1u);
  // Other doors and codes do nothing to the prisoner.
  StartPlay();
  world.Raise(MEV_DOOR_CHANGED, {36, MISSION_DOOR_IS_OPEN});
  world.Raise(MEV_DOOR_CHANGED, {37, MISSION_DOOR_STARTED_CLOSING});
  EXPECT_EQ(Word(Saved(), 12), 0u);
}

// The cell door takes the prisoner's protection off, but while he walks out
// on his own side (single player) every frame puts it back: he can be killed
// only once he has joined the squad's side, at the boat (waypoint 39), and
// only then does his death fail the mission.
TEST_F(Mission1Test, TheFreedPrisonerIsProtectedUntilHeJoinsTheSquadAtTheBoat) {
  // Mind the sense of the argument in these calls: 0 puts the protection on and 1 takes it off.
  const auto protection = [this] { return table.Log({"ObjectSetStatusBit30"}); };
  using Calls = std::vector<std::string>;
  StartPlay();
  world.sides[31] = 2;
  world.alive = {0, 31, 47};
  // The first frame's calls are thrown away and the second frame's are checked, which shows that
  // the protection is set again on a later frame and not just once at the start.
  world.Frames(1);
  table.ClearCalls();
  world.Frames(1);
  EXPECT_EQ(protection(), Calls{"ObjectSetStatusBit30(31, 0)"}) << "held on his own side: protected";
  table.ClearCalls();
  world.Raise(MEV_DOOR_CHANGED, {37, MISSION_DOOR_IS_OPEN});
  EXPECT_EQ(protection(), Calls{"ObjectSetStatusBit30(31, 1)"}) << "the open cell door takes it off";
  table.ClearCalls();
  world.Frames(1);
  EXPECT_EQ(protection(), Calls{"ObjectSetStatusBit30(31, 0)"}) << "still on his own side: protected again";
  table.ClearCalls();
  world.Raise(MEV_WAYPOINT_REACHED, {31, 39});
  EXPECT_EQ(world.sides[31], 0) << "at the boat he joins the squad's side";
  world.Frames(1);
  EXPECT_EQ(protection(), Calls{"ObjectSetStatusBit30(31, 1)"});
  // Now he can die, and his death fails the mission after 330 ms.
  world.alive.erase(31);
  // Death and being out of play are separate sets in the fake world, so both are changed to make
  // the unit gone for whichever question the mission asks.
  world.outOfPlay.insert(31);
  world.Frames(1);
  // Five frames of 16 ms have run from 1000, so the clock reads 1080 and the deadline at offset 36
  // must be 1410.
  EXPECT_EQ(Word(Saved(), 36), world.gameTime + 330);
}

TEST_F(Mission1Test, ItemsCompleteTheirObjectiveOnce) {
  // The lists cover both orders, repeated items and an unrelated item (33) in between. Every one
  // must close objective 1 exactly once, after both 71 and 72 have been taken.
  const std::vector<std::vector<int>> orders = {{71, 72}, {72, 71}, {71, 71, 72, 72}, {72, 33, 72, 71, 71}};
  for (const auto& order : orders) {
    StartPlay();
    world.score = 0;
    table.ClearCalls();
    for (int item : order) world.Raise(MEV_ITEM_TAKEN, {0, item, 1});
    EXPECT_EQ(table.Log({"ObjectiveFail"}), (std::vector<std::string>{"ObjectiveFail(1)"}));
    EXPECT_EQ(world.objectives[1].bits & 4, 4);
    EXPECT_EQ(Word(Saved(), 24), 1u);
    EXPECT_EQ(Word(Saved(), 28), 1u);
  }
  // Only one taken: the objective stays open.
  StartPlay();
  table.ClearCalls();
  world.Raise(MEV_ITEM_TAKEN, {0, 71, 1});
  EXPECT_EQ(table.Count("ObjectiveFail"), 0u);
}

TEST_F(Mission1Test, GateOpeningReleasesTheHeldTruckOnce) {
  StartPlay();
  // The gate is still shut, so the truck is held here and the byte at offset 4 records that it
  // waits.
  world.Raise(MEV_WAYPOINT_REACHED, {141, 155});
  EXPECT_EQ(Word(Saved(), 4), 1u);
  table.ClearCalls();
  world.Raise(MEV_DOOR_CHANGED, {65, MISSION_DOOR_IS_OPEN});
  // The second event finds nobody waiting. The exact log below covers both events, so a repeated
  // release would show up as extra calls.
  world.Raise(MEV_DOOR_CHANGED, {65, MISSION_DOOR_IS_OPEN});
  EXPECT_EQ(table.Log(), (std::vector<std::string>{"UnitGoToWaypoint(141, 161)", "UnitSetOrder(141, 0)",
                                                   "VehicleSetSpeed(141, 0.25)"}));
  EXPECT_EQ(Word(Saved(), 4), 0u);
  // Offset 88 follows the gate: 1 once it is open, back to 0 as soon as it starts closing.
  EXPECT_EQ(Word(Saved(), 88), 1u);
  world.Raise(MEV_DOOR_CHANGED, {65, MISSION_DOOR_STARTED_CLOSING});
  EXPECT_EQ(Word(Saved(), 88), 0u);
  // With the gate open the truck is not held: its next waypoint is set.
  world.Raise(MEV_DOOR_CHANGED, {65, MISSION_DOOR_IS_OPEN});
  table.ClearCalls();
  // Same waypoint, other branch: with offset 88 at 1 the truck is sent on by linking waypoint 155
  // to 161, and no release is needed later.
  world.Raise(MEV_WAYPOINT_REACHED, {141, 155});
  EXPECT_EQ(table.Log(), (std::vector<std::string>{"VehicleSetSpeed(141, 0.25)", "WaypointSetParamA(155, 161)"}));
}

TEST_F(Mission1Test, SpawnTypesRespawnTheirUnits) {
  // Indexed by spawn type: type 0 brings back unit 23, type 8 unit 82. The same index is used for
  // the spawn point that a unit re-enables when it is deactivated.
  const int units[] = {23, 24, 25, 86, 26, 165, 87, 109, 82};
  StartPlay();
  world.alive = {0, 31};
  for (int type = 0; type < 9; ++type) {
    table.ClearCalls();
    EXPECT_EQ(world.Raise(MEV_SPAWN_POINT_CHOSEN, {type}), 1);
    EXPECT_EQ(table.Log({"UnitRespawn"}), (std::vector<std::string>{"UnitRespawn(" + std::to_string(units[type]) + ")"}));
    if (type <= 5) {
      // The last order is the one that counts, since a respawn may set others before it. Types 6
      // to 8 are not held to order 6.
      EXPECT_EQ(table.Log({"UnitSetOrder"}).back(), "UnitSetOrder(" + std::to_string(units[type]) + ", 6)");
    }
  }
  // Both sides of the valid range 0 to 8, and far beyond it: the event is still accepted with 1
  // but must not touch the table.
  for (int type : {-1, 9, 1000, 0x7FFFFFFF}) {
    table.ClearCalls();
    EXPECT_EQ(world.Raise(MEV_SPAWN_POINT_CHOSEN, {type}), 1);
    EXPECT_TRUE(table.Calls().empty()) << type;
  }
  // A deactivated anchor re-enables its spawn point unless it is closed for good.
  world.spawnPoints[2].state = 0;
  world.spawnPoints[3].state = 2;
  // Unit 25 belongs to point 2 and unit 86 to point 3. The first goes from 0 to 1, the second
  // stays at 2, and 12345 belongs to no point and is ignored.
  world.Raise(MEV_UNIT_DEACTIVATED, {25});
  world.Raise(MEV_UNIT_DEACTIVATED, {86});
  world.Raise(MEV_UNIT_DEACTIVATED, {12345});
  EXPECT_EQ(world.spawnPoints[2].state, 1u);
  EXPECT_EQ(world.spawnPoints[3].state, 2u);
}

TEST_F(Mission1Test, BoardingVehicle112AddsReinforcementsOnce) {
  StartPlay();
  for (int n = 0; n < 3; ++n) world.Raise(MEV_BOARDED, {0, 112});
  // Totals left after the reinforcements, not the amounts added. Boarding three times must give
  // the same totals as boarding once.
  const std::uint32_t counts[] = {2, 2, 4, 4, 4, 4, 1, 0, 2};
  for (int n = 0; n < 9; ++n) EXPECT_EQ(world.spawnPoints[n].usesLeft, counts[n]) << n;
  // An unlimited point stays unlimited.
  StartPlay();
  // All bits set stands for unlimited. Adding to it would wrap round to a small count, for example
  // 0xFFFFFFFF + 2 = 1, and the point would run dry.
  world.spawnPoints[0].usesLeft = 0xFFFFFFFFu;
  world.Raise(MEV_BOARDED, {0, 112});
  EXPECT_EQ(world.spawnPoints[0].usesLeft, 0xFFFFFFFFu);
}

TEST_F(Mission1Test, DumpExplosionRunsTheEscape) {
  // Starts with the prisoner already freed (offset 12), which the hidden objective at the end
  // depends on.
  StartPlay(Block({{12, 1}}));
  world.alive = {0, 31, 47};
  // Unit 0 stands near waypoint 20 and unit 31 does not; the log must then show unit 0 killed and
  // unit 31 spared.
  world.nearWaypoint = {{0, 20}};
  world.objectPositions[47] = {7, 8, 9};
  table.ClearCalls();
  EXPECT_EQ(world.Raise(MEV_BUILDING_DESTROYED, {47, 0}), 1);
  const std::vector<std::string> log = table.Log();
  for (const char* call : {"PlayerAttachToUnit(0, 0)", "PlayerControlEnable(0)", "LetterboxShow()",
                           "MovieCameraStart(0, 39)", "SetScreenLock(0)", "RegionApplyToVehicles(20)",
                           "SoundPlayAtWithValue((7, 8, 9), 2030, ptr)", "SoundChannelDisable(2)",
                           "EmitterRestart(3)", "ObjectKill(0, -1)", "UnitGoToWaypoint(249, -1)"})
    EXPECT_NE(std::find(log.begin(), log.end(), call), log.end()) << call;
  EXPECT_EQ(std::find(log.begin(), log.end(), "ObjectKill(31, -1)"), log.end());
  const std::uint32_t at = world.gameTime;
  EXPECT_EQ(Word(Saved(), 7), 1u);
  EXPECT_EQ(Word(Saved(), 96), at + 3500);
  EXPECT_EQ(Word(Saved(), 60), at + 10000) << "the delayed alarm";
  // 3.5 s later: the escape objective done, the hidden one shown, control back.
  world.alive = {0, 31, 47};
  // 218 frames of 16 ms make 3488 ms, just short of the 3500 ms deadline at offset 96. One more
  // makes 3504 and passes it, so the two checks pin the change to a single frame.
  world.Frames(218);
  EXPECT_EQ(world.objectives[2].bits & 4, 0);
  world.Frames(1);
  EXPECT_EQ(world.objectives[2].bits & 4, 4);
  EXPECT_EQ(world.objectives[3].bits & 8, 8) << "revealed with the prisoner free and the dump gone";
  EXPECT_EQ(world.score, 10);
  EXPECT_EQ(table.Log({"ScreenShowMessage"}).back(), "ScreenShowMessage(" + Text(0x88DE5B3Eu) + ", 5000)");
  // Events for other buildings do nothing.
  StartPlay();
  table.ClearCalls();
  world.Raise(MEV_BUILDING_DESTROYED, {48, 0});
  EXPECT_TRUE(table.Calls().empty());
}

TEST_F(Mission1Test, ExplosionKillsTheDumpAndSwitchEventsOnlyPrintWithDebug) {
  StartPlay();
  table.ClearCalls();
  world.Raise(MEV_EXPLOSION, {0, 0, 0});
  EXPECT_EQ(table.Log(), (std::vector<std::string>{"ObjectKill(47, -1)"}));
  table.ClearCalls();
  world.Raise(MEV_SWITCH_CHANGED, {3, 1, 0});
  // With debug off the handler still asks for the flag, so that one call is expected and nothing
  // is printed.
  EXPECT_EQ(table.Log(), (std::vector<std::string>{"DebugIsEnabled()"}));
  world.debug = 1;
  table.ClearCalls();
  world.Raise(MEV_SWITCH_CHANGED, {3, 1, 0});
  EXPECT_EQ(table.Log().back(), "DebugPrintf(\"switch 3 changed to 1\n\")");
}

TEST_F(Mission1Test, AwarenessSendsHuntersAndTheTorturer) {
  StartPlay();
  world.alive = {0, 31, 5};
  // Each position carries its waypoint's number as x, so the logged routes reveal which waypoint
  // was looked up.
  world.waypointPositions[50] = {50, 0, 0};
  world.waypointPositions[210] = {210, 0, 0};
  table.ClearCalls();
  world.Raise(MEV_AWARENESS_ADDED, {272, 5});
  EXPECT_EQ(table.Log({"UnitSetHuntTarget", "UnitSetOrder"}),
            (std::vector<std::string>{"UnitSetHuntTarget(272, 5)", "UnitSetOrder(272, 6)"}));
  table.ClearCalls();
  world.Raise(MEV_AWARENESS_ADDED, {14, 0});
  // Raised twice on purpose: the expected log holds one set of calls, so the second awareness must
  // not send units 68 and 14 again.
  world.Raise(MEV_AWARENESS_ADDED, {14, 0});
  EXPECT_EQ(table.Log({"UnitRouteToPoint", "ObjectClearTimer"}),
            (std::vector<std::string>{"ObjectClearTimer(141)", "UnitRouteToPoint(68, (210, 0, 0))",
                                      "UnitRouteToPoint(14, (50, 0, 0))"}));
}

}  // namespace
}  // namespace mission1_test
