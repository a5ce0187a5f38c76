// What the renderer asks of the layers above it, in one table: after a lost
// device is reset, what those layers keep on the device goes to it again
// (the light table's lights).  The engine's start-up installs it
// (InstallEngineServices, from EngineInitialise) and the game's start-up
// checks it with the rest (InstallGameServices).  A member left empty keeps
// the renderer's own stand-in: nothing more is sent after a reset (the
// renderer's own tests run without the layers above).  Main thread only.
#pragma once

struct RenderServices {
  // The device was reset and has no lights: sends the lights of the current
  // table that are on the device to it again, at their indices.
  void (*ResendLights)() = nullptr;
};

// Replaces the whole table.
void InstallRenderServices(const RenderServices& services);
const RenderServices& GetRenderServices();
// The name of the first member left empty; null when every one is installed.
const char* MissingRenderService();
// Replaces some members: the table as installed, changed by `edit`, is
// installed again.
template <typename Edit>
void EditRenderServices(Edit&& edit) {
  RenderServices services = GetRenderServices();
  edit(services);
  InstallRenderServices(services);
}
