// The light table's part of the renderer's services: after a device reset
// the lights on the device are sent to it again.  Main thread only.
#pragma once

struct RenderServices;

// Puts the light table's members into the renderer's table.
void FillLightRenderServices(RenderServices* services);
