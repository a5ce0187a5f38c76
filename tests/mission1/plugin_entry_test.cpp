// The plug-in's entry: loading the library by its Windows name, LevelSetup's
// order of script calls, the callback table, and the saved state block.
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "mission1/mission1_fixture.h"

namespace mission1_test {
namespace {

// Consecutive calls of one name folded into "Name xN".
std::vector<std::string> Folded(const std::vector<std::string>& names) {
  // Each pass handles one run of equal neighbours and then steps over it, so {"A", "A", "B"} gives
  // {"A x2", "B"}. Only neighbours fold: the same name coming back after another call starts a new
  // entry. An empty list gives an empty result.
  std::vector<std::string> out;
  std::size_t n = 0;
  while (n < names.size()) {
    // The run counts names[n] itself, so n moves on by at least one each time and the loop ends.
    // The bound is tested before the next name is read.
    std::size_t run = 1;
    while (n + run < names.size() && names[n + run] == names[n]) ++run;
    out.push_back(run == 1 ? names[n] : names[n] + " x" + std::to_string(run));
    n += run;
  }
  return out;
}

// Checks the handshake: set-up returns a callback table, and the first two calls it makes are the
// version check and the question for the player's side. The state size of 136 is the length the
// save and load tests below rely on.
TEST_F(Mission1Test, LoadsForItsWindowsNameAndAnswersItsTable) {
  const MissionCallbackTable* callbacks = SetUpMission();
  ASSERT_NE(callbacks, nullptr);
  EXPECT_EQ(callbacks->GetStateSize(), 136u);
  EXPECT_NE(callbacks->Update, nullptr);
  EXPECT_NE(callbacks->HandleEvent, nullptr);
  // Stops the test here if fewer than two calls were made, since the next lines index the log
  // directly.
  ASSERT_GE(table.Calls().size(), 2u);
  EXPECT_EQ(table.Calls()[0].ToString(), "ScriptCheckVersion(1, 7, 2260)");
  EXPECT_EQ(table.Calls()[1].ToString(), "PlayerGetSide()");
  // A null table is refused (the level then fails to start).
  EXPECT_EQ(library.LevelSetup(nullptr), nullptr);
}

// Pins set-up in three passes: the folded order of every call, the arguments of the loading and
// mission calls, and the places where the groups of animation aliases begin. A call added to
// set-up needs its place in the first list, and in the second too if its name is among those
// logged there.
TEST_F(Mission1Test, SetUpCallsInOrder) {
  ASSERT_NE(SetUpMission(), nullptr);
  // The counts belong to the order. A call slipped into the middle of a run splits it into two
  // entries and fails the comparison, even if the total stays the same.
  const std::vector<std::string> expected = {
      "ScriptCheckVersion", "PlayerGetSide",
      "AnimSlotRegister x202",  // armed 180, goat 4, relaxed 15, wave 1, stretch and disembark 2 ...
      "AnimationFind", "LocaleLoadLayer", "MissionSetId", "MissionSetInfo", "MissionSetEndValue",
      "MissionSetSlot x4", "LoadEnvironment", "EnvironmentGetValue",
      "AnimSlotRegister x7",  // ... and the ladder after the environment query
      "SpriteSheetLoad", "ObjectiveMenuSetObjective", "ObjectiveMenuSetView", "SoundLoadBank",
      "ObjectSetSkinTexture", "GruntDropAllItems", "ObjectSetStatusBit9", "GameGetResumeFlag", "BoidsCreate x3",
      "ObjectShow x3", "MissionIsResumed", "SoundSuppressEntry", "MovieSetVersion", "AnimationFind x10",
      "SoundCacheLoad x2", "ScriptDataFilesCreate", "ScriptLoadDataFile x2", "ScreenFadeIn", "MovieSetVersion",
      "SoundCacheLoad x6", "ScreenFadeIn x2"};
  EXPECT_EQ(Folded(NamesFrom(0)), expected);
  // Log keeps the calls in the order they were made, across all the names asked for. That is why
  // the two sky files stand between the second and third SoundCacheLoad in the expected list.
  const std::vector<std::string> args = table.Log({"AnimationFind", "LocaleLoadLayer", "MissionSetId",
                                                   "MissionSetInfo", "MissionSetEndValue", "MissionSetSlot",
                                                   "LoadEnvironment", "SpriteSheetLoad", "ObjectiveMenuSetObjective",
                                                   "ObjectiveMenuSetView", "SoundLoadBank", "ObjectSetSkinTexture",
                                                   "SoundCacheLoad", "ScriptLoadDataFile"});
  const std::vector<std::string> expectedArgs = {
      "AnimationFind(\"Ural375_closed_DoorLeft.prs\")",
      "LocaleLoadLayer(\"M01Strs.loc\")",
      "MissionSetId(0)",
      "MissionSetInfo(" + Text(0xA90BE3A7u) + ", " + Text(0xD01FBB72u) + ")",
      "MissionSetEndValue(98)",
      "MissionSetSlot(" + Text(0xF14BF290u) + ", 0)",
      "MissionSetSlot(" + Text(0xF14BDF2Bu) + ", 1)",
      "MissionSetSlot(" + Text(0x0E86A524u) + ", 2)",
      "MissionSetSlot(" + Text(0x4BD2B09Bu) + ", 3)",
      "LoadEnvironment(\"Mission1.env\")",
      "SpriteSheetLoad(\"GWMission1.img\")",
      "ObjectiveMenuSetObjective(0)",
      "ObjectiveMenuSetView((8482.3, 0, 70181.8), (-45802.4, 0, 15471.6))",
      "SoundLoadBank(\"Mission1.sbk\")",
      "ObjectSetSkinTexture(31, \"AlliedPOW.bmp\", 1)",
      "AnimationFind(\"Kneeling_plant_C4.prs\")",
      "AnimationFind(\"upright_stance_peer.prs\")",
      "AnimationFind(\"point_n_wave.prs\")",
      "AnimationFind(\"hunched_knocked_down_back_with_gun.prs\")",
      "AnimationFind(\"Help_Me_back.prs\")",
      "AnimationFind(\"DeadPose01.prs\")",
      "AnimationFind(\"CS_ButTwat.prs\")",
      "AnimationFind(\"blackhawk_DoorOpen.prs\")",
      "AnimationFind(\"CS_kneeling_use_comms_look_down.prs\")",
      "AnimationFind(\"CS_kneeling_use_comms_look_right.prs\")",
      "SoundCacheLoad(\"CS_M01_S01.psf\")",
      "SoundCacheLoad(\"CS_M01_S02.psf\")",
      "ScriptLoadDataFile(\"Mid_night_starry.sky\", ptr)",
      "ScriptLoadDataFile(\"Mid_day_sunny.sky\", ptr)",
      "SoundCacheLoad(\"OBJ_M1_1A.wav\")",
      "SoundCacheLoad(\"OBJ_M1_1C.wav\")",
      "SoundCacheLoad(\"OBJ_M1_1D.wav\")",
      "SoundCacheLoad(\"OBJ_M1_2A.wav\")",
      "SoundCacheLoad(\"OBJ_M1_3A.wav\")",
      "SoundCacheLoad(\"OBJ_M1_4A.wav\")",
  };
  EXPECT_EQ(args, expectedArgs);
  // The groups in their order: the armed stances first, the goat, the
  // relaxed stances, then WAVE_ON, STRETCH, DISEMBARK_VEHICLE_LEFT; the
  // ladder after the environment query.
  const auto aliases = table.CallsOf("AnimSlotRegister");
  // 202 aliases before the environment query and 7 after it make 209. This must hold before the
  // fixed places up to 208 are read.
  ASSERT_EQ(aliases.size(), 209u);
  EXPECT_EQ(aliases[0]->Text(0), "STANDING_PATROL_STANCE_WITH_PISTOL");
  // The places are running sums of the group sizes: 180 armed, then 4 for the goat reach 184, 15
  // relaxed reach 199, and the three single ones fill 199 to 201. The ladder takes 202 to 208.
  // Growing one group shifts all the places after it.
  EXPECT_EQ(aliases[180]->Text(0), "GOAT_STANDING");
  EXPECT_EQ(aliases[184]->Text(0), "STANDING_STANCE_WITH_PISTOL");
  EXPECT_EQ(aliases[199]->Text(0), "WAVE_ON");
  EXPECT_EQ(aliases[200]->Text(0), "STRETCH");
  EXPECT_EQ(aliases[201]->Text(0), "DISEMBARK_VEHICLE_LEFT");
  EXPECT_EQ(aliases[202]->Text(0), "MOUNT_LADDER_BOTTOM");
  EXPECT_EQ(aliases[208]->Text(0), "DISMOUNT_LADDER_TOP");
}

// The plug-in's alias files are the ones the animation tool writes: each
// slot it registers takes the file the mission's animation table gives that
// slot (the goat's, which that table leaves out, come from the mission's own
// list).
TEST_F(Mission1Test, AliasFilesAreTheAnimationTablesFiles) {
  // Both maps go from slot to file: "shared" is filled from the animation table, "own" from the
  // lines of the mission's list that name a file themselves.
  std::map<std::string, std::string> shared, own;
  {
    std::ifstream in(HALBERD_MISSION1_ANIM_TABLE);
    ASSERT_TRUE(in) << HALBERD_MISSION1_ANIM_TABLE;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string slot, file;
      // Skips empty lines, lines with '#' in the first column, and lines of nothing but blanks,
      // where no slot can be read.
      if (line.empty() || line[0] == '#' || !(words >> slot)) continue;
      words >> std::ws;
      // A quoted file name is read up to its closing quote because it may hold a space, as
      // "Into_and _outof_prone.prs" does. Reading it as a plain word would cut it at "Into_and".
      if (words.peek() == '"') {
        words.get();
        std::getline(words, file, '"');
      } else {
        words >> file;
      }
      shared[slot] = file;
    }
  }
  int listed = 0;
  {
    std::ifstream in(HALBERD_MISSION1_ALIASES);
    ASSERT_TRUE(in) << HALBERD_MISSION1_ALIASES;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string slot, file;
      // Lines whose first word is "group" are not slots, so they stay out of the count.
      if (line.empty() || line[0] == '#' || !(words >> slot) || slot == "group") continue;
      // Counted before the file is looked for: a slot listed without a file must still be
      // registered, with its file taken from the animation table.
      ++listed;
      // A file here is one plain word; quotes are not handled as they are for the table above.
      if (words >> file) own[slot] = file;
    }
  }
  ASSERT_NE(SetUpMission(), nullptr);
  const auto aliases = table.CallsOf("AnimSlotRegister");
  // The count catches a listed slot that set-up leaves out. The loop below then checks each
  // registered slot for repeats and for its file.
  EXPECT_EQ(static_cast<int>(aliases.size()), listed);
  std::set<std::string> slots;
  for (const ScriptCall* c : aliases) {
    const std::string slot = c->Text(0);
    // insert reports false in "second" when the slot is already in the set.
    EXPECT_TRUE(slots.insert(slot).second) << slot << " registered twice";
    if (own.count(slot)) {
      // A slot may have only one source for its file. If the animation table gains a slot that the
      // mission's list also gives a file, this fails until the list's own file name is dropped.
      EXPECT_EQ(shared.count(slot), 0u) << slot << " is in the animation table: take its file from there";
      EXPECT_EQ(c->Text(1), own[slot]);
    } else {
      // The count comes first because shared[slot] would otherwise add an empty entry for an
      // unknown slot and report a confusing mismatch.
      ASSERT_EQ(shared.count(slot), 1u) << slot;
      EXPECT_EQ(c->Text(1), shared[slot]) << slot;
    }
  }
}

// The set-up registers each alias under the file name it gives it: the
// pairs it names one by one, and the names it gives by a pattern (the
// weapon groups' stance prefixes, the rifle's crawls for every weapon, the
// numbered idles).
TEST_F(Mission1Test, AliasesTakeTheSetUpsFileNames) {
  ASSERT_NE(SetUpMission(), nullptr);
  std::map<std::string, std::string> registered;
  // A slot registered twice would keep its last file here; the test above is the one that rejects
  // repeats.
  for (const ScriptCall* c : table.CallsOf("AnimSlotRegister")) registered[c->Text(0)] = c->Text(1);
  // Names are compared exactly, with their case, spaces and endings, so "Stealthy" and "stealthy"
  // are different files here.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"STANDING_STANCE_WITH_PISTOL", "upright_relaxed_with_pistol.prs"},
      {"STANDING_STANCE_WITH_RIFLE", "upright_relaxed_with_rifle.prs"},
      {"STANDING_STANCE_WITH_LAW", "upright_relaxed_with_LAW.prs"},
      {"MOUNT_LADDER_BOTTOM", "climb_ladder_start_bottom.prs"},
      {"MOUNT_LADDER_TOP", "climb_ladder_start_top.prs"},
      {"STATIONARY_ON_LADDER", "climb_ladder_static.prs"},
      {"CLIMB_LADDER_UP", "climb_ladder_up_loop.prs"},
      {"CLIMB_LADDER_DOWN", "climb_ladder_down_loop.prs"},
      {"DISMOUNT_LADDER_BOTTOM", "climb_ladder_end_bottom.prs"},
      {"DISMOUNT_LADDER_TOP", "climb_ladder_end_top.prs"},
      {"WAVE_ON", "upright_stance_wave_truck_on.prs"},
      {"GOAT_STANDING", "goat_stand.prs"},
      {"GOAT_GRAZING", "goat_grazing.prs"},
      {"GOAT_WALK", "goat_walk.prs"},
      {"GOAT_DEATH", "goat_death.prs"},
      {"STRETCH", "FoleyTalking.prs"},
      {"DISEMBARK_VEHICLE_LEFT", "DisembarkTruckLeft.prs"},
      {"STANDING_WALK_WITH_PISTOL", "upright_walk_with_pistol.prs"},
      {"KNEELING_WALK_WITH_RIFLE", "crouched_relaxed_walk_with_rifle.prs"},
      {"STANDING_STRAFE_LEFT_FORWARDS_WITH_LAW", "Upright_StrafeNW_with_LAW.prs"},
      {"GUARD_PATROL_WITH_LAW", "upright_walk_with_LAW.prs"},
      {"STANDING_WALK_WITH_KNIFE", "stealthy_walk_with_knife.prs"},
      {"STANDING_STRAFE_WALK_RIGHT_FORWARDS_WITH_KNIFE", "Stealthy_StrafeNE_with_Knife.prs"},
      {"STANDING_STRAFE_WALK_LEFT_FORWARDS_WITH_KNIFE", "Stealthy_StrafeNW_with_Knife.prs"},
      {"STANDING_WALK_BACKWARDS_WITH_KNIFE", "Stealthy_walk_backwards_with_Knife.prs"},
      {"FALL_FROM_TOWER_FORWARD", "fall_from_tower.prs"},
      {"FALL_FROM_TOWER_BACKWARD", "fall_from_tower.prs"},
      {"FALL_FROM_TOWER_LEFT", "fall_from_tower.prs"},
      {"FALL_FROM_TOWER_RIGHT", "fall_from_tower.prs"},
      {"MG_INJURED_FORWARD", "death_by_mg_loop"},
      {"PRONE_TRANSITION", "Into_and _outof_prone.prs"},
      {"SCRIPTED_UNCONSCIOUS", "DeadPose05.prs"},
      // By the pattern.
      {"STANDING_STRAFE_RIGHT_FORWARDS_WITH_PISTOL", "Upright_StrafeNE_with_pistol.prs"},
      {"STANDING_STRAFE_WALK_LEFT_FORWARDS_WITH_RIFLE", "Walk_StrafeNW_with_rifle.prs"},
      {"KNEELING_STRAFE_RIGHT_WITH_LAW", "Crouched_StrafeE_with_LAW.prs"},
      {"KNEELING_STANCE_WITH_PISTOL", "kneeling_stance_with_pistol.prs"},
      {"STANDING_RUN_WITH_RIFLE", "upright_run_with_rifle.prs"},
  };
  // The first form goes into the slot name and the second into the file name. LAW is in capitals
  // in both, so the file form can't be had by lowering the slot form.
  const std::pair<const char*, const char*> weapons[] = {{"PISTOL", "pistol"}, {"RIFLE", "rifle"}, {"LAW", "LAW"}};
  for (const auto& [upper, lower] : weapons) {
    const std::string w = upper, file = lower;
    // Only the slot changes with the weapon; the file stays the rifle's. CRAWLING_STANCE_WITH_LAW,
    // for example, takes prone_stance_with_rifle.prs.
    for (const auto& [alias, rifleFile] : std::vector<std::pair<std::string, std::string>>{
             {"CRAWLING_STANCE_WITH_", "prone_stance_with_rifle.prs"},
             {"CRAWLING_TURN_LEFT_WITH_", "prone_turn_left_with_rifle.prs"},
             {"CRAWLING_TURN_RIGHT_WITH_", "prone_turn_right_with_rifle.prs"},
             {"CRAWLING_FORWARDS_WITH_", "prone_crawl_with_rifle.prs"},
             {"CRAWLING_BACKWARDS_WITH_", "prone_crawl_backwards_with_rifle.prs"}})
      expected.push_back({alias + w, rifleFile});
    // Slots count from 0 but files from 1: STANDING_UPRIGHT_PISTOL_IDLE_0 takes
    // upright_stance_with_pistol_idle01.prs, and idle 3 takes idle04. The zero before the digit is
    // fixed text, which holds for numbers of one digit only.
    for (int n = 0; n < 4; ++n) {
      expected.push_back({"STANDING_UPRIGHT_" + w + "_IDLE_" + std::to_string(n),
                          "upright_stance_with_" + file + "_idle0" + std::to_string(n + 1) + ".prs"});
      expected.push_back({"KNEELING_" + w + "_IDLE_" + std::to_string(n),
                          "kneeling_stance_with_" + file + "_idle0" + std::to_string(n + 1) + ".prs"});
    }
  }
  // Checks the listed slots only; a registered slot missing from this list passes unnoticed.
  for (const auto& [slot, file] : expected) {
    ASSERT_EQ(registered.count(slot), 1u) << slot;
    EXPECT_EQ(registered[slot], file) << slot;
  }
}

TEST_F(Mission1Test, ResumedGameLoadsNoSequenceAndStartsInPlay) {
  // Both answers must be in place before set-up, because set-up itself asks for them
  // (GameGetResumeFlag and MissionIsResumed in the order above).
  world.resumeFlag = 1;
  world.missionResumed = 1;
  ASSERT_NE(SetUpMission(), nullptr);
  EXPECT_EQ(table.Count("SoundCacheLoad"), 0u);
  EXPECT_EQ(table.Count("MovieSetVersion"), 0u);
  EXPECT_EQ(table.Count("ScriptLoadDataFile"), 0u);
  // A fresh start makes 11 of these calls, one early and ten with the intro's files; a resumed one
  // makes just the early one.
  EXPECT_EQ(table.Count("AnimationFind"), 1u) << "the truck door only";
  // Status 2: codes above 59 are not answered (before play they answer 1).
  EXPECT_EQ(world.Raise(60), 0);
  // No first-frame step: a resumed game is started by the load.
  const std::size_t before = table.Calls().size();
  world.Frames(1);
  EXPECT_EQ(table.Count("CutsceneStart"), 0u);
  EXPECT_EQ(table.Count("ObjectiveAdd"), 0u);
  // Shows that the frame did run the mission's checks, so the two zero counts above don't come
  // from an update that did nothing.
  EXPECT_GT(table.Calls().size(), before);
}

TEST_F(Mission1Test, FirstFrameOfTheIntroCreatesObjectivesShownWithTheFourthHidden) {
  ASSERT_NE(SetUpMission(), nullptr);
  // Asked before the first frame; the answer 1 shows that play has not begun.
  EXPECT_EQ(world.Raise(60), 1) << "status 0";
  world.Frames(1);
  EXPECT_EQ(table.Count("CutsceneStart"), 1u);
  ASSERT_EQ(world.objectives.size(), 4u);
  const std::uint32_t texts[] = {0x969DA598u, 0x969DA52Eu, 0x969DA5F5u, 0x969DA575u};
  const std::uint32_t targets[] = {0x969DE020u, 0x969D56FBu, 0x969D8D96u, 0x9DA575E8u};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(world.objectives[i].text, texts[i]);
    ASSERT_EQ(world.objectives[i].targets.size(), 1u);
    EXPECT_EQ(world.objectives[i].targets[0], targets[i]);
    // The bits come to 11 for the first three objectives and 3 for the fourth: bit 8 is what tells
    // a shown objective from a hidden one.
    EXPECT_EQ(world.objectives[i].bits, i < 3 ? 1 | 2 | 8 : 1 | 2) << "active and shown; the fourth hidden";
  }
  EXPECT_NEAR(world.objectives[1].markers.at(0).y, 13103.6f, 0.01f);
  // In spite of its name, this call does not mean a goal was reached here: it goes out once per
  // objective on the intro's first frame.
  EXPECT_EQ(table.Count("ObjectiveComplete"), 4u) << "each made active and shown";
  EXPECT_EQ(table.Count("ObjectiveFail"), 0u);
  EXPECT_EQ(table.Log({"KeyMapBind", "ScriptNop286"}),
            (std::vector<std::string>{"ScriptNop286()", "KeyMapBind(70, 37)"}));
  EXPECT_EQ(table.Log({"DoorAddRouteLink"}),
            (std::vector<std::string>{"DoorAddRouteLink(65, 876, 878, 1)", "DoorAddRouteLink(44, 83, 82, 1)",
                                      "DoorAddRouteLink(46, 34, 33, 1)", "DoorAddRouteLink(36, 123, 124, 1)"}));
}

// An objective the game refuses keeps its negative number, and nothing is
// attached to it.
TEST_F(Mission1Test, RefusedObjectiveGetsNoMarkerOrTarget) {
  // Objectives are created on the first frame, not in set-up, so the refusal has to be in force by
  // then.
  table.SetHandler("ObjectiveAdd", [](const ScriptCall&) { return ScriptAnswer::Int(-1); });
  ASSERT_NE(SetUpMission(), nullptr);
  world.Frames(1);
  EXPECT_EQ(table.Count("ObjectiveAdd"), 4u);
  EXPECT_EQ(table.Count("ObjectiveAddMarkerPosition"), 0u);
  EXPECT_EQ(table.Count("ObjectiveAddTarget"), 0u);
  EXPECT_EQ(table.Count("ObjectiveComplete"), 0u);
  // Hiding the fourth objective is the one call still made after a refusal, and it carries the
  // refused number -1.
  EXPECT_EQ(table.Log({"ObjectiveSetShown"}), (std::vector<std::string>{"ObjectiveSetShown(-1, 0)"}));
}

TEST_F(Mission1Test, LoadStartsPlayWithSpawnPointsThenTheBlock) {
  // Placed before play starts, since the spawn points are created during the load; point 7 must
  // then report this object's x of 1.
  world.objectPositions[109] = {1, 2, 3};
  StartPlay(Block({{12, 1}}));
  ASSERT_EQ(world.spawnPoints.size(), 9u);
  EXPECT_EQ(world.spawnPoints[7].size, 9999);
  EXPECT_EQ(world.spawnPoints[7].usesLeft, 0u);
  EXPECT_EQ(world.spawnPoints[7].x, 1.0f);
  EXPECT_EQ(world.spawnPoints[2].usesLeft, 3u);
  EXPECT_EQ(world.spawnPoints[0].state, 0u) << "all disabled after creation";
  EXPECT_EQ(world.objectives.size(), 4u);
  // The freed prisoner is on the squad's side again, after the objectives.
  const int objectives = table.Find("ObjectiveAdd");
  // The search starts at the first ObjectiveSetShown, so a side change made before the objectives
  // were set up is not mistaken for the one the load makes.
  const int side = table.Find("ObjectSetSide", static_cast<std::size_t>(table.Find("ObjectiveSetShown")));
  ASSERT_GE(objectives, 0);
  ASSERT_GT(side, objectives);
  EXPECT_EQ(table.Calls()[side].ToString(), "ObjectSetSide(31, 0)");
  // The three calls must follow each other directly; another call between them breaks these fixed
  // offsets.
  EXPECT_EQ(table.Calls()[side + 1].ToString(), "UnitSetOrder(31, 1)");
  EXPECT_EQ(table.Calls()[side + 2].ToString(), "GameSetScriptFlag(1)");
  EXPECT_EQ(world.Raise(60), 0) << "status 2";
}

TEST_F(Mission1Test, SaveAfterLoadGivesTheSameBytes) {
  StateBlock block{};
  // Since 7 is odd, no two of the 136 bytes are equal: byte 36 is 255 and byte 37 wraps to 6. A
  // field that is swapped, shifted or tidied to 0 or 1 on the way therefore shows up.
  for (int i = 0; i < 136; ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 3);
  StartPlay(block);
  StateBlock saved{};
  // Save and Load both return the position just past the block, 136 bytes on.
  std::uint8_t* end = world.callbacks->Save(saved.data());
  EXPECT_EQ(end, saved.data() + 136);
  EXPECT_EQ(saved, block);
  const std::uint8_t* read = world.callbacks->Load(block.data());
  EXPECT_EQ(read, block.data() + 136);
  // Set-up's reset: all zero but the hints, the convoy times kept.
  ASSERT_NE(SetUpMission(), nullptr);
  // The same library is set up again after the load, so this shows what a reset clears. Bytes 116
  // to 123 still hold the loaded pattern, and byte 56 is the low byte of the hints word, now 1.
  const StateBlock reset = Saved();
  for (int i = 0; i < 136; ++i) {
    if (i >= 116 && i < 124) EXPECT_EQ(reset[i], block[i]) << i;
    else EXPECT_EQ(reset[i], i == 56 ? 1 : 0) << i;
  }
  EXPECT_EQ(world.callbacks->Save(nullptr), nullptr);
  EXPECT_EQ(world.callbacks->Load(nullptr), nullptr);
}

// Every slot answering its failure value: no ids, null objects, banks,
// records and spawn points, zero handles.  The mission sets up, runs 600
// frames of the intro, is pushed into play by the events the game would
// raise, runs 600 frames more, and answers every event with and without a
// block.
TEST(Mission1FailingGame, CarriesOnAsFarAsItCan) {
  // Uses its own library and a bare table instead of the fixture, so no simulated world supplies
  // answers.
  Mission1Library library;
  ASSERT_TRUE(library.Loaded());
  RecordingScriptTable failing;
  failing.SetRecording(false);
  const MissionCallbackTable* callbacks = library.LevelSetup(failing.Table());
  ASSERT_NE(callbacks, nullptr);
  for (int i = 0; i < 600; ++i) callbacks->Update();
  // These three events, in this order, carry the mission from the intro through the briefing into
  // play. Each is answered 1 as an event before play; the 0 for code 60 then proves that play has
  // begun.
  EXPECT_EQ(callbacks->HandleEvent(MEV_CUTSCENE_ENDED, nullptr), 1);
  EXPECT_EQ(callbacks->HandleEvent(MEV_BRIEFING_DONE, nullptr), 1);
  EXPECT_EQ(callbacks->HandleEvent(MEV_CUTSCENE_ENDED, nullptr), 1);
  EXPECT_EQ(callbacks->HandleEvent(60, nullptr), 0) << "in play now";
  for (int i = 0; i < 600; ++i) callbacks->Update();
  std::int32_t block[MISSION_EVENT_BLOCK_WORDS];
  // Runs past 59, the last code answered in play, so unknown codes are covered too. State is not
  // reset between codes: each one meets whatever the earlier ones left behind.
  for (std::uint32_t code = 0; code < 90; ++code) {
    callbacks->HandleEvent(code, nullptr);
    // The values cover no id (-1), the lowest id, two ids the mission uses and the largest 32-bit
    // number. Every word of the block gets the same value.
    for (std::int32_t fill : {-1, 0, 47, 71, 0x7FFFFFFF}) {
      for (std::int32_t& w : block) w = fill;
      callbacks->HandleEvent(code, block);
    }
    // One frame after each code lets the update act on what the events just changed.
    callbacks->Update();
  }
  // Recording starts only now, so the count below covers this last frame alone and proves that the
  // checks survived everything before it.
  failing.SetRecording(true);
  callbacks->Update();
  EXPECT_GT(failing.Count("RegionContainsPlayerSide"), 0u) << "the checks still run";
  StateBlock saved{};
  EXPECT_EQ(callbacks->Save(saved.data()), saved.data() + 136);
  EXPECT_EQ(callbacks->Load(saved.data()), saved.data() + 136);
}

// Any 136 bytes load, and play goes on from them.
TEST_F(Mission1Test, AnyBlockLoadsAndPlays) {
  // Repeated over a 32-bit word these give 0, all bits set, a value with the top bit set, a large
  // positive one, and flags that are neither 0 nor 1, such as 0x01010101.
  const std::uint8_t fills[] = {0x00, 0xFF, 0x80, 0x7F, 0x01, 0xAA};
  for (std::uint8_t fill : fills) {
    StateBlock block;
    block.fill(fill);
    StartPlay(block);
    world.alive = {0, 31, 47};
    // Puts the side in many trigger regions at once, so the triggers are tried together against
    // whatever the block says has already happened.
    world.sideInRegion = {0, 2, 3, 4, 6, 10, 12, 16, 17, 22, 24, 25, 27, 31, 32};
    for (int i = 0; i < 50; ++i) {
      // 50 frames of 250 ms make 12.5 seconds, enough for a ten-second alarm delay armed early on
      // to run out. The codes raised are 0 to 49, one after each frame.
      world.Frames(1, 250);
      world.Raise(static_cast<std::uint32_t>(i % 60), {fill, fill, fill});
    }
    EXPECT_EQ(Saved().size(), 136u);
  }
}

}  // namespace
}  // namespace mission1_test
