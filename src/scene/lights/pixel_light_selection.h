// The renderer's per-pixel light selection: for the object about to be drawn,
// the strongest of the active lights at its bounding sphere, strongest
// first, which the bump-mapped mesh parts (g_PixelLightSelection) and the
// skins (their light set, with each light's strength) light per pixel.
#pragma once

#include "render/geometry/vector3.h"

// Chooses the lights for the sphere from the current light table's active
// lights and installs them for the draws that follow; with no table or no
// light that reaches the sphere, no selection (the bump paths then draw
// plainly).
void SelectPixelLights(const CVector3& centre, float radius);

// Installs no selection (after the world's instances are drawn).
void ClearPixelLights();
