// A local player steering the gun of the seat his soldier mans: the think
// step runs it in place of the player movement step for a gunner.  Main
// thread only.
#pragma once

#include "render/geometry/vector3.h"

class CHLOGrunt;

// On the game screen with the vehicle pop-up closed, the wanted yaw of the
// seat's mount grows by the turn rate x the frame time x the player's turn
// control, and its wanted pitch by the same rate x the pitch control (the
// mouse's while it aims); the aim is then set again as the player's, the
// mount's limits holding.  The angles set (pitch, yaw) go to
// `wantedAngles`.  Nothing for a soldier without a player or a seat gun.
void SteerTurretByPlayer(CHLOGrunt* soldier, CVector3* wantedAngles);

// The turn rate a player's gunner steers at, degrees a second: the seat
// state's own, or the upright soldier's where the seat state has none.
float PlayerGunnerTurnRate(CHLOGrunt* soldier);
