/*
 * Stores the sky hour, strike point and watch switch of a run and applies them to a level.
 * SetLevelRunOptions clears all three before it parses, so SetWatchRunOption must be called after
 * it. Applying leaves the stored values in place, ready for the next level.
 */
#include "shell/program/level_run_options.h"

#include <cmath>
#include <cstdlib>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "units/items/inventory_item.h"
#include "units/items/strike_list.h"
#include "units/items/weapon.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/objects/hlo_world.h"
#include "world/sky/sky.h"

namespace {

bool g_hasTime = false;
float g_hours = 0.0f;
bool g_hasStrike = false;
float g_strikeX = 0.0f, g_strikeZ = 0.0f;
bool g_watch = false;
constexpr const char* kStrikeWeapon = "Mortar";

// A whole text read as a finite number.
bool Number(const char* text, const char** end, float* out) {
  char* stop = nullptr;
  const float v = std::strtof(text, &stop);
  // strtof leaves stop at text when it finds no number, and it accepts "inf" and "nan", which
  // isfinite refuses.
  if (stop == text || !std::isfinite(v)) return false;
  *out = v;
  *end = stop;
  return true;
}

}  // namespace

bool SetLevelRunOptions(const char* timeOfDay, const char* strike, std::string* error) {
  ClearLevelRunOptions();
  if (timeOfDay != nullptr) {
    const char* end = nullptr;
    float h = 0.0f;
    // The number must end the text: "13.5" passes, while "13:30" stops at the colon and is
    // refused.
    if (!Number(timeOfDay, &end, &h) || *end != '\0' || h < 0.0f || h > 24.0f) {
      *error = std::string("--time-of-day takes hours from 0 to 24, not \"") + timeOfDay + "\"";
      return false;
    }
    g_hasTime = true;
    g_hours = h;
  }
  if (strike != nullptr) {
    const char* end = nullptr;
    float x = 0.0f, z = 0.0f;
    // "120,-45.5" gives x 120 and z -45.5. The tests run left to right, so end + 1 is read only
    // after a comma was found.
    if (!Number(strike, &end, &x) || *end != ',' || !Number(end + 1, &end, &z) || *end != '\0' ||
        std::fabs(x) > 1.0e6f || std::fabs(z) > 1.0e6f) {
      *error = std::string("--strike takes a ground point X,Z, not \"") + strike + "\"";
      // Drops an hour accepted above as well, so a failed call leaves nothing set.
      ClearLevelRunOptions();
      return false;
    }
    g_hasStrike = true;
    g_strikeX = x;
    g_strikeZ = z;
  }
  return true;
}

void SetWatchRunOption(bool on) { g_watch = on; }

void ClearLevelRunOptions() {
  g_hasTime = g_hasStrike = g_watch = false;
}

void ApplyWatchRunOption(bool menuLevel) {
  if (!g_watch || menuLevel) return;
  // Only players who already have a soldier are switched, so the soldiers must exist by now.
  for (int i = 0; i < g_LocalPlayers.Count(); ++i)
    if (CLocalPlayer* p = g_LocalPlayers.Get(i); p != nullptr && p->Soldier != nullptr) p->SetControlMode(CONTROL_AI);
}

// Returns the number of strikes added, 0 or 1. The hour is not counted, and unlike the strike it
// is set on a menu level too.
int ApplyLevelRunOptions(bool menuLevel) {
  if (g_hasTime && g_Environment != nullptr && g_Environment->Sky != nullptr) g_Environment->Sky->SetTimeOfDay(g_hours);
  if (!g_hasStrike || menuLevel || g_StrikeList == nullptr) return 0;
  CWeapon* mortar = AsWeapon(SpawnWorldItem(FindStats(kStrikeWeapon, STATS_WEAPON), 0));
  if (mortar == nullptr) return 0;
  // The strike aims at the ground's height there.
  CVector3 target{g_strikeX, 0.0f, g_strikeZ};
  HLOGroundHit ground;
  // Without a ground hit the target stays at height 0.
  if (mortar->FindGroundPoint(g_strikeX, g_strikeZ, &ground)) target.y = ground.point.y;
  return g_StrikeList->AddStrike(target, mortar, StrikeList::kScriptShots, StrikeList::kScriptStartDelay,
                                 StrikeList::kScriptInterval, nullptr) >= 0
             ? 1
             : 0;
}
