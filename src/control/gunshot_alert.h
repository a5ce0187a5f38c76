// The gunshot noise alert: when a weapon fires, every soldier of every side
// strictly within 800 units of the shot hears a noise there (whether it reacts
// is the soldier's own rule).  Main thread only.
#pragma once

#include "render/geometry/vector3.h"

// The last shot reported (the origin at program start).
extern CVector3 GunshotNoisePoint;
// Called by the weapon code with the shot's position.
void AlertSoldiersToGunshot(const CVector3* position);
// Each soldier in earshot hears through the control services' HearNoise;
// until it is installed, such a soldier is reported as not built yet.
