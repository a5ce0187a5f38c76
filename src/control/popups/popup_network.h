// What the pop-ups send in a network game: a client's seat change inside a
// vehicle goes to the host, which seats the soldier and tells the others.
// Main thread only.
#pragma once

class CHLOGrunt;
class CHLOVehicle;

// A client asks the host to move its soldier to `seat` of `vehicle`;
// answers whether the request went out (the seat changes when the host's
// answer comes).
bool SendSeatChangeToHost(CHLOGrunt* soldier, CHLOVehicle* vehicle, int seat);
