/*
 * Measures a point against the camera the world is drawn from and the local players' own cameras.
 * One function returns the smallest distance, the other answers whether a camera is within a reach
 * and stops at the first that is. A player's camera counts only when its manager exists and
 * reports its slot as used.
 */
#include "control/players/nearest_camera.h"

#include <algorithm>

#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "render/geometry/camera.h"
#include "units/units_services.h"
#include "world/cameras/movie_camera.h"
#include "world/engine.h"

namespace {

// Where no camera is, a point counts as this far from one.
constexpr float kNoCameraDistance = 100000000.0f;

}  // namespace

float NearestLocalCameraDistance(const CVector3& point) {
  float nearest = kNoCameraDistance;
  if (g_MainCamera != nullptr) nearest = std::min(nearest, PointDistance(point, g_MainCamera->GetPosition()));
  for (int i = 0; i < g_LocalPlayers.Count(); ++i) {
    const CLocalPlayer* p = g_LocalPlayers.Get(i);
    const CPlayerCamera* view = p != nullptr ? p->camera : nullptr;
    const CMovieCamera* cameras = view != nullptr ? view->GetManager() : nullptr;
    if (cameras == nullptr || !cameras->IsUsed(view->GetCamera())) continue;
    CVector3 eye{};
    cameras->GetPosition(view->GetCamera(), &eye);
    nearest = std::min(nearest, PointDistance(point, eye));
  }
  return nearest;
}

bool LocalCameraNear(const CVector3& point, float factor) {
  // The reach comes from this camera's far clip, so without it the answer is false even if players
  // have cameras.
  if (g_MainCamera == nullptr) return false;
  // A far clip of 1000 and a factor of 1.5 reach 1500, and a point exactly that far counts as
  // near; the same reach serves the players' cameras.
  const float reach = g_MainCamera->GetFarClip() * factor;
  if (PointDistance(point, g_MainCamera->GetPosition()) <= reach) return true;
  // One view: the camera the world is drawn from is the player's.  A shared
  // screen: each player's camera in use.
  if (g_LocalPlayers.Count() < 2) return false;
  for (int i = 0; i < g_LocalPlayers.Count(); ++i) {
    const CLocalPlayer* p = g_LocalPlayers.Get(i);
    const CPlayerCamera* view = p != nullptr ? p->camera : nullptr;
    const CMovieCamera* cameras = view != nullptr ? view->GetManager() : nullptr;
    if (cameras == nullptr || !cameras->IsUsed(view->GetCamera())) continue;
    CVector3 eye{};
    cameras->GetPosition(view->GetCamera(), &eye);
    if (PointDistance(point, eye) <= reach) return true;
  }
  return false;
}

void FillUnitsCameraServices(UnitsServices* services) { services->NearestCameraDistance = NearestLocalCameraDistance; }
