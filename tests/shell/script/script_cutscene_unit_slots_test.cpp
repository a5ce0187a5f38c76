// The cut-scene toolkit of the script table on the units level: the players'
// control taken and given back, the AI switches, the cinema bars and fades,
// the soldiers' items by id and name, targets held, units placed at
// waypoints, the spawn capacity and the key-map binding; each effect read
// back from the game's own state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "control/bindings/control_mapper.h"
#include "control/bindings/input_action.h"
#include "control/hud/player_hud.h"
#include "control/keymap/lock_table.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/system/command_switches.h"
#include "foundation/text/locale_table.h"
#include "make_strings/string_table.h"
#include "menus/screen_2d.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_fixture.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_level_fixture.h"
#include "shell/script/script_screen_text.h"
#include "shell/script/script_state.h"
#include "shell/script/spawn_points.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/unit.h"
#include "units/base/unit_types.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_order.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_waypoints.h"
#include "world/environment/environment.h"
#include "shell/script/script_data_files.h"
#include "world/sky/sky.h"
#include "world/sky/sky_section.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

const ScriptFunctionTable& Cut = g_ScriptFunctionTable;

CHLOGrunt* CutSoldier(int id) { return dynamic_cast<CHLOGrunt*>(ScriptLevelTest::Object(id)); }

// A screen-effects object the slots can reach for the test's length.
class ScreenOverlayForTest {
 public:
  ScreenOverlayForTest() : previous_(g_Screen2D) { g_Screen2D = &overlay_; }
  ~ScreenOverlayForTest() { g_Screen2D = previous_; }
  CScreen2D* operator->() { return &overlay_; }

 private:
  CScreen2D overlay_;
  CScreen2D* previous_;
};

// Taking control keeps each player's soldier and detaches the player;
// giving it back attaches the kept soldier again, unless it died meanwhile.
TEST_F(ScriptLevelTest, PlayerControlIsTakenAndGivenBackWithTheKeptSoldier) {
  ASSERT_TRUE(loaded_);
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  ASSERT_NE(p, nullptr);
  CHLOGrunt* rifleman = CutSoldier(100);
  p->AttachToGrunt(nullptr);  // the fixture's shortcut link undone: the slot attaches as the game does
  Cut.PlayerAttachToUnit(100, 0);
  ASSERT_EQ(p->Soldier, rifleman);
  EXPECT_EQ(rifleman->player, p);
  EXPECT_EQ(Cut.UnitGetPlayerIndex(100), 0);
  EXPECT_EQ(Cut.UnitGetPlayerIndex(120), -1) << "nobody controls the guard";

  Cut.PlayerControlEnable(0);
  EXPECT_EQ(p->Soldier, nullptr);
  EXPECT_EQ(p->inputEnabled, 0);
  EXPECT_EQ(rifleman->player, nullptr);
  EXPECT_EQ(g_ScriptState.savedUnitIds[0], 100);
  Cut.PlayerControlEnable(1);
  EXPECT_EQ(p->Soldier, rifleman);
  EXPECT_EQ(p->inputEnabled, 1);

  // A kept soldier that died is not taken again.
  Cut.PlayerControlEnable(0);
  rifleman->health = 0.0f;
  Cut.PlayerControlEnable(1);
  EXPECT_EQ(p->Soldier, nullptr);

  // Players that do not exist and soldiers that are not there change nothing.
  Cut.PlayerAttachToUnit(101, 3);
  Cut.PlayerAttachToUnit(999, 0);
  Cut.PlayerAttachToUnit(200, 0);  // a rifle
  EXPECT_EQ(p->Soldier, nullptr);
  EXPECT_EQ(g_ScriptState.savedUnitIds[0], 100);
}

// Slot 316 moves the first player along the squad, wrapping, to the next
// living member that no other local player steers: a dead member and the
// second player's soldier are passed over, and with every other member
// steered or dead the player keeps his soldier.
TEST_F(ScriptLevelTest, SquadSelectNextUnitPassesOverTheDeadAndAnotherPlayersSoldier) {
  ASSERT_TRUE(loaded_);
  std::vector<CHLOGrunt*> squad;
  for (CHLOGrunt* s : SquadSoldiers())
    if (SquadPositionOf(s) < 4) squad.push_back(s);
  ASSERT_GE(squad.size(), 3u);
  const std::size_t n = squad.size();
  CLocalPlayer* first = g_LocalPlayers.Get(0);
  ASSERT_NE(first, nullptr);
  first->AttachToGrunt(nullptr);
  Cut.PlayerAttachToUnit(squad[0]->Id, 0);
  ASSERT_EQ(first->Soldier, squad[0]);
  for (std::size_t k = 1; k <= n; ++k) {
    Cut.SquadSelectNextUnit();
    EXPECT_EQ(first->Soldier, squad[k % n]) << "step " << k;
    EXPECT_EQ(g_ScriptState.savedUnitIds[0], squad[k % n]->Id) << "step " << k;
  }

  CLocalPlayer* second = g_LocalPlayers.Add();
  ASSERT_NE(second, nullptr);
  Cut.PlayerAttachToUnit(squad[1]->Id, 1);
  ASSERT_EQ(second->Soldier, squad[1]);
  struct Case {
    const char* what;
    std::vector<std::size_t> dead;  // squad places killed before the call
    std::size_t expected;           // the first player's place after it
  };
  const std::vector<Case> cases = {
      {"the second player's soldier is passed over", {}, 2},
      {"and a dead member after it", {2}, n > 3 ? std::size_t{3} : std::size_t{0}},
      {"every other member steered or dead: the player stays", {2, 3}, 0},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 2; i < n; ++i) squad[i]->health = squad[i]->GetMaxHealth();
    for (std::size_t i : c.dead)
      if (i < n) squad[i]->health = 0.0f;
    first->AttachToGrunt(squad[0]);
    Cut.SquadSelectNextUnit();
    EXPECT_EQ(first->Soldier, squad[c.expected]) << c.what;
    EXPECT_EQ(second->Soldier, squad[1]) << c.what << ": the second player keeps his soldier";
    EXPECT_EQ(squad[1]->player, second) << c.what;
  }
  second->AttachToGrunt(nullptr);
}

// The cut-scene switches the AI off (both switches of the scheduler and the
// units' AI bit) and its end gives the players their soldiers back; slot
// 353 switches the AI on again.
TEST_F(ScriptLevelTest, ACutsceneSwitchesTheAIOffAndGivesThePlayersBackTheirSoldiers) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_HLOScheduler, nullptr);
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  CHLOGrunt* guard = CutSoldier(120);
  guard->unitFlags |= UNITF_AI_ON;
  Cut.PlayerAttachToUnit(101, 0);
  Cut.PlayerControlEnable(0);
  Cut.CutsceneStart();
  EXPECT_EQ(g_HLOScheduler->enemyAI, 0u);
  EXPECT_EQ(g_HLOScheduler->friendlyAI, 0u);
  EXPECT_EQ(guard->unitFlags & UNITF_AI_ON, 0u);
  EXPECT_EQ(p->Soldier, nullptr) << "no player steers during the cut-scene";
  ClearEvents();
  Cut.CutsceneEnd();
  ASSERT_EQ(EventsOf(18).size(), 1u);
  EXPECT_TRUE(EventsOf(18)[0].words.empty()) << "the end of a cut-scene comes with no block";
  EXPECT_EQ(p->Soldier, CutSoldier(101)) << "the soldier kept at the control's release";
  Cut.AIEnable();
  EXPECT_EQ(g_HLOScheduler->enemyAI, 1u);
  EXPECT_EQ(g_HLOScheduler->friendlyAI, 1u);
  EXPECT_NE(guard->unitFlags & UNITF_AI_ON, 0u);
}

// The HUD's timed sprites go with a cut-scene's end: none is left over the
// play that follows.
TEST_F(ScriptLevelTest, ACutscenesEndFreesTheHudsTimedSprites) {
  ASSERT_TRUE(loaded_);
  ClearHudTimedSprites();
  ASSERT_TRUE(ShowHudTimedSprite(40, 30.0f, 0.0f, 0.5f, 0.0f, 0.5f));
  ASSERT_TRUE(ShowHudTimedSprite(41, 30.0f, 0.5f, 1.0f, 0.5f, 1.0f));
  Cut.CutsceneStart();
  EXPECT_EQ(g_HudTimedSprites[0].sprite, 40) << "they stay while the cut-scene runs";
  Cut.CutsceneEnd();
  EXPECT_EQ(g_HudTimedSprites[0].sprite, -1);
  EXPECT_EQ(g_HudTimedSprites[1].sprite, -1);
  EXPECT_TRUE(ShowHudTimedSprite(42, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f)) << "a slot is free again";
  ClearHudTimedSprites();
}

// A cut-scene's end turns every soldier's aim back to straight ahead: the
// turn his body had becomes where his head wants to look, and body and
// torso turn back to none; a soldier ready to use his weapon as well as one
// whose hands are empty, whatever his aiming set-up word says.
TEST_F(ScriptLevelTest, ACutscenesEndTurnsEverySoldiersAimBackToStraightAhead) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* s = CutSoldier(100);
  ASSERT_NE(s, nullptr);
  CInventoryItem* held = s->GetCurrentItem();
  ASSERT_NE(held, nullptr) << "the rifleman starts armed";
  struct Case {
    const char* what;
    bool armed;
    std::uint32_t setUpWord;
  };
  const Case cases[] = {{"ready to fire", true, 0u},
                        {"ready to fire, set-up word on", true, 0x2u},
                        {"empty-handed", false, 0u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->SelectItem(c.armed ? held : nullptr, true);
    if (c.armed) s->upperBodyState = UB_AIMING;
    ASSERT_EQ(s->Can(18) != 0, c.armed) << "upper body " << s->upperBodyState;
    s->soldierFlags = (s->soldierFlags & ~0x2u) | c.setUpWord;
    const CVector3 turned{4.0f, 35.0f, 0.0f};
    s->SetBodyRotation(turned);
    s->SetDesiredTorsoRotation(CVector3{0.0f, 12.0f, 0.0f});
    Cut.CutsceneStart();
    s->SetBodyRotation(turned);
    Cut.CutsceneEnd();
    CVector3 body{};
    s->GetBodyRotation(&body);
    EXPECT_EQ(body.x, 0.0f);
    EXPECT_EQ(body.y, 0.0f);
    EXPECT_EQ(s->desiredTorsoRotation.y, 0.0f);
    EXPECT_EQ(s->desiredHeadRotation.x, turned.x);
    EXPECT_EQ(s->desiredHeadRotation.y, turned.y);
  }
}

// The end of a cut-scene applies again the sky the script applied last,
// even when the script has reserved new data records since (the old ones,
// that sky's among them, are freed); once the level shuts down, the next
// level's cut-scenes apply no sky of the last one.
TEST_F(ScriptLevelTest, ACutscenesEndAppliesAgainTheSkyLastAppliedUntilTheLevelShutsDown) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_Environment, nullptr);
  ASSERT_NE(g_Environment->Sky, nullptr);
  CSky& sky = *g_Environment->Sky;
  SkySettings night = DefaultSkySettings();
  night.FogStart = 900.0f;
  night.FogStop = 4321.0f;
  {
    mission_test::ScratchFolder folder("cutscene_sky");
    std::ofstream("Night.sky", std::ios::binary) << WriteSkySection(night);
    Cut.ScriptDataFilesCreate(1);
    ScriptDataRecord* record = nullptr;
    Cut.ScriptLoadDataFile("Night.sky", &record);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->loaded);
    Cut.EnvironmentApplySettings(record);
  }
  ASSERT_EQ(sky.FogStop, 4321.0f);

  Cut.ScriptDataFilesCreate(2);  // the script's next set of records
  sky.FogStart = 100.0f;
  sky.FogStop = 2000.0f;  // what the cut-scene did to the fog meanwhile
  Cut.CutsceneStart();
  Cut.CutsceneEnd();
  EXPECT_EQ(sky.FogStart, 900.0f);
  EXPECT_EQ(sky.FogStop, 4321.0f) << "the sky applied last, though its record is gone";

  FreeScriptState();  // the level shuts down
  Cut.ScriptDataFilesCreate(1);
  sky.FogStop = 2000.0f;
  Cut.CutsceneStart();
  Cut.CutsceneEnd();
  EXPECT_EQ(sky.FogStop, 2000.0f) << "no sky of the level before";
}

// A cut-scene's start and its end each put the scheduler's cursors back on
// the first active object of their kind (sides 0 to 3 in turn), whatever
// the walk had reached, so that the script's placing of units is thought
// over from the start.
TEST_F(ScriptLevelTest, ACutsceneStartAndEndPutTheSchedulerCursorsBackOnTheFirstObjects) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_HLOScheduler, nullptr);
  ASSERT_NE(g_HLOManager, nullptr);
  std::vector<CHLO*> soldiers;
  CHLO* first = nullptr;
  std::uint32_t firstSide = 0;
  for (int side = 0; side < 4; ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
      if (first == nullptr) {
        first = o;
        firstSide = static_cast<std::uint32_t>(side);
      }
      soldiers.push_back(o);
    }
  ASSERT_GE(soldiers.size(), 2u) << "the level has soldiers to walk";
  CHLO* later = soldiers.back();
  ASSERT_NE(later, first);

  struct Case {
    const char* what;
    CHLO* cursor;
    std::uint32_t side;
  };
  const Case cases[] = {{"a walk that ran off its list", nullptr, 0u},
                        {"a walk standing on a later soldier", later, static_cast<std::uint32_t>(later->Side)}};
  for (const Case& c : cases) {
    g_HLOScheduler->cursor[CURSOR_SOLDIER] = c.cursor;
    g_HLOScheduler->cursorSide[CURSOR_SOLDIER] = c.side;
    Cut.CutsceneStart();
    EXPECT_EQ(g_HLOScheduler->cursor[CURSOR_SOLDIER], first) << "start, " << c.what;
    EXPECT_EQ(g_HLOScheduler->cursorSide[CURSOR_SOLDIER], firstSide) << "start, " << c.what;

    g_HLOScheduler->cursor[CURSOR_SOLDIER] = c.cursor;
    g_HLOScheduler->cursorSide[CURSOR_SOLDIER] = c.side;
    Cut.CutsceneEnd();
    EXPECT_EQ(g_HLOScheduler->cursor[CURSOR_SOLDIER], first) << "end, " << c.what;
    EXPECT_EQ(g_HLOScheduler->cursorSide[CURSOR_SOLDIER], firstSide) << "end, " << c.what;
  }
}

// Bars, flash and fades on the screen's overlay; times that are not finite
// or negative and colours outside a byte change nothing.
TEST_F(ScriptLevelTest, LetterboxAndFadesDrawOnTheScreensOverlay) {
  ASSERT_TRUE(loaded_);
  ScreenOverlayForTest overlay;
  Cut.LetterboxShow();
  EXPECT_GT(overlay->GetBarHeight(), 0.0f);
  Cut.LetterboxHide();
  EXPECT_EQ(overlay->GetBarHeight(), 0.0f);
  SetCommandSwitch('u');
  Cut.LetterboxShow();
  EXPECT_EQ(overlay->GetBarHeight(), 0.0f) << "the developer letter U keeps the bars off";
  ClearCommandSwitch('u');

  Cut.ScreenFadeOut(250.0f, 10, 20, 30);
  const ScreenColourFade& fade = overlay->GetColourFade();
  EXPECT_TRUE(fade.On);
  EXPECT_EQ(fade.Direction, 0);
  EXPECT_EQ(fade.Duration, 250u);
  EXPECT_EQ(fade.Red, 10);
  Cut.ScreenFadeIn(500.0f, 0, 0, 0);
  EXPECT_EQ(overlay->GetColourFade().Direction, 1);
  EXPECT_EQ(overlay->GetColourFade().Duration, 500u);
  for (float bad : {std::nanf(""), -1.0f, INFINITY}) Cut.ScreenFadeOut(bad, 1, 2, 3);
  Cut.ScreenFadeOut(100.0f, 256, 0, 0);
  Cut.ScreenFadeOut(100.0f, 0, -1, 0);
  EXPECT_EQ(overlay->GetColourFade().Direction, 1) << "no bad call started a fade";
  EXPECT_EQ(overlay->GetColourFade().Duration, 500u);
}

// Items by id: given, carried, taken in hand, taken away; by name: the
// soldier's own rifle selected; an item another soldier holds stays his.
TEST_F(ScriptLevelTest, SoldierItemsByIdAndByName) {
  ASSERT_TRUE(loaded_);
  // The prisoner (110) carries no rifle: the one on the crate becomes his.
  CHLOGrunt* prisoner = CutSoldier(110);
  CHLO* rifle = Object(200);
  ASSERT_NE(rifle, nullptr);
  ASSERT_EQ(AsItem(rifle)->holder, nullptr) << "the rifle lies on the crate";
  EXPECT_EQ(Cut.GruntCarriesItemId(110, 200), 0);
  Cut.GruntAddItem(110, 200);
  ASSERT_EQ(Cut.GruntCarriesItemId(110, 200), 1);
  EXPECT_EQ(AsItem(rifle)->holder, prisoner);
  Cut.GruntAddItem(122, 200);
  EXPECT_EQ(Cut.GruntCarriesItemId(122, 200), 0) << "another soldier's item is not taken from him";

  EXPECT_EQ(Cut.GruntSelectWeaponById(110, 200), 1);
  EXPECT_EQ(Cut.GruntIsCurrentItem(110, 200), 1);
  EXPECT_EQ(Cut.GruntSelectWeaponById(110, -1), 1);
  EXPECT_EQ(prisoner->itemInHand, nullptr) << "-1 empties the hand";
  EXPECT_EQ(Cut.GruntSelectWeaponById(110, 999), 0);
  Cut.GruntSelectWeapon(110, AsItem(rifle)->StatsName());
  EXPECT_EQ(Cut.GruntIsCurrentItem(110, 200), 1) << "selected by its stats name";

  Cut.GruntRemoveItem(110, 200);
  EXPECT_EQ(Cut.GruntCarriesItemId(110, 200), 0);
  EXPECT_EQ(Cut.GruntIsCurrentItem(110, 200), 0);
}

// 399 holds the unit on its target until 400; 401 engages without the lock.
TEST_F(ScriptLevelTest, TargetsAreEngagedAndHeld) {
  ASSERT_TRUE(loaded_);
  CHLOGrunt* guard = CutSoldier(120);
  CHLO* rifleman = Object(100);
  Cut.UnitSetTarget(120, 100);
  EXPECT_EQ(guard->currentTarget, rifleman);
  EXPECT_EQ(guard->lockedTarget, rifleman);
  EXPECT_TRUE(guard->IsAwareOf(rifleman));
  EXPECT_EQ(Cut.UnitClearTarget(120), reinterpret_cast<ScriptObject*>(static_cast<CHLO*>(guard)));
  EXPECT_EQ(guard->lockedTarget, nullptr);
  EXPECT_EQ(guard->scriptHoldTarget, -1);
  Cut.UnitSetTargetSoft(120, 100);
  EXPECT_EQ(guard->lockedTarget, nullptr);
  EXPECT_EQ(guard->scriptHoldTarget, 100);
  Cut.UnitSetTarget(120, 120);
  EXPECT_EQ(guard->lockedTarget, nullptr) << "a unit is never its own target";
}

// 411 puts a soldier at the waypoint facing away, to turn back on the spot
// (order 8) toward the waypoint's heading; 325 places and turns at once.
TEST_F(ScriptLevelTest, UnitsArePlacedAtWaypoints) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_EnvWaypoints, nullptr);
  ASSERT_GT(g_EnvWaypoints->Count(), 0);
  const CVector3 w = g_EnvWaypoints->GetWaypoint(0)->position;
  CHLOGrunt* guard = CutSoldier(120);
  guard->PlaceAt(w, 0.0f, CVector3{0, 33, 0}, 0, 0);
  Cut.ObjectMoveToWaypoint(120, 0);
  EXPECT_NEAR(guard->GetPosition().x, w.x, 1.0f);
  EXPECT_NEAR(guard->GetPosition().z, w.z, 1.0f);
  EXPECT_EQ(guard->order, TURN_ON_SPOT_TO_BASE_ROTATION);
  // The rotation as set (the world matrix follows at the next frame).
  const CVector3 r = guard->Instance->GetStoredRotation();
  EXPECT_NEAR(std::fabs(std::remainder(r.y - guard->baseRotation.y, 360.0f)), 180.0f, 0.5f);
  EXPECT_NEAR(guard->baseRotation.y, 33.0f, 0.5f) << "a waypoint without a look point keeps the heading";
  const CVector3 before = guard->GetPosition();
  Cut.ObjectMoveToWaypoint(120, g_EnvWaypoints->Count());
  Cut.UnitPlaceAtWaypointFacing(120, -1);
  EXPECT_EQ(guard->GetPosition().x, before.x) << "waypoints outside the list move nothing";
}

// 16 less the spawned units and the local side's living soldiers.
TEST_F(ScriptLevelTest, TheSpawnCapacityCountsTheLocalSidesLivingSoldiers) {
  ASSERT_TRUE(loaded_);
  int living = 0;
  for (CHLO* o = g_HLOManager->FirstActive(g_HLOLocalSide, HLO_GRUNT); o != nullptr; o = o->Next)
    if (dynamic_cast<CUnit*>(o)->health > 0.0f) ++living;
  EXPECT_EQ(Cut.SpawnSetCount(3), 3);
  EXPECT_EQ(Cut.SpawnGetFreeCapacity(), 16 - 3 - living);
  EXPECT_EQ(Cut.SpawnSetCount(-1), 0) << "refused";
  EXPECT_EQ(Cut.SpawnSetCount(40), 40);
  EXPECT_EQ(Cut.SpawnGetFreeCapacity(), 0) << "never below none";
}

// One lock-table entry {key, object, -1} per call, for a known object only.
TEST_F(ScriptLevelTest, KeyMapBindAddsALockTableEntry) {
  ASSERT_TRUE(loaded_);
  g_LockTable.Clear();
  Cut.KeyMapBind(70, 120);
  Cut.KeyMapBind(71, 999);
  EXPECT_EQ(g_LockTable.Count(), 1);
  g_LockTable.Clear();
}

// Slot 390 joins the first player's key names for an action into one of
// four rotating 64-byte texts; a name that would not fit is left out.
TEST_F(ScriptLevelTest, ActionKeyTextsRotateAndStayWithinTheirBuffers) {
  ASSERT_TRUE(loaded_);
  CControlMapper mapper;
  ASSERT_TRUE(mapper.Init(1, 8, kInputActionCount));
  CControlMapper* previous = g_ControlMapper;
  g_ControlMapper = &mapper;
  for (int slot = 0; slot < 8; ++slot) mapper.SetBinding(0, slot, MOVIE_CANCEL, MakeBinding(BINDING_KEY, 16 + slot));
  const char* first = Cut.InputGetActionKeyText(MOVIE_CANCEL);
  ASSERT_NE(first, nullptr);
  EXPECT_LT(std::strlen(first), 64u);
  EXPECT_NE(std::strstr(first, " / "), nullptr) << first;
  const std::string kept = first;
  const char* others[3];
  for (const char*& t : others) t = Cut.InputGetActionKeyText(MOVIE_CANCEL);
  EXPECT_NE(others[0], first);
  EXPECT_NE(others[1], others[0]);
  EXPECT_EQ(kept, first) << "the first text lives until the fifth call";
  EXPECT_EQ(Cut.InputGetActionKeyText(MOVIE_CANCEL), first) << "the oldest is reused";
  EXPECT_EQ(Cut.InputGetActionKeyText(-1), nullptr);
  EXPECT_EQ(Cut.InputGetActionKeyText(kInputActionCount), nullptr);
  g_ControlMapper = previous;
}

// The message text is the localised text formatted with the plug-in's
// arguments; missions from id 15 widen its box outside a network game; while
// the campaign branches nothing is shown.
TEST(ScriptMessageSlots, TheMessageTextIsFormattedAndItsBoxWidenedFromMission15AndHeldBackWhileTheCampaignBranches) {
  mission_test::ScratchFolder folder("halberd_script_message");
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(WriteLocBytes({{0x10F55A6Bu, "M_HINT", "Press %s to use %d charges"}}, kGameStringSetValue, &bytes,
                            &error))
      << error;
  std::ofstream("Hints.loc", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  CLocale locale;
  ASSERT_EQ(locale.Load("Hints.loc"), 1);
  CLocale* previous = g_Locale;
  g_Locale = &locale;
  ResetScriptState(1000, 600);
  const ScriptMessageRect before = g_ScriptState.messageRects[1];
  {
    CMission record;
    CMission* previousMission = g_Mission;
    g_Mission = &record;
    CMission* mission = &record;
    mission->MissionId = 3;
    Cut.MessageShowText(0x10F55A6Bu, "E", 2);
    EXPECT_STREQ(ScriptMessageText(), "Press E to use 2 charges");
    EXPECT_EQ(g_ScriptState.messageRects[1].left, before.left) << "mission 3 keeps the box";
    mission->MissionId = 15;
    Cut.MessageShowText(0x10F55A6Bu, "F", 1);
    EXPECT_STREQ(ScriptMessageText(), "Press F to use 1 charges");
    EXPECT_LT(g_ScriptState.messageRects[1].left, before.left);
    EXPECT_GT(g_ScriptState.messageRects[1].right, before.right);
    g_Mission = previousMission;
  }
  Cut.MessageShowText(0x12345678u);
  EXPECT_STREQ(ScriptMessageText(), "Press F to use 1 charges") << "an unknown text changes nothing";
  {
    // While the campaign branches the slot shows nothing, and the box keeps its width.
    CMission record;
    CMission* previousMission = g_Mission;
    g_Mission = &record;
    record.MissionId = 15;
    ResetScriptState(1000, 600);
    SetScriptMessageText(nullptr);
    const ScriptMessageRect narrow = g_ScriptState.messageRects[1];
    const std::uint32_t previousBranch = g_CampaignBranchFlag;
    g_CampaignBranchFlag = 1;
    Cut.MessageShowText(0x10F55A6Bu, "G", 3);
    EXPECT_STREQ(ScriptMessageText(), "");
    EXPECT_EQ(g_ScriptState.messageRects[1].left, narrow.left);
    EXPECT_EQ(g_ScriptState.messageRects[1].right, narrow.right);
    g_CampaignBranchFlag = 0;
    Cut.MessageShowText(0x10F55A6Bu, "G", 3);
    EXPECT_STREQ(ScriptMessageText(), "Press G to use 3 charges") << "the branch cleared, the text shows again";
    g_CampaignBranchFlag = previousBranch;
    g_Mission = previousMission;
  }
  g_Locale = previous;
  FreeScriptState();
  EXPECT_STREQ(ScriptMessageText(), "");
}

}  // namespace
