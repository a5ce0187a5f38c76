#include "units/base/unit_world.h"

#include "foundation/time/timer.h"
#include "net/mp_layer.h"
#include "render/geometry/camera.h"
#include "shell/cheats/cheat_settings.h"
#include "world/engine.h"
#include "world/environment/environment.h"

namespace {
bool g_cutscene = false;
std::int32_t g_crawlAllowed = 1;
}  // namespace

std::uint32_t UnitGameTime() { return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0u; }

std::uint32_t UnitSecondClockTime() { return g_RealClock != nullptr ? g_RealClock->GetGameTime() : UnitGameTime(); }

float UnitFrameTime() { return g_GameClock != nullptr ? g_GameClock->GetFrameTime() : 0.0f; }

std::uint32_t UnitFrameNumber() { return g_GameClock != nullptr ? g_GameClock->GetFrameCounter() : 0u; }

float FarViewDistance() {
  const CCamera* camera = CCamera::GetCurrentCamera();
  return camera != nullptr ? camera->GetFarClip() : 10000.0f;
}

bool LevelFogFlag() { return g_Environment != nullptr && (g_Environment->Flags & 8u) != 0; }

bool LevelRulesFlag() { return g_Environment != nullptr && (g_Environment->Flags & 1u) != 0; }

bool CutsceneRunning() { return g_cutscene; }
void SetCutsceneRunning(bool on) { g_cutscene = on; }

// The switch is the game's one PlayerDamage word (changed by a developer
// key, the script and saved games), so that units made after the cheat see
// it; setting it here changes only the word, SetPlayerDamage the units too.
std::int32_t PlayerDamageSwitch() {
  if (MPIsNetworkGame() && !LevelRulesFlag()) return 1;
  return PlayerDamage != 0 ? 1 : 0;
}
void SetPlayerDamageSwitch(std::int32_t value) { PlayerDamage = value != 0 ? 1u : 0u; }

std::int32_t CrawlAllowed() { return g_crawlAllowed; }
void SetCrawlAllowed(std::int32_t value) { g_crawlAllowed = value; }

bool UnitNetworkGame() { return MPIsNetworkGame(); }
bool UnitIsHost() { return MPIsNetworkGame() && MPIsHost(); }
bool UnitIsClient() { return MPIsNetworkGame() && MPIsClient(); }
