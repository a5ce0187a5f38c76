// Not part of the Windows interface: a device told that nobody sees its back
// buffer leaves out what would be drawn into it.
#pragma once

#include "platform/d3d8/d3d8.h"

// While `unseen` is on, what would be drawn into a back buffer (clears,
// draws) and its presents are left out, every call still checked and its
// state kept as when drawing.  The program turns it on for frames nobody
// sees or reads back (an offscreen run's frames but those it saves);
// render-target textures are still drawn, since a later frame may show them.
// Off when the device is made.
void D3D8SetBackBufferUnseen(IDirect3DDevice8* device, bool unseen);
