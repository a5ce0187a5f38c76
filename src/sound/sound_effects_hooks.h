// The sound's part of the world's services: breakables switching environment
// sounds, and the world pause pausing the world's sounds, both on the sound
// manager connected now; and on the program's sound manager the interface
// events the world plays (a view's night-vision indicator switched), the
// emitter tag of each new object and the environment file's sound section
// (without that manager: tag 0, and the section read into a list nothing
// plays).  Main thread only.
#pragma once

class CSoundManager;
struct WorldServices;

// The manager the world's sound services act on (null: they do nothing).
void ConnectSoundToEffects(CSoundManager* manager);
// Puts the sound's members into the world's table.
void FillSoundWorldServices(WorldServices* services);
