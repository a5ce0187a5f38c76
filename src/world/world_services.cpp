/*
 * Holds the one table of function pointers through which the world calls other modules. Installing
 * copies a whole table over it, and readers get a reference to that same storage.
 */
#include "world/world_services.h"

namespace {

WorldServices g_services;

}  // namespace

// Null members of the argument replace installed ones too; EditWorldServices keeps the rest by
// starting from a copy.
void InstallWorldServices(const WorldServices& services) { g_services = services; }

const WorldServices& GetWorldServices() { return g_services; }

// Stops at the first null: with SoundPaused and TimeOfDay both empty it answers "SoundPaused". A
// member added to the table is reported only once it has a line here.
const char* MissingWorldService() {
  const WorldServices& s = g_services;
  if (s.SwitchEnvironmentSound == nullptr) return "SwitchEnvironmentSound";
  if (s.SoundPaused == nullptr) return "SoundPaused";
  if (s.PlayInterfaceEvent == nullptr) return "PlayInterfaceEvent";
  if (s.NextSoundEmitterId == nullptr) return "NextSoundEmitterId";
  if (s.ReadEnvironmentSounds == nullptr) return "ReadEnvironmentSounds";
  if (s.SwitchLightOff == nullptr) return "SwitchLightOff";
  if (s.FlashLight == nullptr) return "FlashLight";
  if (s.Draw.DrawMesh == nullptr) return "Draw.DrawMesh";
  if (s.Draw.DrawVertexAnimFrame == nullptr) return "Draw.DrawVertexAnimFrame";
  if (s.Draw.QueueShadow == nullptr) return "Draw.QueueShadow";
  if (s.Draw.SetInstanceShadowLight == nullptr) return "Draw.SetInstanceShadowLight";
  if (s.Shadows.LocalLightDirection == nullptr) return "Shadows.LocalLightDirection";
  if (s.Shadows.SetLightPosition == nullptr) return "Shadows.SetLightPosition";
  if (s.Shadows.LightStrength == nullptr) return "Shadows.LightStrength";
  if (s.Shadows.DrawSkinShadow == nullptr) return "Shadows.DrawSkinShadow";
  if (s.TimeOfDay == nullptr) return "TimeOfDay";
  if (s.ResetScreenOverlay == nullptr) return "ResetScreenOverlay";
  if (s.ReloadOverlayTextures == nullptr) return "ReloadOverlayTextures";
  return nullptr;
}
