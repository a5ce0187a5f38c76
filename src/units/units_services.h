// What the units ask of the game above them, in one table: the distance
// from a point to the nearest local player's camera (the camera the world
// is drawn from among them), which a soldier's dormancy and his footsteps'
// audibility measure.  The game's start-up installs the whole table
// (InstallGameServices); a member left empty keeps the units' own stand-in,
// which says "not built yet" where it is reached (the units' own tests run
// without the game).  Main thread only.
#pragma once

#include "render/geometry/vector3.h"

// The distance from the point to the nearest local camera.
using NearestCameraDistanceFn = float (*)(const CVector3& point);

struct UnitsServices {
  NearestCameraDistanceFn NearestCameraDistance = nullptr;
};

// Replaces the whole table.
void InstallUnitsServices(const UnitsServices& services);
const UnitsServices& GetUnitsServices();
// The name of the first member left empty; null when every one is installed.
const char* MissingUnitsService();
