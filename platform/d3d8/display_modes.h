// The display modes the Direct3D stand-in offers on an adapter.  The device
// draws into a texture and its picture is scaled into its window (a
// full-screen device's window covers the desktop; the display's own mode is
// never changed), so the offer does not depend on what the monitor lists:
// the usual 4:3 sizes from 640 x 480 up to the desktop's height, at each
// colour depth the stand-in draws (16 and 32 bits).
#pragma once

#include <vector>

#include "platform/d3d8/d3d8.h"

namespace d3d8 {

// The modes of an adapter whose desktop is `desktop`: every size of the
// usual 4:3 list whose height fits the desktop's, in R5G6B5 and then in
// X8R8G8B8, at the desktop's refresh rate; 640 x 480 alone on a desktop
// lower than that.
std::vector<D3DDISPLAYMODE> StandInDisplayModes(const D3DDISPLAYMODE& desktop);

}  // namespace d3d8
