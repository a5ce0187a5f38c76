// The start-up check of the upward services and of the engine's hooks: the
// program's own start-up installs every member of every table and connects
// every hook, and a member or hook left out stops the start-up by its name,
// freeing what was made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/control_services.h"
#include "menus/menus_services.h"
#include "net/net_services.h"
#include "render/render_services.h"
#include "scene/lights/light_table.h"
#include "scene/transparent/depth_sort_queue.h"
#include "scene/transparent/queue_effects_hooks.h"
#include "shell/program/game_services.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/startup_trace.h"
#include "units/boid/boid.h"
#include "units/units_services.h"
#include "world/cameras/movie_camera.h"
#include "world/dynamics/drive_dynamics.h"
#include "world/effects/effects_hooks.h"
#include "world/engine.h"
#include "world/world_services.h"

namespace {

// Takes one member out of a table after installation.
template <typename Table>
void TakeOut(const Table& (*get)(), void (*install)(const Table&), void (*empty)(Table*)) {
  // The getter hands out a const reference, so the table is copied here and the change is made on
  // the copy. The other members keep what the start-up put there, which is why this has to run
  // after the tables were installed and not before.
  Table services = get();
  empty(&services);
  // The whole table goes back in through the ordinary install call, differing from the one read
  // above in the member that was emptied. The check then finds one gap in it and can name no other
  // member of this table.
  install(services);
}

// These wrappers fix the table type for the rows below. A lambda passed straight to TakeOut would
// fail template deduction, since it is not itself a function pointer; as an argument of a wrapper
// it converts first. That conversion works only for lambdas without captures.
void Menus(void (*empty)(MenusServices*)) { TakeOut(GetMenusServices, InstallMenusServices, empty); }
void Control(void (*empty)(ControlServices*)) { TakeOut(GetControlServices, InstallControlServices, empty); }
void Units(void (*empty)(UnitsServices*)) { TakeOut(GetUnitsServices, InstallUnitsServices, empty); }
void Net(void (*empty)(NetServices*)) { TakeOut(GetNetServices, InstallNetServices, empty); }
void World(void (*empty)(WorldServices*)) { TakeOut(GetWorldServices, InstallWorldServices, empty); }
void Render(void (*empty)(RenderServices*)) { TakeOut(GetRenderServices, InstallRenderServices, empty); }

}  // namespace

TEST_F(GameStart, TheProgramsStartUpInstallsEveryServiceMember) {
  // Start answers 1 when the program came up and 0 when a check refused it, as the tests of
  // left-out members expect. Nothing below has a meaning without a started program, so a failure
  // leaves the test here.
  ASSERT_EQ(Start(), 1);
  // The text after the macro is evaluated only when the expectation fails, which is when there is
  // a box, so front() is not called on an empty list.
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
  EXPECT_EQ(MissingGameService(), "");
  EXPECT_EQ(Stop(), 0);
}

// Each row arms its edit, starts the program, and expects a refusal with one message box naming
// the member, then a trace that ends before the mission record is made. The rows are a list kept
// by hand: a member added to a service table is covered here only once it has a row of its own.
TEST_F(GameStart, AServiceMemberLeftOutStopsTheStartUpNamingIt) {
  const struct {
    // The name exactly as the message spells it: the table's prefix, a dot and the member, with a
    // nested table in between where there is one, as in "net.Game.setScreen". Changing the
    // spelling on either side alone breaks the comparison.
    const char* member;
    void (*takeOut)();
  } cases[] = {
      {"menus.SaveGame", [] { Menus([](MenusServices* s) { s->SaveGame = nullptr; }); }},
      {"menus.CeremonyDraw", [] { Menus([](MenusServices* s) { s->CeremonyDraw = nullptr; }); }},
      {"menus.PlayerSoldierPosition", [] { Menus([](MenusServices* s) { s->PlayerSoldierPosition = nullptr; }); }},
      {"menus.ReviewSoldiers", [] { Menus([](MenusServices* s) { s->ReviewSoldiers = nullptr; }); }},
      {"control.CameraTarget", [] { Control([](ControlServices* s) { s->CameraTarget = nullptr; }); }},
      {"control.ApplyPlayerInput", [] { Control([](ControlServices* s) { s->ApplyPlayerInput = nullptr; }); }},
      {"control.HearNoise", [] { Control([](ControlServices* s) { s->HearNoise = nullptr; }); }},
      {"control.ShowScreen", [] { Control([](ControlServices* s) { s->ShowScreen = nullptr; }); }},
      {"control.ScreenChangePending", [] { Control([](ControlServices* s) { s->ScreenChangePending = nullptr; }); }},
      {"control.WorldRunning", [] { Control([](ControlServices* s) { s->WorldRunning = nullptr; }); }},
      {"control.InterfaceSounds", [] { Control([](ControlServices* s) { s->InterfaceSounds = nullptr; }); }},
      {"control.InventoryUpPressed", [] { Control([](ControlServices* s) { s->InventoryUpPressed = nullptr; }); }},
      {"control.InventoryDownPressed", [] { Control([](ControlServices* s) { s->InventoryDownPressed = nullptr; }); }},
      {"control.ObjectiveDetail", [] { Control([](ControlServices* s) { s->ObjectiveDetail = nullptr; }); }},
      {"control.SetObjectiveDetail", [] { Control([](ControlServices* s) { s->SetObjectiveDetail = nullptr; }); }},
      {"control.ResetObjectiveTextPage",
       [] { Control([](ControlServices* s) { s->ResetObjectiveTextPage = nullptr; }); }},
      {"control.ObjectiveViewUp", [] { Control([](ControlServices* s) { s->ObjectiveViewUp = nullptr; }); }},
      {"control.ObjectiveViewDown", [] { Control([](ControlServices* s) { s->ObjectiveViewDown = nullptr; }); }},
      {"control.MouseOverObjectiveSelection",
       [] { Control([](ControlServices* s) { s->MouseOverObjectiveSelection = nullptr; }); }},
      {"control.SelectSoldier", [] { Control([](ControlServices* s) { s->SelectSoldier = nullptr; }); }},
      {"control.SoldierAt", [] { Control([](ControlServices* s) { s->SoldierAt = nullptr; }); }},
      {"control.StepSoldier", [] { Control([](ControlServices* s) { s->StepSoldier = nullptr; }); }},
      {"control.LastLivingSoldier", [] { Control([](ControlServices* s) { s->LastLivingSoldier = nullptr; }); }},
      {"control.CycleSoldier", [] { Control([](ControlServices* s) { s->CycleSoldier = nullptr; }); }},
      {"control.TeamChangeNotice", [] { Control([](ControlServices* s) { s->TeamChangeNotice = nullptr; }); }},
      {"control.MissionBound", [] { Control([](ControlServices* s) { s->MissionBound = nullptr; }); }},
      {"control.MissionEvent", [] { Control([](ControlServices* s) { s->MissionEvent = nullptr; }); }},
      {"control.MainFont", [] { Control([](ControlServices* s) { s->MainFont = nullptr; }); }},
      {"control.LargeFont", [] { Control([](ControlServices* s) { s->LargeFont = nullptr; }); }},
      {"control.InterfaceSprites", [] { Control([](ControlServices* s) { s->InterfaceSprites = nullptr; }); }},
      {"control.HudSprites", [] { Control([](ControlServices* s) { s->HudSprites = nullptr; }); }},
      {"units.NearestCameraDistance", [] { Units([](UnitsServices* s) { s->NearestCameraDistance = nullptr; }); }},
      {"units.SplitScreen", [] { Units([](UnitsServices* s) { s->SplitScreen = nullptr; }); }},
      {"units.LocalPlayerCount", [] { Units([](UnitsServices* s) { s->LocalPlayerCount = nullptr; }); }},
      {"units.LocalPlayer", [] { Units([](UnitsServices* s) { s->LocalPlayer = nullptr; }); }},
      {"units.PlayerControls", [] { Units([](UnitsServices* s) { s->PlayerControls = nullptr; }); }},
      {"units.ResetPlayerView", [] { Units([](UnitsServices* s) { s->ResetPlayerView = nullptr; }); }},
      {"units.PlayerViewFollows", [] { Units([](UnitsServices* s) { s->PlayerViewFollows = nullptr; }); }},
      {"units.PlayerViewThroughEyes", [] { Units([](UnitsServices* s) { s->PlayerViewThroughEyes = nullptr; }); }},
      {"units.ShakePlayerView", [] { Units([](UnitsServices* s) { s->ShakePlayerView = nullptr; }); }},
      {"units.PlayerHitMarker", [] { Units([](UnitsServices* s) { s->PlayerHitMarker = nullptr; }); }},
      {"units.PlayerRumble", [] { Units([](UnitsServices* s) { s->PlayerRumble = nullptr; }); }},
      {"units.AttachPlayer", [] { Units([](UnitsServices* s) { s->AttachPlayer = nullptr; }); }},
      {"units.ViewsFollowingMoved", [] { Units([](UnitsServices* s) { s->ViewsFollowingMoved = nullptr; }); }},
      {"units.ViewsWatch", [] { Units([](UnitsServices* s) { s->ViewsWatch = nullptr; }); }},
      {"units.DoorLocked", [] { Units([](UnitsServices* s) { s->DoorLocked = nullptr; }); }},
      {"units.UnlockWithKey", [] { Units([](UnitsServices* s) { s->UnlockWithKey = nullptr; }); }},
      {"units.ShotFired", [] { Units([](UnitsServices* s) { s->ShotFired = nullptr; }); }},
      {"units.PlayerInputReceived", [] { Units([](UnitsServices* s) { s->PlayerInputReceived = nullptr; }); }},
      {"units.CurrentScreen", [] { Units([](UnitsServices* s) { s->CurrentScreen = nullptr; }); }},
      {"units.SoldierMenuChanged", [] { Units([](UnitsServices* s) { s->SoldierMenuChanged = nullptr; }); }},
      {"units.ShowHudMessage", [] { Units([](UnitsServices* s) { s->ShowHudMessage = nullptr; }); }},
      {"units.FlashPlayerView", [] { Units([](UnitsServices* s) { s->FlashPlayerView = nullptr; }); }},
      {"units.InterfaceSounds", [] { Units([](UnitsServices* s) { s->InterfaceSounds = nullptr; }); }},
      {"net.Game.setScreen", [] { Net([](NetServices* s) { s->Game.setScreen = nullptr; }); }},
      {"net.Game.resetRoundData", [] { Net([](NetServices* s) { s->Game.resetRoundData = nullptr; }); }},
      {"net.Game.playerInput", [] { Net([](NetServices* s) { s->Game.playerInput = nullptr; }); }},
      {"net.Items.dropItem", [] { Net([](NetServices* s) { s->Items.dropItem = nullptr; }); }},
      {"net.ConnectText", [] { Net([](NetServices* s) { s->ConnectText = nullptr; }); }},
      {"world.SoundPaused", [] { World([](WorldServices* s) { s->SoundPaused = nullptr; }); }},
      {"world.PlayInterfaceEvent", [] { World([](WorldServices* s) { s->PlayInterfaceEvent = nullptr; }); }},
      {"world.NextSoundEmitterId", [] { World([](WorldServices* s) { s->NextSoundEmitterId = nullptr; }); }},
      {"world.ReadEnvironmentSounds", [] { World([](WorldServices* s) { s->ReadEnvironmentSounds = nullptr; }); }},
      {"world.FlashLight", [] { World([](WorldServices* s) { s->FlashLight = nullptr; }); }},
      {"world.Draw.DrawMesh", [] { World([](WorldServices* s) { s->Draw.DrawMesh = nullptr; }); }},
      {"world.Shadows.DrawSkinShadow", [] { World([](WorldServices* s) { s->Shadows.DrawSkinShadow = nullptr; }); }},
      {"world.TimeOfDay", [] { World([](WorldServices* s) { s->TimeOfDay = nullptr; }); }},
      {"world.ResetScreenOverlay", [] { World([](WorldServices* s) { s->ResetScreenOverlay = nullptr; }); }},
      {"world.ReloadOverlayTextures", [] { World([](WorldServices* s) { s->ReloadOverlayTextures = nullptr; }); }},
      {"render.ResendLights", [] { Render([](RenderServices* s) { s->ResendLights = nullptr; }); }},
  };
  // Every round is a whole start and stop in the same process, so a round must leave nothing
  // behind that the next one would count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    // The edit is only registered here; the start-up calls it once the tables are filled and
    // before they are checked. Calling takeOut directly at this point would come before the
    // installation it is meant to alter.
    SetGameServicesEdit(c.takeOut);
    EXPECT_EQ(Start(), 0);
    // Cleared before the assertion below, which leaves the test at once when it fails. An edit
    // still registered then would take its member out of the next start in this process too.
    SetGameServicesEdit(nullptr);
    // Exactly one box also shows that the list holds this round's start alone, as the loop itself
    // never empties it. It is an assertion because the next line reads element 0.
    ASSERT_EQ(boxes_.size(), 1u);
    // For the first row the whole text is "The service menus.SaveGame is not installed". The
    // comparison is with the full sentence, so a box about anything else fails the row.
    EXPECT_EQ(boxes_[0].text, std::string("The service ") + c.member + " is not installed");
    // Stop is called after a refused start just as after a good one and answers 0 in both cases;
    // the next round's Start depends on it.
    EXPECT_EQ(Stop(), 0);
    // The start-up went no further than the check.
    const std::vector<std::string> steps = TracedSteps();
    // This step is traced before the service check and the mission record after it, so a count of
    // one and a count of zero place the refusal between the two. A count of one in every round
    // also needs the trace to begin anew with each start.
    EXPECT_EQ(Count(steps, "25 object factory callbacks"), 1);
    EXPECT_EQ(Count(steps, "+mission record"), 0);
  }
}

TEST_F(GameStart, TheProgramsStartUpConnectsEveryEngineHook) {
  ASSERT_EQ(Start(), 1);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
  // The argument is false for the state right after the program's start-up; the bucket count test
  // passes true for the state after a level has set its count.
  EXPECT_EQ(MissingGameHook(false), "");
  EXPECT_EQ(Stop(), 0);
}

// Each hook the game once left unset, taken out again: the check at the end
// of the start-up stops it by the hook's name.
TEST_F(GameStart, AnEngineHookLeftUnsetStopsTheStartUpNamingIt) {
  // The hooks do not share one table, so each row reaches its own place, some of them through
  // objects such as g_Lights and g_MovieCamera that must exist when the edit runs. SetClocks takes
  // both clocks together: the two lights rows pass the other clock back as it stands, so that one
  // is missing and the message names that one.
  const struct {
    const char* hook;
    void (*takeOut)();
  } cases[] = {
      {"effects.DrawMeshParticle", [] { g_EffectsHooks.DrawMeshParticle = nullptr; }},
      {"effects.OverlayState", [] { g_EffectsHooks.OverlayState = nullptr; }},
      {"effects.OverlayToggle", [] { g_EffectsHooks.OverlayToggle = nullptr; }},
      {"lights.GameClock", [] { g_Lights->SetClocks(nullptr, g_Lights->GetTimeOfDay()); }},
      {"lights.TimeOfDay", [] { g_Lights->SetClocks(g_Lights->GetGameClock(), nullptr); }},
      {"dynamics.DriveJointHook", [] { CDriveDynamics::SetJointHook(nullptr); }},
      {"cameras.OverlayHook", [] { g_MovieCamera->SetOverlayHook(nullptr); }},
      {"boids.FlockCameraQuery", [] { SetFlockCameraQuery(nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hook);
    // The same edit point serves hooks and services. The hooks are checked later than the tables,
    // so here the start-up passes the service check and is refused only by the hook check.
    SetGameServicesEdit(c.takeOut);
    EXPECT_EQ(Start(), 0);
    SetGameServicesEdit(nullptr);
    ASSERT_EQ(boxes_.size(), 1u);
    // The sentence differs from the one for services: the row for the game clock expects "The hook
    // lights.GameClock is not connected".
    EXPECT_EQ(boxes_[0].text, std::string("The hook ") + c.hook + " is not connected");
    EXPECT_EQ(Stop(), 0);
    // The check stopped the start-up at its end.
    EXPECT_EQ(Count(TracedSteps(), "32 trail frame 27"), 1);
  }
}

// The effects' copy of the queue's bucket count follows the count the level
// sets; one copied before (the start-up's 1000) is named by the check at the
// end of a level start.
TEST_F(GameStart, ABucketCountCopiedBeforeTheLevelSetItIsCaught) {
  ASSERT_EQ(Start(), 1);
  // The rows write through this pointer, so the test cannot go on without the queue.
  ASSERT_NE(g_DepthSortQueue, nullptr);
  // Nothing is missing before the first row, so the name that row expects comes from its own
  // change.
  EXPECT_EQ(MissingGameHook(false), "");
  // The rows build on each other and their order matters. The first sets the count to 16 behind
  // the effects' back and is caught; the second sets 16 through the hooks and brings both into
  // step. The third keeps the count at 16 but puts the reciprocal at 0.001 where 1/16 is 0.0625,
  // and is caught under the same name; the fourth mends it.
  const struct {
    const char* how;
    void (*set)();
    const char* missing;
  } cases[] = {
      {"the queue's own count changed alone", [] { g_DepthSortQueue->BucketCount = 16; }, "effects.BucketCount"},
      {"the level's count set through the hooks", [] { SetQueueBucketCount(g_DepthSortQueue, 16); }, ""},
      {"the reciprocal left behind", [] { g_DepthSortQueue->InvBucketCount = 1.0f / 1000.0f; }, "effects.BucketCount"},
      {"the count set again", [] { SetQueueBucketCount(g_DepthSortQueue, 16); }, ""},
  };
  // Unlike the loops above, this one runs inside a single start of the program, which is what lets
  // each row's state carry over to the next.
  for (const auto& c : cases) {
    c.set();
    EXPECT_EQ(MissingGameHook(true), c.missing) << c.how;
  }
  EXPECT_EQ(Stop(), 0);
}
