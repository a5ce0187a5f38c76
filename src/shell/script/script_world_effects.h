// What the script functions need of vehicles, sounds and the objects'
// common steps, kept apart from the plug-in interface header (the vehicle
// and item code's event names and the header's are the same words).
// Main thread only.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"

class CHLO;
class CSoundBank;
class CUnit;

// The vehicle's greatest throttle (the speed a script asks of it).
void SetVehicleTopThrottle(CHLO* vehicle, float throttle);
// The id of the vehicle's first crew member, or -1.
std::int32_t VehicleFirstCrewId(CHLO* vehicle);
// Full (360 degree) or limited weapon traverse.
void SetVehicleFullTraverse(CHLO* vehicle, bool on);
// The vehicle, given a waypoint, follows the chain from it; false when it
// cannot (dead, no propulsion).
bool VehicleFollowWaypoints(CUnit* vehicle);

// Every active soldier's transient state reset (slot 458's pass).
void ResetEveryObjectsTransientState();

// The object's own sound: the event of the mission's bank at the object's
// position plus the offset; a sound it played before is stopped first.
void PlayObjectSound(CHLO* object, int event, const CVector3& offset);
// Whether the sound the object played last still plays.
bool ObjectSoundPlaying(const CHLO* object);
// Forgets every object's sound (level start and shut-down).
void ForgetObjectSounds();
// The alarm loop (slot 406) and the tracked sound (slot 8) the script started
// stop, and their handles are forgotten: the sound manager frees a level's
// loops when it lets the level go, and a handle kept from the last level
// would refuse the next level's alarm.
void StopScriptAlarm();
void StopScriptTrackedSound();

// The developer's debug-messages switch (the word slots 195 and 228 answer).
int ScriptDebugMessagesOn();
// The game's interface bank ("Interface.sbk"; null without sound).
const CSoundBank* InterfaceBank();
