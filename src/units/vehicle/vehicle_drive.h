// Two steps of driving a vehicle that depend on nothing but their inputs:
// how an AI-steered tank drives its tracks, and how high a car's running
// engine loop sounds at its speed.
#pragma once

#include <cstdint>

// The drive of a tank's two tracks as its AI steers it towards a point
// `errorDegrees` off its heading (side +1 right, -1 left).  `mode` is the
// tank's steering mode: 0 turns on the spot until within 3 degrees (then 1,
// the tracks stopped for that step); 1 drives, turning as it goes, with the
// drive scaled down from full at 10 degrees to none at 80, and goes back to
// 0 (stopped) beyond 80.
struct TankTracks {
  float left = 0.0f;
  float right = 0.0f;
};
TankTracks TankTrackStep(std::int32_t* mode, float errorDegrees, int side, float drive);

// The pitch a car's running loop is raised by at an averaged speed (0 to 1,
// the loop plays at 1 + this): backwards by the speed over 700, forwards by
// the speed's place in its gear band (0-600, 600-1300, 1300-2000).
float WheelEnginePitch(float averagedSpeed);
