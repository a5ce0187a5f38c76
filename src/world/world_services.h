// What the world asks of the modules around it, in one table: the sound of
// its effects (a breakable switching an environment sound, the world pause
// pausing the world's sounds), of its objects (each object's emitter tag)
// and of the level (the environment file's sound section), the light
// table's part (the blast flash, a
// table light switched off by number), the mesh draw paths and the shadows
// of plain and animated instances, the hour of the level, and the screen
// overlays' level start.  The engine's start-up installs what the engine has
// (InstallEngineServices, called from EngineInitialise: the scene's members
// and the sky's hour); the game's start-up and the engine's demo add the
// sound's and the menus' members and check the whole table.  A member left
// empty keeps the world's own stand-in: nothing drawn, no shadow, no sound
// (tag 0, the sound section read into a list of its own), noon, no overlay
// (the world's own tests run without the rest).
// Main thread only.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_object.h"

class CSoundBank;
class CTextureManager;
class EnvTextCursor;

struct WorldServices {
  // --- the sound of the effects ---
  // Switches an environment sound of the level on or off.
  void (*SwitchEnvironmentSound)(int id, bool on) = nullptr;
  // Pauses the world's sounds, or lets them go on.
  void (*SoundPaused)(bool paused) = nullptr;
  // Plays an event of the bank on the interface channel (a view's
  // night-vision indicator switched).
  void (*PlayInterfaceEvent)(const CSoundBank* bank, int event) = nullptr;
  // The tag of a new object's sounds, unique among the sound manager's
  // emitters (stand-in: 0, no tag).
  std::uint32_t (*NextSoundEmitterId)() = nullptr;
  // Reads the environment file's sound section, from the cursor up to and
  // including "ENDENVS", into the level's environment sounds; false when the
  // text is damaged (stand-in: the section is read into a list of the
  // world's own, which nothing plays).
  bool (*ReadEnvironmentSounds)(EnvTextCursor& text) = nullptr;

  // --- the light table ---
  // Switches a light of the table off (stand-in: the table's own record is cleared).
  void (*SwitchLightOff)(int light) = nullptr;
  // The blast flash: on with a position, range and colour, or off.
  void (*FlashLight)(bool on, const CVector3& position, float range, std::uint32_t colour) = nullptr;

  // --- drawing: the meshes' draw paths and the shadows ---
  EnvDrawHooks Draw;
  AnimShadowHooks Shadows;

  // --- the sky: the hour of the level (0 to 24) ---
  float (*TimeOfDay)() = nullptr;

  // --- the screen overlays drawn over the world ---
  // A level starts: the whole-screen overlay goes back to its start state;
  // answers whether there is one.
  bool (*ResetScreenOverlay)() = nullptr;
  // The level's textures are loaded: every overlay fetches its texture
  // ("Noise") from them.
  void (*ReloadOverlayTextures)(CTextureManager* textures) = nullptr;
};

// Replaces the whole table.
void InstallWorldServices(const WorldServices& services);
const WorldServices& GetWorldServices();
// The name of the first member left empty; null when every one is installed.
const char* MissingWorldService();
// Replaces some members: the table as installed, changed by `edit`, is
// installed again.
template <typename Edit>
void EditWorldServices(Edit&& edit) {
  WorldServices services = GetWorldServices();
  edit(services);
  InstallWorldServices(services);
}
