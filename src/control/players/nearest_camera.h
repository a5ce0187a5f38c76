// How far a point lies from the nearest camera the local players see the
// world through: the camera the world is drawn from and each local player's
// camera in use.  The game's start-up installs it as the units services'
// NearestCameraDistance (a soldier's dormancy and the audibility of his
// steps measure it).
#pragma once

#include "render/geometry/vector3.h"

struct UnitsServices;

// The distance from the point to the nearest of those cameras (1e8 with
// none).
float NearestLocalCameraDistance(const CVector3& point);
// Puts the local players' cameras into the units' table.
void FillUnitsCameraServices(UnitsServices* services);
// Whether a local player's camera lies within `factor` times the drawn far
// distance of the point: the camera the world is drawn from, and on a
// shared screen each player's camera in use (the second player's camera
// wakes the birds near him too).  The flocks' camera query.
bool LocalCameraNear(const CVector3& point, float factor);
