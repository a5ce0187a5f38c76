#include "shell/program/game_services.h"

#include "control/control_services.h"
#include "control/soldier_control_services.h"
#include "control/units_control_services.h"
#include "foundation/system/message_box.h"
#include "menus/menus_services.h"
#include "menus/screens/menus_control_services.h"
#include "menus/records/grunt_review_access.h"
#include "menus/screen_world_services.h"
#include "menus/units_menus_services.h"
#include "net/net_services.h"
#include "render/render_services.h"
#include "shell/multiplayer/mp_game_services.h"
#include "shell/endlevel/end_of_level.h"
#include "shell/game/saved_game_menus.h"
#include "shell/program/program_control_services.h"
#include "sound/sound_effects_hooks.h"
#include "menus/screens/objective_map_readers.h"
#include "units/units_services.h"
#include "scene/lights/light_table.h"
#include "scene/transparent/depth_sort_queue.h"
#include "scene/transparent/queue_effects_hooks.h"
#include "units/boid/boid.h"
#include "world/cameras/movie_camera.h"
#include "world/dynamics/drive_dynamics.h"
#include "world/effects/effects_hooks.h"
#include "world/engine.h"
#include "world/engine_services.h"
#include "world/world_services.h"

namespace {

MenusServices MenusOfTheGame() {
  MenusServices s;
  s.SaveGame = SaveGameForMenus;
  s.LoadGame = LoadGameForMenus;
  s.DefaultSaveName = DefaultSaveNameForMenus;
  s.CeremonyStart = EndOfLevelStart;
  s.CeremonyStep = EndOfLevelStep;
  s.CeremonyDraw = DrawEndOfLevelScene;
  s.ReadMapUnitFacts = ReadObjectiveMapUnitFacts;
  s.PlayerSoldierPosition = ReadPlayerSoldierMapPosition;
  s.ReviewSoldiers = GruntReviewAccess();
  return s;
}

ControlServices ControlOfTheGame() {
  ControlServices s;
  // What the soldiers answer: the camera's target, the player input
  // message, a door after an unlock, a soldier hearing a shot.
  FillSoldierControlServices(&s);
  // The screens the players' keys bring up; the mission plug-in, the fonts
  // and the interface sprites.
  FillMenusControlServices(&s);
  FillProgramControlServices(&s);
  return s;
}

// The local players, their cameras and views, the lock table; the screens.
UnitsServices UnitsOfTheGame() {
  UnitsServices s;
  FillUnitsControlServices(&s);
  FillUnitsMenusServices(&s);
  return s;
}

// The engine's members, the sound's and the screen overlays'.
WorldServices WorldOfTheGame() {
  WorldServices s;
  FillEngineWorldServices(&s);
  FillSoundWorldServices(&s);
  FillScreenWorldServices(&s);
  return s;
}

// The light table's lights after a device reset.
RenderServices RenderOfTheGame() {
  RenderServices s;
  FillEngineRenderServices(&s);
  return s;
}

NetServices NetOfTheGame() {
  NetServices s;
  FillMultiplayerServices(&s);
  return s;
}

void (*g_edit)() = nullptr;

// One hook the engine reads: its name, and whether it is connected now.
struct GameHook {
  const char* name;
  bool (*connected)();
  bool levelOnly;  // set by a level start (checked at its end only)
};

const EffectsHooks& Fx() { return g_EffectsHooks; }

// Every hook that must be connected.  Members of the same tables that may
// stay empty are listed after it, with the reason.
const GameHook kGameHooks[] = {
    {"effects.GameClock", [] { return Fx().GameClock != nullptr; }, false},
    {"effects.RealClock", [] { return Fx().RealClock != nullptr; }, false},
    {"effects.TimedCallbacks", [] { return Fx().TimedCallbacks != nullptr; }, false},
    {"effects.BucketOf", [] { return Fx().BucketOf != nullptr; }, false},
    {"effects.FogFade", [] { return Fx().FogFade != nullptr; }, false},
    {"effects.QueueSprite", [] { return Fx().QueueSprite != nullptr; }, false},
    {"effects.QueueTrailStrip", [] { return Fx().QueueTrailStrip != nullptr; }, false},
    {"effects.DrawMeshParticle", [] { return Fx().DrawMeshParticle != nullptr; }, false},
    {"effects.SphereVisible", [] { return Fx().SphereVisible != nullptr; }, false},
    {"effects.RemoveDecals", [] { return Fx().RemoveDecals != nullptr; }, false},
    {"effects.FindRegionById", [] { return Fx().FindRegionById != nullptr; }, false},
    {"effects.RegionId", [] { return Fx().RegionId != nullptr; }, false},
    {"effects.RegionRandomPoint", [] { return Fx().RegionRandomPoint != nullptr; }, false},
    {"effects.OverlayState", [] { return Fx().OverlayState != nullptr; }, false},
    {"effects.OverlayToggle", [] { return Fx().OverlayToggle != nullptr; }, false},
    // The effects' copy of the bucket count is the queue's own, which the
    // level sets: a copy taken before that would queue far particles.
    {"effects.BucketCount",
     [] {
       const DepthSortQueue* queue = HookedEffectsQueue();
       return queue != nullptr && queue == g_DepthSortQueue &&
              Fx().BucketCount == static_cast<int>(queue->BucketCount) &&
              queue->InvBucketCount == 1.0f / static_cast<float>(queue->BucketCount);
     },
     true},
    {"lights.GameClock", [] { return g_Lights != nullptr && g_Lights->GetGameClock() != nullptr; }, false},
    {"lights.TimeOfDay", [] { return g_Lights != nullptr && g_Lights->GetTimeOfDay() != nullptr; }, false},
    {"lights.GlowSprites", [] { return g_Lights != nullptr && g_Lights->GetGlowCount() > 0; }, false},
    {"queue.DrawShadowVolume",
     [] { return g_DepthSortQueue != nullptr && g_DepthSortQueue->GetDrawHooks().DrawShadowVolume != nullptr; }, false},
    {"dynamics.DriveJointHook", [] { return CDriveDynamics::GetJointHook() != nullptr; }, false},
    {"cameras.OverlayHook", [] { return g_MovieCamera != nullptr && g_MovieCamera->GetOverlayHook() != nullptr; },
     false},
    {"boids.FlockCameraQuery", [] { return GetFlockCameraQuery() != nullptr; }, false},
};

// Allowed to stay empty (not checked):
// - effects.ShatterGlassInSphere, effects.ForEachInstanceInSphere: empty,
//   the level's glass set and environment answer (their own code).
// - effects.LineOfSight, effects.ObjectOfInstance: put in by the frame's
//   projectile step (SetProjectileBodyHits) before the first projectile
//   flies; until then the level's environment answers and no object is
//   found.
// - effects.ThermalView: the particles and trails only read it; nothing in
//   the game switches a thermal view on.
// - The object files' progress hook (SetEvoProgressHook): the environment
//   loader sets it for the length of each load that reports progress, and
//   takes it out at the end.  Their status hook (SetEvoStatusHook): a loader
//   calls it only "if a status hook is installed"; the loading screen shows
//   no object names.
// - queue.DrawShrubBatch: the shrubbery puts it in with its section reader
//   when a level has shrubs.
// - The cheats' single-view query (SetSingleViewQuery): it reads the
//   environment's single-view flag, which nothing sets; without the query a
//   session counts as not sharing one view, as it would with the flag clear.

std::string Named(const char* subsystem, const char* member) {
  return member != nullptr ? std::string(subsystem) + "." + member : std::string();
}

}  // namespace

void InstallGameServices() {
  InstallMenusServices(MenusOfTheGame());
  InstallControlServices(ControlOfTheGame());
  InstallUnitsServices(UnitsOfTheGame());
  InstallNetServices(NetOfTheGame());
  InstallWorldServices(WorldOfTheGame());
  InstallRenderServices(RenderOfTheGame());
  if (g_edit != nullptr) g_edit();
}

std::string MissingGameService() {
  std::string missing = Named("menus", MissingMenusService());
  if (missing.empty()) missing = Named("control", MissingControlService());
  if (missing.empty()) missing = Named("units", MissingUnitsService());
  if (missing.empty()) missing = Named("net", MissingNetService());
  if (missing.empty()) missing = Named("world", MissingWorldService());
  if (missing.empty()) missing = Named("render", MissingRenderService());
  return missing;
}

bool CheckGameServices() {
  const std::string missing = MissingGameService();
  if (missing.empty()) return true;
  ErrorBox("The service %s is not installed", missing.c_str());
  return false;
}

void SetGameServicesEdit(void (*edit)()) { g_edit = edit; }

std::string MissingGameHook(bool levelStarted) {
  for (const GameHook& hook : kGameHooks) {
    if (hook.levelOnly && !levelStarted) continue;
    if (!hook.connected()) return hook.name;
  }
  return std::string();
}

bool CheckGameHooks(bool levelStarted) {
  const std::string missing = MissingGameHook(levelStarted);
  if (missing.empty()) return true;
  ErrorBox("The hook %s is not connected", missing.c_str());
  return false;
}
